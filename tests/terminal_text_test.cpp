// CP932 text on its way to a UTF-8 or EUC-JP terminal: whatever pieces the
// output is flushed in, each character comes out whole, and bytes that are
// no CP932 character show as a mark without stopping the text.  And typed
// text on its way to CP932: each character the conversion lacks is counted.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "output/output.h"
#include "platform/platform.h"

namespace {

const std::string kMark = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* name;
    std::vector<std::string> pieces;  // written and flushed one after another
    std::string shown;
};

const Case kCases[] = {
    {"character whole", {"\x93\xC7"}, "\xE8\xAA\xAD"},  // 読
    {"character split between flushes", {"\x93", "\xC7"}, "\xE8\xAA\xAD"},
    {"split after a finished character", {"\x82\xA0\x93", "\xC7"}, "\xE3\x81\x82\xE8\xAA\xAD"},
    {"0x5C as a trail byte", {"\x95", "\\"}, "\xE8\xA1\xA8"},  // 表
    {"0x5C alone", {"\\"}, "\\"},
    {"wave dash", {"\x81\x60"}, "\xEF\xBD\x9E"},  // U+FF5E
    {"half-width katakana", {"\xB1\xDF"}, "\xEF\xBD\xB1\xEF\xBE\x9F"},
    {"unassigned double-byte code", {"\x85\x40"}, kMark + "@"},
    {"lead byte before a line end", {"\x93\n"}, kMark + "\r\n"},
    {"lead byte at the very end", {"A\x93"}, "A" + kMark},
    {"colour sequence among the text", {"\x1b[95;40m\x82\xA0\x1b[0m"}, "\x1b[95;40m\xE3\x81\x82\x1b[0m"},
};

const std::string kGeta = "\xA2\xAE";  // EUC-JP has no U+FFFD

const Case kEucJpCases[] = {
    {"character whole", {"\x82\xA0"}, "\xA4\xA2"},  // あ
    {"character split between flushes", {"\x82", "\xA0"}, "\xA4\xA2"},
    {"half-width katakana", {"\xB1"}, "\x8E\xB1"},
    {"a character EUC-JP lacks is one mark",
     {"\x87\x40"
      "A"},
     kGeta + "A"},  // ①
    {"unassigned double-byte code", {"\x85\x40"}, kGeta + "@"},
    {"lead byte at the very end", {"A\x93"}, "A" + kGeta},
};

void check_shown(platform::Encoding to, const Case& c) {
    SCOPED_TRACE(c.name);
    auto converter = platform::output_converter(to);
    if (!converter && to == platform::Encoding::eucjp) return;  // Windows has none: its consoles take UTF-16
    ASSERT_TRUE(converter);
    std::string shown;
    {
        Output out(&shown, platform::Colour::none, std::move(converter));
        for (const std::string& piece : c.pieces) {
            out.write(piece);
            out.flush();
        }
    }
    EXPECT_EQ(c.shown, shown);
}

TEST(TerminalText, ShownInUtf8) {
    for (const Case& c : kCases) check_shown(platform::Encoding::utf8, c);
}

TEST(TerminalText, ShownInEucJp) {
    for (const Case& c : kEucJpCases) check_shown(platform::Encoding::eucjp, c);
}

struct TypedCase {
    const char* name;
    platform::Encoding from;
    std::string typed;
    std::string cp932;
    size_t marks;
};

const TypedCase kTyped[] = {
    {"Japanese", platform::Encoding::utf8, "\xE9\x9D\x92\xE7\xA9\xBA", "\x90\xC2\x8B\xF3", 0},  // 青空
    {"full-width tilde", platform::Encoding::utf8, "\xEF\xBD\x9E", "\x81\x60", 0},
    {"a character CP932 lacks is one mark", platform::Encoding::utf8, "caf\xC3\xA9", "caf?", 1},  // é
    {"outside the 16-bit plane", platform::Encoding::utf8, "\xF0\x9F\x98\x80", "?", 1},
    {"a byte that starts no character", platform::Encoding::utf8,
     "a\xFF"
     "b",
     "a?b", 1},
    {"a character cut short", platform::Encoding::utf8, "\xE6\x9C", "??", 2},
    {"EUC-JP", platform::Encoding::eucjp, "\xC0\xC4\xB6\xF5", "\x90\xC2\x8B\xF3", 0},
    {"EUC-JP from JIS X 0212", platform::Encoding::eucjp, "\x8F\xAB\xB1", "?", 1},  // é
};

TEST(TerminalText, TypedToCp932) {
    for (const TypedCase& c : kTyped) {
        SCOPED_TRACE(c.name);
        auto converter = platform::input_converter(c.from);
        if (!converter && c.from == platform::Encoding::eucjp) continue;
        ASSERT_TRUE(converter);
        std::string cp932;
        size_t marks = converter->convert(c.typed.data(), c.typed.size(), cp932);
        marks += converter->finish(cp932);
        EXPECT_EQ(c.cp932, cp932);
        EXPECT_EQ(c.marks, marks);
    }
}

}  // namespace
