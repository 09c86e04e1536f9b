// The output writer (line ends, colours, write errors), the console's
// colour words, and the keyword reader.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "output/cconsole.h"
#include "output/output.h"
#include "session/dialogue.h"
#include "text/utf8_output.h"

namespace {

using platform::Colour;

// Each LF as CR LF, written out the plain way.
std::string crlf(const std::string& s) {
    std::string out;
    for (char ch : s) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

std::string collect(const std::vector<std::string>& writes, Colour colour = Colour::none) {
    std::string mem;
    Output out(&mem, colour);
    for (const std::string& w : writes) out.write(w);
    EXPECT_TRUE(out.flush());
    return mem;
}

struct LineEndCase {
    const char* what;
    std::vector<std::string> writes;
    std::string expected;
};

const LineEndCase kLineEnds[] = {
    {"nothing", {}, ""},
    {"no line feed", {"abc"}, "abc"},
    {"one line", {"abc\n"}, "abc\r\n"},
    {"line feeds only", {"\n\n"}, "\r\n\r\n"},
    {"a CR before the LF stays and gains another", {"a\r\n"}, "a\r\r\n"},
    {"a lone CR is left alone", {"\x93\xC7\r"}, "\x93\xC7\r"},
    {"the LF in a write of its own", {"a", "\n", "b"}, "a\r\nb"},
    {"NUL bytes pass", {std::string("x\0\ny", 4)}, std::string("x\0\r\ny", 5)},
};

void PrintTo(const LineEndCase& c, std::ostream* os) { *os << c.what; }

class LineEnds : public ::testing::TestWithParam<LineEndCase> {};

TEST_P(LineEnds, EveryLineFeedBecomesCrLf) {
    SCOPED_TRACE(GetParam().what);
    EXPECT_EQ(collect(GetParam().writes), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Writes, LineEnds, ::testing::ValuesIn(kLineEnds));

// The same writes with plain line feeds asked for: every byte as written.
TEST(LineEnds, PlainLineFeedsStayAsWritten) {
    for (const LineEndCase& c : kLineEnds) {
        SCOPED_TRACE(c.what);
        std::string mem, expected;
        Output out(&mem);
        out.plain_line_feeds();
        for (const std::string& w : c.writes) {
            out.write(w);
            expected += w;
        }
        EXPECT_TRUE(out.flush());
        EXPECT_EQ(mem, expected);
    }
}

// More than one 64 KiB block, with line feeds at and around the block's
// edges, in one write and in pieces whose ends fall at odd places.
std::string big_text() {
    std::string s;
    for (size_t len : {65533u, 1u, 0u, 65536u, 70000u, 3u}) {
        s += std::string(len, 'x');
        s += '\n';
    }
    return s;
}

std::vector<std::string> pieces(const std::string& s, size_t size) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size(); i += size) out.push_back(s.substr(i, size));
    return out;
}

TEST(Output, LineFeedsAcrossBlocks) {
    const std::string text = big_text();
    EXPECT_TRUE(collect({text}) == crlf(text));
    EXPECT_TRUE(collect(pieces(text, 4097)) == crlf(text));
    EXPECT_TRUE(collect(pieces(text, 65535)) == crlf(text));
}

std::string file_contents(FILE* f) {
    std::string s;
    char buf[4096];
    off_t at = 0;
    ssize_t n;
    while ((n = pread(fileno(f), buf, sizeof buf, at)) > 0) {
        s.append(buf, static_cast<size_t>(n));
        at += n;
    }
    return s;
}

TEST(Output, ToAFile) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    const std::string text = big_text();
    Output out(f, Colour::none, false);
    for (const std::string& p : pieces(text, 10007)) out.write(p);
    out.number(-42);
    EXPECT_TRUE(out.flush());
    EXPECT_TRUE(file_contents(f) == crlf(text) + "-42");
    EXPECT_TRUE(out.close());
}

