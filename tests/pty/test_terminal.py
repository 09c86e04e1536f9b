"""The program under a pseudo-terminal: text shown in the locale's character
set (UTF-8, EUC-JP, Shift_JIS; UTF-8 for C) with ANSI colours, keywords typed
in it searched and logged as CP932, the plain CP932 bytes whenever a side is
not a terminal, and the ordinary colours back when a signal ends a run.

    test_terminal.py <fixture-program> [<genuine-program> <genuine-archive>]

The fixture program carries the catalogue of catalogue.py.  Expected bytes
are built here from the program's documented formats and Python's own cp932
codec, never taken from a run.
"""
import codecs
import json
import os
import re
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
from screen import Screen  # noqa: E402

PROGRAMS = {}

LOADING = "読み込み中・・・\r".encode("cp932")
BLANKING = b" " * 16 + b"\r"
FIRST_PROMPT = "キーワードを入力してください\n".encode("cp932")
SECOND_PROMPT = "キーワードを入力してください( end で終了  )\n".encode("cp932")
FOUND = " 件見つかりました。\n".encode("cp932")
OPEN, CLOSE = "【".encode("cp932"), "】".encode("cp932")

# Console attribute words and how an ANSI terminal is told them.
LOADING_COLOURS, HIT_COLOURS, ORDINARY = 0xCF, 0x0D, 0x07
ANSI = {LOADING_COLOURS: b"\x1b[97;101m", HIT_COLOURS: b"\x1b[95;40m", ORDINARY: b"\x1b[0m"}


def pairs(labels, rec, first, last, gap):
    return gap.join(OPEN + labels[j] + CLOSE + rec[j] for j in range(first, last + 1))


def console_hit(n, labels, rec):
    """The three screen lines of hit n, as (coloured first line, the rest)."""
    first = b"(%d)" % n + pairs(labels, rec, 0, 3, b"") + b"\n"
    rest = (b" " + pairs(labels, rec, 4, 7, b"") + b"\n"
            + pairs(labels, rec, 8, 10, b"") + pairs(labels, rec, 11, 13, b"") + b"\n")
    return first, rest


def log_hit(n, labels, rec):
    return (b"(%d)" % n + pairs(labels, rec, 0, 3, b" ") + b"\n"
            + b" " + pairs(labels, rec, 4, 5, b" ") + b"\n"
            + pairs(labels, rec, 6, 10, b" ") + b"\n"
            + pairs(labels, rec, 11, 13, b" ") + b"\n")


def expected_run(records, keywords):
    """(console pieces, transcript bytes) of a run that ends with "end".

    keywords: (CP932 keyword or None when it cannot be converted, hit
    record numbers).  Console pieces are CP932 text or an attribute word."""
    labels = records[0]
    console = [LOADING_COLOURS, LOADING, ORDINARY, BLANKING,
               b"total: %d\n" % len(records), FIRST_PROMPT]
    log = b""
    for word, hits in keywords:
        if word is not None:
            log += word + b"\n"
            for n, r in enumerate(hits, 1):
                first, rest = console_hit(n, labels, records[r])
                console += [HIT_COLOURS, first, ORDINARY, rest]
                log += log_hit(n, labels, records[r])
            console.append(b"%d" % len(hits) + FOUND)
            log += b"%d" % len(hits) + FOUND
        console.append(SECOND_PROMPT)
    return console, (log + b"end\n").replace(b"\n", b"\r\n")


# What the terminal of a locale's character set is sent for CP932 text:
# each CP932 character in that set, a mark for each byte that starts no
# character and for each character the set lacks (in EUC-JP, which has no
# U+FFFD, the geta mark).
codecs.register_error("geta", lambda e: ("\u3013" * (e.end - e.start), e.end))
# glibc's EUC-JP takes the full-width tilde from JIS X 0212; Python's codec
# has no form for it.
EUCJP_EXTRA = {"～": b"\x8f\xa2\xb7"}


def shown_utf8(piece):
    return piece.decode("cp932", "replace").encode("utf-8")


def shown_eucjp(piece):
    text = piece.decode("cp932", "replace").replace("\ufffd", "\u3013")
    return b"".join(EUCJP_EXTRA.get(ch) or ch.encode("euc_jp", "geta") for ch in text)


def shown_cp932(piece):
    return piece


