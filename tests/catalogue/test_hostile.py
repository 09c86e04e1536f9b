"""Files from outside made to hurt: archives that inflate far past any
catalogue, a first line that is not the labels ahead of a damaged rest,
data that does not match its CRC-32, devices, pipes and sparse files named
as the catalogue or standing where the installed edition or log.txt
should, and names and keywords that carry terminal escapes.  Every bomb and
odd file is made here, at test time.  Each refusal must be one line naming
the file and why, status 1, within seconds and a bounded address space,
with log.txt as it was.

    python3 test_hostile.py --program PROGRAM
"""

import os
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import catalogues as cat  # noqa: E402
import harness  # noqa: E402

SJIS = cat.sjis_text(cat.text())
LABEL_LINE = SJIS[:SJIS.index(b"\r\n") + 2]
ROW = SJIS[len(LABEL_LINE):].split(b"\r\n")[0] + b"\r\n"
MIB = cat.MIB
SECONDS = 5                 # every refusal, however large its bomb
ADDRESS_SPACE = 300 * MIB   # nor more memory than this


BOMB = cat.bomb(100)
BOMB_4G = cat.bomb(100, claim=0xFFFFFFFF)


def limited():
    # Not under AddressSanitizer, whose shadow memory alone is larger.
    if os.environ.get("VELMORA_TEST_SANITIZED") != "1":
        resource.setrlimit(resource.RLIMIT_AS, (ADDRESS_SPACE, ADDRESS_SPACE))


