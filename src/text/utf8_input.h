// UTF-8 text to CP932 on its way in (keywords, column names, paths given
// in UTF-8), from the program's own table: the system's converter would
// first load its tables, which costs a short run as much as converting
// thousands of hits.  It converts as glibc's iconv does: a character CP932
// lacks, or a byte that starts no character, becomes one "?", and so does
// each byte of a character cut off at the very end; language tags vanish.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

class Utf8Input : public platform::TextConverter {
public:
    size_t convert(const char* in, size_t n, std::string& out) override;
    size_t finish(std::string& out) override;

private:
    std::string held_;  // the start of a character that ended the last piece
};

// The converter of text coming in from `from`: the program's own for
// UTF-8, the system's for the others (null for CP932 itself).
std::unique_ptr<platform::TextConverter> incoming_converter(platform::Encoding from);
