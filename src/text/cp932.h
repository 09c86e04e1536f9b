// Code page 932 (Shift-JIS as Windows writes it) and UTF-8, character by
// character, from one table made at build time, so that every system the
// program runs on reads and writes them alike.
#pragma once

#include <cstddef>
#include <string>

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

}  // namespace utf8
