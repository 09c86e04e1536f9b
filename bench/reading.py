"""--read of a kept text against what it stands beside: a cached XHTML file
of over a megabyte (the reading tests' small sample, shaped as the
library's, repeated) read to a file, its card asked of a server on
127.0.0.1 as a run asks the library, against a session that ends at once
plus `iconv -f CP932 -t UTF-8` of the same file, in the same run; then the
peak resident memory --read adds to such a session's, against the file's
size.  Called by session.py, whose helpers it takes."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "reading"))
import test_read  # noqa: E402

WORK = "92"
PERSON = "000879"
MIN_SIZE = 1 << 20


def run(program, work, runs, spawn_helpers, failures):
    """Lines for the reading benchmark; spawn_helpers: session.py's
    (compare, versus, line, peak_resident, shell)."""
    compare, versus, line, peak_resident, shell = spawn_helpers
    repeats = MIN_SIZE // len(test_read.MAIN_TEXT.encode("cp932")) + 1
    xhtml = test_read.xhtml(test_read.MAIN_TEXT * repeats)
    cache = os.path.join(work, "reading-cache")
    folder = os.path.join(cache, "velmora", "cards", PERSON)
    os.makedirs(os.path.join(folder, "files"), exist_ok=True)
    with open(os.path.join(folder, "files", "92_100.html"), "wb") as f:
        f.write(xhtml)
    source = os.path.join(work, "reading.xhtml")
    with open(source, "wb") as f:
        f.write(xhtml)
    end = os.path.join(work, "end.in")
    with open(end, "wb") as f:
        f.write(b"end\n")
    server = test_read.serve()
    try:
        env = dict(os.environ, XDG_CACHE_HOME=cache, NO_PROXY="127.0.0.1",
                   VELMORA_LIBRARY_URL="http://127.0.0.1:%d/" % server.server_address[1])
        for key in [k for k in env if "proxy" in k.lower() and k != "NO_PROXY"]:
            del env[key]
        title = "糸の話\n".encode()
        medians = compare(runs, [
            ("end_session_and_iconv", shell('"$1" < "$2" > /dev/null && iconv -f CP932 -t UTF-8 "$3" > "$4"',
                                            program, end, source, os.path.join(work, "iconv.out")),
             os.devnull, os.devnull, env, None),
            ("read_to_file", [program, "--read=" + WORK], os.devnull, os.path.join(work, "read.out"), env, title),
        ], failures)
        lines = [line(f"end_session_and_iconv/{kind}", medians[f"end_session_and_iconv/{kind}"] * 1e3, "ms")
                 for kind in ("wall", "cpu")]
        versus(lines, medians, "read_to_file", "end_session_and_iconv", 1.5, failures)
        # The memory --read takes beyond the catalogue every run loads.
        saved = dict(os.environ)
        os.environ.update(env)
        try:
            base = peak_resident("end_session_rss", [program], end, os.devnull, None, work, failures)
            rss = peak_resident("read_rss", [program, "--read=" + WORK], os.devnull,
                                os.path.join(work, "read.out"), title, work, failures)
        finally:
            os.environ.clear()
            os.environ.update(saved)
        lines.append(line("reading_xhtml", len(xhtml) / 2**20, "MiB"))
        lines.append(line("end_session_rss", base / 2**20, "MiB"))
        lines.append(line("read_rss_added", (rss - base) / 2**20, "MiB", (rss - base) / len(xhtml), "reading_xhtml",
                          4.0, any(f and f.split()[0] in ("read_rss", "end_session_rss") for f in failures)))
        return lines
    finally:
        server.shutdown()
        server.server_close()
