"""Hits for programs and the transcript where asked: whole runs with
--format=json|csv|tsv, --count, --log=FILE and --no-log around the small
catalogue of fixtures.py (and, where given, the genuine one), standard
output and the transcript compared byte for byte with what Python's own
json and csv modules write from an independent reading of the catalogue,
and read back with them.

    python3 test_formats.py --program PROGRAM [--genuine PROGRAM --catalogue list_person_all.zip]
"""

import csv
import io
import json
import os
import unittest

import fixtures
import harness
from harness import Session

K = fixtures.keyword


def hits(keyword: bytes):
    return fixtures.HITS[keyword.decode("cp932")]


def record_hits(found):
    """Output for programs carries records only: the label line (0) is no hit."""
    return [l for l in found if l != 0]


def text(value):
    return None if value is None else value.decode("cp932")


def keys(labels):
    """What the labels become as the keys of a hit object: the label's
    text, or column<N> where it is missing, empty or taken."""
    taken, out = {"keyword", "hit"}, []
    for j in range(14):
        label = text(labels[j]) if j < len(labels) else None
        if not label or label in taken:
            label = "column%d" % (j + 1)
            while label in taken:
                label += "_"
        taken.add(label)
        out.append(label)
    return out


def columns(record):
    return [text(record[j]) if j < len(record) else None for j in range(14)]


LIBRARY = "https://www.aozora.gr.jp/"
CARD_LABEL = "図書カードURL"


_CARD_ROWS = {}


def card(records, l):
    """The card page of record l's work: the folder of the first of the
    work's records whose person its 翻訳者名等 does not name (else the
    first's); none for the label line."""
    if l == 0 or records[l][2] is None:
        return None
    if id(records) not in _CARD_ROWS:
        def translator(r):
            names = [n.strip(" \u3000") for n in (text(r[5]) or "").split("、")]
            return (text(r[1]) or "").strip(" \u3000") in names
        rows = {}
        for r in records[1:]:
            if r[2] is not None and (r[2] not in rows or (translator(rows[r[2]]) and not translator(r))):
                rows[r[2]] = r
        _CARD_ROWS[id(records)] = (records, rows)
    row = _CARD_ROWS[id(records)][1][records[l][2]]
    return "%scards/%s/card%d.html" % (LIBRARY, text(row[0]), int(text(records[l][2])))


def json_line(obj) -> bytes:
    return json.dumps(obj, ensure_ascii=False, separators=(",", ":")).encode("utf-8") + b"\n"


def json_hits(records, keyword: bytes, found):
    names = keys(records[0])
    out = []
    for number, l in enumerate(found, 1):
        obj = {"keyword": text(keyword), "hit": number}
        obj.update(zip(names, columns(records[l])))
        obj["card"] = card(records, l)
        out.append(json_line(obj))
    return b"".join(out)


def json_count(keyword: bytes, count: int) -> bytes:
    return json_line({"keyword": text(keyword), "count": count})


def csv_rows(rows, encoding="cp932") -> bytes:
    f = io.StringIO(newline="")
    csv.writer(f, lineterminator="\r\n").writerows([["" if v is None else v for v in row] for row in rows])
    return f.getvalue().encode(encoding)


def tsv_rows(rows, encoding="cp932") -> bytes:
    def field(v):
        return "" if v is None else v.replace("\t", " ").replace("\r", " ").replace("\n", " ")
    return "".join("\t".join(field(v) for v in row) + "\n" for row in rows).encode(encoding)


def record_rows(records, searched):
    """The label line, then each keyword's hits with the keyword first."""
    rows = [["keyword"] + columns(records[0]) + [CARD_LABEL]]
    for keyword, found in searched:
        rows += [[text(keyword)] + columns(records[l]) + [card(records, l)] for l in found]
    return rows


def count_rows(searched):
    return [[text(k), str(len(found))] for k, found in searched]


def transcript(keywords, end=None, records_only=True) -> bytes:
    """The transcript a run for programs keeps where asked: its hits, the
    records alone (the dialogue's own transcript with records_only=False)."""
    s = Session(fixtures.RECORDS)
    for k in keywords:
        s.search(k, record_hits(hits(k)) if records_only else hits(k))
    if end:
        s.end(end)
    return s.transcript()


