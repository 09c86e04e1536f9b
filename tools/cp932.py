#!/usr/bin/env python3
"""cp932.py INPUT OUTPUT: a UTF-8 text as the program ships it, in code
page 932 with CR LF line ends."""
import sys


def convert(text: str) -> bytes:
    return text.replace("\n", "\r\n").encode("cp932")


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: cp932.py INPUT OUTPUT\n")
        return 2
    with open(argv[1], encoding="utf-8") as f:  # any line ends read as LF
        data = convert(f.read())
    with open(argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
