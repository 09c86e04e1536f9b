// What guides a reader: the edit distance and the near misses chosen from
// a small catalogue of the test's own, the config file's lines, and the
// label line that output for programs never counts as a hit.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/config.h"
#include "catalogue/records.h"
#include "search/near_miss.h"
#include "search/search.h"
#include "sj.h"
#include "text/cp932.h"
#include "text/fold.h"

namespace {

// CP932 to UTF-8, to compare with the fixtures.
std::string u8(const std::string& cp932_text) {
    std::string out;
    for (size_t i = 0, len; i < cp932_text.size(); i += len)
        utf8::encode(cp932::decode(cp932_text.data() + i, cp932_text.size() - i, len), out);
    return out;
}

std::u32string cps(const std::string& utf8_text) {
    std::u32string out;
    for (size_t i = 0, len; i < utf8_text.size(); i += len)
        out += utf8::decode(utf8_text.data() + i, utf8_text.size() - i, len);
    return out;
}

struct DistanceCase {
    const char* a;
    const char* b;
    size_t limit;
    size_t distance;  // limit + 1: more than the limit
};

const DistanceCase kDistances[] = {
    {"", "", 2, 0},
    {"宮沢賢治", "宮沢賢治", 2, 0},
    {"宮沢賢二", "宮沢賢治", 2, 1},            // one changed
    {"坊ちゃん", "坊っちゃん", 2, 1},          // one left out
    {"シエイクスピア", "シエクスピア", 2, 1},  // one too many
    {"kitten", "sitting", 3, 3},
    {"kitten", "sitting", 2, 3},  // past the limit
    {"abcdef", "uvwxyz", 2, 3},
    {"ab", "abcde", 2, 3},  // lengths alone are too far apart
    {"芥川竜之介", "芥川竜之", 1, 1},
    {"ab", "ba", 2, 2},  // no transpositions: two changes
};

TEST(NearMiss, EditDistance) {
    for (const DistanceCase& c : kDistances) {
        EXPECT_EQ(edit_distance(cps(c.a), cps(c.b), c.limit), c.distance) << c.a << " / " << c.b;
        EXPECT_EQ(edit_distance(cps(c.b), cps(c.a), c.limit), c.distance) << c.b << " / " << c.a;
    }
}

// Two edits, and fewer than half the keyword's characters.
TEST(NearMiss, Limit) {
    const size_t expected[] = {0, 0, 0, 1, 1, 2, 2, 2, 2, 2, 2};
    for (size_t n = 0; n < sizeof expected / sizeof expected[0]; ++n) EXPECT_EQ(near_miss_limit(n), expected[n]) << n;
}

// Column 1 is an author, 3 a title.
const char* const kRecords[][2] = {
    {"芥川 竜之介", "羅生門"},
    {"芥川 竜之介", "河童"},
    {"芥川 龍之介", "鼻"},  // folds as the two above: given once, as they are written
    {"宮沢 賢治", "注文の多い料理店"},
    {"宮沢 賢一", "雑記"},
    {"シェークスピア ウィリアム", "ハムレット"},
    {"夏目 漱石", "坊っちゃん"},
    {"某", "兄ちゃん"},
    {"某", "弟ちゃん"},
    {"某", "姉ちゃん"},
    {"某", "妹ちゃん"},
};

struct Table {
    std::string text;
    RecordTable table;
    Table() {
        text = sj("人物ID,著者名,作品ID,作品名,c4,翻訳者名等,c6,c7,c8,c9,c10,c11,c12,c13\r\n");
        int id = 0;
        for (const auto& r : kRecords)
            text += sj(std::to_string(++id) + "," + r[0] + ",w," + r[1] + ",k,,i,p,s,d,b,pub,e1,e2\r\n");
        load_records(text, table);
    }
};

struct NearCase {
    const char* keyword;  // folded before the choice
    std::vector<std::string> near;
};

const NearCase kNear[] = {
    {"芥川竜之助", {"芥川 竜之介"}},
    {"芥川 竜之助", {"芥川 竜之介"}},                             // the blank is nothing to folding
    {"宮沢賢二", {"宮沢 賢治", "宮沢 賢一"}},                     // equally near: the commoner first, then the first
    {"シェイクスピア", {"シェークスピア"}},                       // a part of a name
    {"しぇいくすぴあ", {"シェークスピア"}},                       // folded: hiragana, small kana
    {"シェークスピアウィリアン", {"シェークスピア ウィリアム"}},  // the whole name, one edit from it
    {"坊ちゃん", {"坊っちゃん", "兄ちゃん", "弟ちゃん"}},         // every character kept first; three at most
    {"作品石", {}},                                               // the labels are no texts to offer
    {"漱", {}},                                                   // too short to be near anything but itself
    {"ﾊﾑﾚｯﾄ", {"ハムレット"}},                                    // no edit: the plain search would not find it
    {"まるで違う言葉です", {}},
};

TEST(NearMiss, Choice) {
    Table t;
    for (const NearCase& c : kNear) {
        const std::string keyword = sj(c.keyword);
        std::vector<std::string> got;
        for (const std::string& text : near_misses(NearMissTexts(t.table), fold_cp932(keyword.data(), keyword.size())))
            got.push_back(u8(text));
        EXPECT_EQ(got, c.near) << c.keyword;
    }
}

TEST(NearMiss, AtMost) {
    Table t;
    const std::string keyword = fold_utf8("坊ちゃん");
    EXPECT_EQ(near_misses(NearMissTexts(t.table), keyword, 1).size(), 1u);
    EXPECT_TRUE(near_misses(NearMissTexts(t.table), keyword, 0).empty());
    EXPECT_TRUE(near_misses(NearMissTexts(t.table), "").empty());
}

// The label line is a hit of the dialogue, never of output for programs.
TEST(RecordsOnly, LabelLineIsNoHit) {
    Table t;
    for (bool loose : {false, true}) {
        Query q;
        q.keywords = {sj("作品")};
        q.loose = loose;
        EXPECT_EQ(count_hits(t.table, q), 1) << loose;
        q.records_only = true;
        EXPECT_EQ(count_hits(t.table, q), 0) << loose;
        q.keywords = {sj("羅生門")};
        EXPECT_EQ(count_hits(t.table, q), 1) << loose;
    }
    Query q;
    q.keywords = {"w"};
    EXPECT_EQ(count_hits(t.table, q), static_cast<int>(sizeof kRecords / sizeof kRecords[0]));
    q.records_only = true;
    EXPECT_EQ(count_hits(t.table, q), static_cast<int>(sizeof kRecords / sizeof kRecords[0]));
}

struct ConfigCase {
    const char* what;
    const char* text;
    std::vector<std::string> args;
    const char* error;  // empty: none
};

const ConfigCase kConfigs[] = {
    {"empty", "", {}, ""},
    {"comments and blank lines", "# mine\n\n   \n\t# indented\n", {}, ""},
    {"options", "--loose\n-u\n--no-log\n", {"--loose", "-u", "--no-log"}, ""},
    {"values after = or a blank",
     "--format=json\n--colour never\n--log  my log.txt \n",
     {"--format=json", "--colour", "never", "--log", "my log.txt"},
     ""},
    {"CR LF and blanks around", "  --loose  \r\n--brief\r\n", {"--loose", "--brief"}, ""},
    {"no line end at the end", "--loose", {"--loose"}, ""},
    {"shortened", "--loo\n", {"--loo"}, ""},
    {"unknown", "--loose\n\n--lose\n", {}, "F:3: unknown option '--lose'; try 'velmora --help'"},
    {"a keyword", "# x\n夏目\n", {}, "F:2: '夏目' is not an option (one option a line)"},
    {"--", "--\n", {}, "F:1: '--' is not an option (one option a line)"},
    {"a value missing", "--format\n", {}, "F:1: option '--format' needs text, json, csv or tsv; try 'velmora --help'"},
    {"a wrong value",
     "--format xml\n",
     {},
     "F:1: invalid argument 'xml' for '--format': text, json, csv or tsv; try 'velmora --help'"},
    {"two options on a line", "--loose --brief\n", {}, "F:1: unknown option '--loose --brief'; try 'velmora --help'"},
    {"help", "--help\n", {}, "F:1: '--help' is for the command line, not the config file"},
    {"version", "-V\n", {}, "F:1: '-V' is for the command line, not the config file"},
    {"update", "--update\n", {}, "F:1: '--update' is for the command line, not the config file"},
    {"no config", "--no-config\n", {}, "F:1: '--no-config' is for the command line, not the config file"},
    {"a control character", "--lo\x01se\n", {}, "F:1: unknown option '--lo\\x01se'; try 'velmora --help'"},
};

TEST(Config, Lines) {
    for (const ConfigCase& c : kConfigs) {
        std::vector<std::string> args;
        std::string error;
        const bool ok = parse_config(c.text, "F", args, error);
        EXPECT_EQ(ok, !*c.error) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        if (ok) {
            EXPECT_EQ(args, c.args) << c.what;
        }
    }
}

TEST(Config, WhichFile) {
    EXPECT_EQ(config_file(nullptr, ""), "");
    EXPECT_EQ(config_file("", "/home/u/.config/velmora"), "");  // set but empty: none
    EXPECT_EQ(config_file("/etc/v.conf", "/home/u/.config/velmora"), "/etc/v.conf");
    EXPECT_EQ(config_file(nullptr, "/x").substr(0, 2), "/x");
    EXPECT_NE(config_file(nullptr, "/x").find("config"), std::string::npos);
}

}  // namespace
