"""The program reads ZIP archives and never writes them: its symbols hold
no ZIP writer and no zlib deflate (those are for the tools and tests)."""
import re
import subprocess
import sys

WRITER = re.compile(r"^(deflate|deflateInit2_|deflateBound)$|deflate_raw|zip_one_entry|zip_write_")


def main(program):
    symbols = subprocess.run(["nm", "--defined-only", program], check=True, capture_output=True,
                             text=True).stdout.split("\n")
    names = [line.split()[-1] for line in symbols if line.strip()]
    if not any("inflate" in name for name in names):
        sys.exit(f"{program}: no inflater among its symbols: is it stripped?")
    found = [name for name in names if WRITER.search(name)]
    if found:
        sys.exit(f"{program} carries the ZIP writer: {', '.join(sorted(set(found)))}")


if __name__ == "__main__":
    main(sys.argv[1])
