#!/usr/bin/env python3
"""Writes a synthetic extended list for a catalogue archive, for the
companion's benchmark:

    python3 bench/make_extended.py CATALOGUE.zip OUT.zip

a ZIP of one deflated entry, list_person_all_extended_utf8.csv: UTF-8 with
a byte-order mark, the library's 55 labels, then a row for each record of
the catalogue (its work ID, person ID, title, name, books and people),
every value quoted, with invented readings, romaji, dates and addresses of
the lengths the library's rows have (about 900 bytes a row).  Readings are
made of syllables whose romaji is known, so "name" keywords can be looked
for in both.  The same arguments always give the same bytes."""

import csv
import io
import os
import random
import sys
import zipfile

# The list's 55 labels, as the end-to-end tests write them.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from test_extended import LABELS  # noqa: E402

SYLLABLES = [("か", "ka"), ("き", "ki"), ("く", "ku"), ("さ", "sa"), ("し", "shi"), ("た", "ta"), ("な", "na"),
             ("の", "no"), ("は", "ha"), ("ま", "ma"), ("や", "ya"), ("ら", "ra"), ("り", "ri"), ("わ", "wa"),
             ("しょう", "sho"), ("りゅう", "ryu"), ("こう", "ko"), ("ん", "n"), ("あ", "a"), ("お", "o")]


def reading(rng, low, high):
    picked = [rng.choice(SYLLABLES) for _ in range(rng.randint(low, high))]
    return "".join(k for k, _ in picked), "".join(r for _, r in picked).capitalize()


def main(catalogue, out):
    with zipfile.ZipFile(catalogue) as archive:
        (name,) = archive.namelist()
        text = archive.read(name).decode("cp932", errors="replace")
    records = list(csv.reader(io.StringIO(text, newline="")))[1:]
    rng = random.Random(23)
    people = {}
    lines = [",".join(LABELS)]
    for r in records:
        r = (r + [""] * 14)[:14]
        person = people.setdefault(r[0], (reading(rng, 2, 4), reading(rng, 2, 4)))
        family, _, given = r[1].partition(" ")
        title_kana, _ = reading(rng, max(2, len(r[3]) // 2), max(3, len(r[3])))
        year = rng.randint(1900, 1990)
        row = dict.fromkeys(LABELS, "")
        row.update({
            "作品ID": r[2], "作品名": r[3], "作品名読み": title_kana, "ソート用読み": title_kana,
            "初出": "「雑誌」%d（大正%d）年%d月" % (year, year % 15 + 1, rng.randint(1, 12)), "分類番号": "NDC 913",
            "文字遣い種別": r[4], "作品著作権フラグ": "なし", "公開日": r[9], "最終更新日": r[9],
            "図書カードURL": "https://www.aozora.gr.jp/cards/%s/card%d.html" % (r[0], int(r[2] or 0)),
            "人物ID": r[0], "姓": family, "名": given, "姓読み": person[0][0], "名読み": person[1][0],
            "姓読みソート用": person[0][0], "名読みソート用": person[1][0], "姓ローマ字": person[0][1],
            "名ローマ字": person[1][1], "役割フラグ": "著者", "生年月日": "1881-08-01", "没年月日": "1956-11-21",
            "人物著作権フラグ": "なし", "底本名1": r[10], "底本出版社名1": r[11],
            "底本初版発行年1": "%d（昭和%d）年4月25日" % (year, year % 60 + 1), "入力に使用した版1": r[12],
            "校正に使用した版1": r[13], "入力者": r[6], "校正者": r[7],
            "テキストファイルURL": "https://www.aozora.gr.jp/cards/%s/files/%s_ruby_%d.zip" % (r[0], r[2], year),
            "テキストファイル最終更新日": r[9], "テキストファイル符号化方式": "ShiftJIS",
            "テキストファイル文字集合": "JIS X 0208", "テキストファイル修正回数": "0",
            "XHTML/HTMLファイルURL": "https://www.aozora.gr.jp/cards/%s/files/%s_%d.html" % (r[0], r[2], year),
            "XHTML/HTMLファイル最終更新日": r[9], "XHTML/HTMLファイル符号化方式": "ShiftJIS",
            "XHTML/HTMLファイル文字集合": "JIS X 0208", "XHTML/HTMLファイル修正回数": "0"})
        lines.append(",".join('"%s"' % row[label].replace('"', '""') for label in LABELS))
    data = ("\ufeff" + "\r\n".join(lines) + "\r\n").encode("utf-8")
    info = zipfile.ZipInfo("list_person_all_extended_utf8.csv", (2025, 1, 1, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(out, "w") as archive:
        archive.writestr(info, data)
    print("%d rows, %d bytes" % (len(lines) - 1, len(data)))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
