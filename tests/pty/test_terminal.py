"""The program under a pseudo-terminal: text shown in UTF-8 with ANSI
colours, keywords typed in UTF-8 searched and logged as CP932, and the plain
CP932 bytes whenever a side is not a terminal.

    test_terminal.py <fixture-program> [<genuine-program> <genuine-archive>]

The fixture program carries the catalogue of catalogue.py.  Expected bytes
are built here from the program's documented formats and Python's own cp932
codec, never taken from a run.
"""
import os
import subprocess
import sys
import tempfile
import termios
import threading
import unittest
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402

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


def render(console, utf8, colour):
    """The bytes a terminal (utf8) or a file receives, every LF as CR LF."""
    out = b""
    for piece in console:
        if isinstance(piece, int):
            out += ANSI[piece] if colour else b""
        else:
            text = piece.decode("cp932", "replace").encode("utf-8") if utf8 else piece
            out += text.replace(b"\n", b"\r\n")
    return out


def run(program, typed, stdin_tty=True, stdout_tty=True, env=None, args=()):
    """Runs program with the given standard streams on a pseudo-terminal;
    returns (stdout bytes, stderr bytes, log.txt bytes, exit status)."""
    environment = {k: v for k, v in os.environ.items() if k not in ("NO_COLOR", "TERM")}
    environment["TERM"] = "xterm"
    environment.update(env or {})
    master, slave = os.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST  # the program's bytes as it wrote them, no LF to CR LF
    attrs[3] &= ~termios.ECHO   # typed text does not come back among them
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    screen = []

    def read_screen():
        while True:
            try:
                chunk = os.read(master, 65536)
            except OSError:  # EIO: the last holder of the terminal is gone
                return
            if not chunk:
                return
            screen.append(chunk)

    reader = threading.Thread(target=read_screen, daemon=True)
    reader.start()
    with tempfile.TemporaryDirectory() as cwd:
        proc = subprocess.Popen([program, *args], cwd=cwd, env=environment,
                                stdin=slave if stdin_tty else subprocess.PIPE,
                                stdout=slave if stdout_tty else subprocess.PIPE,
                                stderr=subprocess.PIPE)
        os.close(slave)
        if stdin_tty:
            os.write(master, typed)
        out, err = proc.communicate(None if stdin_tty else typed, timeout=120)
        reader.join(timeout=30)
        os.close(master)
        with open(os.path.join(cwd, "log.txt"), "rb") as f:
            log = f.read()
    return (b"".join(screen) if stdout_tty else out), err, log, proc.returncode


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


class FixtureOnTerminal(unittest.TestCase):
    def check(self, typed_keywords, stdin_tty, stdout_tty, env, utf8_screen, colour, args=()):
        typed = b" ".join(t for t, _, _ in typed_keywords) + b"\nend\n"
        out, err, log, status = run(PROGRAMS["fixture"], typed, stdin_tty, stdout_tty, env, args)
        console, want_log = expected_run(catalogue.RECORDS, [(w, h) for _, w, h in typed_keywords])
        self.assertEqual(render(console, utf8_screen, colour), out)
        self.assertEqual(want_log, log)
        self.assertEqual(0, status)
        rejected = [t for t, w, _ in typed_keywords if w is None]
        self.assertEqual(len(rejected), err.count(b"\n"), err)
        for t in rejected:
            self.assertIn(b'"' + t + b'"', err)

    def test_terminal_both_ways(self):
        # name, environment, colour expected
        for name, env, colour in [
            ("colour", {}, True),
            ("NO_COLOR set", {"NO_COLOR": "1"}, False),
            ("NO_COLOR empty", {"NO_COLOR": ""}, True),
            ("TERM dumb", {"TERM": "dumb"}, False),
        ]:
            with self.subTest(name):
                self.check(TYPED_KEYWORDS, True, True, env, True, colour)

    def test_colour_and_utf8_options_on_a_terminal(self):
        # name, options, environment, colour expected
        for name, args, env, colour in [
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
        self.check(keywords, False, True, {}, True, True)


def genuine_lines():
    with zipfile.ZipFile(PROGRAMS["genuine_zip"]) as z:
        return z.read("list_person_all.csv").split(b"\n")


class GenuineOnTerminal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if "genuine" not in PROGRAMS:
            raise unittest.SkipTest("no genuine catalogue")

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


if __name__ == "__main__":
    args = [os.path.abspath(a) for a in sys.argv[1:]]
    PROGRAMS["fixture"] = args[0]
    if len(args) == 3:
        PROGRAMS["genuine"], PROGRAMS["genuine_zip"] = args[1], args[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
