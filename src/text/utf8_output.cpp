#include "text/utf8_output.h"

#include <cstring>

#include "text/chars.h"
#include "text/cp932.h"

char* cp932_to_utf8(const char*& from, const char* end, char* at, size_t& marks_out) {
    using namespace cp932::to_utf8;
    // In locals: the writes through `at` could otherwise be to `from` or
    // `marks_out`, which the compiler would then load again after each.
    const char* s = from;
    size_t marks = 0;
    const char* const begin = s;
    // The entry of the pair at s, its trail byte there: 0 where it is none.
    const auto pair_at = [&s] {
        const unsigned lead = row(static_cast<unsigned char>(*s));
        return lead < kRows ? pair(lead, static_cast<unsigned char>(s[1])) : 0;
    };
    // A character that is not ASCII; false for a lead byte that ends the text.
    const auto other = [&] {
        const auto c = static_cast<unsigned char>(*s);
        if (row(c) < kRows) {
            if (s + 1 == end) return false;
            if (const uint32_t two = pair_at()) {
                at = put(at, two);
                s += 2;
                return true;
            }
        }
        // A byte alone: a lead byte whose pair is none is a mark, and the
        // next byte is read afresh.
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
            if (!pairs) other();
            continue;
        }
        memcpy(at, s, 8);
        const size_t ascii = ascii::before_flagged(ascii::word(s) & ascii::kTopBits);
        s += ascii;
        at += ascii;
    }
    while (s < end) {
        if (static_cast<unsigned char>(*s) < 0x80)
            *at++ = *s++;
        else if (!other())
            break;
    }
    from = s;
    marks_out += marks;
    return at;
}

size_t Utf8Output::convert(const char* in, size_t n, std::string& out) {
    using namespace cp932::to_utf8;
    // Written in place: no byte gives more than three (a half-width
    // katakana, a mark), nor does the held lead byte's pair; and room for
    // the bytes a word or an entry writes past its end.
    const size_t from = out.size();
    out.resize(from + 3 * (n + 1) + 8);
    char* at = &out[from];
    const char* s = in;
    const char* const end = in + n;
    size_t marks = 0;
    if (holding_ && s < end) {
        holding_ = false;
        const uint32_t entry = pair(row(static_cast<unsigned char>(held_)), static_cast<unsigned char>(*s));
        if (entry) {
            at = put(at, entry);
            ++s;
        } else {
            at = put(at, kMark);
            ++marks;
        }
    }
    at = cp932_to_utf8(s, end, at, marks);
    if (s < end) {  // its trail byte comes with the next piece
        held_ = *s;
        holding_ = true;
    }
    out.resize(static_cast<size_t>(at - out.data()));
    return marks;
}

size_t Utf8Output::finish(std::string& out) {
    if (!holding_) return 0;
    holding_ = false;
    utf8::encode(cp932::kNone, out);
    return 1;
}

std::unique_ptr<platform::TextConverter> outgoing_converter(platform::Encoding to) {
    if (to == platform::Encoding::utf8) return std::make_unique<Utf8Output>();
    return platform::output_converter(to);
}