def render(console, utf8, colour):
    """The bytes a terminal or a file receives, every LF as CR LF.  utf8:
    True for a UTF-8 terminal, False for a file, or one of the shown_*."""
    shown = shown_utf8 if utf8 is True else shown_cp932 if utf8 is False else utf8
    out = b""
    for piece in console:
        if isinstance(piece, int):
            out += ANSI[piece] if colour else b""
        else:
            out += shown(piece).replace(b"\n", b"\r\n")
    return out


def run(program, typed, stdin_tty=True, stdout_tty=True, env=None, interrupt=None, args=()):
    """Runs program with the given standard streams on a pseudo-terminal;
    returns (stdout bytes, stderr bytes, log.txt bytes, exit status).

    interrupt: (screen text, signal): once the text is on the screen, the
    screen stops being read, so that the program is held in the middle of
    its output, and the signal is sent."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("NO_COLOR", "TERM", "LANG") and not k.startswith("LC_")}
    environment["TERM"] = "xterm"
    environment.update(env or {})
    master, slave = os.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST  # the program's bytes as it wrote them, no LF to CR LF
    attrs[3] &= ~termios.ECHO   # typed text does not come back among them
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    screen = Screen(master, slave, interrupt[0] if interrupt else None)
    with tempfile.TemporaryDirectory() as cwd:
        proc = subprocess.Popen([program, *args], cwd=cwd, env=environment,
                                stdin=slave if stdin_tty else subprocess.PIPE,
                                stdout=slave if stdout_tty else subprocess.PIPE,
                                stderr=subprocess.PIPE)
        if stdin_tty:
            os.write(master, typed)
        if interrupt:
            if not screen.seen.wait(timeout=120):
                proc.kill()
            time.sleep(0.3)  # the terminal fills up and the program waits on it
            proc.send_signal(interrupt[1])
            screen.resume()
        out, err = proc.communicate(None if stdin_tty else typed, timeout=120)
        shown = screen.finish()
        log = None  # none written
        if os.path.exists(os.path.join(cwd, "log.txt")):
            with open(os.path.join(cwd, "log.txt"), "rb") as f:
                log = f.read()
    return (shown if stdout_tty else out), err, log, proc.returncode


def utf8(text):
    return text.encode("utf-8")


def sjis(text):
    return text.encode("cp932")


# Keywords as typed, what the program searches and logs (None: cannot be
# converted), and the fixture records hit.
TYPED_KEYWORDS = [
    (utf8("青空"), sjis("青空"), [1]),
    (utf8("ｶﾀｶﾅ"), sjis("ｶﾀｶﾅ"), [1]),       # half-width katakana: one byte each
    (utf8("～"), sjis("～"), [1]),             # U+FF5E, the CP932 wave dash 0x81 0x60
    (utf8("①"), sjis("①"), [1]),
    (utf8("ID"), b"ID", [0, 2]),
    (utf8("山田"), sjis("山田"), [2]),          # shown with U+FFFD for its non-CP932 bytes
    (utf8("café"), None, []),                  # é has no CP932 form
    (utf8("花子😀"), None, []),
    (utf8("本")[:2], None, []),                # a character cut short
    (utf8("ID"), b"ID", [0, 2]),               # nothing of the cut one carried over
]


def missing(what):
    """A prerequisite that is not there: the case is skipped, but in CI
    (CI=true) that is a failure."""
    if os.environ.get("CI") == "true":
        raise AssertionError(what)
    raise unittest.SkipTest(what)


class TerminalCase(unittest.TestCase):
    def check(self, typed_keywords, stdin_tty, stdout_tty, env, utf8_screen, colour, args=(), hinted=()):
        """A run of the fixture program that types typed_keywords, shows
        them as utf8_screen says (see render) and ends with "end"; each of
        hinted, UTF-8 from a pipe, gets the line that names --utf8."""
        typed = b" ".join(t for t, _, _ in typed_keywords) + b"\nend\n"
        out, err, log, status = run(PROGRAMS["fixture"], typed, stdin_tty, stdout_tty, env, args=args)
        console, want_log = expected_run(catalogue.RECORDS, [(w, h) for _, w, h in typed_keywords])
        self.assertEqual(render(console, utf8_screen, colour), out, (status, err))
        self.assertEqual(want_log, log)
        self.assertEqual(0, status)
        rejected = [t for t, w, _ in typed_keywords if w is None]
        self.assertEqual(len(rejected) + len(hinted), err.count(b"\n"), err)
        for t in rejected:
            self.assertIn(b'"' + t + b'"', err)
        for t in hinted:  # UTF-8 from a pipe that --utf8 would have found
            self.assertRegex(err, b'"' + t + b'" .*--utf8')


class FixtureOnTerminal(TerminalCase):
    def test_colour_choices_on_a_terminal(self):
        # name, options, environment, colour expected
        for name, args, env, colour in [
            ("colour", [], {}, True),
            ("NO_COLOR set", [], {"NO_COLOR": "1"}, False),
            ("NO_COLOR empty", [], {"NO_COLOR": ""}, True),
            ("TERM dumb", [], {"TERM": "dumb"}, False),
            ("--color=never", ["--color=never"], {}, False),
            ("--color=always over NO_COLOR", ["--color=always"], {"NO_COLOR": "1"}, True),
            ("--colour=always over TERM=dumb", ["--colour=always"], {"TERM": "dumb"}, True),
            ("--utf8 changes nothing here", ["--utf8"], {}, True),
        ]:
            with self.subTest(name):
                self.check(TYPED_KEYWORDS, True, True, env, True, colour, args)

    def test_redirected_output_keeps_cp932_bytes(self):
        # Keywords typed on the terminal are still converted.
        self.check(TYPED_KEYWORDS, True, False, {}, False, False)

    def test_keywords_not_typed_are_bytes(self):
        # From a pipe, UTF-8 bytes are searched and logged as they are (and
        # find nothing in the CP932 text), CP932 bytes find their records.
        keywords = [(utf8("青空"), utf8("青空"), []), (sjis("青空"), sjis("青空"), [1]),
                    (utf8("é"), utf8("é"), [])]
        self.check(keywords, False, True, {}, True, True, hinted=[utf8("青空")])


def need_locale(name):
    """Skips the case where the C library lacks the locale (see missing)."""
    def canonical(n):
        lang, _, codeset = n.partition(".")
        return lang + "." + codeset.lower().replace("-", "").replace("_", "")
    names = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, text=True, errors="replace").stdout.split()
    if canonical(name) not in {canonical(n) for n in names}:
        missing("no locale %s (scripts/dev.sh test makes it)" % name)


# Each locale: LANG, how CP932 text reaches its terminal, how it types.
LOCALES = [
    ("ja_JP.UTF-8", shown_utf8, "utf-8"),
    ("ja_JP.EUC-JP", shown_eucjp, "euc_jp"),
    ("ja_JP.SJIS", shown_cp932, "cp932"),
    ("C", shown_utf8, "utf-8"),             # no Japanese in it: a UTF-8 terminal is assumed
    ("C.UTF-8", shown_utf8, "utf-8"),
]

# Keywords typed in the locale's own set, the fixture records hit; é has
# no CP932 form (but an EUC-JP one, from JIS X 0212).
LOCALE_KEYWORDS = [("青空", [1]), ("ｶﾀｶﾅ", [1]), ("ID", [0, 2]), ("山田", [2]), ("café", None)]


class HostileCatalogueOnTerminal(unittest.TestCase):
    """A catalogue from a hostile mirror: its values carry a terminal's
    escape sequences (a window title, the clipboard, a cleared screen)."""

    HOSTILE = [b"1", b"\x1b]0;PWNED\x07", b"2", b"\x1b]52;c;QUFBQQ==\x07", b"x\x1b[2J\x80", b"", b"", b"",
               b"", b"", b"", b"", b"", b"\tt\x7f"]

    def run_hostile(self, stdout_tty):
        labels = "人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,状態の開始日,底本名,出版社名," \
                 "入力に使用した版,校正に使用した版".encode("cp932")
        with tempfile.TemporaryDirectory() as home:
            path = os.path.join(home, "hostile.csv")
            with open(path, "wb") as f:
                f.write(labels + b"\r\n" + b",".join(self.HOSTILE) + b"\r\n")
            env = {"LANG": "C.UTF-8", "HOME": home, "XDG_STATE_HOME": home, "XDG_DATA_HOME": home,
                   "VELMORA_HISTORY": ""}
            return run(PROGRAMS["fixture"], b"PWNED\nend\n", True, stdout_tty, env,
                       args=["--catalogue=" + path, "--no-pager", "--color=never"])

    def test_escapes_are_shown_on_a_terminal(self):
        out, err, log, status = self.run_hostile(True)
        self.assertEqual((status, err), (0, b""))
        for shown in (b"\\x1B]0;PWNED\\x07", b"\\x1B]52;c;QUFBQQ==\\x07", b"x\\x1B[2J\\x80", b"\tt\\x7F"):
            self.assertIn(shown, out)
        for raw in (b"\x1b", b"\x07", b"\x7f"):
            self.assertNotIn(raw, out)
        # The transcript keeps the catalogue's bytes.
        for raw in self.HOSTILE[1:5]:
            self.assertIn(raw, log)

    def test_redirected_output_keeps_the_bytes(self):
        out, err, log, status = self.run_hostile(False)
        self.assertEqual(status, 0)
        for raw in self.HOSTILE[1:5]:
            self.assertIn(raw, out)


class LocaleTerminals(TerminalCase):
    def test_each_locale_both_ways(self):
        for lang, shown, typing in LOCALES:
            with self.subTest(lang):
                need_locale(lang)
                keywords = [(w.encode(typing), sjis(w) if hits is not None else None, hits or [])
                            for w, hits in LOCALE_KEYWORDS
                            if typing != "cp932" or hits is not None]
                self.check(keywords, True, True, {"LANG": lang}, shown, True)

    def test_an_input_cut_inside_a_character(self):
        # A lone EUC-JP lead byte, then a whole keyword: only the first is refused.
        need_locale("ja_JP.EUC-JP")
        out, err, log, status = run(PROGRAMS["fixture"], b"\xc0 \xc0\xc4\xb6\xf5\nend\n",
                                    env={"LANG": "ja_JP.EUC-JP"})
        self.assertEqual((1, 0), (err.count(b"\n"), status))
        self.assertEqual((sjis("青空\n") + log_hit(1, catalogue.RECORDS[0], catalogue.RECORDS[1])
                          + b"1" + FOUND + b"end\n").replace(b"\n", b"\r\n"), log)


def csv_field(value):
    return b'"' + value.replace(b'"', b'""') + b'"' if any(c in value for c in b',"\r\n') else value


def json_text(value):
    """CP932 bytes as the JSON strings hold them: a lead and a trail byte
    are one character, U+FFFD where Unicode lacks it, as is a byte that
    starts no character."""
    out, i = "", 0
    while i < len(value):
        n = 2 if (0x81 <= value[i] <= 0x9F or 0xE0 <= value[i] <= 0xFC) and i + 1 < len(value) \
            and 0x40 <= value[i + 1] <= 0xFC and value[i + 1] != 0x7F else 1
        try:
            out += value[i:i + n].decode("cp932")
        except UnicodeDecodeError:
            out += "\ufffd"
        i += n
    return out


class FormatsOnTerminal(unittest.TestCase):
    """Output for programs on a terminal: no colour; CSV and the counts in
    the terminal's set, as text is; JSON in UTF-8 whatever the set; no
    log.txt."""

    # The label line holds "ID" too, but it is never a hit for programs.
    WORDS = [("青空", [1]), ("ID", [2])]
    # Each entry is its work's only record, so its card is in its own folder.
    CARD_LABEL = "図書カードURL".encode("cp932")

    @staticmethod
    def card(record):
        return b"https://www.aozora.gr.jp/cards/%s/card%d.html" % (record[0], int(record[2]))

    def check(self, lang, shown, typing, args, expected):
        need_locale(lang)
        typed = b" ".join(w.encode(typing) for w, _ in self.WORDS) + b"\nend\n"
        out, err, log, status = run(PROGRAMS["fixture"], typed, env={"LANG": lang}, args=args)
        self.assertEqual(shown(expected), out)
        self.assertEqual((b"", None, 0), (err, log, status))

    def test_each_format(self):
        records = catalogue.RECORDS
        csv = b",".join([b"keyword"] + [csv_field(v) for v in records[0]] + [self.CARD_LABEL]) + b"\r\n" + b"".join(
            b",".join([sjis(w)] + [csv_field(v) for v in records[r]] + [self.card(records[r])]) + b"\r\n"
            for w, hits in self.WORDS for r in hits)
        counts = b"".join(sjis(w) + b"\t%d\n" % len(hits) for w, hits in self.WORDS)
        lines = []
        for w, hits in self.WORDS:
            for n, r in enumerate(hits, 1):
                obj = {"keyword": w, "hit": n}
                obj.update((json_text(records[0][j]), json_text(records[r][j])) for j in range(14))
                obj["card"] = self.card(records[r]).decode()
                lines.append(obj)
            lines.append({"keyword": w, "count": len(hits)})
        json_lines = b"".join(json.dumps(o, ensure_ascii=False, separators=(",", ":")).encode() + b"\n"
                              for o in lines)
        for lang, shown, typing in LOCALES[:2]:
            for args, expected, conversion in [(["--format=csv"], csv, shown), (["--count"], counts, shown),
                                               (["--format=json", "--color=always"], json_lines, shown_cp932)]:
                with self.subTest(lang=lang, args=args):
                    self.check(lang, conversion, typing, args, expected)


def genuine_lines():
    with zipfile.ZipFile(PROGRAMS["genuine_zip"]) as z:
        return z.read("list_person_all.csv").split(b"\n")


class GenuineOnTerminal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if "genuine" not in PROGRAMS:
            missing("no program around the genuine catalogue (../shared/catalogue/ beside the source tree)")

    def test_japanese_keywords_typed_in_utf8(self):
        lines = genuine_lines()
        labels = lines[0].rstrip(b"\r").split(b",")
        self.assertEqual(14, len(labels))
        # Counted here by characters, independently of the program's search.
        texts = [line.decode("cp932") for line in lines[1:] if line]
        author = "夏目漱石"
        author_hits = sum(author in t for t in texts)
        self.assertGreater(author_hits, 0)
        self.assertFalse(any("人物ID" in t for t in texts))

        out, err, log, status = run(PROGRAMS["genuine"], utf8("人物ID " + author + " end\n"))
        self.assertEqual((b"", 0), (err, status))
        first, rest = console_hit(1, labels, labels)
        label_hit = (ANSI[HIT_COLOURS] + render([first], True, False) + ANSI[ORDINARY]
                     + render([rest, b"1" + FOUND, SECOND_PROMPT], True, False))
        self.assertIn(label_hit, out)
        self.assertIn(render([b"%d" % author_hits + FOUND, SECOND_PROMPT], True, False), out)
        self.assertEqual(1 + author_hits, out.count(ANSI[HIT_COLOURS]))
        self.assertTrue(out.startswith(ANSI[LOADING_COLOURS] + utf8("読み込み中・・・\r")
                                       + ANSI[ORDINARY] + BLANKING))

        label_log = (sjis("人物ID\n") + log_hit(1, labels, labels) + b"1" + FOUND).replace(b"\n", b"\r\n")
        self.assertTrue(log.startswith(label_log + sjis(author) + b"\r\n"))
        self.assertTrue(log.endswith((b"%d" % author_hits + FOUND + b"end\n").replace(b"\n", b"\r\n")))

    def test_a_signal_in_the_middle_of_a_long_output(self):
        # 公開 is in nearly every record: the run is held while its hits are
        # shown, then ended by the signal.
        lines = genuine_lines()
        labels = lines[0].rstrip(b"\r").split(b",")
        label_report = (sjis("人物ID\n") + log_hit(1, labels, labels) + b"1" + FOUND).replace(b"\n", b"\r\n")
        sequence = re.compile(rb"\x1b\[[0-9;]*m")
        for sig, env, colour in [(signal.SIGINT, {}, True), (signal.SIGTERM, {}, True),
                                 (signal.SIGHUP, {}, True), (signal.SIGINT, {"NO_COLOR": "1"}, False)]:
            with self.subTest(signal=sig.name, colour=colour):
                out, err, log, status = run(PROGRAMS["genuine"], utf8("人物ID 公開\n"), env=env,
                                            interrupt=(b"(300)", sig))
                self.assertEqual(-sig, status, err)
                self.assertNotIn(render([FOUND], True, False), out[out.index(b"(300)"):])  # cut short
                if colour:
                    self.assertEqual(ANSI[ORDINARY], sequence.findall(out)[-1])
                    self.assertTrue(out.endswith(ANSI[ORDINARY]), out[-200:])
                else:
                    self.assertEqual([], sequence.findall(out))
                # The report before the interrupted one is whole; of the
                # interrupted one, what was written out is its beginning.
                self.assertTrue(log.startswith(label_report), log[:300])
                rest = log[len(label_report):]
                self.assertTrue(sjis("公開\r\n(1)").startswith(rest) or rest.startswith(sjis("公開\r\n(1)")),
                                rest[:100])


def main():
    """Runs the cases of the module run as a script: FIXTURE [GENUINE GENUINE_ZIP]."""
    args = [os.path.abspath(a) for a in sys.argv[1:]]
    PROGRAMS["fixture"] = args[0]
    if len(args) == 3:
        PROGRAMS["genuine"], PROGRAMS["genuine_zip"] = args[1], args[2]
    unittest.main(module="__main__", argv=sys.argv[:1], verbosity=2)


if __name__ == "__main__":
    main()
