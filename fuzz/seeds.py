"""Writes the fuzz targets' seed corpora, made from the tests' fixtures:

    python3 fuzz/seeds.py OUTDIR    OUTDIR/unpack, OUTDIR/records, OUTDIR/search,
                                    OUTDIR/options, OUTDIR/formats

unpack: every fault archive and every prefix of the good one; records: the
fault texts and the catalogues of the fault and end-to-end tests, and so
does formats; search:
the keywords those tests type; options: the command lines of the option
tests, arguments separated by NUL; catalogue: the catalogue files of the
--catalogue tests, each bare (first byte 0) and to be zipped (first byte 1);
config: a few config files, right and wrong;
history: history files, the first byte choosing the caps.
reading: the card pages and XHTML files of the reading tests, each after a
byte of choices.
"""

import hashlib
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "tests", "faults"), os.path.join(HERE, "..", "tests", "e2e"),
                os.path.join(HERE, "..", "tests", "catalogue"), os.path.join(HERE, "..", "tests", "reading")]

import archives  # noqa: E402
import extended_fixture  # noqa: E402
import test_catalogue_files  # noqa: E402
import fixtures  # noqa: E402
import test_keywords  # noqa: E402
import test_options  # noqa: E402
import test_read  # noqa: E402
import texts  # noqa: E402


def corpora():
    good = archives.CASES["good"][0]
    yield "unpack", [z for z, _, _ in archives.CASES.values() if z is not None]
    yield "unpack", [good[:n] for n in range(len(good))]
    catalogues = [t for t, _ in texts.CASES.values()] + [archives.TEXT, fixtures.TEXT]
    yield "records", catalogues
    yield "formats", catalogues
    yield "search", [fixtures.keyword(k) for k in fixtures.HITS] + [k for _, k in test_keywords.ODD_BYTES]
    lines = [args for args, _ in test_options.ASCII_KEYWORDS + test_options.WRONG]
    lines += [["--help"], ["-uV"], ["/?"], ["--color", "always", "--", "-x"], ["--colour=never", "--col=auto"]]
    yield "options", ["\0".join(args).encode() for args in lines]
    files = [data for _, _, data in test_catalogue_files.GOOD]
    files += [data for _, data, _ in test_catalogue_files.BAD if isinstance(data, bytes)]
    yield "catalogue", [b"\0" + f for f in files] + [b"\1" + f for f in files if not f.startswith(b"PK")]
    yield "config", [b"# mine\n--loose\n\n--format json\r\n--colour=never\n", b"--lose\n", b"--loose --brief\n",
                     b"-u\n--no-log\n--log  run log.txt \n", b"keyword\n", b"--version\n", b"--\n"]
    yield "history", [b"\x10ID\nend\n\n  \nID\nID\n", "青空\n文庫\r\n".encode(), b"\x1b]0;PWNED\x07\nx\x1b[2J\n",
                      b"\x01" + b"x" * 300 + b"\nshort\n", b"no line feed"]
    extended = [extended_fixture.text(), b"rashomon", b"natsume-soseki", "rashōmon".encode()]
    yield "extended", [b"\0" + e for e in extended] + [b"\1" + extended[0]]
    pages = [page for page in test_read.FILES.values()] + [test_read.AOZORA_TEXT]
    yield "reading", [bytes([choice]) + page for page in pages for choice in (0x01, 0x5E)]


def main(outdir: str) -> None:
    for target, inputs in corpora():
        os.makedirs(os.path.join(outdir, target), exist_ok=True)
        for data in inputs:
            name = hashlib.sha1(data).hexdigest()
            with open(os.path.join(outdir, target, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