class Hostile(harness.RunTestCase):
    def setUp(self):
        self.wine = any("wine" in os.path.basename(w) for w in self.program())
        self.dir = tempfile.mkdtemp(prefix="velmora-hostile-")
        self.cwd = os.path.join(self.dir, "cwd")
        os.mkdir(self.cwd)
        self.data = os.path.join(self.dir, "data", "velmora")
        self.env = dict(os.environ, XDG_DATA_HOME=os.path.join(self.dir, "data"),
                        XDG_STATE_HOME=os.path.join(self.dir, "state"), HOME=os.path.join(self.dir, "home"))
        self.env.pop("VELMORA_LIMITS", None)
        self.env["WINEDEBUG"] = "-all"

    def posix_only(self):
        if self.wine:
            self.skipTest("devices, FIFOs, modes and the data folder are the system's own")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def put(self, name, data):
        path = os.path.join(self.cwd, name)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def run_program(self, args, stdin=b"", env=None, timeout=SECONDS):
        """Within `timeout` seconds and, but under wine (whose own address
        space is larger), ADDRESS_SPACE bytes."""
        timeout = timeout * 6 if self.wine else timeout
        start = time.monotonic()
        proc = subprocess.run(self.program() + args, input=stdin, cwd=self.cwd, env=env or self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout,
                              preexec_fn=None if self.wine else limited)
        self.assertLess(time.monotonic() - start, timeout)
        return proc

    def assertRefused(self, proc, pattern):
        """One line that says why, status 1, nothing on standard output."""
        lines = proc.stderr.decode("utf-8", "replace").splitlines()
        self.assertEqual(len(lines), 1, proc.stderr)
        self.assertRegex(lines[0], "^velmora: " + pattern)
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stdout, b"")

    def refuse(self, name, pattern, args=("keyword",)):
        self.put("log.txt", b"kept")
        self.assertRefused(self.run_program(["--catalogue=" + name] + list(args)), pattern)
        with open(os.path.join(self.cwd, "log.txt"), "rb") as f:
            self.assertEqual(f.read(), b"kept")

    def test_archives_that_inflate_too_far(self):
        # A wrong first line ahead of a stored block whose lengths disagree:
        # checked before the rest is inflated, the line is what is said.
        wrong = b"not,the,labels\r\n" + ROW * 100
        broken = bytes([0]) + struct.pack("<HH", len(wrong), len(wrong) ^ 0xFFFF) + wrong + bytes([1]) + \
            struct.pack("<HH", 100, 100) + b"x" * 100
        right = LABEL_LINE + ROW * 100
        right_broken = bytes([0]) + struct.pack("<HH", len(right), len(right) ^ 0xFFFF) + right + bytes([1]) + \
            struct.pack("<HH", 100, 100) + b"x" * 100
        for case, data, pattern in [
            ("100 MiB said to be 4 GiB", BOMB_4G, r"c\.zip: the archive's entry \"list_person_all\.csv\" inflates to "
                                             r"4095 MiB, more than the 64 MiB a catalogue may have$"),
            ("100 MiB of records", BOMB, r"c\.zip: .* inflates to 100 MiB, more than the 64 MiB"),
            ("100 MiB said to be 1 MiB", cat.bomb(100, claim=MIB), r"c\.zip: .*cut short"),
            ("a wrong first line ahead of 100 MiB", cat.bomb(100, b"x,y\r\n"), r"c\.zip: .* inflates to 100 MiB"),
            ("a wrong first line ahead of damage", cat.archive(broken, len(wrong) + 100, 0),
             r"c\.zip: the archive's entry \"list_person_all\.csv\" is not the catalogue: its first line is not"),
            ("the labels ahead of damage", cat.archive(right_broken, len(right) + 100, 0), r"c\.zip: .*damaged"),
            ("a first line of 1 MiB", cat.archive(cat.deflated(b"x" * MIB + b"\r\n"), MIB + 2, zlib.crc32(b"x" * MIB)),
             r"c\.zip: .* is not the catalogue: its first line is longer than 64 KiB$"),
            ("an archive of 33 MiB", cat.zipped(SJIS) + bytes(33 * MIB),
             r"c\.zip: the archive is larger than the 32 MiB a catalogue archive may have$"),
        ]:
            with self.subTest(case):
                self.put("c.zip", data)
                self.refuse("c.zip", pattern)

    def test_the_data_must_match_its_crc(self):
        text = SJIS
        flipped = text.replace(b"Wonderland", b"Vonderland")
        self.put("c.zip", cat.archive(cat.stored_blocks(flipped), len(flipped), zlib.crc32(text)))
        self.refuse("c.zip", r"c\.zip: the catalogue archive's data does not match its CRC-32 \(%08x in its header, "
                    r"%08x in its data\)$" % (zlib.crc32(text), zlib.crc32(flipped)))
        # The same bytes with their own CRC-32: searched, and --version
        # gives the CRC-32 of the data as checked.
        self.put("c.zip", cat.archive(cat.stored_blocks(flipped), len(flipped), zlib.crc32(flipped)))
        version = self.run_program(["--catalogue=c.zip", "--version"])
        self.assertEqual(version.returncode, 0, version.stderr)
        self.assertIn(b"CRC-32 %08x, from c.zip" % zlib.crc32(flipped), version.stdout)

    def test_the_catalogue_entry_wherever_it_stands(self):
        readme = cat.zipped(b"read me\r\n", "readme.txt")
        readme = readme[:readme.index(b"PK\x01\x02")]  # its local entry alone
        self.put("c.zip", cat.archive(cat.deflated(SJIS), len(SJIS), zlib.crc32(SJIS), first=readme))
        proc = self.run_program(["--catalogue=c.zip", "--count", "Wonderland"])
        self.assertEqual((proc.returncode, proc.stderr, proc.stdout), (0, b"", b"Wonderland\t1\n"))

    def test_lines_longer_than_the_cap(self):
        long_row = ROW.replace(b"\r\n", b"W" * (70 << 10) + b"\r\n")
        self.put("c.csv", LABEL_LINE + ROW + long_row)
        self.refuse("c.csv", r"c\.csv: line 3 is longer than the 64 KiB a catalogue's line may have$")
        # One setting raises every cap.
        proc = self.run_program(["--catalogue=c.csv", "--count", "WWW"], env=dict(self.env, VELMORA_LIMITS="2"))
        self.assertEqual((proc.returncode, proc.stderr, proc.stdout), (0, b"", b"WWW\t1\n"))

    def test_files_that_are_no_regular_file(self):
        self.posix_only()
        fifo = os.path.join(self.cwd, "fifo")
        os.mkfifo(fifo)
        sparse = os.path.join(self.cwd, "sparse.csv")
        with open(sparse, "wb") as f:
            f.write(LABEL_LINE)
            f.truncate(2 << 30)
        for name, pattern in [
            ("/dev/zero", r"/dev/zero is not a regular file \(a device, a pipe or a socket\)$"),
            ("/dev/urandom", r"/dev/urandom is not a regular file"),
            ("fifo", r"fifo is not a regular file"),
            ("sparse.csv", r"sparse\.csv is larger than the 64 MiB a catalogue may have$"),
        ]:
            with self.subTest(name):
                self.refuse(name, pattern)

    def installed(self, data=None, fifo=False):
        os.makedirs(self.data, exist_ok=True)
        path = os.path.join(self.data, "list_person_all.zip")
        if fifo:
            os.mkfifo(path)
        else:
            with open(path, "wb") as f:
                f.write(data)
        return path

    def test_an_installed_edition_that_cannot_be_searched(self):
        self.posix_only()
        for case, make, why in [
            ("a bomb", lambda: self.installed(BOMB_4G), r"the archive's entry .* inflates to 4095 MiB"),
            ("a FIFO", lambda: self.installed(fifo=True), r"it is not a regular file"),
            ("damaged data", lambda: self.installed(cat.archive(cat.stored_blocks(SJIS[:-3] + b"xx\n"), len(SJIS),
                                                            zlib.crc32(SJIS))), r"does not match its CRC-32"),
        ]:
            with self.subTest(case):
                path = make()
                proc = self.run_program(["--count", "Wonderland"])
                self.assertEqual(proc.returncode, 0)
                self.assertRegex(proc.stderr.decode(), "^velmora: the downloaded catalogue %s cannot be searched "
                                 r"\(.*%s.*\); the embedded one is\n$" % (path, why))
                os.unlink(path)

    def test_a_log_that_would_block(self):
        self.posix_only()
        os.mkfifo(os.path.join(self.cwd, "log.txt"))
        proc = self.run_program(["Wonderland"])
        self.assertEqual(proc.returncode, 1)
        self.assertEqual(proc.stderr, b"velmora: cannot create log.txt (No such device or address); "
                                      b"the keywords and hits are not logged\n")
        self.assertIn(b"total: ", proc.stdout)
        # A log that is a device that takes anything is written as before.
        proc = self.run_program(["--log=/dev/null", "Wonderland"])
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))

    def test_a_log_that_is_the_catalogue(self):
        path = self.put("c.csv", SJIS)
        for args in (["--catalogue=c.csv", "--log=c.csv"], ["--catalogue=c.csv", "--log=./c.csv", "--count"]):
            with self.subTest(args):
                proc = self.run_program(args + ["Wonderland"])
                self.assertRefused(proc, r"(\./)?c\.csv is the catalogue this run searches; the transcript is not "
                                   r"written over it$")
                with open(path, "rb") as f:
                    self.assertEqual(f.read(), SJIS)

    def test_messages_show_escapes(self):
        self.posix_only()
        for args, stdin in [
            (["-u"], b"ab\x1b]0;PWNED\x07\x1b[2J\xff\nend\n"),
            (["--catalogue=x\x1b[2J.zip"], b""),
            (["--in=\x1b]52;c;AAAA\x07", "k"], b""),
            (["--update", "http://127.0.0.1:9/\x1b[2J"], b""),
        ]:
            with self.subTest(args):
                proc = self.run_program(args, stdin)
                self.assertNotEqual(proc.stderr, b"")
                self.assertNotIn(b"\x1b", proc.stderr)
                self.assertNotIn(b"\x07", proc.stderr)
                self.assertIn(b"\\x1B", proc.stderr)


if __name__ == "__main__":
    harness.main()
