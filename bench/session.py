#!/usr/bin/env python3
"""Whole sessions of the program against shell pipelines that do as much
with the same archive, each side run several times in turn, medians
compared; then the peak resident memory of the larger session against the
size of the catalogue text.  With --stages, the in-process benchmarks run
first and their verdicts join the last line, which says which targets are
met.

Each line is `name: value (ratio to baseline)`."""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

RARE = "羅生門".encode("cp932")  # a title with few hits
EVERY = "公開".encode("cp932")  # the status of every entry: every record is a hit

# Byte search like the program's, whatever the user's locale.
PIPELINE_ENV = dict(os.environ, LC_ALL="C")

VERDICT = re.compile(r"^(\S+): .*target <= ([0-9.]+): (met|missed)\)$")


def spawn(argv, stdin_path, stdout_path, cwd, env=None):
    """Runs argv to the end; returns the seconds it took."""
    with open(stdin_path, "rb") as stdin, open(stdout_path, "wb") as stdout:
        start = time.perf_counter()
        subprocess.run(argv, stdin=stdin, stdout=stdout, cwd=cwd, env=env)
        return time.perf_counter() - start


def peak_resident(argv, stdin_path, stdout_path, cwd, runs=3):
    """The largest peak resident memory of argv over a few runs, in bytes.
    GNU time measures it: a child of this interpreter would count the
    interpreter's own memory, which it carries until it replaces itself."""
    report = os.path.join(cwd, "time.out")
    peak = 0
    for _ in range(runs):
        spawn(["/usr/bin/time", "-f", "%M", "-o", report, *argv], stdin_path, stdout_path, cwd)
        with open(report) as f:
            peak = max(peak, int(f.read().split()[-1]) * 1024)
    return peak


def shell(script, *args):
    return ["sh", "-c", script, "sh", *args]


def compare(runs, sides):
    """Runs each (name, argv, stdin, stdout, cwd, env) of sides in turn,
    once to warm up and then `runs` times; returns each side's median
    seconds."""
    times = {name: [] for name, *_ in sides}
    for i in range(runs + 1):
        for name, argv, stdin, stdout, cwd, env in sides:
            seconds = spawn(argv, stdin, stdout, cwd, env)
            if i:
                times[name].append(seconds)
    return {name: statistics.median(t) for name, t in times.items()}


def line(name, value, unit, ratio=None, baseline=None, target=None):
    text = f"{name}: {value:.{1 if unit == 'ms' else 2}f} {unit}"
    if ratio is None:
        return text + " (baseline)"
    text += f" ({ratio:.2f} x {baseline}"
    if target is not None:
        text += f", target <= {target:g}: {'met' if ratio <= target else 'missed'}"
    return text + ")"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program around --archive")
    parser.add_argument("--archive", required=True, help="the catalogue archive it carries")
    parser.add_argument("--stages", help="the in-process benchmark program, run first")
    parser.add_argument("--runs", type=int, default=15, help="runs of each side (default 15)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    archive = os.path.abspath(args.archive)

    stage_lines = []
    if args.stages:
        stages = subprocess.run([args.stages], stdout=subprocess.PIPE, check=True, text=True).stdout
        sys.stdout.write(stages + "\n")
        stage_lines = stages.splitlines()
    lines = []

    with zipfile.ZipFile(archive) as z:
        text_size = z.infolist()[0].file_size

    with tempfile.TemporaryDirectory(prefix="velmora-bench-") as work:
        def path(name):
            return os.path.join(work, name)

        for name, keyword in (("rare", RARE), ("every", EVERY)):
            with open(path(name + ".in"), "wb") as f:
                f.write(keyword + b"\nend\n")
            with open(path(name + ".kw"), "wb") as f:
                f.write(keyword)
        null = os.devnull

        medians = compare(args.runs, [
            ("session_one_keyword", [program], path("rare.in"), null, work, None),
            ("unzip_grep", shell('unzip -p "$1" | grep -F -f "$2"', archive, path("rare.kw")),
             null, null, work, PIPELINE_ENV),
        ])
        lines.append(line("unzip_grep", medians["unzip_grep"] * 1e3, "ms"))
        lines.append(line("session_one_keyword", medians["session_one_keyword"] * 1e3, "ms",
                          medians["session_one_keyword"] / medians["unzip_grep"], "unzip_grep", 0.6))

        medians = compare(args.runs, [
            ("session_every_to_file", [program], path("every.in"), path("every.out"), work, None),
            ("unzip_to_file", shell('unzip -p "$1"', archive), null, path("unzip.out"), work,
             PIPELINE_ENV),
        ])
        lines.append(line("unzip_to_file", medians["unzip_to_file"] * 1e3, "ms"))
        lines.append(line("session_every_to_file", medians["session_every_to_file"] * 1e3, "ms",
                          medians["session_every_to_file"] / medians["unzip_to_file"],
                          "unzip_to_file", 3.0))

        rss = peak_resident([program], path("every.in"), path("every.out"), work)
        lines.append(line("catalogue_text", text_size / 2**20, "MiB"))
        lines.append(line("peak_rss", rss / 2**20, "MiB", rss / text_size, "catalogue_text", 4.0))

    for l in lines:
        print(l)
    verdicts = [m.groups() for m in map(VERDICT.match, stage_lines + lines) if m]
    met = [f"{n} <= {t}" for n, t, v in verdicts if v == "met"]
    missed = [f"{n} <= {t}" for n, t, v in verdicts if v == "missed"]
    print(f"targets met: {', '.join(met) or 'none'}; missed: {', '.join(missed) or 'none'}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
