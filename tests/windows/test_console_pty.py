"""The Windows program on a console: under a pseudo-terminal, wine's
console turns the program's attribute changes into ANSI sequences, so the
colours of each piece of text can be read back from what reaches the
terminal.

    python3 test_console_pty.py RUNNER PROGRAM.EXE

PROGRAM.EXE carries the small end-to-end catalogue, in which "Alice" finds
the one record 000002.
"""

import os
import re
import select
import subprocess
import sys
import tempfile
import time
import tty
import unittest

TIMEOUT = 120  # seconds for the whole run
RUNNER, PROGRAM = None, None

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

    def __init__(self, cwd):
        self.master, slave = os.openpty()
        # Keys reach the console as typed: Enter is a CR, not turned into LF.
        tty.setraw(slave)
        env = dict(os.environ, TERM="xterm")
        self.proc = subprocess.Popen([RUNNER, PROGRAM], stdin=slave, stdout=slave, stderr=slave,
                                     cwd=cwd, env=env, start_new_session=True)
        os.close(slave)
        self.output = b""
        self.deadline = time.monotonic() + TIMEOUT

    def read_until(self, printed: bytes) -> None:
        while printed not in coloured_text(self.output)[0]:
            left = self.deadline - time.monotonic()
            if left <= 0:
                raise AssertionError("no %r on the terminal; it shows %r" % (printed, self.output[-400:]))
            ready, _, _ = select.select([self.master], [], [], min(left, 1))
            if ready:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:  # the program has ended
                    raise AssertionError("ended before %r; it showed %r" % (printed, self.output[-400:]))

    def read_to_end(self) -> None:
        """Everything the program shows until it ends."""
        while time.monotonic() < self.deadline:
            ready, _, _ = select.select([self.master], [], [], 0.5)
            if ready:
                try:
                    data = os.read(self.master, 65536)
                except OSError:  # the terminal has no writer left
                    return
                if not data:
                    return
                self.output += data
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


if __name__ == "__main__":
    RUNNER, PROGRAM = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
