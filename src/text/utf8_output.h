// CP932 text to UTF-8 on its way out, from the program's own table: the
// form a UTF-8 terminal and --utf8 take, many times faster than the
// system's converters and the same on every system.  A byte that starts no
// character, or a pair that is none, becomes one U+FFFD and the next byte
// is read afresh, as glibc's iconv does; a lead byte at the end of a piece
// waits for the next.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "text/chars.h"
#include "text/cp932.h"

// Converts [s, end) into UTF-8 at `at`, which has room for three bytes a
// byte and eight more; returns the end of what it wrote, and adds the
// marks it wrote to `marks`.  A lead byte that ends the text is left
// unread: `s` then points at it, else at `end`.  Inline: a hit's values
// come one by one, mostly under twenty bytes, and the call cost about a
// fifth of what --utf8 adds to writing every hit.
inline char* cp932_to_utf8(const char*& from, const char* end, char* at, size_t& marks_out) {
    using namespace cp932::to_utf8;
    // In locals: the writes through `at` could otherwise be to `from` or
    // `marks_out`, which the compiler would then load again after each.
    const char* s = from;
    size_t marks = 0;
    const char* const begin = s;
    // The entry of the pair at s, its trail byte there: 0 where it is none.
    const auto pair_at = [&s] { return pair(static_cast<unsigned char>(s[0]), static_cast<unsigned char>(s[1])); };
    // A byte that starts no pair, alone: a lead byte whose pair is none is
    // a mark, and the next byte is read afresh.  False for a lead byte that
    // ends the text.
    const auto alone = [&] {
        const auto c = static_cast<unsigned char>(*s);
        if (s + 1 == end && cp932::is_lead(c)) return false;
        const uint32_t one = byte(c);
        at = put(at, one);
        marks += one == kMark;
        ++s;
        return true;
    };
    // While eight bytes are left: ASCII a word at a time, and up to four
    // pairs in a row straight from the table (the eight bytes hold them).
    for (const char* const words_end = end - begin >= 8 ? end - 7 : begin; s < words_end;) {
        if (static_cast<unsigned char>(*s) >= 0x80) {
            int pairs = 0;
            for (; pairs < 4; ++pairs) {
                const uint32_t two = pair_at();
                if (!two) break;
                at = put(at, two);
                s += 2;
            }
            if (!pairs) alone();
            continue;
        }
        memcpy(at, s, 8);
        const size_t ascii = ascii::before_flagged(ascii::word(s) & ascii::kTopBits);
        s += ascii;
        at += ascii;
    }
    // The last bytes one character at a time.
    while (s < end) {
        if (static_cast<unsigned char>(*s) < 0x80) {
            *at++ = *s++;
        } else if (const uint32_t two = s + 1 < end ? pair_at() : 0) {
            at = put(at, two);
            s += 2;
        } else if (!alone()) {
            break;
        }
    }
    from = s;
    marks_out += marks;
    return at;
}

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
