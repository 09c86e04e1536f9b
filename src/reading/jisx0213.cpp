/*
 * Finds the character a note names and writes it as UTF-8. noted_character looks for a "U+" code
 * point first and only then for plane, row and cell, which append_jisx0213 looks up in the table.
 * An unusable candidate doesn't end the search; the scan goes on to the next one.
 */
#include "reading/jisx0213.h"

#include <cstdint>

#include "text/cp932.h"

namespace jisx0213_tables {
extern const uint32_t kCells[2 * 94 * 94];
extern const uint32_t kPairs[][2];
}  // namespace jisx0213_tables

bool append_jisx0213(int plane, int row, int cell, std::string& utf8) {
    if (plane < 1 || plane > 2 || row < 1 || row > 94 || cell < 1 || cell > 94) return false;
    // Planes, rows and cells count from 1 and lie one after another: 1-88-81 is index 87 * 94 + 80
    // = 8258, and plane 2 starts at 8836.
    const uint32_t v = jisx0213_tables::kCells[((plane - 1) * 94 + row - 1) * 94 + cell - 1];
    if (v == 0) return false;
    // Values from 0x110000, just past the last code point, are indexes into kPairs: 0x110003 means
    // pair 3.
    if (v < 0x110000) {
        utf8::encode(v, utf8);
    } else {
        utf8::encode(jisx0213_tables::kPairs[v - 0x110000][0], utf8);
        utf8::encode(jisx0213_tables::kPairs[v - 0x110000][1], utf8);
    }
    return true;
}

namespace {

bool digit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at note[p], at most `most` digits; advances p.
int number(std::string_view note, size_t& p, size_t most) {
    int n = 0;
    size_t digits = 0;
    // Reads one digit more than allowed, so that "123" with most 2 is refused rather than taken as
    // 12. The cap also keeps n from overflowing.
    while (p < note.size() && digit(note[p]) && digits < most + 1) {
        n = n * 10 + (note[p++] - '0');
        ++digits;
    }
    return digits == 0 || digits > most ? -1 : n;
}

}  // namespace

std::string noted_character(std::string_view note) {
    std::string out;
    // "U+" and four to six hexadecimal digits.
    for (size_t at = note.find("U+"); at != std::string_view::npos; at = note.find("U+", at + 2)) {
        size_t p = at + 2;
        uint32_t cp = 0;
        size_t digits = 0;
        // A seventh digit is read only to refuse the number; seven still fit in 32 bits.
        for (; p < note.size() && digits < 7; ++p, ++digits) {
            const char c = note[p];
            const int v = digit(c)               ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : -1;
            if (v < 0) break;
            cp = cp * 16 + static_cast<uint32_t>(v);
        }
        if (digits >= 4 && digits <= 6 && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF)) {
            utf8::encode(cp, out);
            return out;
        }
    }
    // "1-87-71": a plane, a row and a cell, standing apart from other digits.
    for (size_t at = 0; at < note.size(); ++at) {
        // A match can't start in the middle of a longer chain. In "第3水準1-88-81" the 3 fails for
        // want of a hyphen, and the search goes on to the 1.
        if (!digit(note[at]) || (at > 0 && (digit(note[at - 1]) || note[at - 1] == '-'))) continue;
        size_t p = at;
        const int plane = number(note, p, 1);
        if (plane < 0 || p >= note.size() || note[p++] != '-') continue;
        const int row = number(note, p, 2);
        if (row < 0 || p >= note.size() || note[p++] != '-') continue;
        const int cell = number(note, p, 2);
        if (cell < 0 || (p < note.size() && (digit(note[p]) || note[p] == '-'))) continue;
        if (append_jisx0213(plane, row, cell, out)) return out;
    }
    return out;
}
