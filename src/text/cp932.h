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
// Writes the CP932 form of `cp` at out; its length (1 or 2), or 0 when it
// has none.  Inline, as decode below: converting a whole catalogue calls
// them for every character.
inline size_t encode(char32_t cp, char out[2]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp > 0xFFFF) return 0;
    const uint8_t page = cp932_tables::kEncodePage[cp >> 8];
    const uint16_t code = page ? cp932_tables::kEncode[page - 1][cp & 0xFF] : 0;
    if (!code) return 0;
    if (code <= 0xFF) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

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
    const size_t more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (!more || n <= more) return cp932::kNone;
    // The second byte's range is narrower after E0, ED, F0 and F4: no
    // overlong form, surrogate or code point beyond U+10FFFF.
    const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (u[1] < lo || u[1] > hi) return cp932::kNone;
    char32_t cp = c & (0x3F >> more);
    for (size_t i = 1; i <= more; ++i) {
        if ((u[i] & 0xC0) != 0x80) return cp932::kNone;
        cp = cp << 6 | (u[i] & 0x3F);
    }
    len = more + 1;
    return cp;
}

// Well-formed UTF-8 throughout: no stray or missing continuation byte, no
// overlong form, surrogate or code point beyond U+10FFFF.
bool valid(const std::string& text);

// Appends the UTF-8 form of a code point (U+FFFD for kNone).
void encode(char32_t cp, std::string& out);

}  // namespace utf8
