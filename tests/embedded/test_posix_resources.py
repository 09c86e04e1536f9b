"""The resources that every build carries, in the POSIX program's file: the
build links the manual archive and the compressed main source in byte for
byte, under the names the program's resource table gives them.  The table
is read from the ELF file as the loader would make it: the symbol
velmora_resources, its pointers as the file's relocations set them.

    python3 test_posix_resources.py PROGRAM RESOURCE-DIR
"""

import os
import struct
import sys
import unittest

PROGRAM, RESOURCES = None, None

SHT_SYMTAB, SHT_RELA, PT_LOAD = 2, 4, 1
RELATIVE = {8, 1027}  # R_X86_64_RELATIVE, R_AARCH64_RELATIVE


class Elf:
    """A 64-bit little-endian ELF file: its memory image read by address."""

    def __init__(self, image):
        assert image[:6] == b"\x7fELF\x02\x01", "not a 64-bit little-endian ELF file"
        self.image = image
        (phoff, shoff, _, _, phentsize, phnum, shentsize, shnum, shstrndx) = struct.unpack_from(
            "<QQIHHHHHH", image, 0x20)
        self.loads = []
        for i in range(phnum):
            kind, _, offset, vaddr, _, filesz, _, _ = struct.unpack_from("<IIQQQQQQ", image, phoff + i * phentsize)
            if kind == PT_LOAD:
                self.loads.append((vaddr, filesz, offset))
        sections = [struct.unpack_from("<IIQQQQIIQQ", image, shoff + i * shentsize) for i in range(shnum)]
        self.relocated = {}  # address: what a relative relocation puts there
        self.symbols = {}
        for name, kind, _, _, offset, size, link, _, _, entsize in sections:
            if kind == SHT_RELA:
                for at in range(offset, offset + size, entsize):
                    where, info, addend = struct.unpack_from("<QQq", image, at)
                    if info & 0xFFFFFFFF in RELATIVE:
                        self.relocated[where] = addend
            elif kind == SHT_SYMTAB:
                strings = sections[link][4]
                for at in range(offset, offset + size, entsize):
                    sym_name, _, _, _, value, _ = struct.unpack_from("<IBBHQQ", image, at)
                    self.symbols[self.c_string_at(strings + sym_name)] = value

    def c_string_at(self, offset):
        return self.image[offset:self.image.index(b"\0", offset)].decode()

    def offset(self, address):
        for vaddr, filesz, offset in self.loads:
            if vaddr <= address < vaddr + filesz:
                return offset + address - vaddr
        raise AssertionError("address %#x is in none of the segments the file loads" % address)

    def pointer(self, address):
        if address in self.relocated:
            return self.relocated[address]
        return struct.unpack_from("<Q", self.image, self.offset(address))[0]

    def string(self, address):
        return self.c_string_at(self.offset(address))


def resource_table(elf):
    """{(type, name): bytes} of every entry of the program's table."""
    table, at = {}, elf.symbols["velmora_resources"]
    while True:
        kind, name, begin, end = (elf.pointer(at + 8 * i) for i in range(4))
        if not kind:
            return table
        assert (elf.string(kind), elf.string(name)) not in table, "named twice"
        assert begin <= end
        table[elf.string(kind), elf.string(name)] = elf.image[elf.offset(begin):elf.offset(begin) + end - begin]
        at += 32


class Embedded(unittest.TestCase):
    def test_readme_and_source_are_linked_in(self):
        with open(PROGRAM, "rb") as f:
            table = resource_table(Elf(f.read()))
        for name, file in (("README", "readme.zip"), ("VELMORA_CPP", "VELMORA_CPP.lzss")):
            with self.subTest(name):
                with open(os.path.join(RESOURCES, file), "rb") as f:
                    blob = f.read()
                self.assertGreater(len(blob), 4)
                self.assertIn(("WAVE", name), table, "no table entry named " + name)
                self.assertTrue(table["WAVE", name] == blob, "%s leads to other bytes than %s" % (name, file))


if __name__ == "__main__":
    PROGRAM, RESOURCES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
