"""Reads the resources of a Windows executable (PE32 or PE32+) and the
version block among them, as the system's resource functions see them."""

import struct
from typing import Dict, List, NamedTuple, Tuple, Union

Name = Union[int, str]  # a resource type, name or language: a number or a string

RT_ICON, RT_GROUP_ICON, RT_VERSION = 3, 14, 16


class Section(NamedTuple):
    rva: int
    size: int
    offset: int


def resources(image: bytes) -> Dict[Tuple[Name, Name, int], bytes]:
    """Every resource as {(type, name, language): bytes}."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    sections_count, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    magic = struct.unpack_from("<H", image, optional)[0]
    directories = optional + {0x10B: 96, 0x20B: 112}[magic]
    res_rva, res_size = struct.unpack_from("<II", image, directories + 2 * 8)
    sections = []
    for i in range(sections_count):
        vsize, rva, raw_size, raw = struct.unpack_from("<IIII", image, optional + optional_size + 40 * i + 8)
        sections.append(Section(rva, max(vsize, raw_size), raw))

    def at(rva: int) -> int:
        for s in sections:
            if s.rva <= rva < s.rva + s.size:
                return s.offset + rva - s.rva
        raise ValueError("RVA 0x%x lies in no section" % rva)

    base = at(res_rva)

    def name(field: int) -> Name:
        if field & 0x80000000:
            p = base + (field & 0x7FFFFFFF)
            n = struct.unpack_from("<H", image, p)[0]
            return image[p + 2:p + 2 + 2 * n].decode("utf-16-le")
        return field

    def entries(offset: int) -> List[Tuple[Name, int]]:
        named, ids = struct.unpack_from("<HH", image, base + offset + 12)
        out = []
        for i in range(named + ids):
            n, target = struct.unpack_from("<II", image, base + offset + 16 + 8 * i)
            out.append((name(n), target))
        return out

    found = {}
    for rtype, t in entries(0):
        for rname, n in entries(t & 0x7FFFFFFF):
            for lang, leaf in entries(n & 0x7FFFFFFF):
                rva, size = struct.unpack_from("<II", image, base + leaf)
                found[(rtype, rname, lang)] = image[at(rva):at(rva) + size]
    return found


class VersionNode(NamedTuple):
    key: str
    value: bytes  # the value's bytes; text values without their NUL
    text: bool
    children: List["VersionNode"]


def _align(n: int) -> int:
    return (n + 3) & ~3


def version_node(block: bytes, offset: int = 0) -> Tuple[VersionNode, int]:
    """The node at `offset` of a version block and the offset after it."""
    length, value_length, kind = struct.unpack_from("<HHH", block, offset)
    end = offset + length
    p = offset + 6
    key_end = p
    while block[key_end:key_end + 2] != b"\0\0":
        key_end += 2
    key = block[p:key_end].decode("utf-16-le")
    p = _align(key_end + 2)
    text = kind == 1
    size = value_length * 2 if text else value_length  # text lengths count characters
    value = block[p:p + size]
    if text:
        value = value.decode("utf-16-le").rstrip("\0").encode("utf-16-le")
    p = _align(p + size)
    children = []
    while p < end:
        child, p = version_node(block, p)
        children.append(child)
    return VersionNode(key, value, text, children), _align(end)


FIXED_FIELDS = ("signature", "struct_version", "file_version_ms", "file_version_ls",
                "product_version_ms", "product_version_ls", "flags_mask", "flags",
                "os", "file_type", "file_subtype", "date_ms", "date_ls")


def fixed_part(root: VersionNode) -> Dict[str, int]:
    return dict(zip(FIXED_FIELDS, struct.unpack("<13I", root.value)))
