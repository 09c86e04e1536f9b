"""The command line: whole runs of the program around the small catalogue of
fixtures.py with options and keyword arguments, standard output redirected,
compared byte for byte with what the formats, the help text's source and
the archive itself give.

    python3 test_options.py --program PROGRAM --archive ARCHIVE --usage resources/usage.txt
        --version 1.0.0.1 --help-encoding utf-8|cp932
        [--genuine PROGRAM --catalogue list_person_all.zip] [TEST...]

ARCHIVE is the one embedded in PROGRAM.  --help-encoding: what the help
becomes on the program's system (UTF-8 on Linux, the console's CP932 on
Windows).  The genuine program and its archive serve the --utf8 pipeline
on the genuine catalogue; without them that case is skipped, except in CI
(CI=true), where it fails.  TEST names the cases to run (unittest's
names), as a build that cannot check some of them does.
"""

import os
import re
import sys
import unittest
import zipfile

import fixtures
import harness
from harness import FIRST_PROMPT, SECOND_PROMPT, Session, sjis

K = fixtures.keyword
ANSI = re.compile(rb"\x1b\[[0-9;]*m")
LOADING_COLOURS, HIT_COLOURS, ORDINARY = b"\x1b[97;101m", b"\x1b[95;40m", b"\x1b[0m"


# Beside fixtures.HITS: a keyword that starts with a dash.
MORE_HITS = {"-typist": [2]}  # ID-typist of record 2


def hits(keyword: bytes):
    text = keyword.decode("cp932")
    return fixtures.HITS.get(text, MORE_HITS.get(text, []))


def typed_session(keywords, end=None) -> Session:
    s = Session(fixtures.RECORDS)
    for keyword in keywords:
        if keyword == b"end":
            return s.end()
        s.search(keyword, hits(keyword))
    return s.end(end) if end else s


def without_prompts(session: Session) -> bytes:
    """The standard output of keyword arguments: the typed run's, less the
    prompts that ask for keywords."""
    return harness.crlf(b"".join(p for p in session.console if p not in (FIRST_PROMPT, SECOND_PROMPT)))


def utf8_text(cp932: bytes) -> bytes:
    return cp932.decode("cp932").encode("utf-8")


class Run(harness.RunTestCase):
    def run_with(self, args, stdin=b"", prepare=None):
        return harness.run(self.program() + list(args), stdin, prepare)


class HelpAndVersion(Run):
    def help_text(self) -> bytes:
        with open(harness.OPTIONS["--usage"], encoding="utf-8") as f:
            text = f.read()
        return text.replace("\n", "\r\n").encode(harness.OPTIONS["--help-encoding"])

    def test_help(self):
        expected = self.help_text()
        text = expected.decode(harness.OPTIONS["--help-encoding"])
        self.assertIn("Usage: velmora", text)
        self.assertIn("使い方: velmora", text)
        for args in (["--help"], ["-h"], ["/?"], ["--he"], ["ID", "-h"], ["--help", "--bogus"]):
            with self.subTest(" ".join(args)):
                result = self.run_with(args, b"ID\nend\n")
                self.assertSameBytes(result.stdout, expected, "standard output")
                self.assertEqual((result.stderr, result.status, result.log), (b"", 0, None))

    def test_version_names_the_embedded_edition(self):
        with zipfile.ZipFile(harness.OPTIONS["--archive"]) as archive:
            entry = archive.infolist()[0]
            text = archive.read(entry)
        records = text.count(b"\n") + (not text.endswith(b"\n"))
        # This program embeds no extended list.
        expected = ("velmora %s\r\ncatalogue: %s, %04d-%02d-%02d %02d:%02d:%02d, %d records, CRC-32 %08x\r\n"
                    "extended: none\r\n"
                    % ((harness.OPTIONS["--version"], entry.filename) + entry.date_time + (records, entry.CRC)))
        for args in (["--version"], ["-V"], ["--vers"], ["--color=always", "-V"]):
            with self.subTest(" ".join(args)):
                result = self.run_with(args)
                self.assertSameBytes(result.stdout, expected.encode("ascii"), "standard output")
                self.assertEqual((result.stderr, result.status, result.log), (b"", 0, None))


