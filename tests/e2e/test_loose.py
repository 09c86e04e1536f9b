"""Reader queries on the genuine catalogue with --loose, --in and --all:
what each must find is worked out here from the catalogue's own columns
(the rows of one person ID, of one author's name as the catalogue writes
it, the records holding every keyword), never from the program.

    python3 test_loose.py --program velmora_genuine --catalogue list_person_all.zip

Keyword arguments are given in UTF-8 (the tests run in a UTF-8 locale;
a Windows program takes them from its wide command line); standard output
is redirected, so it is Shift-JIS and carries no colour unless asked.
Without a program or catalogue the test is skipped (exit status 77),
except in CI (CI=true), where that is a failure.
"""

import os
import re
import sys
import unittest

import harness
import test_genuine
from harness import HIT_COUNT, BLANKING, LOADING, crlf, format_hit, CONSOLE_HIT, TRANSCRIPT_HIT, sjis

RECORDS = None

PERSON, AUTHOR, TITLE, INPUTTER, PROOFREADER = 0, 1, 3, 6, 7


def rows(test):
    return [l for l, record in enumerate(RECORDS) if l and test(record)]


def text(value: bytes) -> str:
    return value.decode("cp932")


def holding_all(keywords, columns=range(14)):
    """Records (the label line included) where each keyword starts at a
    character of one of the columns."""
    keys = [sjis(k) for k in keywords]
    return [l for l, record in enumerate(RECORDS)
            if all(any(test_genuine.occurs(record[j], k) for j in columns) for k in keys)]


# (arguments, the line logged, the records found): each derived from the
# catalogue's columns.
def reader_queries():
    return [
        (["--loose", "--in=著者名", "芥川龍之介"], "芥川龍之介", rows(lambda r: r[PERSON] == b"000879")),
        (["--loose", "--in=author", "宮澤賢治"], "宮澤賢治", rows(lambda r: r[PERSON] == b"000081")),
        (["--loose", "--in=2", "夏目漱石"], "夏目漱石", rows(lambda r: r[AUTHOR] == sjis("夏目 漱石"))),
        # 鷗 is not in Shift-JIS: folded, and logged as the form it has.
        (["--loose", "--in=author", "森鷗外"], "森鴎外", rows(lambda r: r[AUTHOR] == sjis("森 鴎外"))),
        (["--loose", "--in=Author", "ﾄﾞｽﾄｴﾌｽｷｰ"], "ﾄﾞｽﾄｴﾌｽｷｰ",
         rows(lambda r: text(r[AUTHOR]).startswith("ドストエフスキー "))),
        (["--loose", "--in=author", "エドガーアランポー"], "エドガーアランポー",
         rows(lambda r: r[AUTHOR] == sjis("ポー エドガー・アラン"))),
        (["--loose", "--in=inputter,proofreader", "Noriko"], "Noriko",
         rows(lambda r: "noriko" in text(r[INPUTTER]).lower() or "noriko" in text(r[PROOFREADER]).lower())),
        (["--loose", "--in=author", "あくたがわ"], "あくたがわ", []),
        (["--all", "芥川", "羅生門"], "芥川 羅生門", holding_all(["芥川", "羅生門"])),
        (["--all", "--in=author,title", "芥川", "羅生門"], "芥川 羅生門",
         holding_all(["芥川", "羅生門"], (AUTHOR, TITLE))),
        (["--loose", "--all", "--in=著者名,作品名", "芥川龍之介", "羅生門"], "芥川龍之介 羅生門",
         rows(lambda r: r[PERSON] == b"000879" and sjis("羅生門") in r[TITLE])),
        (["--in=1", "000879"], "000879", rows(lambda r: r[PERSON] == b"000879")),
    ] + [(["--loose", "--in=author", typed], typed, rows(lambda r, name=name: text(r[AUTHOR]).startswith(name)))
         for typed, name in AUTHORS_AS_TYPED]


# Authors as readers type them: small kana as large ones, no long-vowel
# marks, given name first; each finds the works of the name the catalogue
# writes (and found none before small kana and ー were folded).
AUTHORS_AS_TYPED = [
    ("チエホフ", "チェーホフ アントン"),
    ("シェクスピア", "シェークスピア ウィリアム"),
    ("ゴゴリ", "ゴーゴリ ニコライ"),
    ("ツルゲネフ", "ツルゲーネフ イワン"),
    ("モパツサン", "モーパッサン ギ・ド"),
    ("アンデルセンハンスクリスチヤン", "アンデルセン ハンス・クリスチャン"),
    ("クロポトキンピヨトル", "クロポトキン ピョートル・アレクセーヴィチ"),
    ("ステイーブンソン", "スティーブンソン ロバート・ルイス"),
    ("チエスタトン", "チェスタートン ギルバート・キース"),
    ("ルイスキヤロル", "キャロル ルイス"),
]


def expected(queries):
    """Standard output and log.txt of keyword arguments: no prompts."""
    console = [LOADING, BLANKING, b"total: %d\n" % len(RECORDS)]
    log = []
    labels = RECORDS[0]
    for line, found in queries:
        log.append(sjis(line) + b"\n")
        for number, l in enumerate(found, 1):
            console.append(format_hit(CONSOLE_HIT, number, labels, RECORDS[l]))
            log.append(format_hit(TRANSCRIPT_HIT, number, labels, RECORDS[l]))
        console.append(HIT_COUNT % len(found))
        log.append(HIT_COUNT % len(found))
    return crlf(b"".join(console)), crlf(b"".join(log))