def searched(keywords):
    return [(k, record_hits(hits(k))) for k in keywords]


WORDS = [K("公開"), b"ID", K("鉛"), K('""題'), b"zzz", K("2003-03-03")]
ARGS = ["公開", "ID", "鉛", '""題', "zzz", "2003-03-03"]


def expected_output(fmt: str, count: bool, keywords, utf8=False) -> bytes:
    found = searched(keywords)
    encoding = "utf-8" if utf8 else "cp932"
    if fmt == "json":
        if count:
            return b"".join(json_count(k, len(f)) for k, f in found)
        return b"".join(json_hits(fixtures.RECORDS, k, f) + json_count(k, len(f)) for k, f in found)
    if fmt == "csv":
        return csv_rows([["keyword", "count"]] + count_rows(found) if count
                        else record_rows(fixtures.RECORDS, found), encoding)
    if fmt == "tsv":
        return tsv_rows([["keyword", "count"]] + count_rows(found) if count
                        else record_rows(fixtures.RECORDS, found), encoding)
    assert count
    return tsv_rows(count_rows(found), encoding)


class Run(harness.RunTestCase):
    def run_with(self, args, stdin=b"", prepare=None, other=None):
        return harness.run(self.program() + list(args), stdin, prepare, other)


# (options, whether --count): each run with the keywords as arguments and
# typed, standard output against the expected bytes.
FORMATS = [
    (["--format=json"], "json", False),
    (["--format", "csv"], "csv", False),
    (["--format=tsv"], "tsv", False),
    (["--count"], "text", True),
    (["--format=json", "--count"], "json", True),
    (["--count", "--format=csv"], "csv", True),
    (["--format=tsv", "--count"], "tsv", True),
    (["--format=text", "--count"], "text", True),
]


class Formats(Run):
    def check(self, result, expected):
        self.assertSameBytes(result.stdout, expected, "standard output")
        self.assertIsNone(result.log, "log.txt")
        self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_keyword_arguments(self):
        for options, fmt, count in FORMATS:
            with self.subTest(" ".join(options)):
                self.check(self.run_with(options + ARGS), expected_output(fmt, count, WORDS))

    def test_typed_keywords_without_prompts(self):
        for options, fmt, count in FORMATS:
            with self.subTest(" ".join(options)):
                result = self.run_with(options, b"\n".join(WORDS) + b"\nend\nID\n")
                self.check(result, expected_output(fmt, count, WORDS))

    def test_no_keyword(self):
        for options, fmt, count in FORMATS:
            with self.subTest(" ".join(options)):
                self.check(self.run_with(options, b"end\n"), expected_output(fmt, count, []))

    def test_no_colour(self):
        for options, fmt, count in FORMATS:
            with self.subTest(" ".join(options)):
                self.check(self.run_with(options + ["--color=always", "ID"]), expected_output(fmt, count, [b"ID"]))

    def test_utf8(self):
        for options, fmt, count in FORMATS:
            if fmt == "json":
                continue  # UTF-8 whatever is asked
            with self.subTest(" ".join(options)):
                self.check(self.run_with(options + ["--utf8"] + ARGS), expected_output(fmt, count, WORDS, utf8=True))
        self.check(self.run_with(["--utf8", "--format=json"] + ARGS), expected_output("json", False, WORDS))


class OtherActions(Run):
    def test_help_and_version_as_ever(self):
        for action in ("--help", "--version"):
            plain = self.run_with([action])
            for options in (["--format=json"], ["--format=tsv", "--count"], ["--no-log"]):
                with self.subTest(" ".join(options + [action])):
                    self.assertSameBytes(self.run_with(options + [action]).stdout, plain.stdout, "standard output")


