"""Catalogue archives that break what the reader expects, each with the
catalogue text the program must end up with and the line it must write on
standard error (None: nothing).

    python3 archives.py OUTDIR    writes OUTDIR/<case>.zip for every case
    python3 archives.py --list    prints the case names

The catalogue is three entries without quotes.  Its deflate data has a
full flush point inside the third entry (at SPLIT), so damage or a cut
there leaves exactly the text before it.
"""

import os
import struct
import sys
import zlib

LABELS = "人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,状態の開始日,底本名,出版社名,入力に使用した版,校正に使用した版"
ENTRIES = [
    "000001,夏目漱石,000101,こころ,新字新仮名,なし,入力者一,校正者一,公開,2001-01-01,底本一,出版社一,初版,二版",
    "000002,Alice,000102,Wonderland,新字新仮名,Carroll,typist,proof,公開,2002-02-02,book,pub,ed1,ed2",
    "000003,森鴎外,000103,舞姫,旧字旧仮名,なし,入力者三,校正者三,公開,2003-03-03,底本三,出版社三,三版,四版",
]
TEXT = b"".join(line.encode("cp932") + b"\r\n" for line in [LABELS] + ENTRIES)
SPLIT = TEXT.index(b"\r\n000003") + 30  # inside the third entry, before its 公開
NAME = b"list_person_all.csv"

MISSING = "the catalogue archive is missing or empty"
NOT_ZIP = "the catalogue archive does not begin with a ZIP local file header"
DAMAGED = "the catalogue archive's data is damaged; only the text before the damage was read"
CUT = "the catalogue archive's entry is cut short; only part of the text was read"
SHORTER = "the catalogue archive's entry is shorter than its header says"
ENCRYPTED = "the catalogue archive's entry is encrypted; its text cannot be read"
DESCRIPTOR = "the catalogue archive's entry keeps its sizes after its data; its text cannot be read"
STORED = "the catalogue archive's entry is not deflated (method 0); its text cannot be read"


def not_text(name: bytes) -> str:
    return "the archive's entry \"%s\" is not a .csv or .txt file; no catalogue was read" % name.decode("latin-1")


def _deflate():
    c = zlib.compressobj(9, zlib.DEFLATED, -15)
    first = c.compress(TEXT[:SPLIT]) + c.flush(zlib.Z_FULL_FLUSH)
    return first + c.compress(TEXT[SPLIT:]) + c.flush(), len(first)


DATA, BOUNDARY = _deflate()  # BOUNDARY: where the block after the flush point starts
CRC = zlib.crc32(TEXT)


def archive(name=NAME, data=DATA, flags=0, method=8, crc=CRC, compsize=None, uncompsize=len(TEXT),
            extra=b"", extralen=None, after=b"", central_sizes=None):
    """One entry: local header, data, then `after`, the central directory and
    the end record.  Header fields not given are those of DATA."""
    compsize = len(data) if compsize is None else compsize
    extralen = len(extra) if extralen is None else extralen
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, flags, method, 0x165D, 0x5989,
                        crc, compsize, uncompsize, len(name), extralen) + name + extra
    c_crc, c_comp, c_uncomp = central_sizes or (crc, compsize, uncompsize)
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 63, 20, flags, method, 0x165D, 0x5989,
                          c_crc, c_comp, c_uncomp, len(name), 0, 0, 0, 0, 0x80, 0) + name
    body = local + data + after
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(body), 0)
    return body + central + end


