"""--catalogue=FILE in whole runs: the catalogue in every form the library
publishes it, searched as the embedded one is (standard output and log.txt
byte for byte), and a table of files that are no catalogue, each refused in
one line before anything is written or created.

    python3 test_catalogue_files.py --program PROGRAM
"""

import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import catalogues as cat  # noqa: E402
import harness  # noqa: E402
from harness import Session  # noqa: E402

TEXT = cat.text()
RECORDS = cat.records()
SJIS = cat.sjis_text(TEXT)
UTF8 = cat.utf8_text(TEXT)

# (case, file name, bytes): each must search as the records above.
GOOD = [
    ("Shift-JIS zipped", "list_person_all.zip", cat.zipped(SJIS)),
    ("Shift-JIS bare", "list_person_all.csv", SJIS),
    ("UTF-8 zipped", "list_person_all_utf8.zip", cat.zipped(UTF8, "list_person_all_utf8.csv")),
    ("UTF-8 bare", "list_person_all_utf8.csv", UTF8),
    ("UTF-8 without its byte-order mark", "list.csv", UTF8[3:]),
    ("Shift-JIS with LF line ends", "lf.csv", SJIS.replace(b"\r\n", b"\n")),
    ("UTF-8 with LF line ends", "lf_utf8.csv", UTF8.replace(b"\r\n", b"\n")),
]

# keywords (code page 932) and the records they find: 鷗 is written
# &#40407; in the Shift-JIS text, 𠮷 (beyond the BMP) &#134071;
KEYWORDS = [(k, [i for i, r in enumerate(RECORDS) if any(k in v for v in r)])
            for k in [cat.sjis_value("鷗外"), b"&#134071;", cat.sjis_value("①"), cat.sjis_value("～"),
                      b"Wonderland", cat.sjis_value("題,"), cat.sjis_value("人物ID")]]
assert [len(h) for _, h in KEYWORDS] == [2, 1, 1, 1, 1, 1, 1]

EXTENDED_LABELS = ["作品ID", "作品名", "作品名読み"] + ["列%d" % i for i in range(47)]
ARCHIVE = cat.zipped(SJIS)
TEXT_ONLY = cat.zipped(b"a readme, not a catalogue\r\n", "readme.txt")

# (case, how the file is made in the directory: name -> bytes, or a
# callable; the message expected on standard error, as a pattern)
BAD = [
    ("missing", None, r"cannot read .*nothing\.zip \(No such file or directory\)"),
    ("a folder", "folder", r"folder.* is a folder, not a catalogue file"),
    ("unreadable", "unreadable", r"cannot read .* \((Permission denied|Input/output error)\)"),
    ("empty", b"", r": the file is empty"),
    ("not a ZIP", b"\x89PNG\r\n\x1a\n" + bytes(range(256)), r"neither a ZIP archive nor a catalogue"),
    ("a ZIP without the catalogue", TEXT_ONLY, r"entry \"readme.txt\" is not the catalogue"),
    ("a ZIP of an image", cat.zipped(b"\x89PNG", "image.png"), r"entry \"image.png\" is not a \.csv or \.txt file"),
    ("a catalogue cut short", ARCHIVE[:len(ARCHIVE) // 2], r"cut short"),
    ("invalid UTF-8", cat.utf8_text(cat.text()).replace("舞姫".encode(), b"\xe8\x88\xff"),
     r"invalid UTF-8 in line 2"),
    ("an entry claiming 4 GiB", cat.claiming(ARCHIVE, 0xFFFFFFFF), r"inflates to 4095 MiB, more than the 64 MiB"),
    ("an entry claiming more than it has", cat.claiming(ARCHIVE, len(SJIS) + 1), r"shorter than its header says"),
    ("the extended list", cat.sjis_text(",".join(EXTENDED_LABELS) + "\r\n"),
     r"extended list \(50 columns\); use .*list_person_all\.zip"),
    ("other labels", cat.sjis_text(cat.text(labels=["列%d" % i for i in range(14)])),
     r"first line is not the 14 labels"),
    ("13 labels", cat.sjis_text(cat.text(labels=cat.LABELS[:13])), r"first line is not the 14 labels"),
]


def session(keywords) -> Session:
    s = Session(RECORDS)
    for keyword, hits in keywords:
        s.search(keyword, hits)
    return s.end()


class CatalogueFiles(harness.RunTestCase):
    def run_with(self, name, data, args, stdin=b""):
        def prepare(cwd):
            with open(os.path.join(cwd, name), "wb") as f:
                f.write(data)
        return harness.run(self.program() + ["--catalogue=" + name] + args, stdin, prepare)

    def test_every_form_searches_alike(self):
        stdin = b"\n".join(k for k, _ in KEYWORDS) + b"\nend\n"
        for case, name, data in GOOD:
            with self.subTest(case):
                self.assertRun(self.run_with(name, data, [], stdin), session(KEYWORDS))

    def test_catalog_is_the_same_option(self):
        def prepare(cwd):
            with open(os.path.join(cwd, "c.zip"), "wb") as f:
                f.write(ARCHIVE)
        result = harness.run(self.program() + ["--catalog=c.zip"], b"end\n", prepare)
        self.assertRun(result, session([]))

    def test_version_names_the_file(self):
        name, crc = cat.edition(ARCHIVE)
        for case, file, data, line in [
            ("zipped", "c.zip", ARCHIVE, "catalogue: %s, 5 records, CRC-32 %08x, from c.zip" % (name, crc)),
            ("bare", "c.csv", SJIS, "catalogue: 5 records, CRC-32 %08x, from c.csv" % cat.crc32(SJIS)),
            ("UTF-8", "u.csv", UTF8, "catalogue: 5 records, CRC-32 %08x, from u.csv (UTF-8)" % cat.crc32(UTF8)),
        ]:
            with self.subTest(case):
                result = self.run_with(file, data, ["--version"])
                self.assertEqual(result.stderr, b"")
                self.assertEqual(result.stdout.split(b"\r\n")[1].decode(), line)

    def test_bad_files_are_refused_before_anything(self):
        for case, data, message in BAD:
            with self.subTest(case):
                name = "nothing.zip"

                def prepare(cwd):
                    with open(os.path.join(cwd, "log.txt"), "wb") as f:
                        f.write(b"kept")
                    if isinstance(data, bytes):
                        with open(os.path.join(cwd, "c.zip"), "wb") as f:
                            f.write(data)
                    elif data == "folder":
                        os.mkdir(os.path.join(cwd, "folder"))
                    elif data == "unreadable":
                        with open(os.path.join(cwd, "unreadable"), "wb") as f:
                            f.write(cat.zipped(SJIS))
                        os.chmod(os.path.join(cwd, "unreadable"), 0)

                if isinstance(data, bytes):
                    name = "c.zip"
                elif data == "folder":
                    name = "folder"
                elif data == "unreadable":
                    # The system's superuser reads any file: a file that
                    # cannot be read by anyone stands in.
                    name = "/proc/self/mem" if os.geteuid() == 0 else "unreadable"
                result = harness.run(self.program() + ["--catalogue=" + name, "keyword"], b"", prepare)
                self.assertEqual(result.status, 1)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.log, b"kept")
                lines = result.stderr.decode("utf-8", "replace").splitlines()
                self.assertEqual(len(lines), 1, result.stderr)
                self.assertTrue(lines[0].startswith("velmora: "), lines[0])
                self.assertRegex(lines[0], message)


if __name__ == "__main__":
    harness.main()