class ReadBack(Run):
    """What a program reading the output gets."""

    def test_json_lines_parse(self):
        result = self.run_with(["--format=json"] + ARGS)
        objects = [json.loads(line) for line in result.stdout.decode("utf-8").splitlines()]
        titles = [o["作品名"] for o in objects if "hit" in o]
        expected = [text(fixtures.RECORDS[l][3]) for k in WORDS for l in record_hits(hits(k))]
        self.assertEqual(titles, expected)
        self.assertEqual([(o["keyword"], o["count"]) for o in objects if "count" in o],
                         [(text(k), len(record_hits(hits(k)))) for k in WORDS])
        # The label line, which ID finds in the dialogue, is no hit here;
        # it lacks its last label, so that key is its column's.
        first = next(o for o in objects if o["keyword"] == "ID" and o.get("hit") == 1)
        self.assertEqual(first["人物ID"], "000002")
        self.assertEqual(first["column14"], "")
        self.assertNotIn("人物ID", [o.get("人物ID") for o in objects])
        self.assertEqual(first["card"], "https://www.aozora.gr.jp/cards/000002/card102.html")
        self.assertEqual(list(first)[-1], "card")

    def test_csv_parses(self):
        result = self.run_with(["--format=csv", "公開", ","])
        rows = list(csv.reader(io.StringIO(result.stdout.decode("cp932"), newline="")))
        self.assertEqual(rows[0][:5], ["keyword", "人物ID", "著者名", "作品ID", "作品名"])
        self.assertEqual(len(rows), 1 + len(hits(K("公開"))) + len(hits(b",")))
        self.assertTrue(all(len(r) == 16 for r in rows))
        self.assertEqual(rows[0][15], CARD_LABEL)
        self.assertIn(["公開", "https://www.aozora.gr.jp/cards/000002/card102.html"], [[r[0], r[15]] for r in rows])
        self.assertIn(["公開"] + columns(fixtures.RECORDS[2])[:3] + ["Alice, Bob, and Carol"], [r[:5] for r in rows])


class Transcript(Run):
    OLD = b"an earlier run\r\n" * 10

    def old_log(self, cwd):
        with open(os.path.join(cwd, "log.txt"), "wb") as f:
            f.write(self.OLD)

    def test_formats_leave_log_txt_alone(self):
        for options in (["--format=json"], ["--format=csv"], ["--format=tsv"], ["--count"]):
            with self.subTest(" ".join(options)):
                self.assertEqual(self.run_with(options + ["ID"], b"", self.old_log).log, self.OLD)
                self.assertEqual(self.run_with(options, b"ID\nend\n", self.old_log).log, self.OLD)

    def test_log_file_holds_the_transcript(self):
        words = [b"ID", K("公開"), b"zzz"]
        cases = [
            (["--log=run.log"], "text", False),
            (["--format=json", "--log", "run.log"], "json", False),
            (["--log=run.log", "--format=csv"], "csv", False),
            (["--count", "--log=run.log"], "text", True),
        ]
        for options, fmt, count in cases:
            with self.subTest(" ".join(options)):
                # Typed, ended by "end": the transcript is the one log.txt gets.
                result = self.run_with(options, b"\n".join(words) + b"\nend\n", self.old_log, "run.log")
                dialogue = fmt == "text" and not count
                self.assertSameBytes(result.other, transcript(words, b"end", not dialogue), "run.log")
                self.assertEqual(result.log, self.OLD, "log.txt")
                if dialogue:
                    session = Session(fixtures.RECORDS)
                    for k in words:
                        session.search(k, hits(k))
                    self.assertSameBytes(result.stdout, session.stdout(), "standard output")
                else:
                    self.assertSameBytes(result.stdout, expected_output(fmt, count, words), "standard output")
                self.assertEqual((result.stderr, result.status), (b"", 0))
                # As arguments.
                result = self.run_with(options + ["ID", "公開", "zzz"], b"", self.old_log, "run.log")
                self.assertSameBytes(result.other, transcript(words, None, not dialogue), "run.log")
                self.assertEqual(result.log, self.OLD, "log.txt")

    def test_log_file_named_in_japanese(self):
        result = self.run_with(["--format=json", "--log=記録.txt", "ID"], b"", self.old_log, "記録.txt")
        self.assertSameBytes(result.other, transcript([b"ID"]), "記録.txt")
        self.assertEqual((result.log, result.stderr, result.status), (self.OLD, b"", 0))

    def test_no_log(self):
        session = Session(fixtures.RECORDS).search(b"ID", hits(b"ID"))
        for options in (["--no-log"], ["--no-log", "--format=text"]):
            with self.subTest(" ".join(options)):
                result = self.run_with(options, b"ID\nend\n", self.old_log)
                self.assertSameBytes(result.stdout, session.stdout(), "standard output")
                self.assertEqual(result.log, self.OLD)
                self.assertEqual((result.stderr, result.status), (b"", 0))
                self.assertIsNone(self.run_with(options, b"ID\nend\n").log)

    def test_log_file_that_cannot_be_created(self):
        name = os.path.join("no-such-directory", "run.log")
        for options, fmt, count in [(["--log=" + name], "text", False), (["--format=json", "--log=" + name], "json", False)]:
            with self.subTest(" ".join(options)):
                result = self.run_with(options + ["ID"], b"", self.old_log)
                if fmt == "text":
                    session = Session(fixtures.RECORDS).search(b"ID", hits(b"ID"))
                    expected = harness.crlf(b"".join(p for p in session.console
                                                     if p not in (harness.FIRST_PROMPT, harness.SECOND_PROMPT)))
                else:
                    expected = expected_output(fmt, count, [b"ID"])
                self.assertSameBytes(result.stdout, expected, "standard output")
                self.assertEqual(result.log, self.OLD)
                self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
                self.assertIn(b"run.log", result.stderr)
                self.assertEqual(result.status, 1)


