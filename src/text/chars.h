// The byte classes every reader of the program's text agrees on.
#pragma once

namespace cp932 {

// A lead byte of a double-byte character, and a byte that may follow one.
// A trail byte may be ASCII ('@' to '~'), but never a blank or a control.
inline bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
inline bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

}  // namespace cp932

namespace ascii {

// The blanks that part keywords: tab, LF, VT, FF, CR and space.  No
// Shift-JIS character holds one of these bytes, so the full-width space
// belongs to a keyword.
constexpr char kBlanks[] = " \t\n\v\f\r";
inline bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace ascii
