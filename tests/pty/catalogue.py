"""A small catalogue for the terminal tests, written by code: the 14 column
labels and two entries whose Japanese text shows the CP932 characters that a
UTF-8 terminal needs converted with care (half-width katakana, the wave
dash, circled digits, 0x5C alone and as a trail byte), and bytes that are not
CP932 at all.

Run as a script, it writes the catalogue file: catalogue.py <out.csv>.
"""
import sys

LABELS = ["人物ID", "著者名", "作品ID", "作品名", "仮名遣い種別", "翻訳者名等", "入力者名",
          "校正者名", "状態", "状態の開始日", "底本名", "出版社名", "入力に使用した版",
          "校正に使用した版"]

# Columns written without quotes, as in the library's own file.
UNQUOTED = {0, 2, 4, 8, 9}


def cp932(value):
    return value if isinstance(value, bytes) else value.encode("cp932")


# Each entry: 14 values, str (encoded as CP932) or raw bytes.
ENTRIES = [
    ["000001", "青空　花子", "000101", "ｶﾀｶﾅの本～改訂版～", "新字新仮名", "", "入力者①",
     "校正者∥", "公開", "2020-01-02", "表紙と底本\\名", "出版社Ａ", "初版", "第２版"],
    # 0x85 0x40 is no CP932 character, nor is 0x81 before a space.
    ["000002", "山田太郎", "000102", "ID入門", "旧字旧仮名", "翻訳者", "入力者", "校正者",
     "公開", "2021-03-04", b"\x85\x40" + cp932("本"), b"\x81 " + cp932("出版"), "", "初版"],
]

# The records as the program holds them: record 0 is the label line.
RECORDS = [[cp932(v) for v in LABELS]] + [[cp932(v) for v in e] for e in ENTRIES]


def csv_bytes():
    lines = []
    for r, values in enumerate(RECORDS):
        cells = [v if r == 0 or j in UNQUOTED else b'"' + v + b'"' for j, v in enumerate(values)]
        lines.append(b",".join(cells) + b"\r\n")
    return b"".join(lines)


if __name__ == "__main__":
    with open(sys.argv[1], "wb") as f:
        f.write(csv_bytes())
