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
    import zlib
    return zlib.crc32(data)
