"""The ZIP that CPack makes of the Windows program: the program and its
manual (code page 932, CR LF) in one folder named after the version.

    python3 test_package.py --cpack CPACK --build BUILD-DIR --exe VELMORA.EXE
        --manual resources/readme.txt --version 1.0.0.1
"""

import os
import subprocess
import sys
import tempfile
import unittest
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "e2e"))
import harness  # noqa: E402

OPTIONS = {}


class Package(unittest.TestCase):
    def test_zip(self):
        with tempfile.TemporaryDirectory() as out:
            result = subprocess.run([OPTIONS["--cpack"], "-G", "ZIP", "-B", out, "--config",
                                     os.path.join(OPTIONS["--build"], "CPackConfig.cmake")],
                                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=600)
            self.assertEqual(result.returncode, 0, result.stdout.decode())
            folder = "velmora-%s-windows-x86_64" % OPTIONS["--version"]
            with zipfile.ZipFile(os.path.join(out, folder + ".zip")) as z:
                self.assertEqual(sorted(i.filename for i in z.infolist() if not i.is_dir()),
                                 [folder + "/VELMORA.EXE", folder + "/readme.txt"])
                with open(OPTIONS["--exe"], "rb") as f:
                    self.assertEqual(z.read(folder + "/VELMORA.EXE"), f.read())
                with open(OPTIONS["--manual"], encoding="utf-8") as f:
                    manual = f.read().replace("\n", "\r\n").encode("cp932")
                self.assertEqual(z.read(folder + "/readme.txt"), manual)


if __name__ == "__main__":
    parsed, rest = harness.parse_options(sys.argv, ("--cpack", "--build", "--exe", "--manual", "--version"))
    OPTIONS.update(parsed)
    unittest.main(argv=rest, verbosity=2)
