"""The catalogue of the reading tests: a translated work with a row for
its translator and one for its author, a work to read, and a work for
each fault a card or a text can have.

    python3 catalogue.py OUT.csv    writes it (code page 932, CR LF)
"""

import sys

LABELS = "人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,状態の開始日,底本名,出版社名,入力に使用した版,校正に使用した版"

# (person ID, author, work ID, title, translator)
WORKS = [
    ("000095", "佐々木 直次郎", "000530", "黒猫", "佐々木 直次郎"),
    ("000094", "ポー エドガー・アラン", "000530", "黒猫", "佐々木 直次郎"),
    ("000879", "作者 一", "000092", "糸の話", ""),
    ("000879", "作者 一", "000093", "四〇四", ""),
    ("000879", "作者 一", "000094", "頁", ""),
    ("000879", "作者 一", "000095", "著作権", ""),
    ("000879", "作者 一", "000096", "沈黙", ""),
    ("000879", "作者 一", "000097", "途切れ", ""),
    ("000879", "作者 一", "000098", "巨大", ""),
    ("000879", "作者 一", "000099", "崩れ", ""),
    ("000879", "作者 一", "000100", "圧縮", ""),
    ("000879", "作者 一", "000101", "壊れ", ""),
]


def text():
    lines = [LABELS] + ['%s,"%s",%s,"%s",新字新仮名,"%s","入力","校正",公開,2000-01-01,"底本","社","版","版"' % w
                        for w in WORKS]
    return "".join(line + "\r\n" for line in lines).encode("cp932")


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(text())
