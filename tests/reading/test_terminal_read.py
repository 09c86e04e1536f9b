"""--read, --hyperlink and the prompt's commands on a pseudo-terminal of a
known size, against the server of test_read.py: the text wrapped at the
terminal's width by display width, a ruby group never split, emphasis in
SGR, the pager when the text is longer than the screen; titles as OSC 8
hyperlinks; ":read N", ":open N" and ":help" typed at the prompt, and the
same words from a pipe searched as keywords as ever.

    python3 test_terminal_read.py --program PROGRAM
"""

import fcntl
import os
import re
import shutil
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import unicodedata
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.join(HERE, "..", "e2e"), os.path.join(HERE, "..", "pty")]
import harness  # noqa: E402
from screen import Screen  # noqa: E402
import test_read  # noqa: E402

SGR = re.compile(rb"\x1b\[[0-9;]*m")
OSC8 = re.compile(rb"\x1b\]8;;([^\x1b]*)\x1b\\")


def width(text):
    return sum(0 if unicodedata.combining(c) else 2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in text)


class Terminal(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.server = test_read.serve()
        cls.base = "http://127.0.0.1:%d/" % cls.server.server_address[1]

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="velmora-read-pty-")
        self.env = {k: v for k, v in os.environ.items()
                    if "proxy" not in k.lower() and k not in ("NO_COLOR", "LANG", "PAGER", "BROWSER")
                    and not k.startswith("LC_")}
        self.env.update(TERM="xterm", LANG="C.UTF-8", XDG_CACHE_HOME=os.path.join(self.dir, "cache"),
                        XDG_DATA_HOME=os.path.join(self.dir, "data"), XDG_STATE_HOME=os.path.join(self.dir, "state"),
                        XDG_CONFIG_HOME=os.path.join(self.dir, "config"), HOME=os.path.join(self.dir, "home"),
                        VELMORA_LIBRARY_URL=self.base, VELMORA_HISTORY="", VELMORA_PAGER="", NO_PROXY="127.0.0.1")

    def tearDown(self):
        shutil.rmtree(self.dir)

    def run_pty(self, args, typed=b"", rows=200, columns=30, env=None, stdin_tty=True):
        """The program with standard output (and input) on a terminal of
        rows x columns; (screen bytes, stderr, status)."""
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.OPOST
        attrs[3] &= ~termios.ECHO
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        screen = Screen(master, slave)
        proc = subprocess.Popen(harness.PROGRAM + list(args), cwd=self.dir, env=env or self.env,
                                stdin=slave if stdin_tty else subprocess.PIPE, stdout=slave, stderr=subprocess.PIPE)
        if stdin_tty:
            os.write(master, typed)
        _, err = proc.communicate(None if stdin_tty else typed, timeout=120)
        return screen.finish(), err, proc.returncode

    def test_wrapped_at_the_terminals_width(self):
        screen, err, status = self.run_pty(["--read=92"], columns=30)
        self.assertEqual((err, status), (b"", 0))
        self.assertIn(b"\x1b[1m", screen)  # the side dots' emphasis
        plain = SGR.sub(b"", screen).decode("utf-8")
        rows = plain.split("\n")
        self.assertTrue(all(width(r) <= 30 for r in rows), [r for r in rows if width(r) > 30])
        # Rows joined again are the source's lines; no group is split.
        text = test_read.TEXT.decode("utf-8")
        joined = "".join(rows)
        self.assertEqual(joined, text.replace("\n", ""))
        for group in ("小猫《こねこ》", "庭石《にわいし》", "犍山《けんざん》"):
            self.assertTrue(any(group in r for r in rows), group)
        self.assertGreater(len(rows), len(text.split("\n")))

    def test_the_pager_when_longer_than_the_screen(self):
        paged = os.path.join(self.dir, "paged")
        env = dict(self.env, VELMORA_PAGER="cat > '%s'" % paged)
        screen, err, status = self.run_pty(["--read=92"], rows=10, columns=40, env=env)
        self.assertEqual((err, status), (b"", 0))
        with open(paged, "rb") as f:
            pager_text = f.read()
        self.assertEqual(SGR.sub(b"", pager_text).replace(b"\n", b""), test_read.TEXT.replace(b"\n", b""))
        self.assertNotIn("小猫".encode(), screen)
        # A screen that holds it: no pager.
        os.remove(paged)
        screen, err, status = self.run_pty(["--read=92"], rows=200, columns=40, env=env)
        self.assertFalse(os.path.exists(paged))
        self.assertIn("小猫".encode(), screen)

    def test_hyperlinks(self):
        card = (self.base + "cards/000094/card530.html").encode()
        for args, on_terminal, linked in [([], True, False), (["--hyperlink"], True, True),
                                          (["--hyperlink=auto"], True, True), (["--hyperlink=never"], True, False),
                                          (["--hyperlink=auto"], False, False),
                                          (["--hyperlink=always"], False, True)]:
            with self.subTest(args=args, on_terminal=on_terminal):
                if on_terminal:
                    out, err, status = self.run_pty(args + ["黒猫"], columns=200)
                else:
                    proc = subprocess.run(harness.PROGRAM + args + ["黒猫"], cwd=self.dir, env=self.env,
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
                    out, err, status = proc.stdout, proc.stderr, proc.returncode
                self.assertEqual((err, status), (b"", 0))
                links = OSC8.findall(out)
                if linked:
                    self.assertEqual(links, [card, b"", card, b""])
                    title = "【作品名】".encode("utf-8" if on_terminal else "cp932")
                    black_cat = "黒猫".encode("utf-8" if on_terminal else "cp932")
                    self.assertIn(title + b"\x1b]8;;" + card + b"\x1b\\" + black_cat + b"\x1b]8;;\x1b\\", out)
                else:
                    self.assertEqual(links, [])
        # The transcript never has them.
        self.run_pty(["--hyperlink=always"], typed="黒猫\nend\n".encode())
        with open(os.path.join(self.dir, "log.txt"), "rb") as f:
            self.assertNotIn(b"\x1b", f.read())

    def test_commands_at_the_prompt(self):
        script = os.path.join(self.dir, "browser")
        with open(script, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$@" > "%s/opened"\n' % self.dir)
        os.chmod(script, stat.S_IRWXU)
        env = dict(self.env, BROWSER=script)
        typed = "糸の話\n:help\n:read 1\n黒猫\n:open 2\n:read 3\nend\n".encode()
        screen, err, status = self.run_pty(["--color=never"], typed, columns=200, env=env)
        self.assertEqual(status, 0)
        self.assertIn(b":read N", screen)
        self.assertIn("　春の朝のことでした。小猫《こねこ》は".encode(), screen)
        with open(os.path.join(self.dir, "opened")) as f:
            self.assertEqual(f.read(), self.base + "cards/000094/card530.html\n")
        self.assertEqual(err.count(b"\n"), 1, err)
        self.assertIn(b":read takes the number of a hit of the last report, 1 to 2", err)
        with open(os.path.join(self.dir, "log.txt"), "rb") as f:
            log = f.read()
        self.assertNotIn(b":read", log)
        self.assertNotIn(b":help", log)

    def test_from_a_pipe_the_words_are_keywords(self):
        screen, err, status = self.run_pty(["--color=never"], b":read\n:help\nend\n", stdin_tty=False)
        self.assertEqual((err, status), (b"", 0))
        with open(os.path.join(self.dir, "log.txt"), "rb") as f:
            found = " 件見つかりました。".encode("cp932")
            self.assertEqual(f.read(), b":read\r\n0" + found + b"\r\n:help\r\n0" + found + b"\r\nend\r\n")
        self.assertNotIn(b"this list", screen)


if __name__ == "__main__":
    harness.main()