# Arguments that are no option: the name the message must give.
WRONG = [
    (["--bogus"], b"'--bogus'"),
    (["-x"], b"'-x'"),
    (["-ux"], b"'-x'"),
    (["-"], b"'-'"),
    (["ID", "--utf9"], b"'--utf9'"),
    (["--help=yes"], b"'--help'"),
    (["--color=sometimes"], b"'sometimes'"),
    (["--colour"], b"'--colour'"),
]


class WrongOptions(Run):
    def check(self, args, name, prepare):
        result = self.run_with(args, b"ID\nend\n", prepare)
        self.assertEqual(result.status, 2)
        self.assertEqual(result.stdout, b"")
        lines = result.stderr.splitlines(keepends=True)
        self.assertEqual(len(lines), 1, result.stderr)
        self.assertTrue(lines[0].startswith(b"velmora: "), lines[0])
        self.assertIn(name, lines[0])
        self.assertIn(b"--help", lines[0])
        return result

    def test_nothing_created(self):
        for args, name in WRONG:
            with self.subTest(" ".join(args)):
                self.assertIsNone(self.check(args, name, None).log)

    def test_existing_log_left_alone(self):
        old = b"an earlier run\r\n" * 100

        def old_log(cwd):
            with open(os.path.join(cwd, "log.txt"), "wb") as f:
                f.write(old)

        for args, name in WRONG:
            with self.subTest(" ".join(args)):
                self.assertEqual(self.check(args, name, old_log).log, old)


# Keyword arguments, as the program's own bytes (ASCII: the same in every
# encoding), and the typed run that must give the same hits and log.txt.
ASCII_KEYWORDS = [
    (["ID"], [b"ID"]),
    (["ID", "id", "zzz"], [b"ID", b"id", b"zzz"]),
    (["ID\tid ", "", " "], [b"ID", b"id"]),           # split at white space, as a typed line
    (["Bob,", "end", "ID"], [b"Bob,", b"end", b"ID"]),  # "end" ends the run, as typed
    (["--", "-typist"], [b"-typist"]),
    (["--color=never", "--", "--help"], [b"--help"]),
    (["ID", "--colour", "never", "--", "-x"], [b"ID", b"-x"]),
]


class KeywordArguments(Run):
    def check(self, args, keywords, typed_keywords=None):
        typed = harness.run(self.program(), b"\n".join(typed_keywords or keywords) + b"\n")
        session = typed_session(keywords)
        self.assertRun(typed, session)
        # Standard input is not read: its keywords would change the log.
        given = self.run_with(args, b"id\nend\n")
        self.assertSameBytes(given.stdout, without_prompts(session), "standard output")
        self.assertSameBytes(given.log, typed.log, "log.txt against the typed run")
        self.assertEqual((given.stderr, given.status), (b"", 0))

    def test_ascii_keywords(self):
        for args, keywords in ASCII_KEYWORDS:
            with self.subTest(" ".join(args)):
                self.check(args, keywords)

    def test_japanese_keywords_in_the_terminals_encoding(self):
        words = ["公開", "吾輩は　猫", "ｶ"]
        self.check(words, [K(w) for w in words])

    def test_unconvertible_argument_is_neither_searched_nor_logged(self):
        given = self.run_with(["ID", "café", "id"])
        session = typed_session([b"ID", b"id"])
        self.assertSameBytes(given.stdout, without_prompts(session), "standard output")
        self.assertSameBytes(given.log, session.transcript(), "log.txt")
        self.assertEqual(given.stderr.count(b"\n"), 1, given.stderr)
        self.assertIn("café".encode(), given.stderr)
        self.assertEqual(given.status, 0)


