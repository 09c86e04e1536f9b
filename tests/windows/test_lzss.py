"""The LZSS coder of the program's source resource (tools/lzss.py): round
trips, and streams written by hand decoded to known bytes."""

import os
import random
import struct
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import lzss  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "src", "VELMORA.cpp")


def stream(count: int, *groups) -> bytes:
    """A stream from (flag byte, item bytes) groups, after the count."""
    return struct.pack("<I", count) + b"".join(bytes([flags]) + items for flags, items in groups)


class RoundTrip(unittest.TestCase):
    def test_inputs(self):
        rng = random.Random(4)
        with open(SOURCE, "rb") as f:
            source = f.read()
        cases = [
            ("empty", b""),
            ("one byte", b"x"),
            ("repetitive", b"abc" * 1000),
            ("one byte repeated, references into what they produce", b"\0" * 5000),
            ("leading spaces, like the ring's first fill", b" " * 40 + b"text"),
            ("random", bytes(rng.randrange(256) for _ in range(20000))),
            ("text longer than the ring", source * 3),
            ("all byte values", bytes(range(256)) * 20),
        ]
        for what, data in cases:
            with self.subTest(what):
                packed = lzss.encode(data)
                self.assertEqual(struct.unpack_from("<I", packed)[0], len(data))
                self.assertEqual(lzss.decode(packed), data)
        self.assertLess(len(lzss.encode(b"abc" * 1000)), 400, "repetitions not found")

    def test_matches_reach_back_across_the_ring(self):
        # A phrase repeated after 4,000 bytes of noise is still found.
        rng = random.Random(7)
        phrase = b"the catalogue of works "
        noise = bytes(rng.randrange(256) for _ in range(4000))
        data = phrase + noise + phrase
        self.assertEqual(lzss.decode(lzss.encode(data)), data)
        fresh = bytes(rng.randrange(256) for _ in range(len(phrase)))
        self.assertLess(len(lzss.encode(data)), len(lzss.encode(phrase + noise + fresh)))


class HandWritten(unittest.TestCase):
    CASES = [
        ("literals, least significant flag bit first",
         stream(3, (0b111, b"abc")), b"abc"),
        # Position 4,078 is where writing starts: "ab" there, then a
        # reference to it of 3 bytes runs into its own output.
        ("a reference into its own output",
         stream(5, (0b011, b"ab" + bytes((0xEE, 0xF0)))), b"ababa"),
        # The ring starts as spaces: position 0, length 5.
        ("a reference to the ring's first fill",
         stream(6, (0b10, bytes((0x00, 0x02)) + b"!")), b"     !"),
        # Nine items need a second flag byte; the longest reference (18).
        ("two flag bytes and an 18-byte reference",
         stream(26, (0xFF, b"01234567"), (0x00, bytes((0xEE, 0xFF)))),
         (b"01234567" * 4)[:26]),
    ]

    def test_decoded(self):
        for what, packed, expected in self.CASES:
            with self.subTest(what):
                self.assertEqual(lzss.decode(packed), expected)

    def test_damaged_streams_are_refused(self):
        cases = [
            ("no count", b"\x01\x00"),
            ("cut short", stream(4, (0xFF, b"ab"))),
            ("a reference past the count", stream(2, (0b0, bytes((0x00, 0x02))))),
            ("bytes after the end", stream(1, (0b1, b"ab"))),
        ]
        for what, packed in cases:
            with self.subTest(what), self.assertRaises(ValueError):
                lzss.decode(packed)


if __name__ == "__main__":
    unittest.main(verbosity=2)
