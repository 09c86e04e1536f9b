#!/usr/bin/env python3
"""jisx0213_table.py OUTPUT: the characters of JIS X 0213 by plane, row and
cell (the numbers the library's gaiji notes give, "第3水準1-87-71"), as
C++, taken from Python's own euc_jis_2004 codec, so that every build maps
them alike.

One entry for each plane (1, 2), row and cell (1-94): the code point, 0
where the cell holds nothing, or for the few cells that are two code
points (a kana with a semi-voiced mark, an accented letter) 0x110000 plus
the index of the pair in kPairs."""
import sys


def cell(plane, row, col):
    code = bytes([0xA0 + row, 0xA0 + col])
    if plane == 2:
        code = b"\x8f" + code
    try:
        return code.decode("euc_jis_2004")
    except UnicodeDecodeError:
        return ""


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: jisx0213_table.py OUTPUT\n")
        return 2
    values, pairs = [], []
    for plane in (1, 2):
        for row in range(1, 95):
            for col in range(1, 95):
                ch = cell(plane, row, col)
                if len(ch) == 1:
                    values.append(ord(ch))
                elif len(ch) == 2:
                    values.append(0x110000 + len(pairs))
                    pairs.append((ord(ch[0]), ord(ch[1])))
                else:
                    values.append(0)
    out = ["// Made by tools/jisx0213_table.py from Python's euc_jis_2004 codec; do not edit.",
           "#include <cstdint>", "", "namespace jisx0213_tables {", "",
           f"extern const uint32_t kCells[{len(values)}] = {{"]
    for i in range(0, len(values), 8):
        out.append("    " + " ".join(f"{v:#08x}," for v in values[i:i + 8]))
    out += ["};", "", f"extern const uint32_t kPairs[{len(pairs)}][2] = {{"]
    out += [f"    {{{a:#06x}, {b:#06x}}}," for a, b in pairs]
    out += ["};", "", "}  // namespace jisx0213_tables", ""]
    with open(argv[1], "w", encoding="ascii") as f:
        f.write("\n".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
