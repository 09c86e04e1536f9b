/*
 * Converts single characters between code points, CP932 and UTF-8. The CP932 directions look up
 * tables and UTF-8 output is built by shifting bits. Decoding sets a length even on failure, so a
 * caller can step past bad bytes; a missing CP932 form shows as length 0, which the string version
 * of encode turns into false.
 */
#include "text/cp932.h"

#include <algorithm>

#include "text/chars.h"

namespace cp932 {

namespace {
int lead_index(unsigned char c) {
    if (!is_lead(c)) return -1;
    // Joins the two lead ranges into rows 0 to 59: 0x9F gives 30, 0xE0 gives 31, 0xFC gives 59.
    return c <= 0x9F ? c - 0x81 : c - 0xE0 + 0x1F;
}
}  // namespace

char32_t decode(const char* s, size_t n, size_t& len) {
    const auto c = static_cast<unsigned char>(s[0]);
    len = 1;
    if (c < 0x80) return c;
    if (c >= 0xA1 && c <= 0xDF) return 0xFF61 + (c - 0xA1);  // half-width katakana
    const int lead = lead_index(c);
    // len is still 1 here, so the byte after a broken lead byte is read again as a character of
    // its own.
    if (lead < 0 || n < 2 || !is_trail(static_cast<unsigned char>(s[1]))) return kNone;
    len = 2;
    const uint16_t cp = cp932_tables::kDecode[lead * 189 + (static_cast<unsigned char>(s[1]) - 0x40)];
    return cp ? cp : kNone;
}

bool encode(char32_t cp, std::string& out) {
    char code[2];
    const size_t len = encode(cp, code);
    out.append(code, len);
    return len != 0;
}

size_t encode_incoming(char32_t cp, char out[2]) {
    if (const size_t len = encode(cp, out)) return len;
    const uint32_t* begin = cp932_tables::kOneWay;
    const uint32_t* end = begin + cp932_tables::kOneWayCount;
    // With its low half zero, the key sorts at or before the entry for cp. Above U+FFFF the shift
    // drops high bits, but the comparison with the whole cp then fails.
    const uint32_t* p = std::lower_bound(begin, end, cp << 16);
    return p != end && *p >> 16 == cp ? put_code(static_cast<uint16_t>(*p), out) : 0;
}

}  // namespace cp932

namespace utf8 {

bool valid(const std::string& text) {
    for (size_t i = 0, len; i < text.size(); i += len)
        if (decode(text.data() + i, text.size() - i, len) == cp932::kNone) return false;
    return true;
}

char* put(char32_t cp, char* at) {
    // Replaced first, or kNone would fall through to the four-byte form.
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
