#!/usr/bin/env python3
"""Whole sessions with and without an extended list carried, in the same
run, alternating: a plain session's start-up must be the same whether the
program carries the list or not (it is not read), and a loose session's
shows what reading the list costs a whole run.

    python3 bench/extended_session.py --with PROGRAM --without PROGRAM [--runs N]

Each line gives a median wall time and its ratio to the baseline; the last
says whether the plain sessions are within 5% of each other.
"""

import argparse
import os
import statistics
import subprocess
import tempfile
import time


def session(program, args, env):
    start = time.perf_counter()
    subprocess.run([program] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, env=env, check=False)
    return time.perf_counter() - start


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--with", dest="with_list", required=True)
    parser.add_argument("--without", required=True)
    parser.add_argument("--runs", type=int, default=31)
    o = parser.parse_args()
    with tempfile.TemporaryDirectory() as home:
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=home, XDG_STATE_HOME=home, XDG_CACHE_HOME=home,
                   XDG_CONFIG_HOME=home)
        cases = {
            "plain, list carried": (o.with_list, ["--no-log", "芥川"]),
            "plain, none carried": (o.without, ["--no-log", "芥川"]),
            "loose, list carried": (o.with_list, ["--no-log", "--loose", "rashomon"]),
            "loose, none carried": (o.without, ["--no-log", "--loose", "rashomon"]),
        }
        times = {name: [] for name in cases}
        for _ in range(o.runs):
            for name, (program, args) in cases.items():
                times[name].append(session(program, args, env))
    median = {name: statistics.median(t) for name, t in times.items()}
    base = median["plain, none carried"]
    for name, t in median.items():
        print("%s: %.2f ms (%.2fx the plain session without a list)" % (name, t * 1e3, t / base))
    ratio = median["plain, list carried"] / base
    print("plain start-up with a list carried: %.3fx (target <= 1.05x: %s)" % (ratio, "met" if ratio <= 1.05 else
                                                                                 "MISSED"))


if __name__ == "__main__":
    main()
