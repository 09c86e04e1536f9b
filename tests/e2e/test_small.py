"""Whole runs of the program around the small catalogue of fixtures.py,
standard output redirected: standard output and log.txt compared byte for
byte with what the formats give."""

import os

import fixtures
import harness
from harness import Session

K = fixtures.keyword

# (case, standard input, the keywords searched in turn, the word that ends
# the run or None when the input ends first)
DIALOGUES = [
    ("end at once", b"end\n", [], b"end"),
    ("END", b"END\n", [], b"END"),
    ("eNd without a line end", b"eNd", [], b"eNd"),
    ("no input at all", b"", [], None),
    ("only white space", b" \t\n\r\n\x0b\x0c  ", [], None),
    ("two keywords and end on one line", b"ID \t id\t\tend\n", [b"ID", b"id"], b"end"),
    ("end of input before end", K("公開\n"), [K("公開")], None),
    ("end of input right after a keyword", b"ID", [b"ID"], None),
    ("empty lines before a keyword", b"\n\n   \n\t\r\nID\n\nend\n", [b"ID"], b"end"),
    ("ending and end. are keywords", b"ending end. End", [b"ending", b"end."], b"End"),
    ("words after end are not read", b"end ID\n", [], b"end"),
    ("a keyword of 600 bytes, taken whole", b"x" * 600 + b"\nend\n", [b"x" * 600], b"end"),
    ("a keyword holding a NUL finds nothing", b"I\x00D end", [b"I\x00D"], b"end"),
]


def hits(keyword: bytes):
    return fixtures.HITS.get(keyword.decode("cp932"), [])


def session(keywords, end):
    s = Session(fixtures.RECORDS)
    for keyword in keywords:
        s.search(keyword, hits(keyword))
    if end is not None:
        s.end(end)
    return s


class Dialogue(harness.RunTestCase):
    def test_dialogues(self):
        for case, stdin, keywords, end in DIALOGUES:
            with self.subTest(case):
                self.assertRun(harness.run(self.program(), stdin), session(keywords, end))


class Search(harness.RunTestCase):
    def test_each_keyword(self):
        for text, expected in fixtures.HITS.items():
            with self.subTest(text):
                keyword = K(text)
                result = harness.run(self.program(), keyword + b"\nend\n")
                self.assertRun(result, Session(fixtures.RECORDS).search(keyword, expected).end())

    def test_keywords_on_one_line_restart_numbering(self):
        keywords = [K(text) for text in fixtures.HITS]
        stdin = b" \t".join(keywords) + b" end\n"
        self.assertRun(harness.run(self.program(), stdin), session(keywords, b"end"))


class Transcript(harness.RunTestCase):
    def test_existing_log_is_emptied(self):
        def old_log(cwd):
            with open(os.path.join(cwd, "log.txt"), "wb") as f:
                f.write(b"an earlier run\r\n" * 1000)

        result = harness.run(self.program(), b"id\nend\n", old_log)
        self.assertRun(result, session([b"id"], b"end"))

    def test_log_that_cannot_be_created(self):
        def log_directory(cwd):
            os.mkdir(os.path.join(cwd, "log.txt"))

        result = harness.run(self.program(), b"ID id end\n", log_directory)
        self.assertSameBytes(result.stdout, session([b"ID", b"id"], b"end").stdout(), "standard output")
        lines = result.stderr.splitlines(keepends=True)
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith(b"velmora: ") and b"log.txt" in lines[0], lines[0])
        self.assertEqual(result.status, 1)


if __name__ == "__main__":
    harness.main()
