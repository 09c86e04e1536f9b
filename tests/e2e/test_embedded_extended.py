"""A program built with an extended list embedded beside a small catalogue
(the build's VELMORA_EXTENDED path): --version names it, loose searches
use its readings unless --extended=none, and a plain session's bytes are
those of the same program built without it.

    python3 test_embedded_extended.py --program WITH --without WITHOUT --extended ARCHIVE
"""

import re
import sys
import zipfile

import harness


class Embedded(harness.RunTestCase):
    def without(self):
        return harness.command(harness.OPTIONS["--without"])

    def test_version_names_the_embedded_list(self):
        with zipfile.ZipFile(harness.OPTIONS["--extended"]) as archive:
            entry = archive.infolist()[0]
            lines = archive.read(entry).count(b"\n")
        result = harness.run(self.program() + ["--version"], b"")
        expected = ("extended: %s, %04d-%02d-%02d %02d:%02d:%02d, %d records, CRC-32 %08x (embedded)"
                    % ((entry.filename,) + entry.date_time + (lines, entry.CRC)))
        self.assertEqual(result.stdout.decode().split("\r\n")[2], expected)
        result = harness.run(self.program() + ["--extended=none", "--version"], b"")
        self.assertEqual(result.stdout.decode().split("\r\n")[2], "extended: none")

    def count(self, program, *args):
        result = harness.run(program + ["--format=json", "--count"] + list(args), b"")
        self.assertEqual((result.stderr, result.status), (b"", 0))
        return [int(re.search(rb'"count":(\d+)', line).group(1)) for line in result.stdout.splitlines()]

    def test_readings_found_unless_none(self):
        self.assertEqual(self.count(self.program(), "--loose", "wagahai", "わがはい", "natsumesoseki"), [1, 1, 1])
        self.assertEqual(self.count(self.program(), "--extended=none", "--loose", "wagahai", "natsumesoseki"),
                         [0, 0])
        self.assertEqual(self.count(self.without(), "--loose", "wagahai"), [0])

    def test_plain_session_as_without(self):
        # A plain session reads nothing of the list; the others do, unless
        # told there is none.
        for args in ([], ["--extended=none", "--format=json"], ["--extended=none", "--format=csv"],
                     ["--extended=none", "--loose"]):
            with self.subTest(args=args):
                stdin = "夏目\nID\nend\n".encode("cp932")
                with_list = harness.run(self.program() + args, stdin)
                without = harness.run(self.without() + args[1:], stdin)
                self.assertSameBytes(with_list.stdout, without.stdout, "standard output")
                self.assertEqual(with_list.log, without.log)
                self.assertEqual(with_list.stderr, without.stderr)


if __name__ == "__main__":
    harness.main("--without", "--extended")
