// The keyword search over tables where records with values joined outside
// the text (quoted commas) lie among text hits: every hit comes once, in
// the order of the catalogue, whichever of the two sources found it.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/output.h"
#include "output/text_reports.h"
#include "search/search.h"
#include "text/messages.h"

namespace {

// Record kinds by the value in column 1.
enum Kind { kPlain, kJoinedMiss, kJoinedHit, kJoinedText, kTextLate };
const char* const kValue[] = {"a", "p,q", "W,Z", "KW,1", "KW"};

struct Catalogue {
    std::string text;
    std::vector<std::vector<std::string>> values;  // each record's values, unquoted
};

// A label line, then `lines` records: most of the first three quarters
// hold joined values, one in five of them holding "W,Z" and one in seven
// "KW,1"; "KW" stands alone in the text of the last quarter only.
Catalogue catalogue(int lines) {
    Catalogue c;
    c.text = "L0,L1,L2,L3,L4,L5,L6,L7,L8,L9,L10,L11,L12,L13\r\n";
    c.values.push_back({});
    for (int i = 1; i <= lines; ++i) {
        Kind kind = i > lines * 3 / 4 ? (i % 9 == 0 ? kTextLate : kPlain)
                    : i % 5 == 0      ? kJoinedHit
                    : i % 7 == 0      ? kJoinedText
                    : i % 2 == 0      ? kJoinedMiss
                                      : kPlain;
        std::string id = "r" + std::to_string(i), value = kValue[kind];
        c.text += id + ",\"" + value + "\",x,y,z\r\n";
        c.values.push_back({id, value});
    }
    return c;
}

// The ids of the hits in the transcript, in the order written.
std::vector<std::string> transcript_ids(const std::string& log) {
    std::vector<std::string> ids;
    const std::string label = std::string(msg::kOpen) + "L0" + msg::kClose;
    for (size_t at = 0; (at = log.find(label, at)) != std::string::npos;) {
        at += label.size();
        ids.push_back(log.substr(at, log.find(' ', at) - at));  // a space parts the transcript's pairs
    }
    return ids;
}

struct SearchCase {
    const char* keyword;
    const char* what;
};

void PrintTo(const SearchCase& c, std::ostream* os) { *os << c.keyword << ": " << c.what; }

class JoinedAmongText : public ::testing::TestWithParam<SearchCase> {};

TEST_P(JoinedAmongText, HitsOnceEachInOrder) {
    const std::string keyword = GetParam().keyword;
    Catalogue c = catalogue(4000);
    std::vector<std::string> expected;
    for (const auto& rec : c.values)
        for (const std::string& v : rec)
            if (v.find(keyword) != std::string::npos) {
                expected.push_back(rec[0]);
                break;
            }

    RecordTable table;
    load_records(c.text, table);
    ASSERT_GT(table.joined_value_record.size(), 1000u);
    std::string screen, log;
    Output console(&screen), transcript(&log);
    int hits;
    {
        CConsole cnsl(console, nullptr);
        hits = search_and_report(table, keyword, cnsl, console, &transcript);
    }
    transcript.flush();
    EXPECT_EQ(hits, static_cast<int>(expected.size()));
    EXPECT_EQ(transcript_ids(log), expected);
    const std::string found(msg::kFound, sizeof msg::kFound - 2);  // without its line end
    EXPECT_NE(log.find(std::to_string(expected.size()) + found), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Keywords, JoinedAmongText,
                         ::testing::Values(SearchCase{"W,Z", "only in joined values"},
                                           SearchCase{"KW", "in joined values and the text after them"},
                                           SearchCase{"nowhere", "in no record"},
                                           SearchCase{"r3", "in the text of plain and joined records"}),
                         [](const ::testing::TestParamInfo<SearchCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

}  // namespace
