"""Whole sessions with catalogues from files, run by session.py: the
embedded archive's copy through --catalogue against the embedded session;
its UTF-8 edition (made here from the same text, with a byte-order mark,
zipped as the library zips it) against the Shift-JIS one, both through
--catalogue; and the scale benchmark's synthetic catalogues of 1x, 10x and
100x the genuine text, as bare CSV files through --catalogue, run in turn
with a program that reads the file as the program does, fills as much
fresh memory again and scans the text once (velmora_scan).  The sessions'
growth from each size to the next is held to 1.1 times the scan's over the
same step in the same run, or the size's where that is more (at 1x a
process's start is half the scan's time, and its growth less than linear):
the fresh memory of a size costs both alike, and what it costs varies
from run to run, several times over in a virtual machine whose host takes
back the memory a run frees.  Each side's least time of its runs is taken:
the run whose memory was warm."""

import os
import shutil
import zipfile

import scale

# Runs of each side with the catalogue of each of scale.SIZES: enough for
# some to find their memory warm and the machine's cores free, fewer where
# a run takes half a second.
CSV_RUNS = (31, 31, 11)


def utf8_edition(archive, out):
    with zipfile.ZipFile(archive) as z:
        info = z.infolist()[0]
        text = z.read(info).decode("cp932")
    entry = zipfile.ZipInfo(info.filename.replace(".csv", "_utf8.csv"), info.date_time)
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(entry, b"\xef\xbb\xbf" + text.encode("utf-8"), zipfile.ZIP_DEFLATED)


def bare(archive, out):
    if not os.path.exists(out):
        with zipfile.ZipFile(archive) as z, open(out + ".part", "wb") as f:
            f.write(z.read(z.infolist()[0]))
        os.replace(out + ".part", out)
    return out


def run(program, scan, archive, scale_dir, text_size, work, runs, expect, bench, failures):
    """Returns the lines; `scan` is velmora_scan, `expect` what the end of a
    session of the rare keyword must be; `bench` holds session.py's compare,
    versus and line, `failures` is its set."""
    compare, versus, line = bench
    lines = []
    copy = os.path.join(work, "copy.zip")
    shutil.copy(archive, copy)
    utf8 = os.path.join(work, "utf8.zip")
    utf8_edition(archive, utf8)
    stdin = os.path.join(work, "rare.in")
    out = os.path.join(work, "catalogue.out")
    medians = compare(runs, [
        ("session_one_keyword", [program], stdin, out, None, expect),
        ("session_catalogue_file", [program, "--catalogue=" + copy], stdin, out, None, expect),
        ("session_utf8_edition", [program, "--catalogue=" + utf8], stdin, out, None, expect),
    ], failures)
    versus(lines, medians, "session_catalogue_file", "session_one_keyword", 1.1, failures)
    versus(lines, medians, "session_utf8_edition", "session_catalogue_file", 2.0, failures)

    # Bare CSV catalogues of growing size: reading, loading and a search,
    # against reading and a scan, each side's least time.
    miss = scale.make_catalogue.MISS.encode("cp932")
    before = None
    for (factor, _), runs_of_size in zip(scale.SIZES, CSV_RUNS):
        zipped, _ = scale.archive(scale_dir, factor, text_size)
        csv = bare(zipped, os.path.join(scale_dir, f"catalogue-{factor}x.csv"))
        # The caps on a catalogue's size raised as far as the catalogue grows.
        env = dict(os.environ, VELMORA_LIMITS=str(factor))
        now = compare(runs_of_size, [(f"session_csv/{factor}x", [program, "--catalogue=" + csv], stdin, os.devnull, env,
                                 None), (f"scan_csv/{factor}x", [scan, csv, miss], stdin, os.devnull, None, None)],
                      failures, min)
        lines += [line(name, t * 1e3, "ms") for name, t in now.items()]
        if before:
            small, then = before
            step = f"{small}x->{factor}x"
            sides = {f"{side}/{size}x" for side in ("session_csv", "scan_csv") for size in (small, factor)}
            failed = any(f and f.split()[0] in sides for f in failures)
            for kind in ("wall", "cpu"):
                scanned = now[f"scan_csv/{factor}x/{kind}"] / then[f"scan_csv/{small}x/{kind}"]
                growth = now[f"session_csv/{factor}x/{kind}"] / then[f"session_csv/{small}x/{kind}"]
                allowed = max(scanned, factor / small)
                lines.append(line(f"scan_csv/{step}/{kind}", scanned, "x"))
                lines.append(line(f"session_csv/{step}/{kind}", growth, "x", growth / allowed,
                                  f"max(scan_csv/{step}/{kind},{factor // small})", 1.1, failed))
        before = (factor, now)
    return lines
