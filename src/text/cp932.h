// Code page 932 (Shift-JIS as Windows writes it) and UTF-8, character by
// character, from one table made at build time, so that every system the
// program runs on reads and writes them alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace cp932_tables {
extern const uint32_t kUtf8Byte[256];
extern const uint32_t kUtf8Pair[60 * 256];  // a row for each lead byte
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
// has none.
size_t encode(char32_t cp, char out[2]);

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

// The row of a lead byte's pairs; kRows or more for any other byte.
constexpr unsigned kRows = 60;
inline unsigned row(unsigned char c) { return (c ^ 0x20u) - 0xA1u; }

// The entry of a pair, from its lead byte's row: 0 where the pair is no
// character, the trail byte being none included.  No pair is ASCII.
inline uint32_t pair(unsigned row, unsigned char trail) { return cp932_tables::kUtf8Pair[row * 256 + trail]; }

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
char32_t decode(const char* s, size_t n, size_t& len);

// Well-formed UTF-8 throughout: no stray or missing continuation byte, no
// overlong form, surrogate or code point beyond U+10FFFF.
bool valid(const std::string& text);

// Appends the UTF-8 form of a code point (U+FFFD for kNone).
void encode(char32_t cp, std::string& out);
// Writes it at `at` (up to four bytes); the end.
char* put(char32_t cp, char* at);

}  // namespace utf8
