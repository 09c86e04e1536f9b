// CP932 text on its way to a UTF-8 terminal: whatever pieces the output is
// flushed in, each character comes out whole, and bytes that are no CP932
// character show as U+FFFD without stopping the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output.h"
#include "platform.h"

namespace {

const std::string kMark = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* name;
    std::vector<std::string> pieces;  // written and flushed one after another
    std::string shown;
};

const Case kCases[] = {
    {"character whole", {"\x93\xC7"}, "\xE8\xAA\xAD"},                           // 読
    {"character split between flushes", {"\x93", "\xC7"}, "\xE8\xAA\xAD"},
    {"split after a finished character", {"\x82\xA0\x93", "\xC7"}, "\xE3\x81\x82\xE8\xAA\xAD"},
    {"0x5C as a trail byte", {"\x95", "\\"}, "\xE8\xA1\xA8"},                    // 表
    {"0x5C alone", {"\\"}, "\\"},
    {"wave dash", {"\x81\x60"}, "\xEF\xBD\x9E"},                                  // U+FF5E
    {"half-width katakana", {"\xB1\xDF"}, "\xEF\xBD\xB1\xEF\xBE\x9F"},
    {"unassigned double-byte code", {"\x85\x40"}, kMark + "@"},
    {"lead byte before a line end", {"\x93\n"}, kMark + "\r\n"},
    {"lead byte at the very end", {"A\x93"}, "A" + kMark},
    {"colour sequence among the text", {"\x1b[95;40m\x82\xA0\x1b[0m"}, "\x1b[95;40m\xE3\x81\x82\x1b[0m"},
};

TEST(TerminalText, ShownInUtf8) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        auto converter = platform::output_converter(platform::Encoding::utf8);
        if (!converter) GTEST_SKIP() << "this system's terminal takes CP932 as it is";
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
}

}  // namespace