class Colour(Run):
    def test_always_colours_redirected_output(self):
        session = typed_session([b"ID", b"zzz"], b"end")
        for option in ("--color=always", "--colour=always"):
            with self.subTest(option):
                result = self.run_with([option], b"ID zzz end\n")
                self.assertSameBytes(ANSI.sub(b"", result.stdout), session.stdout(), "text without colours")
                self.assertTrue(result.stdout.startswith(LOADING_COLOURS + harness.LOADING + ORDINARY),
                                result.stdout[:40])
                self.assertEqual(result.stdout.count(HIT_COLOURS), len(hits(b"ID")))
                self.assertSameBytes(result.log, session.transcript(), "log.txt")

    def test_never_and_auto_are_plain(self):
        session = typed_session([b"ID"], b"end")
        for args in (["--color=never"], ["--color", "auto"], ["--color=always", "--color=never"]):
            with self.subTest(" ".join(args)):
                self.assertRun(self.run_with(args, b"ID end\n"), session)


class Utf8(Run):
    def test_pipe_in_utf8(self):
        words = ["公開", "ID", "ｶ"]
        session = typed_session([K(w) for w in words], b"end")
        for option in ("--utf8", "-u"):
            with self.subTest(option):
                result = self.run_with([option], " ".join(words).encode() + b" end\n")
                self.assertSameBytes(result.stdout, utf8_text(session.stdout()), "standard output")
                self.assertSameBytes(result.log, session.transcript(), "log.txt (Shift-JIS)")
                self.assertEqual((result.stderr, result.status), (b"", 0))

    def test_shift_jis_bytes_are_not_utf8(self):
        result = self.run_with(["--utf8"], K("公開") + b" ID end\n")
        session = Session(fixtures.RECORDS).search(b"ID", hits(b"ID")).end()
        expected = session.stdout().replace(FIRST_PROMPT.replace(b"\n", b"\r\n"),
                                            (FIRST_PROMPT + SECOND_PROMPT).replace(b"\n", b"\r\n"))
        self.assertSameBytes(result.stdout, utf8_text(expected), "standard output")
        self.assertSameBytes(result.log, session.transcript(), "log.txt")
        self.assertEqual(result.stderr.count(b"\n"), 1, result.stderr)
        self.assertIn(b"not UTF-8", result.stderr)

    def test_utf8_keyword_arguments(self):
        result = self.run_with(["-u", "公開"])
        self.assertSameBytes(result.stdout, utf8_text(without_prompts(typed_session([K("公開")]))),
                             "standard output")


class GenuineUtf8(unittest.TestCase):
    """printf '芥川\\nend\\n' | velmora --utf8 on the genuine catalogue."""

    def test_akutagawa(self):
        if "--genuine" not in harness.OPTIONS:
            if os.environ.get("CI") == "true":
                self.fail("no genuine catalogue in CI")
            self.skipTest("no genuine catalogue")
        import test_genuine  # its independent reading of the catalogue
        records = test_genuine.read_catalogue(harness.OPTIONS["--catalogue"])
        keyword = sjis("芥川")
        found = test_genuine.hits(records, keyword)
        self.assertEqual(len(found), 400)
        session = Session(records).search(keyword, found).end()
        program = harness.command(harness.OPTIONS["--genuine"])
        result = harness.run(program + ["--utf8"], "芥川\nend\n".encode())
        self.assertEqual(result.stdout, utf8_text(session.stdout()))
        self.assertIn("\r\n400 件見つかりました。\r\n".encode(), result.stdout)
        self.assertEqual(result.log, session.transcript())
        self.assertEqual((result.stderr, result.status), (b"", 0))
        # Shift-JIS bytes with --utf8: rejected, never searched as mojibake.
        result = harness.run(program + ["--utf8"], keyword + b"\nend\n")
        self.assertEqual(result.log, b"end\r\n")
        self.assertIn(b"not UTF-8", result.stderr)


if __name__ == "__main__":
    harness.main("--archive", "--usage", "--version", "--help-encoding", "--genuine", "--catalogue")