// A file is handed whole blocks that end where a block of it ends, however
// its text came (pieces, whole hits written in place, a flush in between),
// converted to UTF-8 or not, and nothing is lost or repeated on the way.
TEST(Output, AFileTakesWholeBlocksAtItsBlocks) {
    // Letters, and a kanji (亜) that becomes three bytes in UTF-8, cut
    // between pieces now and then.
    std::string text;
    for (size_t i = 0; text.size() < 300000; ++i)
        text += i % 7 ? std::string(1, static_cast<char>('a' + i % 26)) : "\x88\x9F";
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "as written");
        FILE* f = tmpfile();
        ASSERT_NE(f, nullptr);
        Output out(f, Colour::none, false, utf8 ? outgoing_converter(platform::Encoding::utf8) : nullptr);
        out.write("header\n");
        EXPECT_TRUE(out.flush());  // the file is now off its blocks by 8 bytes
        size_t sizes_seen = 0;
        for (size_t i = 0, n = 1; i < text.size(); i += n, n = n % 997 + 13) {
            const std::string piece = text.substr(i, n);
            if (i % 2) {
                out.piece(piece.data(), piece.size());
            } else {
                char* at = out.room(piece.size());
                ASSERT_NE(at, nullptr);
                memcpy(at, piece.data(), piece.size());
                out.took(piece.size());
            }
            struct stat st;
            ASSERT_EQ(fstat(fileno(f), &st), 0);
            const size_t size = static_cast<size_t>(st.st_size);
            if (size > 8) {
                EXPECT_EQ(size % 65536, 0u) << size;
                ++sizes_seen;
            }
        }
        EXPECT_GT(sizes_seen, 0u);
        EXPECT_TRUE(out.flush());
        const std::string written = "header\r\n" + text;
        std::string expected = written;
        if (utf8) {
            Utf8Output converter;
            ASSERT_TRUE(platform::convert_whole(converter, written, expected));
        }
        EXPECT_TRUE(file_contents(f) == expected);
        EXPECT_TRUE(out.close());
    }
}

// Numbers by hand, two digits a step: each count of digits, the steps'
// edges, and the ends of the range.
TEST(Output, DecimalNumbers) {
    for (long n :
         {0L,     1L,     9L,     10L,     11L,         99L, 100L, 101L,  999L,         1000L,    1001L,   9999L,
          10000L, 12345L, 99999L, 100000L, 2147483647L, -1L, -10L, -100L, -2147483648L, LONG_MAX, LONG_MIN}) {
        char text[24];
        EXPECT_EQ(std::string(text, put_decimal(text, n)), std::to_string(n));
    }
}

TEST(Output, ImmediateOutputIsNotHeldBack) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    Output out(f, Colour::ansi, true);
    out.colour(0xCF, nullptr);
    EXPECT_EQ(file_contents(f), "\x1b[97;101m");
    out.write("\x93\xC7\r");  // ends in a CR, no LF: the loading message
    EXPECT_EQ(file_contents(f), "\x1b[97;101m\x93\xC7\r");
    out.write("total: ");
    out.number(3);
    out.write("\n");
    EXPECT_EQ(file_contents(f), "\x1b[97;101m\x93\xC7\rtotal: 3\r\n");
    EXPECT_TRUE(out.close());
}

TEST(Output, OtherOutputIsWrittenInBlocks) {
    FILE* f = tmpfile();
    ASSERT_NE(f, nullptr);
    Output out(f, Colour::none, false);
    out.write("line\n");
    EXPECT_EQ(file_contents(f), "");
    EXPECT_TRUE(out.flush());
    EXPECT_EQ(file_contents(f), "line\r\n");
    EXPECT_TRUE(out.close());
}

TEST(Output, WriteErrorsAreRemembered) {
    FILE* f = fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    Output out(f, Colour::none, false);
    out.write("a line\n");
    EXPECT_FALSE(out.failed());  // still in the buffer
    EXPECT_FALSE(out.flush());
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), ENOSPC);
    out.write(std::string(200000, 'z'));  // later writes are dropped, the first error kept
    EXPECT_FALSE(out.flush());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(out.close());
}