def _encrypted():
    """The entry under PKWARE's traditional encryption (password "velmora"),
    its 12-byte header picked so that the first byte inflate sees starts a
    block of the reserved type: a deterministic stand-in for any cipher text
    that is not deflate data."""
    def update(keys, b):
        k0 = ~zlib.crc32(bytes([b]), ~keys[0] & 0xFFFFFFFF) & 0xFFFFFFFF
        k1 = ((keys[1] + (k0 & 0xFF)) * 134775813 + 1) & 0xFFFFFFFF
        k2 = ~zlib.crc32(bytes([k1 >> 24]), ~keys[2] & 0xFFFFFFFF) & 0xFFFFFFFF
        return [k0, k1, k2]

    def encrypt(plain, keys):
        out = bytearray()
        for b in plain:
            t = (keys[2] | 2) & 0xFFFF
            out.append(b ^ ((t * (t ^ 1)) >> 8) & 0xFF)
            keys = update(keys, b)
        return bytes(out)

    start = [0x12345678, 0x23456789, 0x34567890]
    for b in b"velmora":
        start = update(start, b)
    for seed in range(256):
        header = bytes([seed]) * 11 + bytes([CRC >> 24])
        cipher = encrypt(header + DATA, list(start))
        if cipher[0] & 0x06 == 0x06:
            return cipher
    raise RuntimeError("no header gives a reserved block type")


def _damaged():
    data = bytearray(DATA)
    data[BOUNDARY] |= 0x06  # the block after the flush point: reserved type
    return bytes(data)


def _with_descriptor():
    descriptor = struct.pack("<IIII", 0x08074B50, CRC, len(DATA), len(TEXT))
    return archive(flags=0x0008, crc=0, compsize=0, uncompsize=0, after=DATA + descriptor,
                   data=b"", central_sizes=(CRC, len(DATA), len(TEXT)))


_GOOD = archive()
_HEADER = 30 + len(NAME)
_LONG_LATE = b"n" * 300 + b".csv"

# case: (archive bytes or None for a program without any archive, the text
# that must be read, the message on standard error)
CASES = {
    "good": (_GOOD, TEXT, None),
    "missing": (None, b"", MISSING),
    "empty": (b"", b"", MISSING),
    "empty_zip": (struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 0, 0, 0, 0, 0), b"", NOT_ZIP),
    "uncompsize_larger": (archive(uncompsize=len(TEXT) + 100), TEXT, SHORTER),
    "uncompsize_4gib": (archive(uncompsize=0xFFFFFFFF), TEXT, SHORTER),
    "uncompsize_smaller": (archive(uncompsize=SPLIT), TEXT[:SPLIT], CUT),
    "compsize_larger": (archive(compsize=len(DATA) + 1000), TEXT, None),
    "compsize_smaller": (archive(compsize=BOUNDARY), TEXT[:SPLIT], CUT),
    "name_300_extension_late": (archive(name=_LONG_LATE), b"", not_text(_LONG_LATE[:259])),
    "name_300_extension_early": (archive(name=NAME + b"x" * 281), TEXT, None),
    "extra_longer_than_archive": (archive(extralen=0xFFFF), b"", CUT),
    "data_descriptor": (_with_descriptor(), b"", DESCRIPTOR),
    "stored": (archive(data=TEXT, method=0), b"", STORED),
    "encrypted": (archive(data=_encrypted(), flags=0x0001, compsize=len(DATA) + 12), b"", ENCRYPTED),
    "damaged": (archive(data=_damaged()), TEXT[:SPLIT], DAMAGED),
    "cut_in_signature": (_GOOD[:2], b"", NOT_ZIP),
    "cut_in_fixed_fields": (_GOOD[:20], b"", not_text(b"")),
    "cut_in_name": (_GOOD[:35], b"", not_text(NAME[:5])),
    "cut_in_data": (_GOOD[:_HEADER + BOUNDARY], TEXT[:SPLIT], CUT),
    "cut_before_central_directory": (_GOOD[:_HEADER + len(DATA)], TEXT, None),
}


def write(outdir: str) -> None:
    os.makedirs(outdir, exist_ok=True)
    for case, (zip_bytes, _, _) in CASES.items():
        if zip_bytes is not None:
            with open(os.path.join(outdir, case + ".zip"), "wb") as f:
                f.write(zip_bytes)


if __name__ == "__main__":
    if sys.argv[1:] == ["--list"]:
        print(";".join(c for c, (z, _, _) in CASES.items() if z is not None))
    else:
        write(sys.argv[1])
