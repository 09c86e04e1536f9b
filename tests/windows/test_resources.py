"""The resources of the built Windows program, read back from its file.

    python3 test_resources.py --exe VELMORA.EXE --archive list.zip
        --manual resources/readme.txt --source src/VELMORA.cpp --version 1.0.0.1

(--version: the project's version, which the version block's numbers take.)
"""

import io
import os
import struct
import sys
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402
import lzss  # noqa: E402
import pe  # noqa: E402

OPTIONS = {}
ENGLISH_US = 1033


def read(path: str) -> bytes:
    with open(path, "rb") as f:
        return f.read()


class Resources(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.found = pe.resources(read(OPTIONS["--exe"]))

    def resource(self, rtype, name) -> bytes:
        self.assertIn((rtype, name, ENGLISH_US), self.found, "resource %r %r" % (rtype, name))
        return self.found[(rtype, name, ENGLISH_US)]

    def test_the_set_and_its_language(self):
        self.assertEqual(sorted((str(t), str(n), lang) for t, n, lang in self.found),
                         sorted([("WAVE", "LIST", ENGLISH_US), ("WAVE", "README", ENGLISH_US),
                                 ("WAVE", "VELMORA_CPP", ENGLISH_US), ("3", "1", ENGLISH_US),
                                 ("14", "IDI_ICO", ENGLISH_US), ("16", "1", ENGLISH_US)]))

    def test_list_is_the_archive(self):
        self.assertEqual(self.resource("WAVE", "LIST"), read(OPTIONS["--archive"]))

    def test_readme_holds_the_manual_in_cp932_with_crlf(self):
        archive = zipfile.ZipFile(io.BytesIO(self.resource("WAVE", "README")))
        entries = archive.infolist()
        self.assertEqual([e.filename for e in entries], ["readme.txt"])
        self.assertEqual(entries[0].compress_type, zipfile.ZIP_DEFLATED)
        text = archive.read("readme.txt")
        self.assertNotIn(b"\n", text.replace(b"\r\n", b""), "a line end other than CR LF")
        with open(OPTIONS["--manual"], encoding="utf-8") as f:
            manual = f.read()
        self.assertEqual(text.decode("cp932"), manual.replace("\n", "\r\n"))

    def test_velmora_cpp_decodes_to_the_main_source(self):
        blob = self.resource("WAVE", "VELMORA_CPP")
        source = read(OPTIONS["--source"])
        self.assertEqual(struct.unpack_from("<I", blob)[0], len(source))
        self.assertEqual(lzss.decode(blob), source)
        self.assertLess(len(blob), len(source), "not compressed")

    def test_version_block(self):
        root, end = pe.version_node(self.resource(pe.RT_VERSION, 1))
        self.assertEqual(root.key, "VS_VERSION_INFO")
        major, minor, patch, tweak = (int(n) for n in OPTIONS["--version"].split("."))
        ms, ls = major << 16 | minor, patch << 16 | tweak
        self.assertEqual(pe.fixed_part(root), {
            "signature": 0xFEEF04BD, "struct_version": 0x00010000,
            "file_version_ms": ms, "file_version_ls": ls,
            "product_version_ms": ms, "product_version_ls": ls,
            "flags_mask": 0, "flags": 0, "os": 0x00010004, "file_type": 1,
            "file_subtype": 0, "date_ms": 0, "date_ls": 0})
        children = {c.key: c for c in root.children}
        self.assertEqual(sorted(children), ["StringFileInfo", "VarFileInfo"])
        tables = children["StringFileInfo"].children
        self.assertEqual([t.key for t in tables], ["041103A4"])
        strings = [(s.key, s.value.decode("utf-16-le")) for s in tables[0].children]
        self.assertTrue(all(s.text for s in tables[0].children))
        self.assertEqual([k for k, _ in strings], [
            "Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName",
            "LegalCopyright", "LegalNotice", "LegalTrademarks", "OriginalFilename",
            "PrivateBuild", "ProductName", "ProductVersion", "SpecialBuild"])
        values = dict(strings)
        expected = {"Comments": "", "FileDescription": "", "FileVersion": "Ver 0.01",
                    "InternalName": "VELMORA.EXE", "LegalTrademarks": "VELMORA",
                    "OriginalFilename": "VELMORA.EXE", "PrivateBuild": "", "ProductName": "VELMORA",
                    "ProductVersion": "Ver 0.01", "SpecialBuild": ""}
        self.assertEqual({k: values[k] for k in expected}, expected)
        for maker in ("CompanyName", "LegalCopyright", "LegalNotice"):
            self.assertIn("VELMORA project", values[maker])
        translation = children["VarFileInfo"].children
        self.assertEqual([(t.key, t.value) for t in translation],
                         [("Translation", struct.pack("<HH", 0x0411, 932))])

    def test_group_icon_names_one_150_pixel_24_bit_image(self):
        group = self.resource(pe.RT_GROUP_ICON, "IDI_ICO")
        self.assertEqual(len(group), 20)
        self.assertEqual(struct.unpack_from("<HHH", group), (0, 1, 1))
        width, height, colours, _, planes, bits, size, number = struct.unpack_from("<BBBBHHIH", group, 6)
        self.assertEqual((width, height, colours, planes, bits, size, number),
                         (150, 150, 0, 1, 24, 70840, 1))
        image = self.resource(pe.RT_ICON, number)
        self.assertEqual(len(image), size)
        header = struct.unpack_from("<IiiHHI", image)
        self.assertEqual(header, (40, 150, 300, 1, 24, 0))
        colour_rows, mask = image[40:40 + 150 * 452], image[40 + 150 * 452:]
        self.assertEqual(mask, bytes(150 * 20), "the mask hides pixels")
        self.assertGreater(len(set(colour_rows)), 16, "an image of one or two colours")


if __name__ == "__main__":
    parsed, rest = harness.parse_options(sys.argv, ("--exe", "--archive", "--manual", "--source", "--version"))
    OPTIONS.update(parsed)
    unittest.main(argv=rest, verbosity=2)
