// What the program says about itself: its help and its version.
#pragma once

#include <string>

#include "catalogue/edition.h"
#include "catalogue/extended.h"

// The help, in English and in Japanese, as CP932 text with LF line ends
// (made at build time from resources/usage.txt).
extern const char kUsage[];

// The program's version, then the edition of the catalogue in use and the
// file it came from unless it is the embedded one, then `extended` (the
// line on the extended list), then the config file read, where one was.
std::string version_text(const Edition& edition, long records, const std::string& file, const std::string& extended,
                         const std::string& config);

// The line on the extended list in use: its edition and lines and where it
// came from, or "none".
std::string extended_version_text(const ExtendedSource& source, long lines);
