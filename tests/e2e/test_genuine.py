"""Whole runs of the program around the genuine catalogue, standard output
redirected.  What each keyword must find is worked out here from a reading
of the archive of our own (Python's zipfile, a quoted-CSV reading of the
bytes, Shift-JIS characters walked one by one), never from the program.

    python3 test_genuine.py --program velmora_genuine --catalogue list_person_all.zip

Without a program or catalogue the test is skipped (exit status 77), except
in CI (CI=true), where that is a failure.
"""

import os
import sys
import unittest
import zipfile

import harness
from harness import Session, sjis

LINES = 15734  # the edition the figures belong to

# --- The catalogue, read independently -----------------------------------


def csv_values(line: bytes):
    """The values of one line: commas separate them; a value in double
    quotes may hold commas, and a doubled quote in it stands for itself
    (both bytes are kept, as the program keeps them)."""
    values, i = [], 0
    while True:
        if line.startswith(b'"', i):
            j, value = i + 1, bytearray()
            while True:
                q = line.index(b'"', j)
                if line.startswith(b'""', q):
                    value += line[j:q + 2]
                    j = q + 2
                else:
                    value += line[j:q]
                    i = q + 1
                    break
            values.append(bytes(value))
        else:
            end = line.find(b",", i)
            end = len(line) if end < 0 else end
            values.append(line[i:end])
            i = end
        if i >= len(line):
            return values
        assert line[i:i + 1] == b",", line
        i += 1


def read_catalogue(path: str):
    with zipfile.ZipFile(path) as archive:
        (name,) = archive.namelist()
        text = archive.read(name)
    lines = text.split(b"\n")
    assert lines.pop() == b"", "the text ends with a line end"
    return [csv_values(line[:-1] if line.endswith(b"\r") else line) for line in lines]


def characters(value: bytes):
    """Offsets at which the characters of a Shift-JIS value start."""
    i = 0
    while i < len(value):
        yield i
        lead = 0x81 <= value[i] <= 0x9F or 0xE0 <= value[i] <= 0xFC
        i += 2 if lead and i + 1 < len(value) else 1


def occurs(value: bytes, keyword: bytes) -> bool:
    """The keyword starts at a character of the value."""
    return keyword in value and any(value.startswith(keyword, i) for i in characters(value))


def hits(records, keyword: bytes, test=occurs):
    return [l for l, record in enumerate(records) if any(test(v, keyword) for v in record)]


def byte_hits(records, keyword: bytes):
    """What a plain byte-substring test would find."""
    return hits(records, keyword, lambda value, k: k in value)


# --- The runs ------------------------------------------------------------

LABELS = ["人物ID", "著者名", "作品ID", "作品名", "仮名遣い種別", "翻訳者名等", "入力者名",
          "校正者名", "状態", "状態の開始日", "底本名", "出版社名", "入力に使用した版", "校正に使用した版"]

# Hit (1) of "ID": the label line, each label beside itself.
ID_FIRST_HIT_CONSOLE = sjis(
    "(1)【人物ID】人物ID【著者名】著者名【作品ID】作品ID【作品名】作品名\r\n"
    " 【仮名遣い種別】仮名遣い種別【翻訳者名等】翻訳者名等【入力者名】入力者名【校正者名】校正者名\r\n"
    "【状態】状態【状態の開始日】状態の開始日【底本名】底本名【出版社名】出版社名"
    "【入力に使用した版】入力に使用した版【校正に使用した版】校正に使用した版\r\n")
ID_FIRST_HIT_LOG = sjis(
    "(1)【人物ID】人物ID 【著者名】著者名 【作品ID】作品ID 【作品名】作品名\r\n"
    " 【仮名遣い種別】仮名遣い種別 【翻訳者名等】翻訳者名等\r\n"
    "【入力者名】入力者名 【校正者名】校正者名 【状態】状態 【状態の開始日】状態の開始日 【底本名】底本名\r\n"
    "【出版社名】出版社名 【入力に使用した版】入力に使用した版 【校正に使用した版】校正に使用した版\r\n")