class Genuine(harness.RunTestCase):
    @classmethod
    def setUpClass(cls):
        global RECORDS
        if "--catalogue" not in harness.OPTIONS:
            return
        RECORDS = test_genuine.read_catalogue(harness.OPTIONS["--catalogue"])

    def setUp(self):
        if RECORDS is None:
            if os.environ.get("CI") == "true":
                self.fail("no genuine catalogue in CI")
            self.skipTest("no genuine catalogue")

    def run_with(self, args, stdin=b"", prepare=None):
        return harness.run(self.program() + list(args), stdin, prepare)

    def test_reader_queries(self):
        for args, line, found in reader_queries():
            with self.subTest(" ".join(args)):
                result = self.run_with(args)
                stdout, log = expected([(line, found)])
                self.assertSameBytes(result.stdout, stdout, "standard output")
                self.assertSameBytes(result.log, log, "log.txt")
                self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_the_figures(self):
        figures = {tuple(args): len(found) for args, _, found in reader_queries()}
        self.assertEqual(figures[("--loose", "--in=著者名", "芥川龍之介")], 375)
        self.assertEqual(figures[("--loose", "--in=author", "宮澤賢治")], 276)
        self.assertEqual(len(holding_all(["芥川", "羅生門"])), figures[("--all", "芥川", "羅生門")])
        self.assertEqual([figures[("--loose", "--in=author", typed)] for typed, _ in AUTHORS_AS_TYPED],
                         [28, 1, 15, 5, 10, 17, 4, 7, 6, 5])

    def test_typed_lines_with_all(self):
        # One query a line; "end" among other keywords is a keyword; a line
        # that is only "end" ends the run, and what follows is not read.
        typed = sjis("芥川 羅生門\n\n  夏目   坊っちゃん  \n芥川 end\nend\n漱石\n")
        result = self.run_with(["--all"], typed)
        queries = [("芥川 羅生門", holding_all(["芥川", "羅生門"])),
                   ("夏目 坊っちゃん", holding_all(["夏目", "坊っちゃん"])),
                   ("芥川 end", holding_all(["芥川", "end"]))]
        header, log = expected(queries)
        header = expected([])[0]
        stdout = [header, crlf(sjis("キーワードを入力してください\n"))]
        for query in queries:
            stdout += [expected([query])[0][len(header):], crlf(sjis("キーワードを入力してください( end で終了  )\n"))]
        self.assertSameBytes(result.stdout, b"".join(stdout), "standard output")
        self.assertSameBytes(result.log, expected(queries)[1] + b"end\r\n", "log.txt")
        self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_loose_keyword_typed_in_shift_jis(self):
        result = self.run_with(["--loose", "--in=author"], sjis("ﾎﾟｰｴﾄﾞｶﾞｰ\nEND\n"))
        self.assertIn(b"\r\n13 " + sjis("件見つかりました。"), result.stdout)
        self.assertTrue(result.log.endswith(b"END\r\n"), result.log[-20:])

    def test_keyword_folding_to_nothing(self):
        # Neither searched nor logged; the keywords around it are.
        result = self.run_with(["--loose", "--in=author", "・", "芥川竜之介", "･　･", "ーｰ"])
        stdout, log = expected([("芥川竜之介", rows(lambda r: r[PERSON] == b"000879"))])
        self.assertSameBytes(result.stdout, stdout, "standard output")
        self.assertSameBytes(result.log, log, "log.txt")
        self.assertEqual(result.stderr.count(b"\n"), 3, result.stderr)
        self.assertIn("・".encode(), result.stderr)
        self.assertEqual(result.status, 0)

    def test_all_line_with_an_unconvertible_keyword(self):
        # Without it the query would find what was not asked for: the line
        # is neither searched nor logged.
        result = self.run_with(["--all", "芥川", "café"])
        stdout, log = expected([])
        self.assertSameBytes(result.stdout, stdout, "standard output")
        self.assertSameBytes(result.log, log, "log.txt")
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertIn("café".encode(), result.stderr)

    def test_unknown_column(self):
        def existing_log(cwd):
            with open(os.path.join(cwd, "log.txt"), "wb") as f:
                f.write(b"kept\r\n")
        for name in ("writer", "0", "15", "著者", "author,"):
            with self.subTest(name):
                result = self.run_with(["--in=" + name, "芥川"], prepare=existing_log)
                self.assertEqual(result.status, 2)
                self.assertEqual(result.log, b"kept\r\n", "log.txt untouched")
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                for valid in ("1 人物ID (person-id)", "2 著者名 (author)", "14 校正に使用した版 (proof-edition)"):
                    self.assertIn(valid.encode(), result.stderr)
                self.assertEqual(result.stdout, b"", "nothing written before the refusal")

    def test_matches_marked_in_colour(self):
        mark, plain = b"\x1b[30;103m", re.compile(rb"\x1b\[[0-9;]*m")
        result = self.run_with(["--loose", "--in=著者名", "--color=always", "芥川龍之介"])
        stdout, log = expected([("芥川龍之介", rows(lambda r: r[PERSON] == b"000879"))])
        self.assertSameBytes(plain.sub(b"", result.stdout), stdout, "text without colours")
        self.assertSameBytes(result.log, log, "log.txt")
        marked = re.findall(re.escape(mark) + rb"([^\x1b]*)\x1b", result.stdout)
        # The family and given names, each marked, the blank between them not.
        self.assertEqual(set(marked), {sjis("芥川"), sjis("竜之介")})
        self.assertEqual(len(marked), 2 * 375)
        # A plain search with colour, and any search redirected without it: no marks.
        self.assertNotIn(mark, self.run_with(["--color=always", "芥川"]).stdout)
        self.assertNotIn(b"\x1b", self.run_with(["--loose", "--all", "芥川"]).stdout)


if __name__ == "__main__":
    harness.main("--catalogue")
