"""Writes a small extended list beside the small catalogue (fixtures.py),
shaped like the library's: UTF-8 with a byte-order mark, 55 quoted columns.

    python3 extended_fixture.py OUT.csv
"""

import sys

from test_extended import LABELS

ROWS = [
    {"作品ID": "000101", "作品名": "吾輩は猫である", "作品名読み": "わがはいはねこである", "人物ID": "000001",
     "姓": "夏目", "名": "漱石", "姓読み": "なつめ", "名読み": "そうせき", "姓ローマ字": "Natsume",
     "名ローマ字": "Soseki", "図書カードURL": "https://www.aozora.gr.jp/cards/000001/card101.html"},
]


def text() -> bytes:
    lines = [",".join(LABELS)]
    for row in ROWS:
        lines.append(",".join('"%s"' % row.get(label, "") for label in LABELS))
    return ("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-8")


def main(out):
    with open(out, "wb") as f:
        f.write(text())


if __name__ == "__main__":
    main(sys.argv[1])
