#include "text/utf8_input.h"

#include "text/cp932.h"

namespace {

// A lead byte's length as glibc reads UTF-8: four bytes from 0xF0 to 0xF7,
// beyond U+10FFFF too (one character CP932 lacks), 0 for a byte that
// starts none.
size_t lead_length(unsigned c) {
    return c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF7 ? 4 : 0;
}

// The range of the byte after lead byte c: none starts an overlong form
// or a surrogate.
bool second_fits(unsigned c, unsigned second) {
    const unsigned low = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const unsigned high = c == 0xED ? 0x9F : 0xBF;
    return second >= low && second <= high;
}

// Of n bytes at s that utf8::decode takes for no character: how many make
// one character that CP932 lacks (a code point beyond U+10FFFF), 0 where
// the first starts none, or -1 where they start a character cut short.
long unknown_character(const unsigned char* s, size_t n) {
    const size_t length = lead_length(s[0]);
    if (!length) return 0;
    for (size_t i = 1; i < length; ++i) {
        if (i == n) return -1;
        if (i == 1 ? !second_fits(s[0], s[1]) : (s[i] & 0xC0) != 0x80) return 0;
    }
    return static_cast<long>(length);
}

}  // namespace

size_t Utf8Input::convert(const char* in, size_t n, std::string& out) {
    std::string joined;
    if (!held_.empty()) {
        joined.swap(held_);
        joined.append(in, n);
        in = joined.data();
        n = joined.size();
    }
    size_t marks = 0;
    for (size_t i = 0, len; i < n; i += len) {
        const char32_t cp = utf8::decode(in + i, n - i, len);
        if (cp == cp932::kNone) {
            const long whole = unknown_character(reinterpret_cast<const unsigned char*>(in) + i, n - i);
            if (whole < 0) {
                held_.assign(in + i, n - i);
                break;
            }
            len = whole ? static_cast<size_t>(whole) : 1;
        }
        // Language tags say nothing a CP932 text could: left out, as
        // glibc's iconv leaves them.
        if (cp >= 0xE0000 && cp <= 0xE007F) continue;
        char code[2];
        const size_t made = cp == cp932::kNone ? 0 : cp932::encode_incoming(cp, code);
        if (made) {
            out.append(code, made);
        } else {
            out += '?';
            ++marks;
        }
    }
    return marks;
}

size_t Utf8Input::finish(std::string& out) {
    const size_t marks = held_.size();
    out.append(marks, '?');
    held_.clear();
    return marks;
}

std::unique_ptr<platform::TextConverter> incoming_converter(platform::Encoding from) {
    if (from == platform::Encoding::utf8) return std::make_unique<Utf8Input>();
    return platform::input_converter(from);
}
