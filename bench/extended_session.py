#!/usr/bin/env python3
"""Whole sessions with and without an extended list carried, in the same
run: a plain session's start-up must be the same whether the program
carries the list or not (it is not read), and a loose session's shows what
reading the list costs a whole run.

    python3 bench/extended_session.py --with PROGRAM --without PROGRAM [--runs N]

Each session is started as session.py starts its own, and timed by the CPU
time it used: a few milliseconds of wall time on a shared machine are
mostly other processes'.  After a warm-up, each round runs the sessions in
an order of its own, shuffled, so that none always follows the same one
(a session started after a larger one pays for some of what that one
left).  Each line gives a median CPU time and its ratio to the
baseline, with the median wall time beside it; the last says whether the
plain sessions are within 5% of each other, and the exit status is then 0.
"""

import argparse
import os
import random
import statistics
import sys
import tempfile

from session import spawn


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--with", dest="with_list", required=True)
    parser.add_argument("--without", required=True)
    parser.add_argument("--runs", type=int, default=60)
    o = parser.parse_args()
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, XDG_STATE_HOME=home, XDG_CACHE_HOME=home,
                   XDG_CONFIG_HOME=home)
        cases = [
            ("plain, list carried", [o.with_list, "--no-log", "芥川"]),
            ("plain, none carried", [o.without, "--no-log", "芥川"]),
            ("loose, list carried", [o.with_list, "--no-log", "--loose", "rashomon"]),
            ("loose, none carried", [o.without, "--no-log", "--loose", "rashomon"]),
        ]
        cpu = {name: [] for name, _ in cases}
        wall = {name: [] for name, _ in cases}
        failed = []
        order = random.Random(25)
        for i in range(o.runs + 1):
            for name, argv in order.sample(cases, len(cases)):
                seconds, cpu_seconds, status = spawn(argv, os.devnull, os.devnull, env)
                if status:
                    failed.append(f"{name} exit status {status}")
                if i:
                    cpu[name].append(cpu_seconds)
                    wall[name].append(seconds)
    median = {name: statistics.median(t) for name, t in cpu.items()}
    base = median["plain, none carried"]
    for name, t in median.items():
        print("%s: %.2f ms CPU (%.2fx the plain session without a list), %.2f ms wall" %
              (name, t * 1e3, t / base, statistics.median(wall[name]) * 1e3))
    ratio = median["plain, list carried"] / base
    met = ratio <= 1.05 and not failed
    for f in sorted(set(failed)):
        print("failed: " + f)
    print("plain start-up with a list carried: %.3fx (target <= 1.05x: %s)" % (ratio, "met" if met else "MISSED"))
    return 0 if met else 1


if __name__ == "__main__":
    sys.exit(main())
