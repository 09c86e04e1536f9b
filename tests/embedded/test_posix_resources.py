"""The resources that every build carries, in the POSIX program's file: the
build links the manual archive and the compressed main source in byte for
byte, under the names the program's resource table gives them.

    python3 test_posix_resources.py PROGRAM RESOURCE-DIR
"""

import os
import sys
import unittest

PROGRAM, RESOURCES = None, None


class Embedded(unittest.TestCase):
    def test_readme_and_source_are_linked_in(self):
        with open(PROGRAM, "rb") as f:
            image = f.read()
        for name, file in (("README", "readme.zip"), ("VELMORA_CPP", "VELMORA_CPP.lzss")):
            with self.subTest(name):
                with open(os.path.join(RESOURCES, file), "rb") as f:
                    blob = f.read()
                self.assertGreater(len(blob), 4)
                self.assertIn(blob, image)
                self.assertIn(b"\0" + name.encode() + b"\0", image, "no table entry named " + name)


if __name__ == "__main__":
    PROGRAM, RESOURCES = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1], verbosity=2)
