"""The scale benchmark, run by session.py with --scale: synthetic
catalogues of 1x, 10x and 100x the size of the genuine text (made once by
make_catalogue.py and kept in the build directory), each unpacked, loaded
and searched by velmora_scale in fresh processes; then how load and search
times grow from one size to the next, what a miss costs against a memmem
scan of the same text, and peak memory against the text.  Growth is held
to the memmem scan's own growth over the same step in the same run, so that
what the machine adds to both does not count against the program; each
stage is timed from empty caches (a 1x text fits them, a 10x one does not,
and the records a search touches besides the text would tip the balance),
its least time of several rounds after one untimed round (the rounds of a
busy machine vary by a third, and the first one faults its memory in).
Each search's hits are held to the count the catalogue's maker gives."""

import json
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import make_catalogue  # noqa: E402

# Times the genuine text, and timed rounds of each stage in each process:
# more where a stage takes a fraction of a millisecond.
SIZES = ((1, 11), (10, 6), (100, 3))
# Fresh processes for each size, each stage's least time taken over all:
# where a process's memory happens to lie moves a stage's time by a tenth
# (the joined values' scan most, over small pages of the heap).
PROCESSES = 2
KEYWORDS = (("miss", make_catalogue.MISS), ("miss_comma", make_catalogue.MISS_COMMA), ("rare", make_catalogue.RARE),
            ("common", make_catalogue.COMMON))
MISSES = ("miss", "miss_comma")


def archive(directory, factor, text_size):
    """The catalogue of `factor` times text_size, and the records that hold
    each keyword, as its maker counted them."""
    path = os.path.join(directory, f"catalogue-{factor}x.zip")
    counts = path + ".json"
    if not (os.path.exists(path) and os.path.exists(counts)):
        os.makedirs(directory, exist_ok=True)
        hits = make_catalogue.main(path + ".part", factor * text_size)
        with open(counts, "w") as f:
            json.dump(hits, f, ensure_ascii=False)
        os.replace(path + ".part", path)
    with open(counts) as f:
        hits = json.load(f)
    return path, {kind: hits[keyword] for kind, keyword in KEYWORDS}


class Failed(Exception):
    """A run of the driver that did not end well."""


def measure(driver, path, repeats, factor):
    argv = [driver, path, str(repeats)] + [k.encode("cp932") for _, k in KEYWORDS]
    # The caps on a catalogue from outside, raised as far as its size.
    env = dict(os.environ, VELMORA_LIMITS=str(factor))
    result = subprocess.run(argv, stdout=subprocess.PIPE, text=True, env=env)
    if result.returncode:
        raise Failed(f"velmora_scale {os.path.basename(path)}: exit status {result.returncode}")
    out = result.stdout
    m = {}
    for row in out.splitlines():
        name, *values = row.split()
        if name in ("memmem", "search"):
            kind = KEYWORDS[int(values[0])][0]
            m[f"{name}_{kind}"] = float(values[1])
            if name == "search":
                m[f"hits_{kind}"] = int(values[2])
        else:
            m[name] = float(values[0])
    return m


def run(driver, directory, text_size, line):
    """Measures every size; returns the table's lines, the verdicts' and
    what failed (a run, or hits other than the catalogue's)."""
    results, failures = [], []
    sizes = [(factor, repeats, *archive(directory, factor, text_size)) for factor, repeats in SIZES]
    runs = {factor: [] for factor, _ in SIZES}
    try:
        # One process of each size in turn, then again: a slow spell of the
        # machine falls on one process of a size rather than on all of them
        # back to back, and the least time passes it by.
        for _ in range(PROCESSES):
            for factor, repeats, path, _ in sizes:
                runs[factor].append(measure(driver, path, repeats, factor))
    except Failed as e:
        return [], [], [str(e)]
    for factor, _, _, expected in sizes:
        each = runs[factor]
        for kind, _ in KEYWORDS:
            for found in sorted({m.get(f"hits_{kind}") for m in each} - {expected[kind]}, key=str):
                failures.append(f"search_{kind}/{factor}x found {found} of {expected[kind]}")
        results.append((factor, {k: (max if k == "peak" else min)(m[k] for m in each) for k in each[0]}))
    table = ["scale: size, text MiB, records, unpack ms, load ms, search ms (hits) for "
             + ", ".join(k for k, _ in KEYWORDS) + ", memmem ms for miss, peak MiB"]
    for factor, m in results:
        searches = ", ".join(f"{m['search_' + k]:.2f} ({m['hits_' + k]})" for k, _ in KEYWORDS)
        table.append(f"scale {factor}x: {m['text'] / 2**20:.1f}, {int(m['records'])}, {m['unpack']:.1f}, "
                     f"{m['load']:.1f}, {searches}, {m['memmem_miss']:.2f}, {m['peak'] / 2**20:.1f}")
    verdicts = []
    for (small, a), (large, b) in zip(results, results[1:]):
        # The scan alone: how the machine's caches bend the line, which each
        # stage's growth is held to.
        scan = b["memmem_miss"] / a["memmem_miss"]
        step = f"memmem_miss/{small}x->{large}x"
        verdicts.append(line(step, scan, "x"))
        for stage in ["load"] + [f"search_{k}" for k, _ in KEYWORDS]:
            growth = b[stage] / a[stage]
            verdicts.append(line(f"{stage}/{small}x->{large}x", growth, "x", growth / scan, step, 1.1))
    for factor, m in results:
        for kind in MISSES:
            verdicts.append(line(f"search_{kind}_scans/{factor}x", m[f"search_{kind}"], "ms",
                                 m[f"search_{kind}"] / m[f"memmem_{kind}"], f"memmem_{kind}/{factor}x", 1.5))
    factor, m = results[-1]
    verdicts.append(line(f"peak_rss/{factor}x", m["peak"] / 2**20, "MiB", m["peak"] / m["text"],
                         f"text/{factor}x", 2.5))
    return table, verdicts, failures
