#!/usr/bin/env python3
"""all.py -- COMMAND... [-- COMMAND...]...: runs each benchmark command to
its end, whatever the verdicts of those before it, so that one missed
target does not keep the others from being measured; then names those that
ended with a status other than 0 (a missed target or a failed run), and
exits 1 if there were any."""
import os
import subprocess
import sys


def commands(argv):
    """The commands of argv, each begun by "--"."""
    found = []
    for arg in argv:
        if arg == "--":
            found.append([])
        elif found:
            found[-1].append(arg)
    return [c for c in found if c]


def name(command):
    """A command's name: its script's, where an interpreter runs one."""
    scripts = [a for a in command if a.endswith(".py")]
    return os.path.basename(scripts[0] if scripts else command[0])


def main():
    missed = []
    for command in commands(sys.argv[1:]):
        sys.stdout.flush()
        if subprocess.run(command).returncode != 0:
            missed.append(name(command))
    if missed:
        print("benchmarks with a target missed or a run failed: " + ", ".join(missed))
        return 1
    print("every benchmark met its targets")
    return 0


if __name__ == "__main__":
    sys.exit(main())
