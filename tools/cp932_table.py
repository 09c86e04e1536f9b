#!/usr/bin/env python3
"""cp932_table.py OUTPUT: the code page 932 <-> Unicode tables of
src/cp932.cpp, as C++, taken from Python's own cp932 codec (Microsoft's
mapping, the one Windows' MultiByteToWideChar uses), so that every system
the program is built for converts alike.

Decoding: one entry for each lead byte (0x81-0x9F, 0xE0-0xFC) and trail
byte (0x40-0xFC), the code point or 0 where the pair means nothing.
Encoding: the code points of the BMP in pages of 256, each page that holds
a character stored once, after a page of none that the code points of
every other page share, so that a look-up takes no branch.  Where several
codes decode to one character, the one Windows and glibc write is kept:
JIS X 0208 first, then NEC's row 13, then IBM's extensions (0xFA-0xFC),
then NEC's copy of them (0xED, 0xEE).

One way only, for text coming in: the characters that mappings of
Shift-JIS made from JIS X 0208 give to codes that Microsoft's reads as
others (WAVE DASH for 0x8160, where Windows has FULLWIDTH TILDE), taken to
those codes as glibc's iconv takes them, so that a keyword typed on a
system of that kind finds what it names.

Straight to UTF-8, for text written out in bulk: each entry holds the
character's UTF-8 bytes, the first lowest, and their count in the top byte.
By single byte: ASCII, the half-width katakana (0xA1-0xDF), and any other
byte, a lead byte alone included, as U+FFFD.  By pair: a row of 256 entries
for each lead byte, 0 where the pair means nothing (any byte that is no
trail byte included), then a row of zeros; and for each byte the offset of
its row, the row of zeros for a byte that is no lead byte, so that finding
a pair's entry takes two loads and no test."""
import sys

LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xFD))
TRAILS = range(0x40, 0xFD)


def decode_table():
    table = []
    for lead in LEADS:
        for trail in TRAILS:
            try:
                ch = bytes([lead, trail]).decode("cp932")
            except UnicodeDecodeError:
                ch = ""
            table.append(ord(ch) if len(ch) == 1 else 0)
    return table


def utf8_entry(cp):
    data = chr(cp).encode("utf-8")
    assert 1 <= len(data) <= 3
    return int.from_bytes(data, "little") | len(data) << 24


def utf8_tables(decoded):
    single = []
    for byte in range(256):
        if byte < 0x80:
            single.append(utf8_entry(byte))
        elif 0xA1 <= byte <= 0xDF:
            cp = ord(bytes([byte]).decode("cp932"))
            assert cp == 0xFF61 + byte - 0xA1
            single.append(utf8_entry(cp))
        else:
            single.append(utf8_entry(0xFFFD))
    pairs = [0] * ((len(LEADS) + 1) * 256)
    for i, cp in enumerate(decoded):
        if cp:
            # No pair is ASCII, so none needs escaping in JSON or the like.
            assert cp >= 0x80
            pairs[i // len(TRAILS) * 256 + TRAILS[i % len(TRAILS)]] = utf8_entry(cp)
    row_of = [len(LEADS) * 256] * 256
    for row, lead in enumerate(LEADS):
        row_of[lead] = row * 256
    return single, pairs, row_of


def preference(lead):
    if lead == 0x87:
        return 1
    if lead in (0xFA, 0xFB, 0xFC):
        return 2
    if lead in (0xED, 0xEE):
        return 3
    return 0


def encode_pages(decoded):
    codes = {cp: cp for cp in range(0x80)}
    codes.update({0xFF61 + i: 0xA1 + i for i in range(0x3F)})
    pairs = [(lead, trail) for lead in LEADS for trail in TRAILS]
    for (lead, trail), cp in sorted(zip(pairs, decoded), key=lambda p: preference(p[0][0])):
        if cp and cp not in codes:
            codes[cp] = lead << 8 | trail
    pages = {}
    for cp, value in codes.items():
        pages.setdefault(cp >> 8, [0] * 256)[cp & 0xFF] = value
    return pages


# Code point and the code it is taken to; none of them decodes back to it.
ONE_WAY = [(0x00A2, 0x8191), (0x00A3, 0x8192), (0x00A5, 0x5C), (0x00AC, 0x81CA), (0x2014, 0x815C),
           (0x2016, 0x8161), (0x203E, 0x7E), (0x2212, 0x817C), (0x301C, 0x8160)]


def rows(values, per_line=16, digits=4):
    for i in range(0, len(values), per_line):
        yield "    " + " ".join(f"{v:#0{digits + 2}x}," for v in values[i:i + per_line])


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: cp932_table.py OUTPUT\n")
        return 2
    decoded = decode_table()
    pages = encode_pages(decoded)
    order = sorted(pages)
    out = ["// Made by tools/cp932_table.py from Python's cp932 codec; do not edit.",
           "#include <cstddef>", "#include <cstdint>", "", "namespace cp932_tables {", "",
           f"extern const uint16_t kDecode[{len(decoded)}] = {{"]
    out += rows(decoded)
    out += ["};", "", "// The page of each code point's high byte in kEncode: 0, the page of none, or its own."]
    index = [0] * 256
    for i, page in enumerate(order):
        index[page] = i + 1
    out += ["extern const uint8_t kEncodePage[256] = {"]
    out += ["    " + " ".join(f"{v}," for v in index[i:i + 16]) for i in range(0, 256, 16)]
    out += ["};", "", f"extern const uint16_t kEncode[{len(order) + 1}][256] = {{"]
    for page in [[0] * 256] + [pages[p] for p in order]:
        out += ["    {"] + ["    " + r for r in rows(page)] + ["    },"]
    for cp, code in ONE_WAY:
        assert not pages.get(cp >> 8, [0] * 256)[cp & 0xFF], hex(cp)  # one way only: it has no code of its own
    out += ["};", "", "// Code point << 16 | code, in the order of the code points.",
            f"extern const uint32_t kOneWay[{len(ONE_WAY)}] = {{"]
    out += rows([cp << 16 | code for cp, code in sorted(ONE_WAY)], 8, 8)
    out += ["};", f"extern const size_t kOneWayCount = {len(ONE_WAY)};"]
    single, pairs, row_of = utf8_tables(decoded)
    out += ["", f"extern const uint32_t kUtf8Byte[{len(single)}] = {{"]
    out += rows(single, 8, 8)
    out += ["};", "", f"extern const uint32_t kUtf8Pair[{len(pairs)}] = {{"]
    out += rows(pairs, 8, 8)
    out += ["};", "", f"extern const uint16_t kUtf8Row[{len(row_of)}] = {{"]
    out += rows(row_of)
    out += ["};", "", "}  // namespace cp932_tables", ""]
    with open(argv[1], "w", encoding="ascii") as f:
        f.write("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
