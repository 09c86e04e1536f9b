// The CP932 and UTF-8 codec: characters both ways, the bytes that start no
// character, every code of the table read back, and the converters of text
// going out and coming in against the system's.
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mixed_text.h"
#include "platform/platform.h"
#include "text/cp932.h"
#include "text/utf8_input.h"
#include "text/utf8_output.h"

namespace {

struct CodecCase {
    const char* what;
    std::string cp932;  // one character, or a byte that starts none
    char32_t code;
    size_t len;
};

const CodecCase kCp932Cases[] = {
    {"ASCII", "A", U'A', 1},
    {"a control character", "\x01", 0x01, 1},
    {"half-width katakana", "\xB1", U'ｱ', 1},
    {"half-width voiced mark", "\xDE", U'ﾞ', 1},
    {"hiragana", "\x82\xA0", U'あ', 2},
    {"kanji", "\x88\x9F", U'亜', 2},
    {"a trail byte in the ASCII range", "\x83\x40", U'ァ', 2},
    {"the ideographic space", "\x81\x40", U'　', 2},
    {"a circled digit (NEC row 13)", "\x87\x40", U'①', 2},
    {"an IBM extension", "\xFA\x40", U'ⅰ', 2},
    {"the wave dash as Windows maps it", "\x81\x60", U'～', 2},
    {"a lead byte with no trail", "\x88", cp932::kNone, 1},
    {"a lead byte before a byte that trails nothing", "\x88\x7F", cp932::kNone, 1},
    {"a pair that means nothing", "\x85\x40", cp932::kNone, 2},
    {"0x80", "\x80", cp932::kNone, 1},
    {"0xA0", "\xA0", cp932::kNone, 1},
    {"0xFD", "\xFD", cp932::kNone, 1},
};

class Cp932 : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Cp932, DecodesAndEncodes) {
    const CodecCase& c = GetParam();
    size_t len = 0;
    EXPECT_EQ(cp932::decode(c.cp932.data(), c.cp932.size(), len), c.code);
    EXPECT_EQ(len, c.len);
    if (c.code == cp932::kNone) return;
    std::string back;
    ASSERT_TRUE(cp932::encode(c.code, back));
    EXPECT_EQ(back, c.cp932);
}