TEST(Output, WriteErrorInALargeWrite) {
    FILE* f = fopen("/dev/full", "wb");
    if (!f) GTEST_SKIP() << "no /dev/full";
    Output out(f, Colour::none, false);
    out.write(std::string(300000, 'z'));  // spills whole blocks on its own
    EXPECT_TRUE(out.failed());
    EXPECT_EQ(out.error(), ENOSPC);
    EXPECT_FALSE(out.close());
}

// ---- Colours.

struct ColourCase {
    uint16_t attr;
    const char* ansi;
};

// 0x07 is the console's ordinary colours; otherwise the console's blue and
// red bits trade places and the intensity bit picks the bright range.
const ColourCase kColours[] = {
    {0xCF, "\x1b[97;101m"},                         // H_WHITE on H_RED
    {0x0D, "\x1b[95;40m"},                          // H_PURPLE on L_BLACK
    {0x07, "\x1b[0m"},                              // L_WHITE on L_BLACK
    {0x70, "\x1b[30;47m"},                          // black on white is not the ordinary colours
    {0x0F, "\x1b[97;40m"},  {0x01, "\x1b[34;40m"},  // blue
    {0x04, "\x1b[31;40m"},                          // red
    {0x06, "\x1b[33;40m"},                          // red + green: yellow
    {0x03, "\x1b[36;40m"},                          // blue + green: cyan
    {0x2F, "\x1b[97;42m"},                          // green, in the same place in both
    {0x9A, "\x1b[92;104m"}, {0x00, "\x1b[30;40m"},
};

void PrintTo(const ColourCase& c, std::ostream* os) { *os << "attribute 0x" << std::hex << c.attr << std::dec; }

class Colours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(Colours, AnsiSequence) { EXPECT_EQ(ansi_sequence(GetParam().attr), GetParam().ansi); }

TEST_P(Colours, ModesOfOutput) {
    const ColourCase& c = GetParam();
    std::string ansi, none, native;
    {
        Output a(&ansi, Colour::ansi), n(&none, Colour::none), v(&native, Colour::native);
        for (Output* out : {&a, &n, &v}) {
            out->write("x");
            out->colour(c.attr, nullptr);
            out->write("y\n");
        }
    }
    EXPECT_EQ(ansi, std::string("x") + c.ansi + "y\r\n");
    EXPECT_EQ(none, "xy\r\n");
    EXPECT_EQ(native, "xy\r\n");  // the console's own attributes; nothing in the text
}

INSTANTIATE_TEST_SUITE_P(Attributes, Colours, ::testing::ValuesIn(kColours));

struct SetColorCase {
    WORD fg, bg;
    const char* ansi;
};

// The attribute is fg + bg * 16 cut to 16 bits: an addition, not nibbles
// side by side.
const SetColorCase kSetColor[] = {
    {H_WHITE, H_RED, "\x1b[97;101m"},    // 0xCF
    {H_PURPLE, L_BLACK, "\x1b[95;40m"},  // 0x0D
    {L_WHITE, L_BLACK, "\x1b[0m"},       // 0x07
    {0x1F, 0x01, "\x1b[97;42m"},         // 0x2F: 0x1F + 0x10, not 0x1F | 0x10
    {L_WHITE, 0x1000, "\x1b[0m"},        // 0x07: bg * 16 is cut off
    {0xFFFF, 0x0001, "\x1b[97;40m"},     // 0x000F
};

void PrintTo(const SetColorCase& c, std::ostream* os) { *os << "SetColor(" << c.fg << ", " << c.bg << ")"; }

class SetColor : public ::testing::TestWithParam<SetColorCase> {};

TEST_P(SetColor, AttributeWord) {
    const SetColorCase& c = GetParam();
    std::string mem;
    {
        Output out(&mem, Colour::ansi);
        CConsole cnsl(out, nullptr);
        cnsl.SetColor(c.fg, c.bg);
    }  // the console flushes its output as it goes
    EXPECT_EQ(mem, c.ansi);
}

INSTANTIATE_TEST_SUITE_P(Words, SetColor, ::testing::ValuesIn(kSetColor));

// ---- Keywords.

