"""Keywords a user can type or pipe in: any length, any byte, input that
ends anywhere, standard input closed."""

import archives
import faults
import model
import texts

RECORDS = model.records_of(archives.TEXT)
KAI = "公開".encode("cp932")  # 0x8C 0xF6 0x8A 0x4A

# (case, keyword); every one is searched and logged as given
ODD_BYTES = [
    ("a NUL alone", b"\x00"),
    ("a NUL inside", b"Al\x00ice"),
    ("0x80", b"\x80"),
    ("0xFF", b"\xff"),
    ("a lead byte alone, found where it starts a character", KAI[:1]),
    ("a trail byte and the next lead byte: never a boundary", KAI[1:3]),
    ("every byte from 0x80 to 0xFF", bytes(range(0x80, 0x100))),
    ("half-width katakana", "ｶﾀｶﾅ".encode("cp932")),
]

# Input cut after every one of its bytes: each whole or cut word before the
# end is a keyword, and the run ends where the input does.
SCRIPT = b"Alice \t" + KAI + b"\r\n" + b"x" * 3 + b" enD\n"


def words_until_end(stdin: bytes):
    keywords = []
    for word in stdin.split():  # the same six white-space bytes
        if word.lower() == b"end":
            return keywords, word
        keywords.append(word)
    return keywords, None


class Keywords(faults.harness.RunTestCase):
    def test_long_keywords(self):
        titles = texts.LONG_TITLES
        _, records = texts.CASES["long_lines"]
        for keyword in [b"L" * 512, titles[4][:65536], titles[4], titles[4] + b"M", b"T" * 438 + b"X" * 70000]:
            with self.subTest(len(keyword)):
                result = faults.harness.run(faults.program("text_long_lines"), keyword + b"\nend\n")
                self.assertRun(result, faults.session(records, [keyword]))

    def test_odd_bytes(self):
        for case, keyword in ODD_BYTES:
            with self.subTest(case):
                result = faults.harness.run(faults.program("archive_good"), keyword + b"\nend\n")
                self.assertRun(result, faults.session(RECORDS, [keyword]))

    def test_input_ending_at_every_point(self):
        for cut in range(len(SCRIPT) + 1):
            stdin = SCRIPT[:cut]
            with self.subTest(stdin):
                keywords, end = words_until_end(stdin)
                result = faults.harness.run(faults.program("archive_good"), stdin)
                self.assertRun(result, faults.session(RECORDS, keywords, end))

    def test_keyword_longer_than_memory(self):
        """Input without white space, without end: the keyword outgrows the
        memory the run may use."""
        if faults.harness.OPTIONS.get("--sanitized") == "1":
            self.skipTest("the sanitizers end the run themselves when memory runs out")
        result = faults.shell(faults.program("archive_good"), 'ulimit -v 400000 && exec "$@" </dev/zero', stdin=None)
        self.assertSameBytes(result.stdout, faults.session(RECORDS, [], None).stdout(), "standard output")
        self.assertSameBytes(result.log, b"", "log.txt")
        self.assertEqual(result.stderr, faults.message("out of memory while reading a keyword; the run ends here"))
        self.assertEqual(result.status, 1)

    def test_standard_input_closed(self):
        result = faults.shell(faults.program("archive_good"), 'exec "$@" <&-', stdin=None)
        self.assertRun(result, faults.session(RECORDS, [], None))


if __name__ == "__main__":
    faults.main()
