"""The small catalogue of the end-to-end runs: each line of the CSV text
beside the record it must give, written out by hand.

    python3 fixtures.py OUT.csv    writes the catalogue (code page 932, CR LF)

What it holds on purpose: a label line lacking its last column (its last
label keeps the line's CR, column 13 prints "(null)"), an empty quoted value
in the middle and at the end of a line, a line of ten values, quoted values
with commas (column 3, 5 and 13), doubled quotes, 初版 and 昭和 (whose bytes
hold those of 鉛 and "a" across or inside characters), a half-width katakana
before 鉛, and a full-width space inside a value.
"""

import sys

LINES = [
    ("人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,状態の開始日,底本名,出版社名,入力に使用した版",
     ["人物ID", "著者名", "作品ID", "作品名", "仮名遣い種別", "翻訳者名等", "入力者名", "校正者名",
      "状態", "状態の開始日", "底本名", "出版社名", "入力に使用した版\r", None]),
    ('000001,"夏目 漱石",000101,"吾輩は　猫である",新字新仮名,"",入力 太郎,"校正 花子",公開,2001-01-01,"昭和文学全集 初版","文芸社","1990年初版","1991年初版"',
     ["000001", "夏目 漱石", "000101", "吾輩は　猫である", "新字新仮名", "", "入力 太郎", "校正 花子",
      "公開", "2001-01-01", "昭和文学全集 初版", "文芸社", "1990年初版", "1991年初版"]),
    ('000002,"Alice Smith",000102,"Alice, Bob, and Carol",新字新仮名,"Dana",ID-typist,"proof ID ID",公開,2002-02-02,"本の""題""名","出版社","",""',
     ["000002", "Alice Smith", "000102", "Alice, Bob, and Carol", "新字新仮名", "Dana", "ID-typist", "proof ID ID",
      "公開", "2002-02-02", '本の""題""名', "出版社", "", ""]),
    ('000003,甲 乙,000103,"ｶ鉛",旧字旧仮名,"訳者,甲","入力者","校正者",公開,2003-03-03',
     ["000003", "甲 乙", "000103", "ｶ鉛", "旧字旧仮名", "訳者,甲", "入力者", "校正者",
      "公開", "2003-03-03\r", None, None, None, None]),
    ('000004,"初版鉛",000104,"ending",新字旧仮名,"",id,"",公開,2004-04-04,"底本","社","版","校正,版"',
     ["000004", "初版鉛", "000104", "ending", "新字旧仮名", "", "id", "",
      "公開", "2004-04-04", "底本", "社", "版", "校正,版"]),
    ('000005,"Ｚ",000105,"end.",新字新仮名,"",ＩＤ,"",公開,2005-05-05,"鉛筆","","",""',
     ["000005", "Ｚ", "000105", "end.", "新字新仮名", "", "ＩＤ", "",
      "公開", "2005-05-05", "鉛筆", "", "", ""]),
]


def encode(value):
    return None if value is None else value.encode("cp932")


TEXT = b"".join(line.encode("cp932") + b"\r\n" for line, _ in LINES)
RECORDS = [[encode(v) for v in record] for _, record in LINES]

# Keywords and the records each must find, in table order.
HITS = {
    "ID": [0, 2],            # twice in a value and in two columns of record 2: one hit
    "id": [4],
    "ＩＤ": [5],
    "人物ID": [0],
    "公開": [1, 2, 3, 4, 5],
    "a": [2],                # not inside 和 of 昭和 (0x98 0x61)
    "鉛": [3, 4, 5],         # not across 初版; after ｶ and after 初版 it is
    "版": [0, 1, 2, 4],
    "吾輩は　猫": [1],       # a full-width space inside the keyword
    ",": [2, 3, 4],          # only in values joined across commas
    "Bob,": [2],
    "校正": [0, 1, 3, 4],    # in record 4 only in a joined value
    "ｶ": [3],                # a half-width katakana is one byte
    "校正,版": [4],          # column 13, joined and without the CR
    '""題': [2],
    "2003-03-03": [3],       # the value kept the line's CR after it
    "入力に使用した版": [0],  # so did the last label
    "ID,著": [],             # never across two columns
    "(null)": [],            # a missing value matches nothing
    "ending": [4],
    "end.": [5],
    "zzz": [],
}


def keyword(text):
    return text.encode("cp932")


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(TEXT)
