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
then NEC's copy of them (0xED, 0xEE)."""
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


def rows(values, per_line=16):
    for i in range(0, len(values), per_line):
        yield "    " + " ".join(f"{v:#06x}," for v in values[i:i + per_line])


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: cp932_table.py OUTPUT\n")
        return 2
    decoded = decode_table()
    pages = encode_pages(decoded)
    order = sorted(pages)
    out = ["// Made by tools/cp932_table.py from Python's cp932 codec; do not edit.",
           "#include <cstdint>", "", "namespace cp932_tables {", "",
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
    out += ["};", "", "}  // namespace cp932_tables", ""]
    with open(argv[1], "w", encoding="ascii") as f:
        f.write("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