INSTANTIATE_TEST_SUITE_P(Characters, Cp932, ::testing::ValuesIn(kCp932Cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(Cp932, EveryCodeReadsBackAsItsCharacter) {
    int codes = 0;
    for (int lead = 0x81; lead <= 0xFC; ++lead) {
        for (int trail = 0x40; trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
            size_t len = 0;
            const char32_t cp = cp932::decode(pair, 2, len);
            if (cp == cp932::kNone) continue;
            ++codes;
            std::string back;
            ASSERT_TRUE(cp932::encode(cp, back)) << std::hex << lead << ' ' << trail;
            EXPECT_EQ(cp932::decode(back.data(), back.size(), len), cp);
        }
    }
    EXPECT_GT(codes, 7000);  // JIS X 0208 alone has 6,879 characters
}

TEST(Cp932, CharactersItLacksHaveNoForm) {
    std::string out;
    for (char32_t cp : {U'鷗', U'𠮷', U'€', char32_t{0xFFFD}}) EXPECT_FALSE(cp932::encode(cp, out));
    EXPECT_EQ(out, "");
}

const CodecCase kUtf8Cases[] = {
    {"ASCII", "A", U'A', 1},
    {"two bytes", "\xC3\xA9", U'é', 2},
    {"three bytes", "\xE8\x8A\xA5", U'芥', 3},
    {"four bytes", "\xF0\xA0\xAE\xB7", U'𠮷', 4},
    {"a lone continuation byte", "\x80", cp932::kNone, 1},
    {"an overlong form", "\xC0\xAF", cp932::kNone, 1},
    {"an overlong three-byte form", "\xE0\x80\xAF", cp932::kNone, 1},
    {"a surrogate", "\xED\xA0\x80", cp932::kNone, 1},
    {"beyond U+10FFFF", "\xF4\x90\x80\x80", cp932::kNone, 1},
    {"cut short", "\xE8\x8A", cp932::kNone, 1},
    {"a missing continuation", "\xE8\x41\x41", cp932::kNone, 1},
};

class Utf8 : public ::testing::TestWithParam<CodecCase> {};

TEST_P(Utf8, DecodesAndEncodes) {
    const CodecCase& c = GetParam();
    size_t len = 0;
    EXPECT_EQ(utf8::decode(c.cp932.data(), c.cp932.size(), len), c.code);
    EXPECT_EQ(len, c.len);
    std::string back;
    utf8::encode(c.code, back);
    EXPECT_EQ(back, c.code == cp932::kNone ? "\xEF\xBF\xBD" : c.cp932);
}

INSTANTIATE_TEST_SUITE_P(Characters, Utf8, ::testing::ValuesIn(kUtf8Cases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// Well-formed UTF-8 as the standard's table of byte ranges gives it, one
// lead byte's row at a time: what decode must say of every sequence.
char32_t decode_by_table(const unsigned char* u, size_t n, size_t& len) {
    len = 1;
    if (u[0] < 0x80) return u[0];
    const size_t more = u[0] >= 0xC2 && u[0] <= 0xDF   ? 1
                        : u[0] >= 0xE0 && u[0] <= 0xEF ? 2
                        : u[0] >= 0xF0 && u[0] <= 0xF4 ? 3
                                                       : 0;
    if (!more || n <= more) return cp932::kNone;
    const unsigned lo = u[0] == 0xE0 ? 0xA0 : u[0] == 0xF0 ? 0x90 : 0x80;
    const unsigned hi = u[0] == 0xED ? 0x9F : u[0] == 0xF4 ? 0x8F : 0xBF;
    if (u[1] < lo || u[1] > hi) return cp932::kNone;
    char32_t cp = u[0] & (0x3F >> more);
    for (size_t i = 1; i <= more; ++i) {
        if (u[i] < 0x80 || u[i] > 0xBF) return cp932::kNone;
        cp = cp << 6 | (u[i] & 0x3F);
    }
    len = more + 1;
    return cp;
}

TEST(Utf8, EveryLeadAndSecondByteAsTheTable) {
    // The third and fourth bytes matter only as continuation bytes or not,
    // and at the ends of their range.
    const unsigned char later[] = {0x00, 0x7F, 0x80, 0xBF, 0xC0, 0xFF};
    for (unsigned first = 0; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second)
            for (const unsigned char third : later)
                for (const unsigned char fourth : later)
                    for (size_t n = 1; n <= 4; ++n) {
                        const unsigned char u[4] = {static_cast<unsigned char>(first),
                                                    static_cast<unsigned char>(second), third, fourth};
                        size_t len = 0, expected_len = 0;
                        const char32_t expected = decode_by_table(u, n, expected_len);
                        ASSERT_EQ(utf8::decode(reinterpret_cast<const char*>(u), n, len), expected)
                            << std::hex << first << " " << second << " " << +third << " " << +fourth << " n " << n;
                        ASSERT_EQ(len, expected_len) << std::hex << first << " " << second << " n " << n;
                    }
}

}  // namespace

namespace {

// Text through a converter in the given pieces, then its end: the output
// and the marks.
std::pair<std::string, size_t> through(platform::TextConverter& converter, const std::vector<std::string>& pieces) {
    std::string out;
    size_t marks = 0;
    for (const std::string& piece : pieces) marks += converter.convert(piece.data(), piece.size(), out);
    marks += converter.finish(out);
    return {out, marks};
}

}  // namespace

// The program's own UTF-8 output gives what the system's converter gives
// (glibc's iconv here) for every byte and every pair, whole or cut between
// two pieces, with ASCII after it.
TEST(Utf8Output, AsTheSystemConverterForEveryPair) {
    const std::unique_ptr<platform::TextConverter> system = platform::output_converter(platform::Encoding::utf8);
    ASSERT_NE(system, nullptr);
    Utf8Output own;
    size_t compared = 0;
    for (int a = 0; a < 256; ++a) {
        for (int b = a < 0x80 ? 255 : 0; b < 256; ++b) {
            std::string text(1, static_cast<char>(a));
            if (a >= 0x80) text += static_cast<char>(b);
            for (const std::vector<std::string>& pieces :
                 {std::vector<std::string>{text}, {text + "x"}, {text.substr(0, 1), text.substr(1) + "x"}}) {
                ASSERT_EQ(through(own, pieces), through(*system, pieces)) << std::hex << a << " " << b;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 3 * 128 * 256u);
}

// The same over a long text of every pair amid runs of ASCII, in pieces of
// many sizes: the marks and the characters held from one piece to the next
// wherever they fall in the words taken at once.
TEST(Utf8Output, AsTheSystemConverterOverMixedTextInPieces) {
    const std::string text = mixed_cp932(25);
    for (const size_t most : {size_t{1}, size_t{9}, size_t{100}, size_t{5000}, size_t{1} << 16}) {
        std::vector<std::string> pieces;
        uint32_t size = 1;
        for (size_t at = 0; at < text.size(); at += pieces.back().size()) {
            size = size * 7 + 3;  // sizes from 1 to `most`, in no order
            pieces.push_back(text.substr(at, size % most + 1));
        }
        const std::unique_ptr<platform::TextConverter> system = platform::output_converter(platform::Encoding::utf8);
        Utf8Output own;
        const auto expected = through(*system, pieces);
        EXPECT_GT(expected.second, 5000u);  // marks among them
        EXPECT_TRUE(through(own, pieces) == expected) << most;
    }
}

// The program's own UTF-8 input gives what the system's converter gives
// (glibc's iconv here) for every character, whole, after ASCII and cut
// between two pieces: the characters CP932 lacks marked, and those that
// other mappings give to its codes (WAVE DASH) taken to them.
TEST(Utf8Input, AsTheSystemConverterForEveryCharacter) {
    const std::unique_ptr<platform::TextConverter> system = platform::input_converter(platform::Encoding::utf8);
    ASSERT_NE(system, nullptr);
    Utf8Input own;
    size_t taken = 0;
    for (char32_t c = 0; c <= 0x10FFFF; c += c < 0x10000 ? 1 : 97) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        std::string text;
        utf8::encode(c, text);
        for (const std::vector<std::string>& pieces :
             {std::vector<std::string>{text},
              {"x" + text + "y"},
              {text.substr(0, 1), text.substr(1) + "y"},
              {text.substr(0, text.size() - 1), text.substr(text.size() - 1)}}) {
            const auto expected = through(*system, pieces);
            ASSERT_EQ(through(own, pieces), expected) << std::hex << static_cast<uint32_t>(c);
            taken += expected.second == 0;
        }
    }
    EXPECT_GT(taken, 4 * 7000u);  // CP932's characters among them
}

// The same for every byte from 0x80 with every byte after it, then a byte
// that continues or one that does not, whole and cut after each byte: the
// stray bytes, overlong forms, surrogates and characters cut short.
TEST(Utf8Input, AsTheSystemConverterForEveryByteThatStartsNoCharacter) {
    const std::unique_ptr<platform::TextConverter> system = platform::input_converter(platform::Encoding::utf8);
    Utf8Input own;
    for (int a = 0x80; a < 0x100; ++a) {
        for (int b = 0; b < 0x100; ++b) {
            for (const char* rest : {"", "\x80", "\xBFx", "\x80\x80"}) {
                const std::string text = std::string{static_cast<char>(a), static_cast<char>(b)} + rest;
                for (size_t cut = 0; cut <= text.size(); ++cut) {
                    const std::vector<std::string> pieces{text.substr(0, cut), text.substr(cut)};
                    ASSERT_EQ(through(own, pieces), through(*system, pieces))
                        << std::hex << a << " " << b << " " << rest << " cut " << cut;
                }
            }
        }
    }
}
