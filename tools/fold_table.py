#!/usr/bin/env python3
"""fold_table.py UNICODE_DIR ADDITIONS OUTPUT: the loose search's folding
table, as a C++ source, from the Unicode Character Database that Debian's
unicode-data package installs in UNICODE_DIR (UnicodeData.txt,
CaseFolding.txt, PropList.txt, Unihan_Variants.txt.bz2) and from ADDITIONS
(tools/fold_additions.txt), the few old and new character forms the
database does not pair.

Each character folds to one representative, the same for every member of
its class, or to nothing (white space and the name separators):
  - width: full-width ASCII and the ideographic space to ASCII, half-width
    katakana to katakana (UnicodeData's <wide> and <narrow> forms);
  - hiragana to katakana, the iteration marks included (a HIRAGANA name
    with its KATAKANA twin), and the spacing voiced marks to the combining
    ones that the half-width marks widen to;
  - letter case (CaseFolding.txt, simple folding: one character to one);
  - ideographs: the classes that the variant fields of Unihan, the CJK
    compatibility ideographs' canonical forms and ADDITIONS join.
A kana followed by a voiced or semi-voiced mark composes (UnicodeData's
canonical decompositions): ｶﾞ, か゛ and ガ are one character.
"""
import bz2
import os
import sys

import cp932_table

# The variant fields that join two ideographs into one class, the closest
# kinds first.  A simplified and traditional pair joins only when neither
# side has another such partner: a simplification that merged several
# characters (后 for 後 and 后, 干 for 乾, 幹 and 干) must not merge them
# here, where they are different words.  And no pair joins two classes that
# each hold a kanji of JIS X 0208's first level, the common kanji of
# Japanese text: two of those are two words (着 and 著, 斉 and 斎, 崎 and
# 埼), however close their meanings; the few that are one character (竜
# and 龍) are joined in the additions.
VARIANT_FIELDS = ("kZVariant", "kSemanticVariant", "kSpecializedSemanticVariant")
ONE_TO_ONE_FIELDS = ("kTraditionalVariant", "kSimplifiedVariant")
SEPARATORS = (0x30FB, 0xFF65)  # ・ and ･ between the parts of a name


def read_fields(path):
    opener = bz2.open if path.endswith(".bz2") else open
    with opener(path, "rt", encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].rstrip("\n")
            if line.strip():
                yield [x.strip() for x in line.split(";")] if ";" in line else line.split("\t")


def code(text):
    return int(text.split("<")[0].replace("U+", ""), 16)


def is_ideograph(c):
    return (0x3400 <= c <= 0x9FFF or 0xF900 <= c <= 0xFAFF or 0x20000 <= c <= 0x3FFFF)


def is_first_level(c):
    try:
        b = chr(c).encode("cp932")
    except UnicodeEncodeError:
        return False
    return len(b) == 2 and 0x889F <= int.from_bytes(b, "big") <= 0x9872


class Classes:
    """Union-find over code points; `common` counts each class's kanji of
    the first level."""

    def __init__(self):
        self.parent = {}
        self.common = {}

    def find(self, c):
        if c not in self.parent:
            self.parent[c] = c
            self.common[c] = int(is_first_level(c))
        while self.parent[c] != c:
            self.parent[c] = self.parent[self.parent[c]]
            c = self.parent[c]
        return c

    def join(self, a, b, guarded=True):
        a, b = self.find(a), self.find(b)
        if a == b or (guarded and self.common[a] and self.common[b]):
            return
        self.parent[max(a, b)] = min(a, b)
        self.common[min(a, b)] += self.common[max(a, b)]

    def groups(self):
        out = {}
        for c in self.parent:
            out.setdefault(self.find(c), []).append(c)
        return out.values()


def cp932_rank(c):
    """Which member of a class stands for it: one Shift-JIS holds, the JIS
    X 0208 ones (lower codes, the first level first) before the vendors'
    extensions, else the lowest code point."""
    try:
        b = chr(c).encode("cp932")
    except UnicodeEncodeError:
        return (1, c)
    return (0, int.from_bytes(b, "big"))


