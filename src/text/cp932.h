// Code page 932 (Shift-JIS as Windows writes it) and UTF-8, character by
// character, from one table made at build time, so that every system the
// program runs on reads and writes them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Made at build time by tools/cp932_table.py.
namespace cp932_tables {
extern const uint16_t kDecode[60 * 189];
extern const uint8_t kEncodePage[256];
extern const uint16_t kEncode[][256];
extern const uint32_t kUtf8Byte[256];
extern const uint32_t kUtf8Pair[61 * 256];  // a row for each lead byte, then one of none
extern const uint16_t kUtf8Row[256];        // the offset of each byte's row in kUtf8Pair
extern const uint32_t kOneWay[];            // code point << 16 | code, by code point
extern const size_t kOneWayCount;
}  // namespace cp932_tables

namespace cp932 {

constexpr char32_t kNone = 0xFFFFFFFF;  // a character with no code point

// The character at s (n > 0 bytes left): its code point, and in `len` its
// length.  A lead byte and a trail byte are one character (len 2) even
// where the pair means nothing; a byte that starts no character is one
// (len 1).  Both give kNone.
char32_t decode(const char* s, size_t n, size_t& len);

// Appends the CP932 form of `cp`; false (nothing appended) when it has none.
bool encode(char32_t cp, std::string& out);

// The CP932 code of a code point of the BMP from U+0080 on: one byte, or
// two as lead << 8 | trail, or 0 when it has none.  No branch: a page of
// the BMP without a character shares one page of none.
inline uint16_t code_of(char32_t cp) { return cp932_tables::kEncode[cp932_tables::kEncodePage[cp >> 8]][cp & 0xFF]; }

// Writes a code (as code_of gives it) at out; its length, 0 for none.
inline size_t put_code(uint16_t code, char out[2]) {
    if (!code) return 0;
    if (code <= 0xFF) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

// Writes the CP932 form of `cp` at out; its length (1 or 2), or 0 when it
// has none.  Inline, as utf8::decode below: their callers go through whole
// texts a character at a time.
inline size_t encode(char32_t cp, char out[2]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    return cp > 0xFFFF ? 0 : put_code(code_of(cp), out);
}

// The same for text coming in, which may also hold the characters that
// other mappings of Shift-JIS give to codes CP932 reads otherwise (WAVE
// DASH for 0x8160): those go to those codes, as glibc's iconv takes them.
size_t encode_incoming(char32_t cp, char out[2]);

// Straight to UTF-8, for text written out in bulk: one table load a
// character.  An entry holds the character's UTF-8 bytes, the first
// lowest, and their count in the top byte.
namespace to_utf8 {

// The entry of a byte that starts no character: U+FFFD.
constexpr uint32_t kMark = 0xBDBFEF | 3u << 24;

inline size_t length(uint32_t entry) { return entry >> 24; }

// The entry of a byte alone: ASCII, a half-width katakana, else kMark (a
// lead byte among them).
inline uint32_t byte(unsigned char c) { return cp932_tables::kUtf8Byte[c]; }

// The entry of a pair: 0 where the pair is no character, the lead or the
// trail byte being none included.  No pair is ASCII.
inline uint32_t pair(unsigned char lead, unsigned char trail) {
    return cp932_tables::kUtf8Pair[cp932_tables::kUtf8Row[lead] + trail];
}

// Writes an entry's bytes at `at`, and one byte more, which what comes
// next overwrites; returns the end of the character.
inline char* put(char* at, uint32_t entry) {
    at[0] = static_cast<char>(entry);
    at[1] = static_cast<char>(entry >> 8);
    at[2] = static_cast<char>(entry >> 16);
    at[3] = static_cast<char>(entry >> 24);
    return at + length(entry);
}

}  // namespace to_utf8

}  // namespace cp932

namespace utf8 {

// The character at s (n > 0 bytes left), as cp932::decode: kNone for a
// byte that starts no well-formed character (len 1), so that invalid text
// can be reported or replaced byte by byte.
inline char32_t decode(const char* s, size_t n, size_t& len) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    len = 1;
    const unsigned c = u[0];
    if (c < 0x80) return c;
    // By the lead byte's length, three bytes first (the kana and kanji):
    // continuation bytes only, and a code point in the length's own range,
    // so no overlong form, surrogate or code point beyond U+10FFFF.
    const auto continues = [u](size_t i) { return (u[i] & 0xC0) == 0x80; };
    if (c >= 0xE0 && c <= 0xEF) {
        if (n < 3 || !continues(1) || !continues(2)) return cp932::kNone;
        const char32_t cp = (c & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F);
        if (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)) return cp932::kNone;
        len = 3;
        return cp;
    }
    if (c >= 0xC2 && c <= 0xDF) {
        if (n < 2 || !continues(1)) return cp932::kNone;
        len = 2;
        return (c & 0x1F) << 6 | (u[1] & 0x3F);
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (n < 4 || !continues(1) || !continues(2) || !continues(3)) return cp932::kNone;
        const char32_t cp = (c & 0x07) << 18 | (u[1] & 0x3F) << 12 | (u[2] & 0x3F) << 6 | (u[3] & 0x3F);
        if (cp < 0x10000 || cp > 0x10FFFF) return cp932::kNone;
        len = 4;
        return cp;
    }
    return cp932::kNone;
}

// Well-formed UTF-8 throughout: no stray or missing continuation byte, no
// overlong form, surrogate or code point beyond U+10FFFF.
bool valid(const std::string& text);

// Appends the UTF-8 form of a code point (U+FFFD for kNone).
void encode(char32_t cp, std::string& out);
// Writes it at `at` (up to four bytes); the end.
char* put(char32_t cp, char* at);

}  // namespace utf8
