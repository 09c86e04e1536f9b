"""The lines that guide a reader at a terminal: with standard output and
standard error on a pseudo-terminal, a search that --loose would widen
says so, and one that finds nothing names its near misses; with either
redirected, neither line is written, and log.txt never holds them.

    test_guidance.py <fixture-program> [<genuine-program> <genuine-archive>]

The fixture program carries the catalogue of catalogue.py; the screen is
compared byte for byte with what the formats give.
"""
import os
import subprocess
import sys
import tempfile
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import catalogue  # noqa: E402
from screen import Screen  # noqa: E402
import test_terminal as terminal  # noqa: E402

PROGRAMS = {}
UTF8 = {"LANG": "C.UTF-8", "LC_ALL": "C.UTF-8"}


def run(program, args, stdout_tty=True, stderr_tty=True):
    """Runs program with its keywords as arguments, standard output and
    error on one pseudo-terminal (or a pipe, each as asked); returns (the
    screen, standard output when piped, standard error when piped,
    log.txt, exit status)."""
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("NO_COLOR", "TERM", "LANG") and not k.startswith("LC_")}
    environment.update(UTF8, TERM="xterm")
    master, slave = os.openpty()
    attrs = termios.tcgetattr(slave)
    attrs[1] &= ~termios.OPOST  # the bytes as written, no LF to CR LF
    termios.tcsetattr(slave, termios.TCSANOW, attrs)
    screen = Screen(master, slave)
    with tempfile.TemporaryDirectory() as cwd:
        proc = subprocess.Popen([program, *args], cwd=cwd, env=environment, stdin=subprocess.DEVNULL,
                                stdout=slave if stdout_tty else subprocess.PIPE,
                                stderr=slave if stderr_tty else subprocess.PIPE)
        out, err = proc.communicate(timeout=120)
        shown = screen.finish()
        with open(os.path.join(cwd, "log.txt"), "rb") as f:
            log = f.read()
    return shown, out, err, log, proc.returncode


def u8(cp932_text: bytes) -> bytes:
    return cp932_text.decode("cp932").encode("utf-8")


def screen(searches):
    """What the terminal shows for keywords given as arguments: (hit record
    numbers, the guiding line or None) for each."""
    console = [terminal.LOADING_COLOURS, terminal.LOADING, terminal.ORDINARY, terminal.BLANKING,
               b"total: %d\n" % len(catalogue.RECORDS)]
    out = terminal.render(console, True, True)
    for hits, line in searches:
        pieces = []
        for n, r in enumerate(hits, 1):
            first, rest = terminal.console_hit(n, catalogue.RECORDS[0], catalogue.RECORDS[r])
            pieces += [terminal.HIT_COLOURS, first, terminal.ORDINARY, rest]
        pieces.append(b"%d" % len(hits) + terminal.FOUND)
        out += terminal.render(pieces, True, True)
        if line is not None:
            out += b"velmora: " + line.encode("utf-8") + b"\n"
    return out


# (options, keywords, for each: the records found and the line shown)
CASES = [
    ([], ["カタカナ"], [([], "--loose finds 1 (this search found 0)")]),   # ｶﾀｶﾅ, folded
    ([], ["山田次郎"], [([], "nothing found; close to it: 山田太郎")]),
    ([], ["青空", "改訂版"], [([1], None), ([1], None)]),                  # found, and no more loose
    (["--loose"], ["山田次郎", "zzzz"], [([], "nothing found; close to it: 山田太郎"), ([], None)]),
    ([], ["青空　花男"], [([], "nothing found; close to it: 青空　花子")]),
    ([], ["zzzz"], [([], None)]),                                          # nothing near
]


class Guidance(unittest.TestCase):
    def test_lines_on_a_terminal(self):
        for options, keywords, searches in CASES:
            with self.subTest(" ".join(options + keywords)):
                shown, _, _, log, status = run(PROGRAMS["fixture"], options + keywords)
                self.assertEqual(shown, screen(searches))
                self.assertEqual(status, 0)
                self.assertNotIn(b"velmora", log)

    def test_brief_in_the_screens_colours(self):
        """--brief: the number and title in a hit's colour, the rest in the
        ordinary one; the guidance as ever."""
        shown, _, _, log, status = run(PROGRAMS["fixture"], ["--brief", "青空", "カタカナ"])
        rec = catalogue.RECORDS[1]
        console = [terminal.LOADING_COLOURS, terminal.LOADING, terminal.ORDINARY, terminal.BLANKING,
                   b"total: %d\n" % len(catalogue.RECORDS),
                   terminal.HIT_COLOURS, b"(1) " + rec[3], terminal.ORDINARY, b"  " + rec[1] + b"  " + rec[2] + b"\n",
                   b"1" + terminal.FOUND, b"0" + terminal.FOUND]
        expected = terminal.render(console, True, True)
        expected += b"velmora: --loose finds 1 (this search found 0)\n"
        self.assertEqual(shown, expected)
        self.assertEqual(status, 0)
        self.assertIn(terminal.log_hit(1, catalogue.RECORDS[0], rec).replace(b"\n", b"\r\n"), log)  # whole

    def test_no_line_when_redirected(self):
        for options, keywords, _ in CASES:
            for stdout_tty, stderr_tty in ((False, True), (True, False), (False, False)):
                with self.subTest(" ".join(options + keywords), stdout=stdout_tty, stderr=stderr_tty):
                    shown, out, err, _, status = run(PROGRAMS["fixture"], options + keywords, stdout_tty, stderr_tty)
                    self.assertNotIn(b"velmora:", shown + (out or b"") + (err or b""))
                    self.assertEqual(status, 0)

    def test_issue_cases_on_the_genuine_catalogue(self):
        if "genuine" not in PROGRAMS:
            if os.environ.get("CI") == "true":
                self.fail("no genuine catalogue in CI")
            self.skipTest("no genuine catalogue")
        program = PROGRAMS["genuine"]

        def count(*args):
            out = subprocess.run([program, "--no-log", "--count", *args], stdout=subprocess.PIPE,
                                 env=dict(os.environ, **UTF8), check=True).stdout
            return int(out.split(b"\t")[1])

        # The hint's figures are those --count gives, plain and loose.
        for keyword in ("夏目漱石", "宮澤賢治", "ﾒﾛｽ"):
            plain, loose = count(keyword), count("--loose", keyword)
            self.assertLess(plain, loose, keyword)
            shown = run(program, [keyword])[0]
            self.assertTrue(shown.endswith(b"velmora: --loose finds %d (this search found %d)\n" % (loose, plain)),
                            keyword)
        for keyword, near in (("芥川竜之助", "芥川 竜之介"), ("宮沢賢二", "宮沢 賢治"), ("坊ちゃん", "坊っちゃん")):
            shown = run(program, ["--loose", keyword])[0]
            line = shown.rsplit(b"\n", 2)[1].decode("utf-8")
            self.assertTrue(line.startswith("velmora: nothing found; close to it: " + near), line)


if __name__ == "__main__":
    PROGRAMS["fixture"] = sys.argv[1]
    if len(sys.argv) > 3:
        PROGRAMS["genuine"] = sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
