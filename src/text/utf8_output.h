// CP932 text to UTF-8 on its way out, from the program's own table: the
// form a UTF-8 terminal and --utf8 take, many times faster than the
// system's converters and the same on every system.  A byte that starts no
// character, or a pair that is none, becomes one U+FFFD and the next byte
// is read afresh, as glibc's iconv does; a lead byte at the end of a piece
// waits for the next.
#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

// Converts [s, end) into UTF-8 at `at`, which has room for three bytes a
// byte and eight more; returns the end of what it wrote, and adds the
// marks it wrote to `marks`.  A lead byte that ends the text is left
// unread: `s` then points at it, else at `end`.
char* cp932_to_utf8(const char*& s, const char* end, char* at, size_t& marks);

class Utf8Output : public platform::TextConverter {
public:
    size_t convert(const char* in, size_t n, std::string& out) override;
    size_t finish(std::string& out) override;
    // Whether a lead byte waits for the next piece.
    bool holding() const { return holding_; }

private:
    char held_ = 0;  // a lead byte that ended the last piece
    bool holding_ = false;
};

// The converter of text going out towards `to`: the program's own for
// UTF-8, the system's for the others (null for CP932 itself).
std::unique_ptr<platform::TextConverter> outgoing_converter(platform::Encoding to);
