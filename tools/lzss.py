#!/usr/bin/env python3
"""LZSS as the program's source resource carries it.

    lzss.py encode INPUT OUTPUT
    lzss.py decode INPUT OUTPUT

The stream starts with the decompressed byte count (4 bytes, little-endian).
Then each flag byte governs the next eight items, least significant bit
first: 1 is one literal byte, 0 a two-byte reference into a 4,096-byte ring
that starts filled with spaces and is written from position 4,078.  A
reference gives the ring position in its first byte plus the high four bits
of its second, and the length (3 to 18) in the low four bits, less 3.
"""
import sys

RING = 4096
LONGEST = 18
SHORTEST = 3
START = RING - LONGEST  # 4078
# A match farther back than this might already have been overwritten in
# the ring by the time its last byte is copied.
REACH = RING - LONGEST
# How many earlier places with the same three bytes are tried; enough for
# text, and it keeps the encoder fast.
TRIES = 256


def encode(data: bytes) -> bytes:
    out = bytearray(len(data).to_bytes(4, "little"))
    seen = {}  # three bytes -> the places they start, oldest first
    flags_at = -1
    bit = 8
    i = 0
    n = len(data)

    def item(is_literal, payload):
        nonlocal flags_at, bit
        if bit == 8:
            flags_at = len(out)
            out.append(0)
            bit = 0
        if is_literal:
            out[flags_at] |= 1 << bit
        out.extend(payload)
        bit += 1

    while i < n:
        best_len, best_at = 0, 0
        if i + SHORTEST <= n:
            places = seen.get(data[i:i + SHORTEST], ())
            for j in reversed(places[-TRIES:]):
                if i - j > REACH:
                    break
                length = SHORTEST
                # A match may run on into the bytes it produces: the decoder
                # copies one byte at a time.
                while length < LONGEST and i + length < n and data[j + length] == data[i + length]:
                    length += 1
                if length > best_len:
                    best_len, best_at = length, j
                    if length == LONGEST:
                        break
        step = best_len if best_len >= SHORTEST else 1
        if step == 1:
            item(True, data[i:i + 1])
        else:
            pos = (START + best_at) % RING
            item(False, bytes((pos & 0xFF, ((pos >> 4) & 0xF0) | (best_len - SHORTEST))))
        for k in range(i, min(i + step, n - SHORTEST + 1)):
            seen.setdefault(data[k:k + SHORTEST], []).append(k)
        i += step
    return bytes(out)


def decode(blob: bytes) -> bytes:
    if len(blob) < 4:
        raise ValueError("no byte count")
    count = int.from_bytes(blob[:4], "little")
    ring = bytearray(b" " * RING)
    out = bytearray()

    def put(c):
        ring[(START + len(out)) % RING] = c
        out.append(c)

    p = 4
    flags = 0
    try:
        while len(out) < count:
            flags >>= 1
            if flags < 0x100:  # the marker bit has run out: a new flag byte
                flags = blob[p] | 0xFF00
                p += 1
            if flags & 1:
                put(blob[p])
                p += 1
            else:
                first, second = blob[p], blob[p + 1]
                p += 2
                pos = first | ((second & 0xF0) << 4)
                for k in range((second & 0x0F) + SHORTEST):
                    put(ring[(pos + k) % RING])
    except IndexError:
        raise ValueError("stream ends after %d of %d bytes" % (len(out), count)) from None
    if len(out) != count:
        raise ValueError("the last reference runs past the count")
    if p != len(blob):
        raise ValueError("%d bytes follow the stream" % (len(blob) - p))
    return bytes(out)


def main(argv):
    if len(argv) != 4 or argv[1] not in ("encode", "decode"):
        sys.stderr.write("usage: lzss.py encode|decode INPUT OUTPUT\n")
        return 2
    with open(argv[2], "rb") as f:
        data = f.read()
    result = (encode if argv[1] == "encode" else decode)(data)
    with open(argv[3], "wb") as f:
        f.write(result)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