NO_HIT = b"VELMORA"
KEYWORDS = [b"ID", b"id", sjis("ＩＤ"), sjis("人物ID"), b"a", sjis("鉛"), sjis("公開"), NO_HIT]


class Genuine(harness.RunTestCase):
    records = None

    @classmethod
    def setUpClass(cls):
        cls.records = read_catalogue(harness.OPTIONS["--catalogue"])

    def found(self, keyword):
        return hits(self.records, keyword)

    def session(self, keywords):
        s = Session(self.records)
        for keyword in keywords:
            s.search(keyword, self.found(keyword))
        return s.end()

    def test_catalogue_read_here(self):
        self.assertEqual(len(self.records), LINES)
        self.assertEqual(self.records[0], [sjis(label) for label in LABELS])
        for record in self.records:
            self.assertEqual(len(record), 14, record)

    def test_figures(self):
        """What the runs below rely on, on this edition."""
        found = {k: self.found(k) for k in KEYWORDS}
        self.assertEqual(found[b"ID"][0], 0)
        self.assertEqual(found[sjis("人物ID")], [0])
        self.assertEqual(found[sjis("公開")], list(range(1, LINES)))
        self.assertEqual(found[NO_HIT], [])
        # Letter case and width are distinct: each finds records of its own.
        cases = [set(found[k]) - {0} for k in (b"ID", b"id", sjis("ＩＤ"))]
        for i, one in enumerate(cases):
            self.assertTrue(one)
            for other in cases[i + 1:]:
                self.assertNotEqual(one, other)
        # "a" inside 和 and 鉛 across 初版 (among others): a byte test would
        # find more.
        for keyword, inside in ((b"a", sjis("和")), (sjis("鉛"), sjis("初版"))):
            only_bytes = set(byte_hits(self.records, keyword)) - set(found[keyword])
            self.assertTrue(found[keyword])
            self.assertTrue(only_bytes)
            self.assertTrue(any(inside in v for l in only_bytes for v in self.records[l]))
        sys.stderr.write("\n  keyword: hits (a byte-substring test would give)\n")
        for keyword in KEYWORDS:
            sys.stderr.write("  %s: %d (%d)\n" % (keyword.decode("cp932"), len(found[keyword]),
                                                 len(byte_hits(self.records, keyword))))

    def test_each_keyword(self):
        for keyword in KEYWORDS:
            with self.subTest(keyword.decode("cp932")):
                result = harness.run(self.program(), keyword + b"\nend\n")
                self.assertRun(result, self.session([keyword]))

    def test_id_first_hit_is_the_label_line(self):
        result = harness.run(self.program(), b"ID\nend\n")
        start = len(Session(self.records).stdout())
        self.assertSameBytes(result.stdout[start:start + len(ID_FIRST_HIT_CONSOLE)],
                             ID_FIRST_HIT_CONSOLE, "hit (1) on standard output")
        self.assertSameBytes(result.log[:4 + len(ID_FIRST_HIT_LOG)], b"ID\r\n" + ID_FIRST_HIT_LOG,
                             "hit (1) in log.txt")

    def test_keywords_on_one_line(self):
        keywords = [k for k in KEYWORDS if k != sjis("公開")]
        result = harness.run(self.program(), b" ".join(keywords) + b"\tend\n")
        self.assertRun(result, self.session(keywords))


def unavailable():
    program, catalogue = harness.OPTIONS.get("--program"), harness.OPTIONS.get("--catalogue")
    if not program:
        return "no program around the genuine catalogue"
    if not catalogue or not os.path.isfile(catalogue):
        return "no genuine catalogue at %s" % catalogue
    return None


if __name__ == "__main__":
    harness.OPTIONS, _ = harness.parse_options(sys.argv, ("--program", "--catalogue"))
    why = unavailable()
    if why:
        sys.stderr.write("%s: %s\n" % ("FAILED" if os.environ.get("CI") == "true" else "skipped", why))
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    harness.main("--catalogue")
