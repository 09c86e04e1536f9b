"""Whole sessions with catalogues from files, run by session.py: the
embedded archive's copy through --catalogue against the embedded session;
its UTF-8 edition (made here from the same text, with a byte-order mark,
zipped as the library zips it) against the Shift-JIS one, both through
--catalogue; and the scale benchmark's synthetic catalogues of 1x, 10x and
100x the genuine text, as bare CSV files through --catalogue, each size
against the one before (the target: growth at most 1.1 times the size's)."""

import os
import shutil
import zipfile

import scale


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


def run(program, archive, scale_dir, text_size, work, runs, expect, compare, versus, failures):
    """Returns the lines; `expect` is what the end of a session of the rare
    keyword must be, `compare`, `versus` and `failures` are session.py's."""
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

    # Bare CSV catalogues of growing size: reading, loading and a search.
    before = None
    for factor, repeats in scale.SIZES:
        zipped, _ = scale.archive(scale_dir, factor, text_size)
        csv = bare(zipped, os.path.join(scale_dir, f"catalogue-{factor}x.csv"))
        name = f"session_csv/{factor}x"
        # The caps on a catalogue's size raised as far as the catalogue grows.
        env = dict(os.environ, VELMORA_LIMITS=str(factor))
        medians.update(compare(repeats, [(name, [program, "--catalogue=" + csv], stdin, os.devnull, env, None)],
                               failures))
        if before is None:
            for kind in ("wall", "cpu"):
                lines.append(f"{name}/{kind}: {medians[name + '/' + kind] * 1e3:.1f} ms (baseline)")
        else:
            versus(lines, medians, name, before[1], 1.1 * factor / before[0], failures)
        before = (factor, name)
    return lines
