"""Small catalogues of the tests' own, in every form --catalogue and
--update take: the Shift-JIS list and its UTF-8 sibling (with a byte-order
mark), each zipped or bare, and damaged ones.

Each record is a list of 14 values as text; the bytes the program must
hold for a value come from `sjis_value`: code page 932, a character it
lacks written as &#N; (its decimal code point).
"""

import io
import struct
import zipfile
import zlib
from typing import List, Sequence

LABELS = ["人物ID", "著者名", "作品ID", "作品名", "仮名遣い種別", "翻訳者名等", "入力者名", "校正者名",
          "状態", "状態の開始日", "底本名", "出版社名", "入力に使用した版", "校正に使用した版"]

# Works 000101 to 000104; 鷗 and 𠮷 are not in code page 932, ① and ～ are.
ENTRIES = [
    ["000001", "森 鷗外", "000101", "舞姫", "新字新仮名", "", "入力 一", "校正 二", "公開", "2001-01-01",
     "鷗外全集", "岩波書店", "1971年", "1971年"],
    ["000002", "𠮷田 ①", "000102", "題, 名", "旧字旧仮名", "訳 者", "入力", "校正", "公開", "2002-02-02",
     "底本～", "社", "", ""],
    ["000003", "Alice", "000103", "Wonderland", "新字新仮名", "", "typist", "proof", "公開", "2003-03-03",
     "Book", "Pub", "1st", "2nd"],
    ["000001", "森 鷗外", "000104", "雁", "新字新仮名", "", "入力", "校正", "公開", "2004-04-04",
     "底本", "社", "版", "版"],
]


def csv_line(values: Sequence[str]) -> str:
    """The library's layout: IDs, orthography, status and date unquoted,
    the rest quoted (a comma inside stays)."""
    bare = {0, 2, 4, 8, 9}
    return ",".join(v if j in bare else '"%s"' % v for j, v in enumerate(values))


def text(entries=ENTRIES, labels=LABELS, line_end="\r\n") -> str:
    return "".join(line + line_end for line in [",".join(labels)] + [csv_line(e) for e in entries])


def sjis_value(value: str) -> bytes:
    return b"".join(c.encode("cp932") if _in_cp932(c) else b"&#%d;" % ord(c) for c in value)


def _in_cp932(c: str) -> bool:
    try:
        c.encode("cp932")
        return True
    except UnicodeEncodeError:
        return False


def sjis_text(t: str) -> bytes:
    """The library's Shift-JIS edition of the same text."""
    return sjis_value(t)


def utf8_text(t: str) -> bytes:
    return b"\xef\xbb\xbf" + t.encode("utf-8")


def records(entries=ENTRIES, labels=LABELS) -> List[List[bytes]]:
    """What the program must hold: the label line, then each entry."""
    return [[sjis_value(v) for v in row] for row in [labels] + entries]


def zipped(data: bytes, name="list_person_all.csv", when=(2025, 3, 4, 5, 6, 8)) -> bytes:
    out = io.BytesIO()
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo(name, when), data, zipfile.ZIP_DEFLATED)
    return out.getvalue()


def claiming(archive: bytes, size: int) -> bytes:
    """The archive with its local header claiming `size` inflated bytes."""
    return archive[:22] + struct.pack("<I", size) + archive[26:]


def edition(archive: bytes) -> str:
    """What --version and an update say of an archive: its first entry's
    name, date and time, the records (given by the caller) and CRC-32."""
    info = zipfile.ZipFile(io.BytesIO(archive)).infolist()[0]
    return "%s, %04d-%02d-%02d %02d:%02d:%02d" % ((info.filename,) + info.date_time), info.CRC


def crc32(data: bytes) -> int:
    return zlib.crc32(data)


# Archives made to hurt, built byte by byte.
MIB = 1 << 20


def stored_blocks(data: bytes) -> bytes:
    """Raw deflate of `data` in stored blocks: each byte of the data stands
    in the archive as it is, to be flipped or cut at will."""
    out = b""
    for at in range(0, max(len(data), 1), 65535):
        piece = data[at:at + 65535]
        final = at + 65535 >= len(data)
        out += bytes([final]) + struct.pack("<HH", len(piece), len(piece) ^ 0xFFFF) + piece
    return out


def archive(raw: bytes, size: int, crc: int, name=b"list_person_all.csv", first=b"") -> bytes:
    """A ZIP archive of one deflated entry whose header says `size` and
    `crc`, whatever `raw` inflates to; `first`: whole local entries before it."""
    dos_time, dos_date = (5 << 11) | (6 << 5) | 4, ((2025 - 1980) << 9) | (3 << 5) | 4
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, 8, dos_time, dos_date, crc, len(raw), size,
                        len(name), 0) + name
    central_at = len(first) + len(local) + len(raw)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 20, 0, 8, dos_time, dos_date, crc, len(raw), size,
                          len(name), 0, 0, 0, 0, 0x80, len(first)) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), central_at, 0)
    return first + local + raw + central + end


def deflated(data: bytes) -> bytes:
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    return c.compress(data) + c.flush()


def bomb(text_mib: int, first_line=None, claim=None) -> bytes:
    """A small archive whose catalogue (the labels, or `first_line`) inflates
    to text_mib MiB of records; its header says so, or `claim` bytes."""
    sjis = sjis_text(text())
    first_line = first_line or sjis[:sjis.index(b"\r\n") + 2]
    row = sjis[len(first_line):].split(b"\r\n")[0] + b"\r\n"
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    crc, raw = zlib.crc32(first_line), c.compress(first_line)
    chunk = row * (MIB // len(row))
    size = len(first_line)
    while size < text_mib * MIB:
        crc = zlib.crc32(chunk, crc)
        raw += c.compress(chunk)
        size += len(chunk)
    return archive(raw + c.flush(), size if claim is None else claim, crc)
