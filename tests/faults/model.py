"""What the program's rules make of simple catalogue text, for building the
expected output of runs: the split of lines without quotes, and where a
keyword occurs (only from a Shift-JIS character boundary on)."""

from typing import List, Optional, Sequence

Record = List[Optional[bytes]]


def split_plain(line: bytes) -> Record:
    """A line without quotes: a NUL ends it, empty tokens do not count,
    values past the 16th are dropped, the 14th loses a trailing CR."""
    tokens = [t for t in line.split(b"\0")[0].split(b",") if t][:16]
    if len(tokens) > 13 and tokens[13].endswith(b"\r"):
        tokens[13] = tokens[13][:-1]
    return tokens + [None] * (16 - len(tokens))


def records_of(text: bytes) -> List[Record]:
    """One record per line; a last line without LF is a line too."""
    if not text:
        return []
    lines = text.split(b"\n")
    if text.endswith(b"\n"):
        lines.pop()
    return [split_plain(line) for line in lines]


def _lead(b: int) -> bool:
    return 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xFC


def _trail(b: int) -> bool:
    return 0x40 <= b <= 0xFC and b != 0x7F


def occurs(value: Optional[bytes], keyword: bytes) -> bool:
    if value is None or not keyword:
        return False
    i = 0
    while i < len(value):
        if value.startswith(keyword, i):
            return True
        i += 2 if _lead(value[i]) and i + 1 < len(value) and _trail(value[i + 1]) else 1
    return False


def hits(records: Sequence[Record], keyword: bytes) -> List[int]:
    """The records that hold the keyword in one of columns 0 to 13."""
    return [l for l, rec in enumerate(records) if any(occurs(v, keyword) for v in rec[:14])]
