"""Catalogue texts outside the accepted format, each beside the records it
must give, written out here rather than worked out by the program's rules.

    python3 texts.py OUTDIR    writes OUTDIR/<case>.csv for every case
    python3 texts.py --list    prints the case names
"""

import os
import sys

from archives import LABELS

LABEL_LINE = LABELS.encode("cp932") + b"\r\n"
LABEL_RECORD = [v.encode("cp932") for v in LABELS.split(",")] + [None, None]


def rec(*values):
    return list(values) + [None] * (16 - len(values))


def entry(n: int, title: bytes) -> bytes:
    """An entry line whose title, column 3, is `title`."""
    return b"%06d,name,000100,%s,kana,trans,typist,proof,state,2024-01-01,book,pub,ed1,ed2\r\n" % (n, title)


def entry_record(n: int, title: bytes):
    return rec(b"%06d" % n, b"name", b"000100", title, b"kana", b"trans", b"typist", b"proof", b"state",
               b"2024-01-01", b"book", b"pub", b"ed1", b"ed2")


def _padded(n: int, length: int) -> bytes:
    """An entry line of `length` bytes before its LF."""
    short = len(entry(n, b"")) - 1
    return b"T" * (length - short)


LONG_TITLES = [_padded(1, 511), _padded(2, 512), _padded(3, 513), b"L" * 600, b"M" * 70000]
MANY = [b"v%d" % i for i in range(20)]

# case: (text, records)
CASES = {
    # A title column of 70,000 bytes; lines of 511, 512, 513 and 600 bytes.
    "long_lines": (LABEL_LINE + b"".join(entry(i + 1, t) for i, t in enumerate(LONG_TITLES)),
                   [LABEL_RECORD] + [entry_record(i + 1, t) for i, t in enumerate(LONG_TITLES)]),
    # Twenty values: the 15th and 16th fill the spare slots, the rest are
    # dropped; the 14th keeps its bytes, the line's CR went with the 20th.
    "many_values": (LABEL_LINE + b",".join(MANY) + b"\r\n",
                    [LABEL_RECORD, rec(*MANY[:16])]),
    "nul_bytes": (LABEL_LINE + b"000001,ab\0cd,ef\r\n" + b"000002,\0gh\r\n" + b"000003,ij\r\n",
                  [LABEL_RECORD, rec(b"000001", b"ab"), rec(b"000002"), rec(b"000003", b"ij\r")]),
    # The open value takes the rest of its line; the next line starts anew.
    "quote_never_closed": (LABEL_LINE + b'000001,"never closed,still open\r\n' + b"000002,next,line\r\n",
                           [LABEL_RECORD, rec(b"000001", b"never closed,still open\r"),
                            rec(b"000002", b"next", b"line\r")]),
    "no_line_feed": (LABELS.encode("cp932"), [LABEL_RECORD]),
    "only_commas": (LABEL_LINE + b",,,,,,\r\n" + b",,,\n" + b"000003,x\r\n" + b",,,",
                    [LABEL_RECORD, rec(b"\r"), rec(), rec(b"000003", b"x\r"), rec()]),
    "empty": (b"", []),
}


def write(outdir: str) -> None:
    os.makedirs(outdir, exist_ok=True)
    for case, (text, _) in CASES.items():
        with open(os.path.join(outdir, case + ".csv"), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(CASES))
    else:
        write(sys.argv[1])
