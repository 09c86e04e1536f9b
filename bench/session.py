#!/usr/bin/env python3
"""Whole sessions of the program against the floor of its start-up (a
static program that only inflates the same archive, bench/floor.cpp) and
against shell pipelines that do as much with the same archive, each side
started the same way, run several times in turn, medians of wall and CPU
time compared; then the peak resident memory of the larger session against
the size of the catalogue text, and sessions with catalogues from files
(catalogue.py), and --read of a kept text (reading.py).  With --stages, the in-process benchmarks
run first, and with --scale the scale benchmark (scale.py) last; their
verdicts join the last line, which says which targets are met, and which
runs failed: a run that ends with a status other than 0, a session whose
output lacks the count of hits the catalogue gives its keyword (worked out
here by the end-to-end tests' own reading of the archive), a search whose
hits are not the catalogue's.  Any of those, or a target missed, and the
exit status is 1.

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

import catalogue
import reading
import scale

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import HIT_COUNT, crlf  # noqa: E402
from test_genuine import hits, read_catalogue  # noqa: E402

# The keywords of velmora_stages' searches too, by its names.
RARE = "羅生門".encode("cp932")  # a title with few hits
AUTHOR = "芥川".encode("cp932")  # an author with some hundreds of hits
COMMON = "新字新仮名".encode("cp932")  # the spelling of most entries
EVERY = "公開".encode("cp932")  # the status of every entry: every record is a hit

CPU = ("cpu",)  # held in CPU time alone

# Byte search like the program's, whatever the user's locale.
PIPELINE_ENV = dict(os.environ, LC_ALL="C")

# A stage that failed has no ratio, and one without a target is missed
# only when it failed.
VERDICT = re.compile(r"^(\S+): .*\(\S+ x (\S+)(?:, target <= ([0-9.]+))?: (met|missed)\)$")


def spawn(argv, stdin_path, stdout_path, env=None):
    """Runs argv (its program named by path) to the end in the current
    directory, started by posix_spawn as a shell would; returns the seconds
    it took, the CPU seconds it and the children it waited for used, and its
    exit status."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, stdin_path, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)]
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, os.environ if env is None else env, file_actions=actions)
    _, status, usage = os.wait4(pid, 0)
    return time.perf_counter() - start, usage.ru_utime + usage.ru_stime, os.waitstatus_to_exitcode(status)


def failure(name, status, stdout_path=None, expect=None):
    """What went wrong with a run of name, or None: a status other than 0,
    or standard output without the bytes expected there."""
    if status:
        return f"{name} exit status {status}"
    if expect is not None:
        with open(stdout_path, "rb") as f:
            if expect not in f.read():
                return f"{name} output lacks the line {expect.decode('cp932', 'replace').strip()!r}"
    return None


def peak_resident(name, argv, stdin_path, stdout_path, expect, cwd, failures, runs=3):
    """The largest peak resident memory of argv over a few runs, in bytes.
    GNU time measures it: a child of this interpreter would count the
    interpreter's own memory, which it carries until it replaces itself."""
    report = os.path.join(cwd, "time.out")
    peak = 0
    for _ in range(runs):
        # GNU time ends with the status of the program it ran.
        _, _, status = spawn(["/usr/bin/time", "-f", "%M", "-o", report, *argv], stdin_path, stdout_path)
        failures.add(failure(name, status, stdout_path, expect))
        with open(report) as f:
            peak = max(peak, int(f.read().split()[-1]) * 1024)
    return peak


def shell(script, *args):
    return ["/bin/sh", "-c", script, "sh", *args]


def compare(runs, sides, failures, statistic=statistics.median):
    """Runs each (name, argv, stdin, stdout, env, expect) of sides in turn,
    once to warm up and then `runs` times, each run checked (see failure,
    added to failures); returns each side's median (or other statistic of
    its runs) wall and CPU seconds, as name/wall and name/cpu."""
    times = {}
    for i in range(runs + 1):
        for name, argv, stdin, stdout, env, expect in sides:
            wall, cpu, status = spawn(argv, stdin, stdout, env)
            failures.add(failure(name, status, stdout, expect))
            if i:
                times.setdefault(name + "/wall", []).append(wall)
                times.setdefault(name + "/cpu", []).append(cpu)
    return {name: statistic(t) for name, t in times.items()}


