"""The extended list beside the genuine catalogue (--extended): loose
searches through readings and romaji, the companion's values in the
formats for programs, --version, and files that are not the list.

    python3 test_extended.py --program velmora_genuine --catalogue list_person_all.zip [--excerpt extended.csv]

The extended list is made here, shaped like the library's (UTF-8 with a
byte-order mark, 55 columns, every value quoted, rows of works without
files cut short), with rows for the genuine catalogue's records of a few
works and people; what each query must find is worked out from the
catalogue's own columns.  With --excerpt (a genuine excerpt of the list),
its readings are searched too.  Without a program or catalogue the test is
skipped (exit status 77), except in CI.
"""

import csv
import io
import json
import os
import sys
import unittest
import zipfile

import harness
import test_genuine
from harness import BLANKING, CONSOLE_HIT, HIT_COUNT, LOADING, TRANSCRIPT_HIT, crlf, format_hit, sjis

RECORDS = None
PERSON, AUTHOR, WORK, TITLE = 0, 1, 2, 3

LABELS = ("作品ID,作品名,作品名読み,ソート用読み,副題,副題読み,原題,初出,分類番号,文字遣い種別,作品著作権フラグ,"
          "公開日,最終更新日,図書カードURL,人物ID,姓,名,姓読み,名読み,姓読みソート用,名読みソート用,姓ローマ字,"
          "名ローマ字,役割フラグ,生年月日,没年月日,人物著作権フラグ,底本名1,底本出版社名1,底本初版発行年1,"
          "入力に使用した版1,校正に使用した版1,底本の親本名1,底本の親本出版社名1,底本の親本初版発行年1,底本名2,"
          "底本出版社名2,底本初版発行年2,入力に使用した版2,校正に使用した版2,底本の親本名2,底本の親本出版社名2,"
          "底本の親本初版発行年2,入力者,校正者,テキストファイルURL,テキストファイル最終更新日,"
          "テキストファイル符号化方式,テキストファイル文字集合,テキストファイル修正回数,XHTML/HTMLファイルURL,"
          "XHTML/HTMLファイル最終更新日,XHTML/HTMLファイル符号化方式,XHTML/HTMLファイル文字集合,"
          "XHTML/HTMLファイル修正回数").split(",")
COMPANION = ["作品名読み", "副題", "副題読み", "原題", "初出", "分類番号", "作品著作権フラグ", "図書カードURL", "姓読み",
             "名読み", "姓ローマ字", "名ローマ字", "生年月日", "没年月日", "人物著作権フラグ", "テキストファイルURL",
             "XHTML/HTMLファイルURL"]

# Works by title and the person of their rows: (title, reading); people by
# ID: (family reading, given reading, family romaji, given romaji).
WORKS = {"羅生門": "らしょうもん", "銀河鉄道の夜": "ぎんがてつどうのよる", "走れメロス": "はしれメロス"}
PEOPLE = {b"000148": ("なつめ", "そうせき", "Natsume", "Soseki"),
          b"000879": ("あくたがわ", "りゅうのすけ", "Akutagawa", "Ryunosuke"),
          b"000081": ("みやざわ", "けんじ", "Miyazawa", "Kenji"),
          b"000035": ("だざい", "おさむ", "Dazai", "Osamu")}


def text(value: bytes) -> str:
    return value.decode("cp932")


def companion_rows():
    """The list's rows as dictionaries, one for each catalogue record of
    the works and people above."""
    rows = []
    for record in RECORDS[1:]:
        title, person = text(record[TITLE]), record[PERSON]
        if title not in WORKS and person not in PEOPLE:
            continue
        family, given = text(record[AUTHOR]).split(" ", 1) if " " in text(record[AUTHOR]) else (text(record[AUTHOR]), "")
        readings = PEOPLE.get(person, ("", "", "", ""))
        row = {label: "" for label in LABELS}
        row.update({"作品ID": record[WORK].decode(), "作品名": title, "作品名読み": WORKS.get(title, "さくひん"),
                    "初出": "「初出」, 1915", "原題": '"Quoted"', "分類番号": "NDC 913", "作品著作権フラグ": "なし",
                    "図書カードURL": "https://www.aozora.gr.jp/cards/%s/card%d.html" % (person.decode(),
                                                                                   int(record[WORK])),
                    "人物ID": person.decode(), "姓": family, "名": given, "姓読み": readings[0],
                    "名読み": readings[1], "姓ローマ字": readings[2], "名ローマ字": readings[3],
                    "生年月日": "1867-02-09", "人物著作権フラグ": "なし",
                    "テキストファイルURL": "https://example.org/%s.zip" % record[WORK].decode()})
        rows.append(row)
    return rows


def extended_csv(rows) -> bytes:
    out = io.StringIO()
    out.write("\ufeff" + ",".join(LABELS) + "\r\n")
    for n, row in enumerate(rows):
        values = ['"%s"' % row[label].replace('"', '""') for label in LABELS]
        if n % 3 == 2:  # a work without files: the row stops after 校正者
            values = values[:45]
        out.write(",".join(values) + "\r\n")
    return out.getvalue().encode("utf-8")


