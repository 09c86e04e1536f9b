// The byte classes every reader of the program's text agrees on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace cp932 {

// A lead byte of a double-byte character, and a byte that may follow one.
// A trail byte may be ASCII ('@' to '~'), but never a blank or a control.
constexpr bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
constexpr bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace cp932

namespace ascii {

// The blanks that part keywords: tab, LF, VT, FF, CR and space.  No
// Shift-JIS character holds one of these bytes, so the full-width space
// belongs to a keyword.
constexpr char kBlanks[] = " \t\n\v\f\r";
inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Eight bytes tested at once: the bytes as one word, the first lowest.
constexpr uint64_t kEachByte = 0x0101010101010101;
constexpr uint64_t kTopBits = kEachByte * 0x80;
inline uint64_t word(const char* s) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    return uint64_t{u[0]} | uint64_t{u[1]} << 8 | uint64_t{u[2]} << 16 | uint64_t{u[3]} << 24 | uint64_t{u[4]} << 32 |
           uint64_t{u[5]} << 40 | uint64_t{u[6]} << 48 | uint64_t{u[7]} << 56;
}
// How many of a word's bytes come before the first whose top bit `flags`
// sets (flags holding no other bits); 8 for none.
inline size_t before_flagged(uint64_t flags) { return flags ? static_cast<size_t>(__builtin_ctzll(flags)) >> 3 : 8; }

}  // namespace ascii
