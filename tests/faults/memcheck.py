"""valgrind memcheck over a whole run of the program around the genuine
catalogue with several keywords: no invalid access, no use of undefined
bytes, and no block lost.  What is still reachable at exit is printed (the
C++ runtime's emergency exception pool, 72,704 bytes, which it never frees).

    python3 memcheck.py VALGRIND PROGRAM
"""

import os
import re
import subprocess
import sys
import tempfile

# A label, a keyword found nearly everywhere (all its hits printed), matches
# inside and across characters, one that finds nothing, and a long one.
KEYWORDS = ["ID", "公開", "a", "鉛", "zzzz", "x" * 2000]


def main(valgrind: str, program: str) -> int:
    stdin = (" ".join(KEYWORDS) + " end\n").encode("cp932")
    # somalloc=NONE: the program links its C++ runtime and its own operator
    # new; memcheck takes over the allocator in the executable itself too,
    # so the catalogue's large blocks are watched like any other.
    with tempfile.TemporaryDirectory(prefix="velmora-memcheck-") as cwd:
        proc = subprocess.run(
            [valgrind, "--tool=memcheck", "--error-exitcode=99", "--leak-check=full",
             "--show-leak-kinds=definite,indirect,possible", "--errors-for-leak-kinds=definite,indirect,possible",
             "--track-origins=yes", "--soname-synonyms=somalloc=NONE", os.path.abspath(program)],
            input=stdin, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=1200)
    report = proc.stderr.decode("utf-8", "replace")
    summary = [line for line in report.splitlines() if re.search(r"(lost|reachable|ERROR SUMMARY|in use at exit|heap usage)", line)]
    print("\n".join(summary))
    searched = proc.stdout.count(" 件見つかりました。\r\n".encode("cp932"))
    print("%d keywords searched" % searched)
    if proc.returncode != 0 or searched != len(KEYWORDS):
        print(report)
        print("memcheck: exit status %d" % proc.returncode)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