def expected_run(keywords, found):
    console = [LOADING, BLANKING, b"total: %d\n" % len(RECORDS)]
    log = []
    for keyword, hits in zip(keywords, found):
        log.append(sjis(keyword) + b"\n")
        for number, l in enumerate(hits, 1):
            console.append(format_hit(CONSOLE_HIT, number, RECORDS[0], RECORDS[l]))
            log.append(format_hit(TRANSCRIPT_HIT, number, RECORDS[0], RECORDS[l]))
        console.append(HIT_COUNT % len(hits))
        log.append(HIT_COUNT % len(hits))
    return crlf(b"".join(console)), crlf(b"".join(log))


def lines(stderr: bytes):
    """Standard error's lines, whichever line ends the system writes."""
    return stderr.splitlines()


def records(test):
    return [l for l, record in enumerate(RECORDS) if l and test(record)]


class Extended(harness.RunTestCase):
    @classmethod
    def setUpClass(cls):
        global RECORDS
        if "--catalogue" in harness.OPTIONS:
            RECORDS = test_genuine.read_catalogue(harness.OPTIONS["--catalogue"])
            cls.rows = companion_rows()
            cls.csv = extended_csv(cls.rows)

    def setUp(self):
        if RECORDS is None:
            if os.environ.get("CI") == "true":
                self.fail("no genuine catalogue in CI")
            self.skipTest("no genuine catalogue")

    @staticmethod
    def put(name, data):
        def prepare(cwd):
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(data)
        return prepare

    def run_with(self, args, prepare=None, other=None):
        return harness.run(self.program() + list(args), b"", prepare or self.put("ext.csv", self.csv), other)

    def check_queries(self, extended_args, queries):
        for keyword, found in queries:
            with self.subTest(keyword=keyword, args=extended_args):
                result = self.run_with(extended_args + ["--loose", keyword])
                stdout, log = expected_run([keyword], [found])
                self.assertSameBytes(result.stdout, stdout, "standard output")
                self.assertSameBytes(result.log, log, "log.txt")
                self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_readings_and_romaji_find_their_records(self):
        rashomon = records(lambda r: r[TITLE] == sjis("羅生門"))
        ginga = records(lambda r: r[TITLE] == sjis("銀河鉄道の夜"))
        meros = records(lambda r: r[TITLE] == sjis("走れメロス"))
        soseki = records(lambda r: r[PERSON] == b"000148")
        self.assertTrue(rashomon and ginga and meros and soseki)
        self.check_queries(["--extended=ext.csv"], [
            ("らしょうもん", rashomon), ("ラショウモン", rashomon), ("rashomon", rashomon),
            ("rasyoumon", rashomon), ("rashoumon", rashomon),
            ("ぎんがてつどうのよる", ginga), ("gingatetsudounoyoru", ginga), ("gingatetudounoyoru", ginga),
            ("はしれめろす", meros), ("hashiremerosu", meros), ("hasiremerosu", meros),
            ("natsumesoseki", soseki), ("sosekinatsume", soseki), ("なつめそうせき", soseki),
        ])

    def test_zip_as_bare_csv(self):
        archive = io.BytesIO()
        with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("list_person_all_extended_utf8.csv", self.csv)
        prepare = self.put("list_person_all_extended_utf8.zip", archive.getvalue())
        rashomon = records(lambda r: r[TITLE] == sjis("羅生門"))
        result = self.run_with(["--extended=list_person_all_extended_utf8.zip", "--loose", "rashomon"], prepare)
        self.assertSameBytes(result.stdout, expected_run(["rashomon"], [rashomon])[0], "standard output")
        result = self.run_with(["--extended=list_person_all_extended_utf8.zip", "--version"], prepare)
        lines = result.stdout.decode().splitlines()
        self.assertRegex(lines[2], r"^extended: list_person_all_extended_utf8\.csv, \d{4}-\d\d-\d\d \d\d:\d\d:\d\d, "
                                   r"%d records, CRC-32 [0-9a-f]{8}, from list_person_all_extended_utf8\.zip \(UTF-8\)$"
                         % (len(self.rows) + 1))

    def test_without_the_list_readings_find_nothing(self):
        for args in ([], ["--extended=none"]):
            result = self.run_with(args + ["--loose", "rashomon"])
            self.assertSameBytes(result.stdout, expected_run(["rashomon"], [[]])[0], "standard output")
        result = self.run_with(["--version"])
        self.assertTrue(result.stdout.endswith(b"\r\nextended: none\r\n"), result.stdout)

    def test_in_names_readings_and_romaji(self):
        soseki = records(lambda r: r[PERSON] == b"000148")
        for args, found in ((["--in=romaji", "soseki"], soseki), (["--in=reading", "soseki"], soseki),
                            (["--in=名ローマ字", "soseki"], soseki), (["--in=author", "soseki"], []),
                            (["--in=romaji", "そうせき"], [])):
            with self.subTest(args=args):
                result = self.run_with(["--extended=ext.csv", "--loose"] + args)
                self.assertSameBytes(result.stdout, expected_run([args[-1]], [found])[0], "standard output")
        result = self.run_with(["--extended=ext.csv", "--in=reading", "x"])
        self.assertEqual(result.status, 2)
        self.assertEqual(lines(result.stderr),
                         [b"velmora: --in=reading names readings or romaji, which are matched under --loose only"])

    def test_json_carries_the_companion(self):
        result = self.run_with(["--extended=ext.csv", "--loose", "--format=json", "rashomon"])
        self.assertEqual((result.stderr, result.status), (b"", 0))
        lines = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
        by_key = {(r["作品ID"], r["人物ID"]): r for r in self.rows}
        hits = lines[:-1]
        self.assertEqual(lines[-1], {"keyword": "rashomon", "count": len(hits)})
        self.assertTrue(hits)
        for hit in hits:
            row = by_key[(hit["作品ID"], hit["人物ID"])]
            self.assertEqual(list(hit)[16:], COMPANION + ["card"])
            short = self.rows.index(row) % 3 == 2
            for label in COMPANION:
                missing = short and LABELS.index(label) >= 45
                self.assertEqual(hit[label], None if missing else row[label], label)

    def test_csv_and_tsv_add_columns(self):
        for fmt, sep in (("csv", ","), ("tsv", "\t")):
            result = self.run_with(["--extended=ext.csv", "--format=" + fmt, "坊っちゃん"])
            lines = result.stdout.decode("cp932").splitlines()
            table = list(csv.reader(lines, delimiter=sep)) if fmt == "csv" else [l.split("\t") for l in lines]
            self.assertEqual(table[0][15:], COMPANION)
            hits = records(lambda r: any(test_genuine.occurs(v, sjis("坊っちゃん")) for v in r))
            self.assertEqual(len(table) - 1, len(hits))
            for line in table[1:]:
                self.assertEqual(len(line), 15 + len(COMPANION))
                if line[1] == "000148":
                    self.assertEqual(line[15 + COMPANION.index("姓ローマ字")], "Natsume")

    def test_a_file_that_is_not_the_list(self):
        for name, data, why in (
                ("bad.csv", b"a,b\r\n", b"bad.csv: its first line is not the labels of the extended list"),
                ("missing.csv", None, b"cannot read missing.csv (No such file or directory)"),
                ("cut.zip", b"PK\x03\x04cut", None)):
            for args in (["--loose", "x"], ["--format=json", "x"], ["x"]):
                with self.subTest(name=name, args=args):
                    def prepare(cwd):
                        if data is not None:
                            self.put(name, data)(cwd)
                        self.put("log.txt", b"kept")(cwd)
                    result = self.run_with(["--extended=" + name] + args, prepare)
                    self.assertEqual(result.status, 1)
                    self.assertEqual(result.stdout, b"")
                    self.assertEqual(result.log, b"kept")
                    self.assertEqual(len(lines(result.stderr)), 1)
                    if why:
                        self.assertEqual(lines(result.stderr), [b"velmora: " + why])

    def test_plain_session_unchanged(self):
        # Without the options nothing of the list is read, and the bytes are
        # today's.
        result = self.run_with(["芥川"])
        hits = records(lambda r: any(test_genuine.occurs(v, sjis("芥川")) for v in r))
        self.assertSameBytes(result.stdout, expected_run(["芥川"], [hits])[0], "standard output")

    def test_the_genuine_excerpt(self):
        excerpt = harness.OPTIONS.get("--excerpt")
        if not excerpt or not os.path.isfile(excerpt):
            self.skipTest("no excerpt of the extended list")
        with open(excerpt, encoding="utf-8-sig", newline="") as f:
            rows = list(csv.DictReader(f))
        def described(test):
            pairs = {(r["作品ID"].encode(), r["人物ID"].encode()) for r in rows if test(r)}
            return records(lambda r: (r[WORK], r[PERSON]) in pairs)
        agni = described(lambda r: r["作品名読み"] == "アグニのかみ")
        # A person's readings stand for all of that person's records.
        people = {r["人物ID"].encode() for r in rows if (r["姓ローマ字"], r["名ローマ字"]) == ("Akutagawa", "Ryunosuke")}
        akutagawa = records(lambda r: r[PERSON] in people)
        self.assertEqual(len(agni), 2)
        self.check_queries(["--extended=" + excerpt], [
            ("あぐにのかみ", agni), ("アグニノカミ", agni), ("aguninokami", agni), ("agunino-kami", agni),
            ("akutagawaryuunosuke", akutagawa), ("akutagawaryunosuke", akutagawa)])


if __name__ == "__main__":
    harness.OPTIONS, _ = harness.parse_options(sys.argv, ("--program", "--catalogue", "--excerpt"))
    if not harness.OPTIONS.get("--program") or not os.path.isfile(harness.OPTIONS.get("--catalogue", "")):
        sys.stderr.write("skipped: no program around the genuine catalogue\n")
        sys.exit(1 if os.environ.get("CI") == "true" else 77)
    harness.main("--catalogue", "--excerpt")
