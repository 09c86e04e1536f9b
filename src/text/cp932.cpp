#include "text/cp932.h"

#include <cstdint>

#include "text/chars.h"

namespace cp932_tables {
extern const uint16_t kDecode[60 * 189];
extern const uint8_t kEncodePage[256];
extern const uint16_t kEncode[][256];
}  // namespace cp932_tables

namespace cp932 {

namespace {
int lead_index(unsigned char c) {
    if (!is_lead(c)) return -1;
    return c <= 0x9F ? c - 0x81 : c - 0xE0 + 0x1F;
}
}  // namespace

char32_t decode(const char* s, size_t n, size_t& len) {
    const auto c = static_cast<unsigned char>(s[0]);
    len = 1;
    if (c < 0x80) return c;
    if (c >= 0xA1 && c <= 0xDF) return 0xFF61 + (c - 0xA1);  // half-width katakana
    const int lead = lead_index(c);
    if (lead < 0 || n < 2 || !is_trail(static_cast<unsigned char>(s[1]))) return kNone;
    len = 2;
    const uint16_t cp = cp932_tables::kDecode[lead * 189 + (static_cast<unsigned char>(s[1]) - 0x40)];
    return cp ? cp : kNone;
}

size_t encode(char32_t cp, char out[2]) {
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp > 0xFFFF) return 0;
    const uint8_t page = cp932_tables::kEncodePage[cp >> 8];
    const uint16_t code = page ? cp932_tables::kEncode[page - 1][cp & 0xFF] : 0;
    if (!code) return 0;
    if (code <= 0xFF) {
        out[0] = static_cast<char>(code);
        return 1;
    }
    out[0] = static_cast<char>(code >> 8);
    out[1] = static_cast<char>(code & 0xFF);
    return 2;
}

bool encode(char32_t cp, std::string& out) {
    char code[2];
    const size_t len = encode(cp, code);
    out.append(code, len);
    return len != 0;
}

}  // namespace cp932

namespace utf8 {

char32_t decode(const char* s, size_t n, size_t& len) {
    const auto* u = reinterpret_cast<const unsigned char*>(s);
    len = 1;
    const unsigned c = u[0];
    if (c < 0x80) return c;
    const size_t more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : 0;
    if (!more || n <= more) return cp932::kNone;
    // The second byte's range is narrower after E0, ED, F0 and F4: no
    // overlong form, surrogate or code point beyond U+10FFFF.
    const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
    if (u[1] < lo || u[1] > hi) return cp932::kNone;
    char32_t cp = c & (0x3F >> more);
    for (size_t i = 1; i <= more; ++i) {
        if ((u[i] & 0xC0) != 0x80) return cp932::kNone;
        cp = cp << 6 | (u[i] & 0x3F);
    }
    len = more + 1;
    return cp;
}

bool valid(const std::string& text) {
    for (size_t i = 0, len; i < text.size(); i += len)
        if (decode(text.data() + i, text.size() - i, len) == cp932::kNone) return false;
    return true;
}

char* put(char32_t cp, char* at) {
    if (cp == cp932::kNone) cp = 0xFFFD;
    if (cp < 0x80) {
        *at++ = static_cast<char>(cp);
    } else if (cp < 0x800) {
        *at++ = static_cast<char>(0xC0 | cp >> 6);
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *at++ = static_cast<char>(0xE0 | cp >> 12);
        *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | cp >> 18);
        *at++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        *at++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    return at;
}

void encode(char32_t cp, std::string& out) {
    char bytes[4];
    out.append(bytes, static_cast<size_t>(put(cp, bytes) - bytes));
}

}  // namespace utf8