std::vector<std::string> keywords_of(const std::string& input) {
    FILE* f = tmpfile();
    EXPECT_NE(f, nullptr);
    if (!f) return {};
    fwrite(input.data(), 1, input.size(), f);
    rewind(f);
    KeywordReader reader(f);
    std::vector<std::string> words;
    std::string w = "stale";
    while (reader.next(w)) words.push_back(w);
    EXPECT_FALSE(reader.next(w));  // the end stays the end
    fclose(f);
    return words;
}

struct KeywordCase {
    const char* what;
    std::string input;
    std::vector<std::string> words;
};

const std::string kFullWidthSpace = "\x81\x40";

const KeywordCase kKeywords[] = {
    {"empty input", "", {}},
    {"white space only", " \t\r\n\v\f", {}},
    {"one word and a line end", "abc\n", {"abc"}},
    {"input ends inside a word", "abc def", {"abc", "def"}},
    {"the six white-space bytes separate", "a b\tc\nd\ve\ff\rg", {"a", "b", "c", "d", "e", "f", "g"}},
    {"runs of white space", "  a \r\n\t b  \n\n", {"a", "b"}},
    {"the full-width space belongs to the word",
     "\x89\xC4" + kFullWidthSpace + "\x96\xDA " + kFullWidthSpace + "\n",
     {"\x89\xC4" + kFullWidthSpace + "\x96\xDA", kFullWidthSpace}},
    {"other bytes are no white space",
     "a\x85"
     "b\xA0"
     "c\x1F"
     "d\x7F"
     "e",
     {"a\x85"
      "b\xA0"
      "c\x1F"
      "d\x7F"
      "e"}},
    {"a NUL byte is kept", std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
    {"two keywords and end on one line", "abc\t\x8D\xEC end\n", {"abc", "\x8D\xEC", "end"}},
};

void PrintTo(const KeywordCase& c, std::ostream* os) { *os << c.what; }

class Keywords : public ::testing::TestWithParam<KeywordCase> {};

TEST_P(Keywords, Tokens) {
    SCOPED_TRACE(GetParam().what);
    EXPECT_EQ(keywords_of(GetParam().input), GetParam().words);
}

INSTANTIATE_TEST_SUITE_P(Inputs, Keywords, ::testing::ValuesIn(kKeywords));

TEST(Keywords, LongKeywordsAreTakenWhole) {
    std::string k513, k70000;
    for (int i = 0; i < 513; ++i) k513 += static_cast<char>('a' + i % 26);
    for (int i = 0; i < 70000; ++i) k70000 += static_cast<char>(i % 2 ? 'A' + i % 26 : '\x88');
    const std::vector<std::string> words = keywords_of(k513 + "\n" + k70000 + " end");
    ASSERT_EQ(words.size(), 3u);
    EXPECT_TRUE(words[0] == k513);
    EXPECT_TRUE(words[1] == k70000);
    EXPECT_EQ(words[2], "end");
}

struct EndCase {
    std::string word;
    bool ends;
};

const EndCase kEnds[] = {
    {"end", true},
    {"END", true},
    {"End", true},
    {"eNd", true},
    {"enD", true},
    {"ending", false},
    {"end.", false},
    {"en", false},
    {"", false},
    {"\x82\x85\x82\x8E\x82\x84", false},  // full-width "end"
    {"\x82\x65\x82\x6E\x82\x64", false},  // full-width "END"
    {std::string("end\0", 4), false},
};

// The word's bytes, those outside printable ASCII in hex.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << "word";
    for (unsigned char ch : c.word) {
        if (ch > ' ' && ch < 0x7F)
            *os << ' ' << ch;
        else
            *os << " 0x" << std::hex << static_cast<int>(ch) << std::dec;
    }
}

class Ends : public ::testing::TestWithParam<EndCase> {};

TEST_P(Ends, IsEnd) { EXPECT_EQ(is_end(GetParam().word), GetParam().ends); }

INSTANTIATE_TEST_SUITE_P(Words, Ends, ::testing::ValuesIn(kEnds));

}  // namespace