def build(unicode_dir, additions_path):
    data = {}
    names = {}
    for f in read_fields(os.path.join(unicode_dir, "UnicodeData.txt")):
        c = int(f[0], 16)
        names[f[1]] = c
        data[c] = f
    fold = {}

    # Width.
    for c, f in data.items():
        d = f[5].split()
        if len(d) == 2 and d[0] in ("<wide>", "<narrow>"):
            fold[c] = int(d[1], 16)
    # Kana.
    for name, c in names.items():
        if name.startswith("HIRAGANA ") and name.replace("HIRAGANA", "KATAKANA", 1) in names:
            fold[c] = names[name.replace("HIRAGANA", "KATAKANA", 1)]
    fold[names["KATAKANA-HIRAGANA VOICED SOUND MARK"]] = names["COMBINING KATAKANA-HIRAGANA VOICED SOUND MARK"]
    fold[names["KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK"]] = names["COMBINING KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK"]
    # Case, after width: Ａ is A, then a.
    case = {}
    for f in read_fields(os.path.join(unicode_dir, "CaseFolding.txt")):
        if f[1] in ("C", "S"):
            case[int(f[0], 16)] = int(f[2], 16)

    # Ideograph classes: the additions, the compatibility ideographs, then
    # the variant fields.
    classes = Classes()
    additions = 0
    with open(additions_path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].split()
            if line:
                chars = "".join(line)
                for ch in chars[1:]:
                    classes.join(ord(chars[0]), ord(ch), guarded=False)
                additions += 1
    for c, f in data.items():
        d = f[5].split()
        if 0xF900 <= c <= 0xFAFF or 0x2F800 <= c <= 0x2FA1F:
            if len(d) == 1 and not d[0].startswith("<"):
                classes.join(c, int(d[0], 16), guarded=False)
    pairs = {field: [] for field in VARIANT_FIELDS + ONE_TO_ONE_FIELDS}
    partners = {}
    for f in read_fields(os.path.join(unicode_dir, "Unihan_Variants.txt.bz2")):
        a = code(f[0])
        for b in (code(t) for t in f[2].split()):
            if f[1] in pairs and a != b and is_ideograph(a) and is_ideograph(b):
                pairs[f[1]].append((a, b))
                if f[1] in ONE_TO_ONE_FIELDS:
                    partners.setdefault(a, set()).add(b)
                    partners.setdefault(b, set()).add(a)
    for field in VARIANT_FIELDS + ONE_TO_ONE_FIELDS:
        for a, b in pairs[field]:
            if field in VARIANT_FIELDS or (partners[a] == {b} and partners[b] == {a}):
                classes.join(a, b)
    variants = 0
    for members in classes.groups():
        if len(members) < 2:
            continue
        rep = min(members, key=cp932_rank)
        for c in members:
            if c != rep:
                fold[c] = rep
                variants += 1

    def fold_one(c):
        seen = set()
        while c not in seen:
            seen.add(c)
            c = case.get(fold.get(c, c), fold.get(c, c))
        return c

    everything = set(fold) | set(case)
    mapping = {c: fold_one(c) for c in everything}
    mapping = {c: m for c, m in mapping.items() if c != m}
    # Folded characters fold to themselves: each class has one representative.
    for m in set(mapping.values()):
        assert fold_one(m) == m, hex(m)
    # Ignored on both sides.
    for f in read_fields(os.path.join(unicode_dir, "PropList.txt")):
        if f[1] == "White_Space":
            lo, _, hi = f[0].partition("..")
            for c in range(int(lo, 16), int(hi or lo, 16) + 1):
                mapping[c] = 0
    for c in SEPARATORS:
        mapping[c] = 0

    # A kana and a voiced mark, folded, compose to the folded precomposed kana.
    marks = {names["COMBINING KATAKANA-HIRAGANA VOICED SOUND MARK"],
             names["COMBINING KATAKANA-HIRAGANA SEMI-VOICED SOUND MARK"]}
    compose = {}
    for c, f in data.items():
        d = f[5].split()
        if len(d) == 2 and not d[0].startswith("<") and int(d[1], 16) in marks:
            base = mapping.get(int(d[0], 16), int(d[0], 16))
            compose[(base, int(d[1], 16))] = mapping.get(c, c)
    return mapping, compose, variants, additions


def code_folds(mapping):
    """What each CP932 code folds to, as the folder reads text: the 256
    single bytes (ASCII, half-width katakana, the rest U+FFFD), then each
    lead byte with each trail byte 0x40-0xFC (U+FFFD where the pair is
    none), decoded as the program's own table does (cp932_table.py)."""
    def fold(c):
        if c < 0x80:  # ASCII: only the capitals and the white space fold
            return c + 0x20 if 0x41 <= c <= 0x5A else 0 if c == 0x20 or 0x09 <= c <= 0x0D else c
        return mapping.get(c, c)

    codes = [c if c < 0x80 else 0xFF61 + c - 0xA1 if 0xA1 <= c <= 0xDF else 0xFFFD for c in range(0x100)]
    codes += [cp or 0xFFFD for cp in cp932_table.decode_table()]
    rows = []
    for c in codes:
        f = fold(c)
        form = chr(f).encode("utf-8") if f else b""
        special = f in (0, 0x3099, 0x309A)
        rows.append("    {0x%X, {%s}, %d, %s}," % (f, ", ".join("0x%02X" % b for b in form.ljust(4, b"\0")),
                                                   len(form), "true" if special else "false"))
    return rows


def c_source(mapping, compose, variants, additions):
    out = ["// Generated by tools/fold_table.py from the Unicode Character Database",
           "// (Unicode license) and tools/fold_additions.txt; do not edit.",
           "// %d folded characters, %d of them ideograph variants (%d additions);" % (len(mapping), variants, additions),
           "// %d compositions." % len(compose),
           '#include "text/fold_table.h"', "",
           "extern const FoldPair kFoldPairs[] = {"]
    for c in sorted(mapping):
        out.append("    {0x%X, 0x%X}," % (c, mapping[c]))
    out.append("};")
    out.append("extern const size_t kFoldPairCount = sizeof kFoldPairs / sizeof kFoldPairs[0];")
    out.append("")
    out.append("extern const FoldComposition kFoldCompositions[] = {")
    for (base, mark) in sorted(compose):
        out.append("    {0x%X, 0x%X, 0x%X}," % (base, mark, compose[(base, mark)]))
    out.append("};")
    out.append("extern const size_t kFoldCompositionCount = sizeof kFoldCompositions / sizeof kFoldCompositions[0];")
    out.append("")
    out.append("extern const CodeFold kCodeFolds[kCodeFoldCount] = {")
    out += code_folds(mapping)
    out.append("};")
    return "\n".join(out) + "\n"


def main(argv):
    if len(argv) != 4:
        sys.stderr.write("usage: fold_table.py UNICODE_DIR ADDITIONS OUTPUT\n")
        return 2
    source = c_source(*build(argv[1], argv[2]))
    with open(argv[3], "w", encoding="ascii") as f:
        f.write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