def versus(lines, medians, name, baseline, target, failures, held=("wall", "cpu")):
    """Lines for name's wall and CPU times against baseline's (which have
    their own lines already), the kinds in `held` against the target, the
    others for what they show; a side with a failed run misses its
    target."""
    failed = any(f and f.split()[0] in (name, baseline) for f in failures)
    for kind in ("wall", "cpu"):
        n, b = f"{name}/{kind}", f"{baseline}/{kind}"
        lines.append(line(n, medians[n] * 1e3, "ms", medians[n] / medians[b], b, target if kind in held else None,
                          failed))


def line(name, value, unit, ratio=None, baseline=None, target=None, failed=False):
    text = f"{name}: {value:.{1 if unit == 'ms' else 2}f} {unit}"
    if ratio is None:
        return text + " (baseline)"
    text += f" ({ratio:.2f} x {baseline}"
    if target is not None:
        text += f", target <= {target:g}: {'met' if ratio <= target and not failed else 'missed'}"
    return text + ")"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--program", required=True, help="the program around --archive")
    parser.add_argument("--archive", required=True, help="the catalogue archive it carries")
    parser.add_argument("--floor", required=True, help="the floor program around --archive")
    parser.add_argument("--stages", help="the in-process benchmark program, run first")
    parser.add_argument("--scale", help="the scale benchmark's driver, velmora_scale, run last")
    parser.add_argument("--scale-dir", help="where the scale benchmark keeps its catalogues")
    parser.add_argument("--scan", help="the baseline of sessions with those catalogues, velmora_scan")
    parser.add_argument("--runs", type=int, default=int(os.environ.get("VELMORA_BENCH_RUNS", 31)),
                        help="runs of each side (default 31, or VELMORA_BENCH_RUNS)")
    args = parser.parse_args()
    program = os.path.abspath(args.program)
    # An edition the user downloaded with --update is not the one measured.
    os.environ["XDG_DATA_HOME"] = os.path.join(tempfile.gettempdir(), "velmora-bench-no-data")
    floor = os.path.abspath(args.floor)
    archive = os.path.abspath(args.archive)

    # What each keyword must find, from a reading of the archive of our own.
    records = read_catalogue(archive)
    found = {keyword: len(hits(records, keyword)) for keyword in (RARE, AUTHOR, COMMON, EVERY)}

    failures = set()
    stage_lines = []
    if args.stages:
        expected = [f"{name}={found[keyword]}" for name, keyword in (("rare", RARE), ("common", COMMON),
                                                                    ("every", EVERY))]
        result = subprocess.run([args.stages] + expected, stdout=subprocess.PIPE, text=True)
        sys.stdout.write(result.stdout + "\n")
        stage_lines = result.stdout.splitlines()
        failures.add(failure("velmora_stages", result.returncode))
    lines = []

    with zipfile.ZipFile(archive) as z:
        text_size = z.infolist()[0].file_size

    with tempfile.TemporaryDirectory(prefix="velmora-bench-") as work:
        def path(name):
            return os.path.join(work, name)

        for name, keyword in (("rare", RARE), ("author", AUTHOR), ("every", EVERY)):
            with open(path(name + ".in"), "wb") as f:
                f.write(keyword + b"\nend\n")
            with open(path(name + ".kw"), "wb") as f:
                f.write(keyword)
        null = os.devnull
        here = os.getcwd()
        os.chdir(work)  # where the program writes log.txt

        def count_line(keyword):
            return b"\r\n" + crlf(HIT_COUNT % found[keyword])

        medians = compare(args.runs, [
            ("floor", [floor], path("rare.in"), null, None, None),
            ("session_one_keyword", [program], path("rare.in"), path("rare.out"), None, count_line(RARE)),
            ("session_author", [program], path("author.in"), path("author.out"), None, count_line(AUTHOR)),
            ("unzip_grep", shell('unzip -p "$1" | grep -F -f "$2"', archive, path("rare.kw")),
             null, null, PIPELINE_ENV, None),
        ], failures)
        for name in ("floor", "unzip_grep"):
            for kind in ("wall", "cpu"):
                lines.append(line(f"{name}/{kind}", medians[f"{name}/{kind}"] * 1e3, "ms"))
        # The start-up and the output's speed are held in CPU time: the wall
        # time of a run that writes files waits on the file system too.
        versus(lines, medians, "session_one_keyword", "floor", 1.35, failures, CPU)
        versus(lines, medians, "session_author", "floor", 1.5, failures, CPU)
        versus(lines, medians, "session_one_keyword", "unzip_grep", 0.4, failures)

        # Every hit to a file, with its transcript, against copying the
        # catalogue out of its archive; in UTF-8 against the same in CP932.
        with open(path("every_utf8.in"), "wb") as f:
            f.write(EVERY.decode("cp932").encode() + b"\nend\n")
        medians = compare(args.runs, [
            ("session_every_to_file", [program], path("every.in"), path("every.out"), None, count_line(EVERY)),
            ("unzip_to_file", shell('unzip -p "$1"', archive), null, path("unzip.out"), PIPELINE_ENV, None),
            ("session_every_utf8_to_file", [program, "--utf8"], path("every_utf8.in"), path("every_utf8.out"), None,
             count_line(EVERY).decode("cp932").encode()),
        ], failures)
        for kind in ("wall", "cpu"):
            lines.append(line(f"unzip_to_file/{kind}", medians[f"unzip_to_file/{kind}"] * 1e3, "ms"))
        versus(lines, medians, "session_every_to_file", "unzip_to_file", 1.0, failures, CPU)
        versus(lines, medians, "session_every_utf8_to_file", "session_every_to_file", 1.2, failures, CPU)

        if args.scale_dir:
            lines += catalogue.run(program, os.path.abspath(args.scan), archive, os.path.abspath(args.scale_dir),
                                   text_size, work, args.runs, count_line(RARE), (compare, versus, line), failures)

        # The same hits for programs: JSON Lines against the screen's text,
        # neither keeping a transcript.
        json_count = ('{"keyword":"%s","count":%d}\n' % (EVERY.decode("cp932"), found[EVERY])).encode()
        medians = compare(args.runs, [
            ("every_as_text_to_file", [program, "--no-log"], path("every.in"), path("every.txt"), None,
             count_line(EVERY)),
            ("every_as_json_to_file", [program, "--format=json"], path("every.in"), path("every.json"), None,
             json_count),
        ], failures)
        for kind in ("wall", "cpu"):
            lines.append(line(f"every_as_text_to_file/{kind}", medians[f"every_as_text_to_file/{kind}"] * 1e3, "ms"))
        versus(lines, medians, "every_as_json_to_file", "every_as_text_to_file", 2.0, failures)

        lines += reading.run(program, work, args.runs, (compare, versus, line, peak_resident, shell), failures)

        rss = peak_resident("peak_rss", [program], path("every.in"), path("every.out"),
                            count_line(EVERY), work, failures)
        lines.append(line("catalogue_text", text_size / 2**20, "MiB"))
        lines.append(line("peak_rss", rss / 2**20, "MiB", rss / text_size, "catalogue_text", 4.0,
                          any(f and f.startswith("peak_rss ") for f in failures)))
        os.chdir(here)

    if args.scale:
        table, verdicts, scale_failures = scale.run(os.path.abspath(args.scale), os.path.abspath(args.scale_dir),
                                                    text_size, line)
        lines += table + verdicts
        failures.update(scale_failures)

    for l in lines:
        print(l)
    verdicts = [m.groups() for m in map(VERDICT.match, stage_lines + lines) if m]
    met = [f"{n} <= {t} x {b}" for n, b, t, v in verdicts if v == "met"]
    missed = [f"{n} <= {t} x {b}" if t else f"{n} (failed)" for n, b, t, v in verdicts if v == "missed"]
    failed = sorted(f for f in failures if f)
    print(f"targets met: {', '.join(met) or 'none'}; missed: {', '.join(missed) or 'none'}; "
          f"runs failed: {', '.join(failed) or 'none'}")
    return 1 if missed or failed else 0


if __name__ == "__main__":
    sys.exit(main())
