// The characters of JIS X 0213 by plane, row and cell, the numbers the
// library's notes give for a character its files cannot hold
// ("※(「目＋匡」、第3水準1-88-81)"), from a table made at build time.
#pragma once

#include <string>
#include <string_view>

// Appends the UTF-8 form of the cell (one code point, or two for a kana
// with its semi-voiced mark and the like); false, nothing appended, for a
// cell that holds nothing or numbers out of range.
bool append_jisx0213(int plane, int row, int cell, std::string& utf8);

// The character a note (UTF-8) stands for: the code point it names as
// "U+XXXX", else the cell it names as "plane-row-cell"; "" when it names
// neither.
std::string noted_character(std::string_view note);
