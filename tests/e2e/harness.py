"""Runs the program as a user would, with standard output redirected, and
builds the bytes a run must write from the program's output formats.

The program is given on the command line as a command prefix, so the same
cases run any build:

    python3 test_small.py --program build/tests/e2e/velmora_e2e_small
    WINEDEBUG=-all python3 test_small.py --program "wine build-win/tests/e2e/velmora_e2e_small.exe"

(standard error is compared too, so wine's own messages are best kept off).
"""

import os
import shlex
import subprocess
import sys
import tempfile
import unittest
from typing import Callable, Dict, List, NamedTuple, Optional, Sequence, Tuple

TIMEOUT = 300  # seconds; a run that hangs is a failure, not a stuck test


class Result(NamedTuple):
    stdout: bytes
    log: Optional[bytes]  # log.txt afterwards; None when there is no such file
    stderr: bytes
    status: int
    other: Optional[bytes] = None  # the file named by run's `other`, if there is one


def read_file(path: str) -> Optional[bytes]:
    if not os.path.isfile(path):
        return None
    with open(path, "rb") as f:
        return f.read()


def run(program: Sequence[str], stdin: bytes,
        prepare: Optional[Callable[[str], None]] = None, other: Optional[str] = None,
        env: Optional[Dict[str, str]] = None) -> Result:
    """Runs `program` in a fresh, empty working directory (after
    `prepare(directory)`, if given) with `stdin` as its whole input and
    `env` added to the environment; the file `other` in that directory is
    read back too."""
    with tempfile.TemporaryDirectory(prefix="velmora-e2e-") as cwd:
        if prepare:
            prepare(cwd)
        proc = subprocess.run(list(program), input=stdin, cwd=cwd,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env=dict(os.environ, **env) if env else None, timeout=TIMEOUT)
        return Result(proc.stdout, read_file(os.path.join(cwd, "log.txt")), proc.stderr, proc.returncode,
                      read_file(os.path.join(cwd, other)) if other else None)


def parse_options(argv: List[str], names: Sequence[str]) -> Tuple[Dict[str, str], List[str]]:
    """Takes `--name VALUE` for each of `names` out of argv."""
    rest, options = [argv[0]], {}
    args = iter(argv[1:])
    for arg in args:
        if arg in names:
            options[arg] = next(args)
        else:
            rest.append(arg)
    return options, rest


def command(text: str) -> List[str]:
    """A command line as words; words that name existing files are made
    absolute, since the runs happen in other directories."""
    return [os.path.abspath(w) if os.path.exists(w) else w for w in shlex.split(text)]


PROGRAM: Optional[List[str]] = None
OPTIONS: Dict[str, str] = {}


def main(*extra: str) -> None:
    """unittest's main, after taking out `--program CMD` and the `extra`
    options (left in OPTIONS)."""
    global PROGRAM, OPTIONS
    OPTIONS, rest = parse_options(sys.argv, ("--program",) + extra)
    if "--program" in OPTIONS:
        PROGRAM = command(OPTIONS["--program"])
    unittest.main(argv=rest, verbosity=2)


# --- The bytes a run writes ------------------------------------------------
#
# Texts are written here as the program's formats give them, encoded to
# code page 932; every LF becomes CR LF as the last step, on standard
# output and in log.txt alike.

def sjis(text: str) -> bytes:
    return text.encode("cp932")


LOADING = sjis("読み込み中・・・\r")
BLANKING = b" " * 16 + b"\r"
FIRST_PROMPT = sjis("キーワードを入力してください\n")
SECOND_PROMPT = sjis("キーワードを入力してください( end で終了  )\n")
HIT_COUNT = sjis("%d 件見つかりました。\n")

