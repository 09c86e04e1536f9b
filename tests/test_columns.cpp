// Column names for --in: labels, English names, numbers, and the ones
// that name nothing.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "catalogue/columns.h"

namespace {

// A label's place gives both its number and its bit: 作品名, at index 3, is column 4 and 1u << 3.
const std::vector<std::string> kLabels = {
    "人物ID",   "著者名", "作品ID",       "作品名", "仮名遣い種別", "翻訳者名等",       "入力者名",
    "校正者名", "状態",   "状態の開始日", "底本名", "出版社名",     "入力に使用した版", "校正に使用した版"};

struct Case {
    const char* spec;
    uint16_t columns;  // 0: not understood
    // The one name the parser must report, "writer" out of "author,writer,title"; it is "" where
    // the name itself is empty, as after the comma of "author,".
    const char* unknown;
};

const Case kCases[] = {
    {"著者名", 1u << 1, ""},
    {"author", 1u << 1, ""},
    {"Author", 1u << 1, ""},
    {"TITLE", 1u << 3, ""},
    {"2", 1u << 1, ""},
    {"1", 1u << 0, ""},
    {"14", 1u << 13, ""},
    {"著者名,作品名", (1u << 1) | (1u << 3), ""},
    {"author, title ,translator", (1u << 1) | (1u << 3) | (1u << 5), ""},
    {"author,2", 1u << 1, ""},
    {"person-id,work-id,orthography,inputter,proofreader,status,status-date,source,publisher,input-edition,"
     "proof-edition",
     0x3FFF & ~((1u << 1) | (1u << 3) | (1u << 5)), ""},
    {"0", 0, "0"},
    {"15", 0, "15"},
    {"007", 0, "007"},
    {"", 0, ""},
    {"author,", 0, ""},
    {"writer", 0, "writer"},
    {"author,writer,title", 0, "writer"},
    {"著者", 0, "著者"},
    {"-1", 0, "-1"},
};

TEST(Columns, Names) {
    for (const Case& c : kCases) {
        // Neither starting value is one a case expects (14 columns reach only 0x3FFF), so a result
        // that parse_columns fails to set shows up as a mismatch.
        uint16_t columns = 0xFFFF;
        std::string unknown = "(unset)";
        const bool ok = parse_columns(c.spec, kLabels, columns, unknown);
        EXPECT_EQ(ok, c.columns != 0) << c.spec;
        // Only one output is compared per case: the mask after success, the reported name after
        // failure.
        if (ok)
            EXPECT_EQ(columns, c.columns) << c.spec;
        else
            EXPECT_EQ(unknown, c.unknown) << c.spec;
    }
}

TEST(Columns, ListForTheMessage) {
    const std::string list = column_list(kLabels);
    // Position 0 pins the start of the list, numbering from 1 included; the last entry may stand
    // anywhere.
    EXPECT_EQ(list.find("1 人物ID (person-id), 2 著者名 (author), "), 0u);
    EXPECT_NE(list.find("14 校正に使用した版 (proof-edition)"), std::string::npos);
}

}  // namespace
