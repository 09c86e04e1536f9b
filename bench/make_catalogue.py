#!/usr/bin/env python3
"""Writes a synthetic catalogue archive for the scale benchmark:

    python3 bench/make_catalogue.py OUT.zip TEXT_BYTES

a ZIP of one deflated entry, list_person_all.csv: a label line, then lines
of the catalogue's 14 columns in Shift-JIS with CR LF ends, made up from
pools of invented names and titles, until the text holds TEXT_BYTES.  A
quarter of the lines have a quoted comma in their title (a value the
program joins outside the text); the titles of one line in 5,000 hold
"稀覯本" (a rare hit), the publishers of one in 10 "青空社" (a common hit);
"該当無し語" and "該当,無し" are nowhere (misses, the second one looked for
in joined values).  The same arguments always give the same
bytes.  It prints, as JSON, how many records hold each of those keywords
in a value, counted on the values as they are written, for the benchmark to
hold the search's hits to."""

import json
import random
import sys
import zipfile

LABELS = ("人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,"
          "状態の開始日,底本名,出版社名,入力に使用した版,校正に使用した版")
RARE, COMMON, MISS, MISS_COMMA = "稀覯本", "青空社", "該当無し語", "該当,無し"
KANJI = "山川田中村木林森石井上下小大本原野口高橋藤松竹梅花月日星空海風雲雪夏秋冬春物語記集抄伝話詩歌"
KANA = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほまみむめもやゆよらりるれろわん"
SPELLINGS = ("新字新仮名", "旧字旧仮名", "新字旧仮名", "旧字新仮名")


def word(rng, alphabet, low, high):
    return "".join(rng.choice(alphabet) for _ in range(rng.randint(low, high)))


def pools(rng):
    people = [word(rng, KANJI, 1, 2) + " " + word(rng, KANJI, 1, 3) for _ in range(3000)]
    titles = [word(rng, KANJI + KANA, 2, 9) for _ in range(8000)]
    books = [word(rng, KANJI, 2, 6) + "全集" for _ in range(1500)]
    publishers = [word(rng, KANJI, 2, 3) + "書房" for _ in range(200)]
    editions = [f"{y}（年）{rng.randint(1, 12)}月{rng.randint(1, 28)}日第{rng.randint(1, 40)}刷"
                for y in (rng.randint(1900, 2020) for _ in range(400))]
    dates = [f"{rng.randint(1997, 2024)}-{rng.randint(1, 12):02d}-{rng.randint(1, 28):02d}" for _ in range(2000)]
    return people, titles, books, publishers, editions, dates


def author(rng, people, books, publishers, editions):
    """What the lines of one author's works share, as the real list has them
    side by side."""
    return (f"{rng.randint(1, 9999):06d}", rng.choice(people), rng.choice(people), rng.choice(books),
            rng.choice(publishers), rng.choice(editions))


def line(rng, n, shared, people, titles, publishers, dates):
    """The 14 values of line n as written, quotes and all."""
    person_id, person, typist, book, publisher, edition = shared
    title = rng.choice(titles)
    if n % 4 == 1:
        title += "," + rng.choice(titles)  # a quoted comma
    if n % 5000 == 7:
        title += RARE
    if n % 10 == 3:
        publisher = COMMON
    values = [
        person_id, f'"{person}"', f"{n % 999999:06d}", f'"{title}"', rng.choice(SPELLINGS),
        f'"{rng.choice(people)}"' if n % 7 == 0 else '""', f'"{typist}"', f'"{rng.choice(people)}"', "公開",
        rng.choice(dates), f'"{book}"', f'"{publisher}、{rng.choice(publishers)}"', f'"{edition}"', f'"{edition}"',
    ]
    return values


def counts(values):
    """Which keywords this line's values hold, each value read as written,
    quotes aside."""
    return {k: any(k in v for v in values) for k in (RARE, COMMON, MISS, MISS_COMMA)}


def main(out, size):
    rng = random.Random(20261213)
    parts = [(LABELS + "\r\n").encode("cp932")]
    total = len(parts[0])
    people, titles, books, publishers, editions, dates = pools(rng)
    hits = dict.fromkeys((RARE, COMMON, MISS, MISS_COMMA), 0)
    n = 0
    while total < size:
        shared = author(rng, people, books, publishers, editions)
        for _ in range(rng.randint(1, 40)):
            n += 1
            values = line(rng, n, shared, people, titles, publishers, dates)
            for k, found in counts(values).items():
                hits[k] += found
            parts.append((",".join(values) + "\r\n").encode("cp932"))
            total += len(parts[-1])
    text = b"".join(parts)
    assert MISS.encode("cp932") not in text and MISS_COMMA.encode("cp932") not in text
    info = zipfile.ZipInfo("list_person_all.csv", date_time=(2026, 12, 13, 0, 0, 0))
    info.compress_type = zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(out, "w") as z:
        z.writestr(info, text, compresslevel=6)
    return hits


if __name__ == "__main__":
    print(json.dumps(main(sys.argv[1], int(sys.argv[2])), ensure_ascii=False))
