// What the program says about itself: its help and its version.
#pragma once

#include <cstddef>
#include <string>

// The help, in English and in Japanese, as CP932 text with LF line ends
// (made at build time from resources/usage.txt).
extern const char kUsage[];

// Two lines: the program's version, then the edition of the catalogue
// archive: its first entry's name, the date and time of its local header,
// the records the text gave (the label line among them) and the CRC-32
// the header records.
std::string version_text(const unsigned char* archive, size_t size, long records);
