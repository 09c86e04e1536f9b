"""Typing at a terminal that echoes, as a person's does: the line editor
(correcting a keyword in its middle, Up and Ctrl-R through the history of
earlier runs, Tab completing from the catalogue, Ctrl-D, Ctrl-C), the history
file, the pager for reports that do not fit the screen, and the hint for
UTF-8 keywords from a pipe.  In UTF-8 and EUC-JP locales.

    test_editing.py <fixture-program> [<genuine-program> <genuine-archive>]

Expected bytes are built from the program's documented formats (the helpers
of test_terminal.py), never taken from a run.
"""
import csv
import fcntl
import os
import signal
import stat
import struct
import subprocess
import sys
import tempfile
import termios
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
from screen import Screen  # noqa: E402
from test_terminal import (ANSI, FIRST_PROMPT, FOUND, HIT_COLOURS, ORDINARY, PROGRAMS, SECOND_PROMPT,  # noqa: E402
                           console_hit, expected_run, main, need_locale, log_hit, render, run, sjis, utf8)

TIMEOUT = 60
UP, LEFT, BACKSPACE, ENTER = b"\x1b[A", b"\x1b[D", b"\x7f", b"\r"
CTRL_C, CTRL_D, CTRL_R, TAB = b"\x03", b"\x04", b"\x12", b"\t"

# LANG, and how the terminal of that locale types and shows text.
LOCALES = [("ja_JP.UTF-8", "utf-8"), ("ja_JP.EUC-JP", "euc_jp")]


def report_log(keyword, hits):
    """The transcript's part for one keyword (CP932 text) and its hit records."""
    labels = catalogue.RECORDS[0]
    text = sjis(keyword) + b"\n"
    for n, r in enumerate(hits, 1):
        text += log_hit(n, labels, catalogue.RECORDS[r])
    return (text + b"%d" % len(hits) + FOUND).replace(b"\n", b"\r\n")


def console_report(hits, colour=True):
    """The console's part for one keyword's hits and count, as a UTF-8
    terminal receives it."""
    labels = catalogue.RECORDS[0]
    pieces = []
    for n, r in enumerate(hits, 1):
        first, rest = console_hit(n, labels, catalogue.RECORDS[r])
        pieces += [HIT_COLOURS, first, ORDINARY, rest]
    return render(pieces + [b"%d" % len(hits) + FOUND], True, colour)


