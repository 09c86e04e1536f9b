// Queries of several keywords, limited to some columns, and folded: a
// table of queries over a small catalogue of the test's own, each with the
// records it must find; then every query again against a plain reading of
// each record, and the matches a marking report is given.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "search/search.h"
#include "sj.h"
#include "text/cp932.h"
#include "text/fold.h"

namespace {

// Column 0 is each record's id; 1 an author, 3 a title, 5 a translator.
const char* const kRecords[][4] = {
    {"r1", "芥川 竜之介", "羅生門", ""},
    {"r2", "ポー エドガー・アラン", "黒猫", "佐々木 直次郎"},
    {"r3", "宮澤 賢治", "銀河鐵道の夜", ""},
    {"r4", "昭和", "ABC", ""},                          // 和 is 0x98 0x61: "a" inside it
    {"r5", "ﾄﾞｽﾄｴﾌｽｷｰ ﾌｮｰﾄﾞﾙ", "罪と罰", "米川 正夫"},  // half-width katakana
    {"r6", "芥川 龍之介", "河童", ""},
    {"r7", "いすゞ 一", "ＩＤ", ""},
    {"r8", "夏目 漱石", "芥川龍之介君", ""},
};

struct Table {
    std::string text;
    RecordTable table;
    Table() {
        text = "id,writer,c2,title,c4,translator,c6,c7,c8,c9,c10,c11,c12,c13\r\n";
        for (const auto& r : kRecords)
            text += sj(std::string(r[0]) + "," + r[1] + ",w," + r[2] + ",k," + r[3] + ",i,p,s,d,b,pub,e1,e2\r\n");
        load_records(text, table);
    }
};

// The ids of the hits, and the matches each was given.
struct Collect : Report {
    bool mark = false;
    std::vector<std::string> ids;
    std::vector<Matches> matches;
    void hit(int, const data*, const data* rec) override { ids.push_back(rec->str[0]); }
    void count(int hits) override { EXPECT_EQ(hits, static_cast<int>(ids.size())); }
    bool shows_matches() const override { return mark; }
    void marked_hit(int number, const data* labels, const data* rec, const Matches& m) override {
        hit(number, labels, rec);
        matches.push_back(m);
    }
};

constexpr uint16_t kAuthor = 1u << 1, kTitle = 1u << 3;

struct QueryCase {
    std::vector<std::string> keywords;  // UTF-8
    bool loose;
    uint16_t columns;
    std::vector<std::string> ids;
};

const QueryCase kQueries[] = {
    // Loose: blanks ignored, old and new forms, both kana, width, case.
    {{"芥川竜之介"}, true, kAuthor, {"r1", "r6"}},
    {{"芥川竜之介"}, true, kAllColumns, {"r1", "r6", "r8"}},
    {{"芥川竜之介"}, false, kAllColumns, {}},
    {{"宮沢賢治"}, true, kAllColumns, {"r3"}},
    {{"鉄道"}, true, kTitle, {"r3"}},
    {{"ドストエフスキー"}, true, kAuthor, {"r5"}},
    {{"ﾄﾞｽﾄｴﾌｽｷｰ"}, false, kAllColumns, {"r5"}},
    {{"どすとえふすきー"}, true, kAllColumns, {"r5"}},
    {{"フョードルドストエフスキー"}, true, kAuthor, {"r5"}},  // given name first
    {{"エドガーアランポー"}, true, kAuthor, {"r2"}},
    {{"ポーエドガー"}, true, kAuthor, {"r2"}},
    {{"アランポー"}, true, kAuthor, {"r2"}},
    {{"直次郎佐々木"}, true, 1u << 5, {"r2"}},
    {{"イスヾ"}, true, kAuthor, {"r7"}},
    {{"id"}, true, kTitle, {"r7"}},
    {{"abc"}, true, kAllColumns, {"r4"}},
    {{"abc"}, false, kAllColumns, {}},
    // No match inside a double-byte character, folded or not.
    {{"a"}, false, kAuthor, {}},
    {{"a"}, true, kAuthor, {}},
    // A name is also read given name first, so a match may run from the
    // one into the other that way round, but not the other way.
    {{"夫米"}, true, 1u << 5, {"r5"}},
    {{"正夫川"}, true, 1u << 5, {}},
    // Every keyword, in the chosen columns.
    {{"芥川", "羅生門"}, false, kAllColumns, {"r1"}},
    {{"芥川", "河童"}, false, kAllColumns, {"r6"}},
    {{"芥川", "河童"}, false, kAuthor, {}},
    {{"芥川", "竜之介"}, false, kAllColumns, {"r1"}},
    {{"芥川", "竜之介"}, true, kAllColumns, {"r1", "r6", "r8"}},
    {{"竜之介", "芥川", "君"}, true, kAllColumns, {"r8"}},
    {{"羅生門", "zzz"}, false, kAllColumns, {}},
    {{"r"}, false, 1u << 0, {"r1", "r2", "r3", "r4", "r5", "r6", "r7", "r8"}},
    {{"id"}, false, 1u << 0, {"id"}},  // the label line is a record too
};

Query query_of(const QueryCase& c) {
    Query q;
    for (const std::string& k : c.keywords) q.keywords.push_back(sj(k));
    q.loose = c.loose;
    q.columns = c.columns;
    return q;
}

std::string describe(const QueryCase& c) {
    std::string s = c.loose ? "loose" : "plain";
    for (const std::string& k : c.keywords) s += " " + k;
    return s + " in columns " + std::to_string(c.columns);
}

TEST(Queries, FindTheirRecords) {
    Table t;
    for (const QueryCase& c : kQueries) {
        Collect hits;
        search(t.table, query_of(c), hits);
        EXPECT_EQ(hits.ids, c.ids) << describe(c);
    }
}

// Keywords typed with characters CP932 lacks are searched folded.
TEST(Queries, FoldedKeywordsTypedInUtf8) {
    Table t;
    Query q;
    q.loose = true;
    q.keywords = {cp932_stand_in("芥川龍之介")};
    q.folded = {fold_utf8("芥川龍之介")};
    Collect hits;
    search(t.table, q, hits);
    EXPECT_EQ(hits.ids, (std::vector<std::string>{"r1", "r6", "r8"}));
}

// The search's leaps from keyword to keyword find what a plain look at
// every record finds, for every pair of keywords of the table's values.
TEST(Queries, EveryPairAgainstEachRecord) {
    Table t;
    const std::vector<std::string> words = {"芥川", "竜之介", "羅生門", "r", "ID", "河童", "漱石", "i", "w", "2", "ﾄﾞ"};
    for (const std::string& a : words) {
        for (const std::string& b : words) {
            for (uint16_t columns : {kAllColumns, kAuthor, static_cast<uint16_t>(kAuthor | kTitle)}) {
                Query q;
                q.keywords = {sj(a), sj(b)};
                q.columns = columns;
                Collect hits;
                search(t.table, q, hits);
                std::vector<std::string> expected;
                for (int32_t l = 0; l < t.table.n_num; ++l) {
                    const data* rec = t.table.data0[l];
                    bool all = true;
                    for (const std::string& k : q.keywords) {
                        bool found = false;
                        for (int j = 0; j < kColumns; ++j)
                            found |= (columns >> j & 1) && rec->str[j] && occurs(rec->str[j], k);
                        all &= found;
                    }
                    if (all) expected.push_back(rec->str[0]);
                }
                EXPECT_EQ(hits.ids, expected) << a << " " << b << " in " << columns;
            }
        }
    }
}

// A keyword that folds to nothing matches nowhere (the dialogue never
// searches one).
TEST(Queries, FoldedToNothingFindsNothing) {
    Table t;
    for (const char* k : {"・", "　", "･"}) {
        Query q;
        q.loose = true;
        q.keywords = {sj(k)};
        Collect hits;
        search(t.table, q, hits);
        EXPECT_TRUE(hits.ids.empty()) << k;
    }
}

using Range = std::pair<uint32_t, uint32_t>;

// The bytes of each match, in the value as it stands.
TEST(Queries, MatchesGivenToAMarkingReport) {
    Table t;
    struct MarkCase {
        std::vector<std::string> keywords;
        bool loose;
        int record;  // index into the hits
        int column;
        std::vector<Range> ranges;
    };
    const MarkCase cases[] = {
        // 芥川 竜之介: both parts, not the blank between them.
        {{"芥川竜之介"}, true, 0, 1, {{0, 4}, {5, 11}}},
        // Given name first: the match runs over both parts, in their places.
        {{"アランポー"}, true, 0, 1, {{0, 4}, {15, 21}}},
        // ﾄﾞ is two bytes folded into one character.
        {{"ドス"}, true, 0, 1, {{0, 3}}},
        // Long-vowel marks, which folding ignores, are shown with the
        // character before them: ポー whole, エドガー as one.
        {{"エドガ"}, true, 0, 1, {{5, 13}}},
        {{"ポエドガアラン"}, true, 0, 1, {{0, 4}, {5, 13}, {15, 21}}},
        // Every occurrence of every keyword, touching ones as one.
        {{"芥川", "竜之介"}, false, 0, 1, {{0, 4}, {5, 11}}},
        {{"r"}, false, 1, 0, {{0, 1}}},  // r1, after the label line, whose labels hold r
    };
    for (const MarkCase& c : cases) {
        Query q;
        for (const std::string& k : c.keywords) q.keywords.push_back(sj(k));
        q.loose = c.loose;
        Collect hits;
        hits.mark = true;
        search(t.table, q, hits);
        ASSERT_GT(hits.matches.size(), static_cast<size_t>(c.record)) << c.keywords[0];
        EXPECT_EQ(hits.matches[c.record].ranges[c.column], c.ranges) << c.keywords[0];
    }
}

TEST(StandIn, WhatTheTranscriptHolds) {
    const std::pair<const char*, const char*> cases[] = {
        {"芥川", "芥川"}, {"森鷗外", "森鴎外"},  // 鷗 is not in CP932; its folded form is
        {"𠮷野", "〓野"},                        // nor is 𠮷, and nothing of its class
        {"ABC", "ABC"},   {"ǅ", "〓"},
    };
    for (const auto& c : cases) EXPECT_EQ(cp932_stand_in(c.first), sj(c.second)) << c.first;
}

// The transcript's form finds what was typed.
TEST(StandIn, FoldsAsTyped) {
    for (const char* k : {"森鷗外", "芥川龍之介", "ＩＤ"})
        EXPECT_EQ(fold_cp932(cp932_stand_in(k).data(), cp932_stand_in(k).size()), fold_utf8(k)) << k;
}

// CP932 text folds as its UTF-8 form does.
TEST(Fold, Cp932AsUtf8) {
    for (const char* k : {"芥川 竜之介", "ﾄﾞｽﾄｴﾌｽｷｰ", "いすゞ", "ＡＢＣ", "ΑΒΓ", "ЖИЗНЬ", "宮澤・賢治", "ｶﾞｷﾞｸﾞ"}) {
        const std::string s = sj(k);
        EXPECT_EQ(fold_cp932(s.data(), s.size()), fold_utf8(k)) << k;
    }
}

}  // namespace
