"""The Windows program on a console: under a pseudo-terminal, wine's
console turns the program's attribute changes into ANSI sequences, so the
colours of each piece of text can be read back from what reaches the
terminal; and with a UTF-8 locale it passes the console's UTF-16 text to the
terminal, and what is typed to the console, in UTF-8.

    python3 test_console_pty.py RUNNER PROGRAM.EXE [GENUINE.EXE ARCHIVE]

PROGRAM.EXE carries the small end-to-end catalogue, in which "Alice" finds
the one record 000002; GENUINE.EXE the genuine one, ARCHIVE, read here
independently (tests/e2e/) for what each keyword finds.  Without the
genuine program its tests are skipped, except in CI.
"""

import os
import re
import select
import signal
import subprocess
import sys
import tempfile
import time
import tty
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
from test_genuine import hits, read_catalogue  # noqa: E402

TIMEOUT = 120  # seconds for the whole run
RUNNER, PROGRAM, GENUINE, ARCHIVE = None, None, None, None

# Colours as the terminal shows them: (foreground, background), None where
# the terminal's default is in force.
BRIGHT_WHITE_ON_BRIGHT_RED = (97, 101)
BRIGHT_PURPLE = 95
BLACK = (None, 40)

SEQUENCE = re.compile(rb"\x1b\[([0-9;?]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[=>78]")


def coloured_text(stream: bytes):
    """The printed bytes of `stream` and, for each, the (foreground,
    background) in force when it was printed."""
    fg = bg = None
    text, colours = bytearray(), []
    pos = 0
    for m in list(SEQUENCE.finditer(stream)) + [None]:
        chunk = stream[pos:m.start() if m else len(stream)]
        text.extend(chunk)
        colours.extend([(fg, bg)] * len(chunk))
        if m is None:
            break
        pos = m.end()
        if m.group(2) != b"m" or m.group(1).startswith(b"?"):
            continue
        for p in (int(x) if x else 0 for x in m.group(1).split(b";")):
            if p == 0:
                fg = bg = None
            elif 30 <= p <= 37 or 90 <= p <= 97:
                fg = p
            elif 40 <= p <= 47 or 100 <= p <= 107:
                bg = p
            elif p == 39:
                fg = None
            elif p == 49:
                bg = None
    return bytes(text), colours