class Session:
    """The program on a pseudo-terminal of its own (its controlling terminal,
    echo on, rows x columns), typed at as a person would: each line once the
    editor has taken the terminal."""

    def __init__(self, program, home, lang="ja_JP.UTF-8", env=None, args=(), rows=24, columns=80):
        environment = {k: v for k, v in os.environ.items()
                       if k not in ("NO_COLOR", "LANG", "PAGER", "VELMORA_PAGER", "VELMORA_HISTORY",
                                    "XDG_STATE_HOME", "EDITRC") and not k.startswith("LC_")}
        environment.update({"TERM": "xterm", "LANG": lang, "HOME": home})
        environment.update(env or {})
        self.master, self.slave = os.openpty()
        fcntl.ioctl(self.slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
        self.cwd = tempfile.mkdtemp(dir=home)
        self.lines = 0  # lines entered
        self.prompt_end = "ください".encode(dict(LOCALES)[lang])

        def controlling_terminal():
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([program, *args], cwd=self.cwd, env=environment, stdin=self.slave,
                                     stdout=self.slave, stderr=subprocess.PIPE, start_new_session=True,
                                     preexec_fn=controlling_terminal)
        self.shown = Screen(self.master, self.slave)
        self.final = None

    @property
    def screen(self):
        return self.final if self.final is not None else self.shown.text()

    def wait_for(self, condition, what):
        deadline = time.time() + TIMEOUT
        while not condition():
            if time.time() > deadline or self.proc.poll() is not None and not condition():
                raise AssertionError("no %s; screen ends %r" % (what, self.screen[-300:]))
            time.sleep(0.02)

    def editing(self):
        """Whether the editor has the terminal: canonical mode off."""
        return not termios.tcgetattr(self.slave)[3] & termios.ICANON

    def prompts(self):
        return self.screen.count(self.prompt_end)

    def type(self, *keys):
        """Types once the editor waits for the next line: its prompt is on
        the screen (so the line before has been taken), and the editor has
        the terminal."""
        self.wait_for(lambda: self.prompts() > self.lines and self.editing(), "line editor")
        os.write(self.master, b"".join(keys))
        if keys[-1] == ENTER:
            self.lines += 1

    def finish(self):
        """(exit status, standard error, log.txt or None, the terminal's
        modes afterwards); the screen is then in self.screen, each LF
        written as CR LF once more by the terminal (OPOST)."""
        status = self.proc.wait(timeout=TIMEOUT)
        err = self.proc.stderr.read()
        self.proc.stderr.close()
        modes = termios.tcgetattr(self.slave)
        self.final = self.shown.finish(TIMEOUT).replace(b"\r\r\n", b"\r\n")
        log = None
        if os.path.exists(os.path.join(self.cwd, "log.txt")):
            with open(os.path.join(self.cwd, "log.txt"), "rb") as f:
                log = f.read()
        return status, err, log, modes


class Editing(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.TemporaryDirectory()
        self.addCleanup(self.home.cleanup)
        self.history = os.path.join(self.home.name, "history")

    def session(self, lang="ja_JP.UTF-8", **kw):
        env = {"VELMORA_HISTORY": self.history}
        env.update(kw.pop("env", {}))
        return Session(PROGRAMS["fixture"], self.home.name, lang, env, **kw)

    def each_locale(self):
        for lang, typing in LOCALES:
            with self.subTest(lang):
                need_locale(lang)
                if os.path.exists(self.history):
                    os.unlink(self.history)
                yield lang, typing

    def test_a_keyword_corrected_in_its_middle(self):
        # 青海空, the cursor moved back over 空, then Backspace takes 海 (two
        # columns wide): 青空 is searched.
        for lang, typing in self.each_locale():
            s = self.session(lang)
            s.type("青海空".encode(typing), LEFT, BACKSPACE, ENTER)
            s.type(b"end", ENTER)
            status, err, log, _ = s.finish()
            self.assertEqual((0, b""), (status, err))
            self.assertEqual(report_log("青空", [1]) + b"end\r\n", log)

    def test_history_across_runs(self):
        for lang, typing in self.each_locale():
            first = self.session(lang)
            first.type("山田".encode(typing), ENTER)
            first.type(b"ID ", ENTER)
            first.type(b"ID", ENTER)      # the same again: kept once
            first.type(b"end", ENTER)     # the end word: not kept
            self.assertEqual(0, first.finish()[0])
            self.assertEqual(0o600, stat.S_IMODE(os.stat(self.history).st_mode))
            with open(self.history, "rb") as f:
                self.assertEqual("山田\nID\n".encode("utf-8"), f.read())  # UTF-8 whatever the terminal

            second = self.session(lang)
            second.type(UP, ENTER)                           # the last line of the run before
            second.type(CTRL_R, "山".encode(typing), ENTER)  # an older one, searched back for
            second.type(CTRL_D)
            status, err, log, _ = second.finish()
            self.assertEqual((0, b""), (status, err))
            self.assertEqual(report_log("ID", [0, 2]) + report_log("山田", [2]), log)
            with open(self.history, "rb") as f:
                self.assertEqual("山田\nID\n山田\n".encode("utf-8"), f.read())

    def test_tab_completes_an_author(self):
        for lang, typing in self.each_locale():
            s = self.session(lang)
            s.type("山".encode(typing), TAB, ENTER)
            s.type("青".encode(typing), TAB, ENTER)  # the full-width space belongs to the name
            s.type(CTRL_D)
            status, err, log, _ = s.finish()
            self.assertEqual((0, b""), (status, err))
            self.assertEqual(report_log("山田太郎", [2]) + report_log("青空　花子", [1]), log)

    def test_ctrl_d_on_an_empty_line_ends_the_run(self):
        s = self.session()
        s.type(b"ID", ENTER)
        s.type(CTRL_D)
        status, err, log, modes = s.finish()
        self.assertEqual((0, b""), (status, err))
        self.assertEqual(report_log("ID", [0, 2]), log)  # whole
        self.assertTrue(modes[3] & termios.ICANON and modes[3] & termios.ECHO)
        self.assertTrue(s.screen.endswith(render([SECOND_PROMPT], True, False) + b"^D\r\n"), s.screen[-100:])

    def test_ctrl_c_while_editing(self):
        # The ordinary colours and the terminal's modes put back.
        s = self.session()
        s.type(b"ID", ENTER)
        s.type("青".encode(), CTRL_C)
        status, _, log, modes = s.finish()
        self.assertEqual(-signal.SIGINT, status)
        self.assertEqual(report_log("ID", [0, 2]), log, s.screen)
        self.assertTrue(s.screen.endswith(ANSI[ORDINARY]), s.screen[-100:])
        self.assertTrue(modes[3] & termios.ICANON and modes[3] & termios.ECHO)

    def test_no_history_kept(self):
        state = os.path.join(self.home.name, "state")
        default = os.path.join(self.home.name, ".local", "state", "velmora", "history")
        # name, options, environment, the file expected
        for name, args, env, kept in [
            ("--no-history", ["--no-history"], {}, None),
            ("VELMORA_HISTORY empty", [], {"VELMORA_HISTORY": ""}, None),
            ("--no-history over VELMORA_HISTORY", ["--no-history"], {"VELMORA_HISTORY": self.history}, None),
            ("XDG_STATE_HOME", [], {"XDG_STATE_HOME": state},
             os.path.join(state, "velmora", "history")),
            ("the default", [], {}, default),
        ]:
            with self.subTest(name):
                environment = {k: v for k, v in env.items()}
                s = Session(PROGRAMS["fixture"], self.home.name, env=environment, args=args)
                s.type(b"ID", ENTER)
                s.type(CTRL_D)
                status, err, log, _ = s.finish()
                self.assertEqual((0, b""), (status, err))
                files = [os.path.join(d, f) for d, _, fs in os.walk(self.home.name) for f in fs
                         if f != "log.txt"]
                self.assertEqual([kept] if kept else [], files)
                if kept:
                    self.assertEqual(0o600, stat.S_IMODE(os.stat(kept).st_mode))
                    os.unlink(kept)

    def test_a_history_file_that_cannot_be_written(self):
        s = self.session(env={"VELMORA_HISTORY": self.home.name})  # a directory
        s.type(b"ID", ENTER)
        s.type(b"ID 1", ENTER)
        s.type(CTRL_D)
        status, err, log, _ = s.finish()
        self.assertEqual(0, status)
        self.assertEqual(1, err.count(b"\n"), err)  # said once
        self.assertIn(b"history", err)
        self.assertEqual(report_log("ID", [0, 2]) + report_log("ID", [0, 2]) + report_log("1", [1, 2]), log)


    def test_history_files_refused_unread(self):
        fifo = os.path.join(self.home.name, "fifo")
        os.mkfifo(fifo)
        large = os.path.join(self.home.name, "large")
        with open(large, "wb") as f:
            f.truncate(40 << 20)  # sparse: no time, no space
        for path, why in (("/dev/zero", b"it is not a regular file"), (fifo, b"it is not a regular file"),
                          (large, b"it is larger than 32 MiB")):
            with self.subTest(path):
                s = self.session(env={"VELMORA_HISTORY": path})
                s.type(b"ID", ENTER)
                s.type(CTRL_D)
                status, err, log, _ = s.finish()
                self.assertEqual(0, status)
                self.assertEqual(err, b"velmora: cannot read the history file %s (%s); "
                                      b"lines typed are not kept\n" % (path.encode(), why))
                self.assertEqual(report_log("ID", [0, 2]), log)

    def test_recalled_lines_show_their_escapes(self):
        with open(self.history, "wb") as f:
            f.write(b"x\x1b[2J\n")
        s = self.session()
        s.type(UP, ENTER)
        s.type(CTRL_D)
        status, err, log, _ = s.finish()
        self.assertEqual((0, b""), (status, err))
        self.assertEqual(report_log("x\\x1B[2J", []), log)
        self.assertNotIn(b"\x1b[2J", s.screen)

    def test_a_link_planted_in_a_folder_others_may_write_in(self):
        state = os.path.join(self.home.name, "state")
        os.mkdir(state)
        os.chmod(state, 0o777)
        victim = os.path.join(self.home.name, "victim")
        with open(victim, "wb") as f:
            f.write(b"mine")
        os.symlink(victim, os.path.join(state, "history.new"))
        history = os.path.join(state, "history")
        with open(history, "wb") as f:
            f.write(b"ID\nID\n")  # a line not kept: the file is written afresh
        s = self.session(env={"VELMORA_HISTORY": history})
        s.type(b"ID 1", ENTER)
        s.type(CTRL_D)
        status, err, log, _ = s.finish()
        self.assertEqual(0, status)
        self.assertEqual(err, ("velmora: cannot write the history file %s (the folder %s may be written in by "
                               "others; nothing is written in it); lines typed are not kept\n"
                               % (history, state)).encode())
        with open(victim, "rb") as f:
            self.assertEqual(b"mine", f.read())
        with open(history, "rb") as f:
            self.assertEqual(b"ID\nID\n", f.read())


class GenuineCompletion(unittest.TestCase):
    def test_tab_lists_candidates(self):
        if "genuine" not in PROGRAMS:
            self.skipTest("no genuine catalogue")
        # The words of the authors' names and the titles (columns 2 and 4),
        # read here from the archive.
        records = [line.rstrip(b"\r").decode("cp932") for line in genuine_lines()[1:] if line]
        words = set()
        for fields in csv.reader(records):
            for value in (fields[1], fields[3]):
                words.update(value.split())
        candidates = [w for w in words if w.startswith("羅生")]
        self.assertGreater(len(candidates), 1)
        common = os.path.commonprefix(candidates)
        self.assertGreater(len(common), 2)
        hits = sum(common in r for r in records)
        with tempfile.TemporaryDirectory() as home:
            s = Session(PROGRAMS["genuine"], home, env={"VELMORA_HISTORY": "", "VELMORA_PAGER": ""},
                        rows=40, columns=200)
            s.type("羅生".encode(), TAB)  # completes what they share
            s.type(TAB)                  # then lists them
            s.wait_for(lambda: all(c.encode() in s.screen for c in candidates), "candidates listed")
            s.type(ENTER)
            s.type(CTRL_D)
            status, err, log, _ = s.finish()
        self.assertEqual((0, b""), (status, err))
        self.assertTrue(log.startswith(sjis(common) + b"\r\n(1)"), log[:100])
        self.assertTrue(log.endswith(b"%d" % hits + FOUND.replace(b"\n", b"\r\n")), log[-100:])


class Paging(unittest.TestCase):
    """A screen of 6 rows, 300 columns: a hit fills 3 rows, so one hit and
    its count fit with the prompt and the line typed after them, two do not."""

    def run_keywords(self, args=(), env=None, lang="ja_JP.UTF-8"):
        with tempfile.TemporaryDirectory() as home:
            paged = os.path.join(home, "paged")
            environment = {"VELMORA_PAGER": "cat >> '%s'" % paged, "VELMORA_HISTORY": ""}
            environment.update(env or {})
            s = Session(PROGRAMS["fixture"], home, lang, environment, args=args, rows=6, columns=300)
            s.type(b"ID", ENTER)
            s.type("山田".encode(), ENTER)
            s.type(CTRL_D)
            status, err, log, _ = s.finish()
            self.assertEqual((0, b""), (status, err))
            got = None
            if os.path.exists(paged):
                with open(paged, "rb") as f:
                    got = f.read()
            return got, s.screen, log

    def test_long_reports_through_the_pager(self):
        want_log = report_log("ID", [0, 2]) + report_log("山田", [2])
        paged, screen, log = self.run_keywords()
        self.assertEqual(console_report([0, 2]), paged)     # the long one alone, in colour
        self.assertNotIn(console_report([0, 2]), screen)
        self.assertIn(console_report([2]) + render([SECOND_PROMPT], True, False), screen)
        self.assertEqual(want_log, log)

        for name, args, env in [("--no-pager", ["--no-pager"], {}),
                                ("VELMORA_PAGER empty", [], {"VELMORA_PAGER": ""}),
                                ("a pager that cannot start", [], {"VELMORA_PAGER": "/nonexistent/pager"})]:
            with self.subTest(name):
                with tempfile.TemporaryDirectory() as home:
                    env = dict(env)
                    paged_file = os.path.join(home, "paged")
                    if name != "a pager that cannot start":
                        env.setdefault("PAGER", "cat >> '%s'" % paged_file)
                    s = Session(PROGRAMS["fixture"], home, env=dict(env, VELMORA_HISTORY=""), args=args,
                                rows=6, columns=300)
                    s.type(b"ID", ENTER)
                    s.type(b"ID", ENTER)
                    s.type(CTRL_D)
                    status, err, log, _ = s.finish()
                    self.assertEqual(0, status)
                    self.assertFalse(os.path.exists(paged_file))
                    shown = console_report([0, 2]) + render([SECOND_PROMPT], True, False)
                    self.assertEqual(2, s.screen.count(shown))
                    self.assertEqual(report_log("ID", [0, 2]) * 2, log)
                    # The shell's word on a pager it cannot find, said once.
                    self.assertLessEqual(err.count(b"\n"), 1 if "start" in name else 0, err)

    def test_the_pager_inherits_no_file_of_the_program(self):
        with tempfile.TemporaryDirectory() as home:
            fds = os.path.join(home, "fds")
            pager = "ls -l /proc/self/fd/ > '%s'; cat > /dev/null" % fds
            s = Session(PROGRAMS["fixture"], home, env={"VELMORA_PAGER": pager, "VELMORA_HISTORY": ""}, rows=6,
                        columns=300)
            s.type(b"ID", ENTER)
            s.type(CTRL_D)
            self.assertEqual(0, s.finish()[0])
            with open(fds, "rb") as f:
                listing = f.read()
            self.assertIn(b"/proc/", listing)  # ls's own
            self.assertNotIn(b"log.txt", listing)

    def test_pager_quit_early(self):
        # A pager that reads a little and leaves: the rest is lost to the
        # screen alone.
        paged, screen, log = self.run_keywords(env={"VELMORA_PAGER": "head -c 10 >/dev/null"})
        self.assertEqual(report_log("ID", [0, 2]) + report_log("山田", [2]), log)
        self.assertIn(console_report([2]) + render([SECOND_PROMPT], True, False), screen)

    def test_pager_in_eucjp(self):
        need_locale("ja_JP.EUC-JP")
        paged, _, _ = self.run_keywords(lang="ja_JP.EUC-JP", env={"NO_COLOR": "1"})
        want = console_report([0, 2], colour=False).decode("utf-8").replace("\ufffd", "\u3013")
        self.assertEqual(want.replace("～", "\uff5e"), paged.decode("euc_jp", "replace").replace("\ufffd", "～"))


class Hints(unittest.TestCase):
    """UTF-8 keywords from a pipe, read as Shift-JIS bytes."""

    def piped(self, typed, args=()):
        return run(PROGRAMS["fixture"], typed, stdin_tty=False, stdout_tty=False, args=args)

    def test_no_hint(self):
        # name, input, options
        for name, typed, args in [
            ("found nothing either way", utf8("花火") + b"\nend\n", []),
            ("ASCII", b"zzz\nend\n", []),
            ("not UTF-8", b"\xff\xfe\nend\n", []),
            ("Shift-JIS that finds", sjis("青空") + b"\nend\n", []),
            ("--utf8 given", utf8("青空") + b"\nend\n", ["--utf8"]),
        ]:
            with self.subTest(name):
                out, err, log, status = self.piped(typed, args)
                self.assertEqual((b"", 0), (err, status))

    def test_hint_keeps_output_and_log(self):
        out, err, log, status = self.piped(utf8("青空") + b" ID\nend\n")
        console, want_log = expected_run(catalogue.RECORDS, [(utf8("青空"), []), (b"ID", [0, 2])])
        self.assertEqual(render(console, False, False), out)
        self.assertEqual(want_log, log)
        self.assertEqual(0, status)
        self.assertEqual(utf8('velmora: "青空" found nothing as Shift-JIS, but read as UTF-8 it finds 1; '
                              'give --utf8 (-u) for UTF-8 keywords\n'), err)

    def test_genuine_catalogue(self):
        if "genuine" not in PROGRAMS:
            self.skipTest("no genuine catalogue")
        out, err, log, status = run(PROGRAMS["genuine"], utf8("芥川") + b"\nend\n", stdin_tty=False,
                                    stdout_tty=False)
        records = [None] * len([line for line in genuine_lines() if line])
        console, want_log = expected_run(records, [(utf8("芥川"), [])])
        self.assertEqual((render(console, False, False), want_log, 0), (out, log, status))
        self.assertIn(b"it finds 400;", err)


def genuine_lines():
    import zipfile
    with zipfile.ZipFile(PROGRAMS["genuine_zip"]) as z:
        return z.read("list_person_all.csv").split(b"\n")


if __name__ == "__main__":
    main()
