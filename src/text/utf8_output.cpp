#include "text/utf8_output.h"

#include "text/chars.h"
#include "text/cp932.h"

namespace {

constexpr char kMark[] = "\xEF\xBF\xBD";  // U+FFFD

// Appends the UTF-8 form of cp (below U+10000) at `at`; returns the end.
char* put(char32_t cp, char* at) {
    if (cp < 0x80) {
        *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *at++ = static_cast<char>(0xC0 | cp >> 6);
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *at++ = static_cast<char>(0xE0 | cp >> 12);
        *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return at;
}

}  // namespace

size_t Utf8Output::convert(const char* in, size_t n, std::string& out) {
    size_t marks = 0;
    if (holding_ && n) {
        const char pair[2] = {held_, in[0]};
        holding_ = false;
        size_t len;
        const char32_t cp = cp932::decode(pair, 2, len);
        char utf8[4];
        if (cp == cp932::kNone) {
            out += kMark;
            ++marks;
        } else {
            out.append(utf8, static_cast<size_t>(put(cp, utf8) - utf8));
            ++in;
            --n;
        }
    }
    // Through a buffer on the stack, a character never more than three bytes.
    char chunk[4096];
    char* at = chunk;
    for (size_t i = 0; i < n;) {
        if (at > chunk + sizeof chunk - 3) {
            out.append(chunk, static_cast<size_t>(at - chunk));
            at = chunk;
        }
        const auto c = static_cast<unsigned char>(in[i]);
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 == n && cp932::is_lead(c)) {  // its trail byte comes with the next piece
            held_ = static_cast<char>(c);
            holding_ = true;
            break;
        }
        size_t len;
        const char32_t cp = cp932::decode(in + i, n - i, len);
        if (cp == cp932::kNone) {
            at = put(0xFFFD, at);
            ++marks;
            ++i;
        } else {
            at = put(cp, at);
            i += len;
        }
    }
    out.append(chunk, static_cast<size_t>(at - chunk));
    return marks;
}

size_t Utf8Output::finish(std::string& out) {
    if (!holding_) return 0;
    holding_ = false;
    out += kMark;
    return 1;
}

std::unique_ptr<platform::TextConverter> outgoing_converter(platform::Encoding to) {
    if (to == platform::Encoding::utf8) return std::make_unique<Utf8Output>();
    return platform::output_converter(to);
}