# One hit: (format, first column, last column); the first line of each
# layout carries the hit number.
CONSOLE_HIT = [
    (sjis("(%d)【%s】%s【%s】%s【%s】%s【%s】%s\n"), 0, 3),
    (sjis(" 【%s】%s【%s】%s【%s】%s【%s】%s\n"), 4, 7),
    (sjis("【%s】%s【%s】%s【%s】%s"), 8, 10),
    (sjis("【%s】%s【%s】%s【%s】%s\n"), 11, 13),
]
TRANSCRIPT_HIT = [
    (sjis("(%d)【%s】%s 【%s】%s 【%s】%s 【%s】%s\n"), 0, 3),
    (sjis(" 【%s】%s 【%s】%s\n"), 4, 5),
    (sjis("【%s】%s 【%s】%s 【%s】%s 【%s】%s 【%s】%s\n"), 6, 10),
    (sjis("【%s】%s 【%s】%s 【%s】%s\n"), 11, 13),
]

Record = Sequence[Optional[bytes]]  # column values; None where the line had none


def crlf(text: bytes) -> bytes:
    return text.replace(b"\n", b"\r\n")


def _shown(value: Optional[bytes]) -> bytes:
    return b"(null)" if value is None else value


def _column(record: Record, j: int) -> Optional[bytes]:
    return record[j] if j < len(record) else None


def format_hit(layout, number: int, labels: Record, record: Record) -> bytes:
    out = []
    for fmt, first, last in layout:
        args = [number] if first == 0 else []
        for j in range(first, last + 1):
            args += [_shown(_column(labels, j)), _shown(_column(record, j))]
        out.append(fmt % tuple(args))
    return b"".join(out)


class Session:
    """The expected standard output and log.txt of one run over `records`
    (record 0 being the label line), built keyword by keyword."""

    def __init__(self, records: Sequence[Record]):
        self.records = records
        self.console = [LOADING, BLANKING, b"total: %d\n" % len(records), FIRST_PROMPT]
        self.log = []

    def search(self, keyword: bytes, hits: Sequence[int]) -> "Session":
        """A keyword that is searched; `hits` are the records it finds."""
        self.log.append(keyword + b"\n")
        labels = self.records[0] if self.records else []
        for number, l in enumerate(hits, 1):
            self.console.append(format_hit(CONSOLE_HIT, number, labels, self.records[l]))
            self.log.append(format_hit(TRANSCRIPT_HIT, number, labels, self.records[l]))
        self.console.append(HIT_COUNT % len(hits))
        self.log.append(HIT_COUNT % len(hits))
        self.console.append(SECOND_PROMPT)
        return self

    def end(self, word: bytes = b"end") -> "Session":
        """The word that ends the run, logged as typed."""
        self.log.append(word + b"\n")
        return self

    def stdout(self) -> bytes:
        return crlf(b"".join(self.console))

    def transcript(self) -> bytes:
        return crlf(b"".join(self.log))


class RunTestCase(unittest.TestCase):
    """Comparisons of whole outputs that point at the first difference."""

    maxDiff = 2000

    def program(self) -> List[str]:
        if PROGRAM is None:
            self.fail("no program to run: give --program CMD")
        return PROGRAM

    def assertSameBytes(self, actual: Optional[bytes], expected: bytes, what: str) -> None:
        if actual == expected:
            return
        if actual is None:
            self.fail("%s: missing" % what)
        at = next((i for i, (a, b) in enumerate(zip(actual, expected)) if a != b),
                  min(len(actual), len(expected)))
        self.fail("%s differs at byte %d of %d (expected %d):\n  got      %r\n  expected %r"
                  % (what, at, len(actual), len(expected),
                     actual[max(0, at - 60):at + 60], expected[max(0, at - 60):at + 60]))

    def assertRun(self, result: Result, session: Session, status: int = 0) -> None:
        self.assertSameBytes(result.stdout, session.stdout(), "standard output")
        self.assertSameBytes(result.log, session.transcript(), "log.txt")
        self.assertEqual(result.stderr, b"", "standard error")
        self.assertEqual(result.status, status, "exit status")