class Genuine(unittest.TestCase):
    """velmora --format=json 芥川 | jq -r '.作品名', and 公開 as CSV, on the
    genuine catalogue."""

    def setUp(self):
        if "--genuine" not in harness.OPTIONS:
            if os.environ.get("CI") == "true":
                self.fail("no genuine catalogue in CI")
            self.skipTest("no genuine catalogue")
        import test_genuine  # its independent reading of the catalogue
        self.genuine = test_genuine
        self.records = test_genuine.read_catalogue(harness.OPTIONS["--catalogue"])
        self.program = harness.command(harness.OPTIONS["--genuine"])

    def test_akutagawa_as_json(self):
        keyword = K("芥川")
        found = self.genuine.hits(self.records, keyword)
        self.assertEqual(len(found), 400)
        result = harness.run(self.program + ["--format=json", "芥川"], b"")
        self.assertEqual(result.stdout, json_hits(self.records, keyword, found) + json_count(keyword, 400))
        titles = [json.loads(line).get("作品名") for line in result.stdout.decode("utf-8").splitlines()]
        self.assertEqual(titles, [text(self.records[l][3]) for l in found] + [None])
        self.assertEqual((result.log, result.stderr, result.status), (None, b"", 0))

    def test_every_status_as_csv(self):
        keyword = K("公開")
        found = self.genuine.hits(self.records, keyword)
        result = harness.run(self.program + ["--format=csv", "--utf8", "公開"], b"")
        rows = record_rows(self.records, [(keyword, found)])
        self.assertEqual(result.stdout, csv_rows(rows, "utf-8"))
        self.assertEqual(list(csv.reader(io.StringIO(result.stdout.decode("utf-8"), newline=""))), rows)
        # Both rows of a translated work name the card in its author's folder.
        black_cat = [r[15] for r in rows[1:] if r[3] == "000530"]
        self.assertEqual(black_cat, ["https://www.aozora.gr.jp/cards/000094/card530.html"] * 2)
        self.assertEqual((result.log, result.stderr, result.status), (None, b"", 0))

    def test_count(self):
        words = ["芥川", "公開", "ID", "zzz"]
        expected = "".join("%s\t%d\n" % (w, len(record_hits(self.genuine.hits(self.records, K(w)))))
                           for w in words).encode("cp932")
        result = harness.run(self.program + ["--count"] + words, b"")
        self.assertEqual(result.stdout, expected)
        self.assertEqual((result.log, result.stderr, result.status), (None, b"", 0))


if __name__ == "__main__":
    harness.main("--genuine", "--catalogue")
