"""What the fault tests share: the programs built around bad archives and
texts (found by case name in --bin-dir), and runs with standard streams
redirected, closed or full, through the shell.

The expected bytes come from the end-to-end harness (tests/e2e/harness.py),
which builds them from the program's output formats.
"""

import os
import subprocess
import sys
import tempfile
from typing import Callable, List, Optional

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))

import harness  # noqa: E402
import model  # noqa: E402
from harness import Result, Session  # noqa: E402,F401

TIMEOUT = 120  # a run that hangs fails


def program(name: str) -> List[str]:
    """The fixture program fault_<name> of the build."""
    bin_dir = harness.OPTIONS.get("--bin-dir")
    if not bin_dir:
        raise SystemExit("give --bin-dir DIR")
    path = os.path.join(os.path.abspath(bin_dir), "fault_" + name)
    return harness.command(harness.OPTIONS.get("--wrapper", "")) + [path]


def session(records, keywords, end: Optional[bytes] = b"end") -> Session:
    """The run over `records` that searches each keyword, then ends on `end`
    (None: the input ends first)."""
    s = Session(records)
    for keyword in keywords:
        s.search(keyword, model.hits(records, keyword))
    if end is not None:
        s.end(end)
    return s


def shell(prog: List[str], script: str, stdin: Optional[bytes] = b"",
          prepare: Optional[Callable[[str], None]] = None, shell_name: str = "sh") -> Result:
    """Runs `script` in a fresh working directory, with the program's words
    as "$@" (so `exec "$@" >&-` runs it with standard output closed)."""
    with tempfile.TemporaryDirectory(prefix="velmora-faults-") as cwd:
        if prepare:
            prepare(cwd)
        proc = subprocess.run([shell_name, "-c", script, shell_name] + prog, cwd=cwd,
                              input=stdin, stdin=None if stdin is not None else subprocess.DEVNULL,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=TIMEOUT)
        log_path = os.path.join(cwd, "log.txt")
        log = None
        if os.path.isfile(log_path) and not os.path.islink(log_path):
            with open(log_path, "rb") as f:
                log = f.read()
        return Result(proc.stdout, log, proc.stderr, proc.returncode)


def message(text: str) -> bytes:
    return b"velmora: " + text.encode() + b"\n"


def main() -> None:
    harness.main("--bin-dir", "--wrapper", "--sanitized")