class Session:
    """The program under wine on a pseudo-terminal."""

    def __init__(self, cwd, program=None, env=None):
        # The slave side stays open here until the end: were the program its
        # last holder, a read could end as the program does, before its last
        # writes had been passed on.
        self.master, self.slave = os.openpty()
        # Keys reach the console as typed: Enter is a CR, not turned into LF.
        tty.setraw(self.slave)
        env = dict(os.environ, TERM="xterm", **(env or {}))
        for name in ("NO_COLOR", "LC_ALL", "LC_CTYPE"):
            if name not in (env or {}):
                env.pop(name, None)
        self.proc = subprocess.Popen([RUNNER, program or PROGRAM], stdin=self.slave, stdout=self.slave,
                                     stderr=self.slave, cwd=cwd, env=env, start_new_session=True)
        self.output = b""
        self.deadline = time.monotonic() + TIMEOUT

    def read_until(self, printed: bytes, times: int = 1) -> None:
        while coloured_text(self.output)[0].count(printed) < times:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r on the terminal; it shows %r" % (printed, self.output[-400:]))
            ready, _, _ = select.select([self.master], [], [], min(left, 1))
            if ready:
                self.output += os.read(self.master, 65536)
            elif self.proc.poll() is not None:
                raise AssertionError("ended before %r; it showed %r" % (printed, self.output[-400:]))

    def read_to_end(self) -> None:
        """Everything the program shows until it ends."""
        while time.monotonic() < self.deadline:
            ready, _, _ = select.select([self.master], [], [], 0.5)
            if ready:
                self.output += os.read(self.master, 65536)
            elif self.proc.poll() is not None:
                return

    def type(self, keys: bytes) -> None:
        os.write(self.master, keys)

    def close(self, wait: bool = True):
        """The exit status, or None when the program had to be stopped."""
        try:
            if wait:
                return self.proc.wait(timeout=max(1, self.deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            pass
        finally:
            if self.proc.poll() is None:
                os.killpg(self.proc.pid, 9)
                self.proc.wait()
            os.close(self.slave)
            os.close(self.master)
        return None


class ConsoleColours(unittest.TestCase):
    def test_loading_message_and_first_line_of_a_hit(self):
        with tempfile.TemporaryDirectory(prefix="velmora-pty-") as cwd:
            session = Session(cwd)
            try:
                session.read_until(b"total:")
                session.type(b"Alice\r")
                session.read_until(b"000102")  # column 2 of the hit, on its first line
                session.type(b"end\r")
                session.read_to_end()
                status = session.close()
            except BaseException:
                session.close(wait=False)
                raise
        self.assertEqual(status, 0)
        text, colours = coloured_text(session.output)

        def colour_of(printed: bytes):
            at = text.index(printed)
            return set(colours[at:at + len(printed)])

        # The loading message is what comes before its carriage return.
        first = next(i for i, c in enumerate(text) if c > 0x20)
        loading = text[first:text.index(b"\r", first)].strip()
        self.assertTrue(loading, "no loading message")
        self.assertEqual(set(colours[first:first + len(loading)]), {BRIGHT_WHITE_ON_BRIGHT_RED})
        self.assertEqual(colour_of(b"total:"), {(None, None)})  # wine draws blanks as cursor moves
        first_line = colour_of(b"(1)") | colour_of(b"000002") | colour_of(b"000102")
        self.assertEqual({fg for fg, _ in first_line}, {BRIGHT_PURPLE})
        self.assertTrue({bg for _, bg in first_line} <= set(BLACK))
        # The rest of the hit is back in the ordinary colours: its third
        # screen line holds column 9, 2002-02-02.
        rest = text.index(b"2002-02-02")
        self.assertEqual(set(colours[rest:rest + 10]), {(None, None)})


def utf8(cp932: bytes) -> bytes:
    return cp932.decode("cp932").encode("utf-8")


# wine takes the console's code pages from the locale: 437 for C.UTF-8,
# 932 for Japanese.  The program must read right on both.
LOCALES = ["C.UTF-8", "ja_JP.UTF-8"]


def locale_available(name):
    have = subprocess.run(["locale", "-a"], stdout=subprocess.PIPE, text=True).stdout.split()
    return name.replace("UTF-8", "utf8") in have


class JapaneseOnTheConsole(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not GENUINE:
            if os.environ.get("CI") == "true":
                raise AssertionError("no genuine program")
            raise unittest.SkipTest("no genuine catalogue")
        cls.records = read_catalogue(ARCHIVE)

    def run_session(self, env, drive):
        """Runs the genuine program on a console and lets drive(session)
        type into it; returns the session, its exit status and log.txt."""
        with tempfile.TemporaryDirectory(prefix="velmora-pty-") as cwd:
            session = Session(cwd, GENUINE, env)
            try:
                drive(session)
                session.read_to_end()
                status = session.close()
            except BaseException:
                session.close(wait=False)
                raise
            with open(os.path.join(cwd, "log.txt"), "rb") as f:
                return session, status, f.read()

    def type_at_prompts(self, keys):
        """A drive that types each of keys once the prompt before it is shown."""
        prompt = utf8(harness.FIRST_PROMPT.rstrip(b"\n"))  # the second prompt starts with it too

        def drive(session):
            for n, key in enumerate(keys):
                session.read_until(prompt, n + 1)
                session.type(key)
        return drive

    def test_text_typed_and_shown_in_utf8(self):
        keyword = harness.sjis("芥川")
        found = hits(self.records, keyword)
        self.assertEqual(400, len(found))
        expected = harness.Session(self.records).search(keyword, found).end()
        labels = self.records[0]
        for lang in LOCALES:
            for env, colour in [({}, True), ({"NO_COLOR": "1"}, False)]:
                with self.subTest(LANG=lang, **env):
                    if not locale_available(lang):
                        if os.environ.get("CI") == "true":
                            self.fail("locale %s is missing (scripts/dev.sh makes it)" % lang)
                        self.skipTest("no locale " + lang)
                    env = dict(env, LANG=lang)
                    # 😀 and é have no CP932 form: a message, nothing searched or logged.
                    session, status, log = self.run_session(env, self.type_at_prompts(
                        ["芥川\r".encode("utf-8"), "花子😀\r".encode("utf-8"), "café\r".encode("utf-8"), b"end\r"]))
                    self.assertEqual(0, status)
                    self.assertEqual(expected.transcript(), log)
                    text, colours = coloured_text(session.output)
                    # wine breaks lines at the console's width and leaves out
                    # blanks at their ends: compared without line ends or blanks.
                    flat = text.replace(b"\r\n", b"").replace(b" ", b"")
                    self.assertIn(utf8(harness.LOADING.rstrip(b"\r")), text)
                    self.assertIn(b"total: %d\r\n" % len(self.records), text)
                    # Every hit of the keyword as the console shows it, then the count.
                    hits_shown = b"".join(harness.format_hit(harness.CONSOLE_HIT, n, labels, self.records[l])
                                          for n, l in enumerate(found, 1))
                    shown = utf8(hits_shown + harness.HIT_COUNT % 400 + harness.SECOND_PROMPT)
                    shown = shown.replace(b"\n", b"").replace(b" ", b"")
                    self.assertTrue(shown in flat, "the hits are not shown whole")
                    # The keyword quoted as typed, whatever the code page.
                    self.assertIn('velmora:"café"hasacharacter'.encode("utf-8"), flat)
                    self.assertEqual(2, flat.count(b"cannothold;itisneithersearchednorlogged"))
                    self.assertEqual(3, text.count(utf8(harness.SECOND_PROMPT.rstrip(b"\n"))))
                    first = found[0]
                    start = utf8(b"(1)" + harness.sjis("【") + labels[0] + harness.sjis("】") + self.records[first][0])
                    at = text.index(start)
                    line_colours = {fg for fg, _ in colours[at:at + len(start)]}
                    self.assertEqual({BRIGHT_PURPLE} if colour else {None}, line_colours)
                    if not colour:
                        self.assertEqual({(None, None)}, set(colours))

    def test_interrupted_in_the_middle_of_a_long_output(self):
        # wine hands neither a SIGINT nor a typed Ctrl-C to the program's
        # console control handler: the signal ends the run straight away.
        # What it shows: the earlier reports are whole in log.txt, and the
        # terminal is left in its ordinary colours.
        before = harness.Session(self.records).search(harness.sjis("人物ID"), [0]).transcript()

        def interrupt(session):
            self.type_at_prompts(["人物ID 公開\r".encode("utf-8")])(session)
            session.read_until(b"(300)")
            time.sleep(0.3)  # the terminal fills up and the program waits on it
            os.kill(session.proc.pid, signal.SIGINT)
        session, status, log = self.run_session({"LANG": "C.UTF-8"}, interrupt)
        self.assertIsNotNone(status)
        text, colours = coloured_text(session.output)
        self.assertNotIn(utf8(harness.HIT_COUNT % (len(self.records) - 1)), text)  # cut short
        self.assertEqual((None, None), coloured_text(session.output + b"x")[1][-1])
        self.assertTrue(log.startswith(before + harness.sjis("公開\r\n")), log[:200])


if __name__ == "__main__":
    RUNNER, PROGRAM = sys.argv[1], sys.argv[2]
    if len(sys.argv) > 4:
        GENUINE, ARCHIVE = sys.argv[3], sys.argv[4]
    unittest.main(argv=sys.argv[:1], verbosity=2)
