// The extended list beside the catalogue: romaji read as kana (a table of
// spellings), the list's CSV read in every form it comes in and refused
// when it is not the list, and loose searches that find records through
// the readings and romaji of the rows joined to them.
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "archive/zip_writer.h"
#include "catalogue/extended.h"
#include "catalogue/records.h"
#include "search/loose_index.h"
#include "search/search.h"
#include "sj.h"
#include "text/cp932.h"
#include "text/fold.h"
#include "text/romaji.h"

namespace {

struct Reading {
    const char* latin;
    const char* kana;  // "" when it is not romaji
};

const Reading kReadings[] = {
    {"rashomon", "ラショモン"},
    {"rashoumon", "ラショウモン"},
    {"rasyoumon", "ラショウモン"},
    {"rashōmon", "ラショーモン"},
    {"rashoomon", "ラショオモン"},
    {"rashohmon", "ラショーモン"},
    {"natsume", "ナツメ"},
    {"natume", "ナツメ"},
    {"soseki", "ソセキ"},
    {"chikuma", "チクマ"},
    {"tikuma", "チクマ"},
    {"fuji", "フジ"},
    {"huzi", "フジ"},
    {"jakku", "ジャック"},
    {"zyakku", "ジャック"},
    {"matcha", "マッチャ"},
    {"shimbun", "シンブン"},
    {"shinbun", "シンブン"},
    {"kan'i", "カンイ"},
    {"kani", "カニ"},
    {"konnichiha", "コンニチハ"},
    {"konnnichiha", "コンニチハ"},
    {"hon", "ホン"},
    {"honn", "ホン"},
    {"ohno", "オーノ"},
    {"oha", "オハ"},
    {"ltsu", "ッ"},
    {"xya", "ャ"},
    {"gin-ga", "ギンーガ"},
    {"ryuunosuke", "リュウノスケ"},
    {"akutagawa", "アクタガワ"},
    {"dazai", "ダザイ"},
    {"dostoevsky", ""},
    {"chekhov", ""},
    {"id", ""},
    {"123", ""},
    {"q", ""},
};

TEST(Romaji, ReadAsKana) {
    for (const Reading& r : kReadings) EXPECT_EQ(romaji_to_kana(r.latin), r.kana) << r.latin;
}

TEST(Romaji, LongVowelsLeftOut) {
    const char* const same[] = {"ラショウモン", "ラショーモン", "ラショモン", "ラショオモン"};
    for (const char* s : same) EXPECT_EQ(without_long_vowels(s), "ラショモン") << s;
    EXPECT_EQ(without_long_vowels("リュウノスケ"), "リュノスケ");
    EXPECT_EQ(without_long_vowels("ソウセキ"), "ソセキ");
    EXPECT_EQ(without_long_vowels("ドストエフスキー"), "ドストエフスキ");
    EXPECT_EQ(without_long_vowels("カウ"), "カウ");  // a, not o or u, before it
    EXPECT_EQ(without_long_vowels("オオキイ"), "オキイ");
    // Every spelling of a reading meets its kana.
    for (const char* latin : {"rashomon", "rashoumon", "rasyoumon", "rashōmon", "rashoomon", "rashohmon"})
        EXPECT_EQ(without_long_vowels(fold_utf8(romaji_to_kana(latin))), without_long_vowels(fold_utf8("らしょうもん")))
            << latin;
}

// The extended list's 55 labels, as the library's first line has them.
const char kHeader[] =
    "作品ID,作品名,作品名読み,ソート用読み,副題,副題読み,原題,初出,分類番号,文字遣い種別,作品著作権フラグ,公開日,"
    "最終更新日,図書カードURL,人物ID,姓,名,姓読み,名読み,姓読みソート用,名読みソート用,姓ローマ字,名ローマ字,"
    "役割フラグ,生年月日,没年月日,人物著作権フラグ,底本名1,底本出版社名1,底本初版発行年1,入力に使用した版1,"
    "校正に使用した版1,底本の親本名1,底本の親本出版社名1,底本の親本初版発行年1,底本名2,底本出版社名2,"
    "底本初版発行年2,入力に使用した版2,校正に使用した版2,底本の親本名2,底本の親本出版社名2,"
    "底本の親本初版発行年2,入力者,校正者,テキストファイルURL,テキストファイル最終更新日,"
    "テキストファイル符号化方式,テキストファイル文字集合,テキストファイル修正回数,XHTML/HTMLファイルURL,"
    "XHTML/HTMLファイル最終更新日,XHTML/HTMLファイル符号化方式,XHTML/HTMLファイル文字集合,"
    "XHTML/HTMLファイル修正回数";

// A row, every value quoted as the library writes them; `short_row` stops
// it after the 入力者 column, as rows of works without files do.
std::string row(const std::string& work, const std::string& title, const std::string& reading,
                const std::string& subtitle_reading, const std::string& person, const std::string& family,
                const std::string& given, const std::string& family_reading, const std::string& given_reading,
                const std::string& family_romaji, const std::string& given_romaji, bool short_row = false) {
    std::vector<std::string> v(55);
    v[0] = work;
    v[1] = title;
    v[2] = reading;
    v[5] = subtitle_reading;
    v[6] = "\"Quoted\" original";  // doubled quotes inside quotes
    v[7] = "「初出」, 1915";       // a comma inside quotes
    v[8] = "NDC 913";
    v[10] = "なし";
    v[13] = "https://www.aozora.gr.jp/cards/" + person + "/card" + work + ".html";
    v[14] = person;
    v[15] = family;
    v[16] = given;
    v[17] = family_reading;
    v[18] = given_reading;
    v[21] = family_romaji;
    v[22] = given_romaji;
    v[45] = "https://example.org/" + work + ".zip";
    std::string line;
    for (size_t i = 0; i < (short_row ? 44 : v.size()); ++i) {
        std::string quoted;
        for (char c : v[i]) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
        line += (i ? ",\"" : "\"") + quoted + "\"";
    }
    return line + "\r\n";
}

std::string extended_csv() {
    return std::string("\xEF\xBB\xBF") + kHeader + "\r\n" +
           row("000127", "羅生門", "らしょうもん", "", "000879", "芥川", "竜之介", "あくたがわ", "りゅうのすけ",
               "Akutagawa", "Ryunosuke") +
           row("000752", "坊っちゃん", "ぼっちゃん", "", "000148", "夏目", "漱石", "なつめ", "そうせき", "Natsume",
               "Soseki", true) +
           row("000456", "銀河鉄道の夜", "ぎんがてつどうのよる", "", "000081", "宮沢", "賢治", "みやざわ", "けんじ",
               "Miyazawa", "Kenji") +
           row("000999", "引用の話", "いんようのはなし", "ふくだい", "000879", "芥川", "竜之介", "あくたがわ",
               "りゅうのすけ", "Akutagawa", "Ryunosuke");
}

TEST(Extended, EveryForm) {
    const std::string utf8 = extended_csv();
    struct tm when = {};
    when.tm_year = 2025 - 1900;
    when.tm_mday = 2;
    const std::string forms[] = {utf8, utf8.substr(3), sj(utf8.substr(3)),
                                 zip_one_entry("list_person_all_extended_utf8.csv", utf8, when)};
    for (const std::string& form : forms) {
        std::string bytes = form;
        ExtendedList list;
        Edition edition;
        ASSERT_EQ(read_extended(bytes, list, edition), "");
        EXPECT_EQ(list.rows(), 4);
        EXPECT_EQ(list.lines, 5);
        const int32_t r = list.find("000127", "000879");
        ASSERT_EQ(r, 0);
        EXPECT_STREQ(list.field(r, kWorkReadingField), "らしょうもん");
        EXPECT_STREQ(list.field(r, kFirstPublishedField), "「初出」, 1915");
        EXPECT_STREQ(list.field(r, kGivenRomajiField), "Ryunosuke");
        EXPECT_STREQ(list.field(r, kTextUrlField), "https://example.org/000127.zip");
        EXPECT_STREQ(list.field(r, kXhtmlUrlField), "");
        const int32_t short_row = list.find("752", "148");
        ASSERT_EQ(short_row, 1);
        EXPECT_EQ(list.field(short_row, kTextUrlField), nullptr);
        EXPECT_STREQ(list.field(short_row, kGivenReadingField), "そうせき");
        EXPECT_STREQ(list.field(r, kOriginalTitleField), "\"Quoted\" original");
        EXPECT_STREQ(list.field(list.find("000999", "000879"), kSubtitleReadingField), "ふくだい");
        EXPECT_EQ(list.find_person("148"), 1);
        EXPECT_EQ(list.find("000127", "000148"), -1);
        EXPECT_EQ(list.find("x", "000879"), -1);
        EXPECT_EQ(list.labels[kCardUrlField], sj("図書カードURL"));
    }
    std::string bytes = forms[3];
    ExtendedList list;
    Edition edition;
    read_extended(bytes, list, edition);
    EXPECT_TRUE(edition.archived);
    EXPECT_EQ(edition.entry, "list_person_all_extended_utf8.csv");
}

// A row of the list with its values written raw, quotes and all: "v<c>"
// for each column not given, the row's IDs 000127 and 000879.
std::string raw_row(std::map<int, std::string> raw, int columns = 55) {
    raw.emplace(0, "\"000127\"");
    raw.emplace(14, "\"000879\"");
    std::string line;
    for (int c = 0; c < columns; ++c) {
        const auto v = raw.find(c);
        line += (c ? "," : "") + (v != raw.end() ? v->second : "\"v" + std::to_string(c) + "\"");
    }
    return line + "\r\n";
}

// Rows read a field at a time by the rules of the list's quoting, wherever
// a quote stands: a quote opens a field only at its start, a doubled one
// within it stands for one, what follows its closing quote is dropped, and
// a quote elsewhere is a character.  Each row is read behind titles of
// every length up to past 64 bytes, so that its quotes and separators fall
// on every side of wherever the reader steps.
TEST(Extended, QuotesWhereverTheyStand) {
    struct Case {
        const char* what;
        std::map<int, std::string> raw;
        const char* reading;    // 作品名読み, column 2
        const char* original;   // 原題, column 6
        const char* published;  // 初出, column 7
        const char* text_url;   // テキストファイルURL, column 45; null: the row is too short
        int columns = 55;
    };
    const Case cases[] = {
        {"quoted values", {}, "v2", "v6", "v7", "v45"},
        {"doubled quotes", {{6, "\"\"\"Q\"\" o\""}, {5, "\"a\"\"\""}}, "v2", "\"Q\" o", "v7", "v45"},
        {"a doubled quote alone", {{6, "\"\"\"\""}}, "v2", "\"", "v7", "v45"},
        {"empty quoted values", {{2, "\"\""}, {6, "\"\""}}, "", "", "v7", "v45"},
        {"a quote within an unquoted value", {{2, "ab\"c"}, {3, "d\"e"}}, "ab\"c", "v6", "v7", "v45"},
        {"what follows a closing quote", {{7, "\"初出\"1915"}, {3, "\"a\"b\"c"}}, "v2", "v6", "初出", "v45"},
        {"a quote after the closing one", {{6, "\"a\"b\"c"}}, "v2", "a", "v7", "v45"},
        {"commas within quotes", {{3, "\"a,b,c\""}, {7, "\"x, y\""}}, "v2", "v6", "x, y", "v45"},
        {"line feeds within quotes", {{7, "\"one\ntwo\""}, {27, "\"x\r\ny\""}}, "v2", "v6", "one\ntwo", "v45"},
        {"unquoted values", {{2, "yomi"}, {45, "https://e/1.zip"}}, "yomi", "v6", "v7", "https://e/1.zip"},
        {"a row ending in an unquoted value", {{45, "https://e/1.zip"}}, "v2", "v6", "v7", "https://e/1.zip", 46},
        {"a row too short for a value", {}, "v2", "v6", "v7", nullptr, 45},
    };
    for (const Case& c : cases) {
        for (int title = 0; title <= 70; ++title) {
            std::map<int, std::string> raw = c.raw;
            raw.emplace(1, "\"" + std::string(static_cast<size_t>(title), 'x') + "\"");
            // The row read between two plain ones.
            std::string bytes = std::string(kHeader) + "\r\n" + raw_row({{0, "\"1\""}}) + raw_row(raw, c.columns) +
                                raw_row({{0, "\"2\""}});
            ExtendedList list;
            Edition edition;
            ASSERT_EQ(read_extended(bytes, list, edition), "") << c.what;
            ASSERT_EQ(list.rows(), 3) << c.what;
            const int32_t r = list.find("000127", "000879");
            ASSERT_EQ(r, 1) << c.what << ", title " << title;
            EXPECT_STREQ(list.field(r, kWorkReadingField), c.reading) << c.what << ", title " << title;
            EXPECT_STREQ(list.field(r, kOriginalTitleField), c.original) << c.what << ", title " << title;
            EXPECT_STREQ(list.field(r, kFirstPublishedField), c.published) << c.what << ", title " << title;
            EXPECT_STREQ(list.field(r, kTextUrlField), c.text_url) << c.what << ", title " << title;
            EXPECT_EQ(list.find("1", "879"), 0);
            EXPECT_EQ(list.find("2", "879"), 2);
            EXPECT_STREQ(list.field(2, kXhtmlUrlField), "v50") << c.what << ", title " << title;
        }
    }
}

// Lines of nothing, or of one empty value, are no rows; a quote left open
// holds the rest of the text, up to its last line feed.
TEST(Extended, EmptyLinesAndAQuoteLeftOpen) {
    // The last row's 姓読み, column 17, opens a quote it never closes.
    std::string last = raw_row({{0, "\"2\""}}, 17);
    last.resize(last.size() - 2);
    std::string bytes = std::string(kHeader) + "\r\n" + raw_row({}) + "\r\n\"\"\r\n\n" + last + ",\"open,\"\"\r\n";
    ExtendedList list;
    Edition edition;
    ASSERT_EQ(read_extended(bytes, list, edition), "");
    EXPECT_EQ(list.rows(), 2);
    EXPECT_EQ(list.lines, 6);
    EXPECT_EQ(list.find("000127", "000879"), 0);
    const int32_t open = list.find("2", "879");
    ASSERT_EQ(open, 1);
    EXPECT_STREQ(list.field(open, kFamilyReadingField), "open,\"\r");
    EXPECT_EQ(list.field(open, kGivenReadingField), nullptr);
}

TEST(Extended, NotTheList) {
    struct Bad {
        std::string bytes;
        const char* problem;
    };
    const Bad cases[] = {
        {"", "the file is empty"},
        {"\xEF\xBB\xBF"
         "a,b,c\r\n",
         "its first line is not the labels of the extended list"},
        {"\xEF\xBB\xBF"
         "作品ID,作品名\r\n\"1\",\"x\"\r\n",
         "its first line lacks labels of the extended list"},
        {"\xEF\xBB\xBF"
         "作品ID,人物ID\r\n",
         "its first line lacks labels of the extended list"},
        {"人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,状態の開始日,底本名,出版社名,"
         "入力に使用した版,校正に使用した版\r\n",
         "this is the person/work list; --extended takes the extended list list_person_all_extended_utf8.zip"},
        {"PK\3\4 cut", nullptr},
    };
    for (const Bad& c : cases) {
        std::string bytes = c.bytes;
        ExtendedList list;
        Edition edition;
        const std::string problem = read_extended(bytes, list, edition);
        if (c.problem)
            EXPECT_EQ(problem, c.problem) << c.bytes;
        else
            EXPECT_NE(problem, "") << c.bytes;
        EXPECT_EQ(list.rows(), 0);
    }
}

// A catalogue whose records the extended list above describes, and one it
// does not (r5), which readings never find.
struct Joined {
    std::string text;
    RecordTable table;
    ExtendedList list;
    Joined() {
        text =
            sj("人物ID,著者名,作品ID,作品名,c4,翻訳者名等,c6,c7,c8,c9,c10,c11,c12,c13\r\n"
               "000879,芥川 竜之介,000127,羅生門,k,,i,p,s,d,b,pub,e1,e2\r\n"
               "000148,夏目 漱石,000752,坊っちゃん,k,,i,p,s,d,b,pub,e1,e2\r\n"
               "000081,宮沢 賢治,000456,銀河鉄道の夜,k,,i,p,s,d,b,pub,e1,e2\r\n"
               "000879,芥川 竜之介,000999,引用の話,k,,i,p,s,d,b,pub,e1,e2\r\n"
               "000001,無名 氏,000127,羅生門異聞,k,,i,p,s,d,b,pub,e1,e2\r\n");
        load_records(text, table);
        std::string bytes = extended_csv();
        Edition edition;
        EXPECT_EQ(read_extended(bytes, list, edition), "");
    }
};

struct Ids : Report {
    std::vector<std::string> ids;
    bool mark = false;
    std::vector<Matches> matches;
    void hit(int, const data*, const data* rec) override { ids.push_back(rec->str[2]); }
    void count(int) override {}
    bool shows_matches() const override { return mark; }
    void marked_hit(int number, const data* labels, const data* rec, const Matches& m) override {
        hit(number, labels, rec);
        matches.push_back(m);
    }
};

struct ReadingCase {
    std::vector<std::string> keywords;  // UTF-8
    uint16_t columns;
    std::vector<std::string> works;  // the hits' work IDs
};

const uint16_t kReading = 1u << kReadingBit, kRomaji = 1u << kRomajiBit;

const ReadingCase kReadingCases[] = {
    {{"らしょうもん"}, kAllColumns, {"000127"}},
    {{"ラショウモン"}, kAllColumns, {"000127"}},
    {{"ﾗｼｮｳﾓﾝ"}, kAllColumns, {"000127"}},
    {{"rashomon"}, kAllColumns, {"000127"}},
    {{"rasyoumon"}, kAllColumns, {"000127"}},
    {{"RASHOUMON"}, kAllColumns, {"000127"}},
    {{"らしょもん"}, kAllColumns, {}},  // kana are taken as written
    {{"ぎんがてつどうのよる"}, kAllColumns, {"000456"}},
    {{"gingatetsudounoyoru"}, kAllColumns, {"000456"}},
    {{"akutagawa"}, kAllColumns, {"000127", "000999"}},
    {{"あくたがわりゅうのすけ"}, kAllColumns, {"000127", "000999"}},
    {{"りゅうのすけあくたがわ"}, kAllColumns, {"000127", "000999"}},
    {{"ryunosukeakutagawa"}, kAllColumns, {"000127", "000999"}},
    {{"natsume", "soseki"}, kAllColumns, {"000752"}},
    {{"natsumesoseki"}, kAllColumns, {"000752"}},
    {{"Soseki"}, kRomaji, {"000752"}},
    {{"soseki"}, kReading, {"000752"}},
    {{"soseki"}, 1u << kAuthorColumn, {}},
    {{"なつめ"}, kRomaji, {}},
    {{"ふくだい"}, kReading, {"000999"}},
    {{"芥川", "rashomon"}, kAllColumns, {"000127"}},
    {{"らしょうもん"}, kCatalogueColumns, {}},
};

TEST(Extended, LooseSearchThroughReadings) {
    Joined j;
    const SearchIndex index(j.table, &j.list);
    for (const ReadingCase& c : kReadingCases) {
        Query q;
        q.loose = true;
        q.columns = c.columns;
        for (const std::string& k : c.keywords) {
            q.keywords.push_back(cp932_stand_in(k));
            q.folded.push_back(fold_utf8(k));
        }
        Ids hits;
        search(index, q, hits);
        EXPECT_EQ(hits.ids, c.works) << c.keywords[0] << " in " << c.columns;
        // Without the list, or limited to the catalogue's columns, or plain,
        // the search finds what it found before there were readings.
        Ids alone, catalogue_only, plain, plain_alone;
        search(j.table, q, alone);
        q.columns &= kCatalogueColumns;
        search(index, q, catalogue_only);
        EXPECT_EQ(alone.ids, catalogue_only.ids) << c.keywords[0];
        q.loose = false;
        search(index, q, plain);
        search(j.table, q, plain_alone);
        EXPECT_EQ(plain.ids, plain_alone.ids) << c.keywords[0];
    }
}

// A match through a reading marks nothing in the record's 14 values.
// A reading is folded as the catalogue's values are, through CP932 (a
// character CP932 lacks as "&#N;"), whichever way the folder takes: every
// kana-block character and printable ASCII between a kana and a letter.
TEST(Extended, ReadingsFoldedThroughCp932) {
    std::vector<char32_t> characters;
    for (char32_t c = 0x20; c < 0x7F; ++c) characters.push_back(c);
    for (char32_t c = 0x3000; c < 0x3100; ++c) characters.push_back(c);
    std::string catalogue =
        sj("人物ID,著者名,作品ID,作品名,c4,翻訳者名等,c6,c7,c8,c9,c10,c11,c12,c13\r\n"
           "000879,芥川 竜之介,000127,羅生門,k,,i,p,s,d,b,pub,e1,e2\r\n");
    RecordTable table;
    load_records(catalogue, table);
    for (char32_t c : characters) {
        std::string reading = "カ";
        utf8::encode(c, reading);
        reading += "a";
        std::string cp932;
        for (size_t i = 0, len; i < reading.size(); i += len) {
            const char32_t r = utf8::decode(reading.data() + i, reading.size() - i, len);
            if (!cp932::encode(r, cp932)) cp932 += "&#" + std::to_string(static_cast<unsigned>(r)) + ";";
        }
        const std::string folded = fold_cp932(cp932.data(), cp932.size());
        std::string quoted;
        for (char q : reading) quoted += q == '"' ? std::string("\"\"") : std::string(1, q);
        std::string bytes = std::string(kHeader) + "\r\n" + raw_row({{2, "\"" + quoted + "\""}});
        ExtendedList list;
        Edition edition;
        ASSERT_EQ(read_extended(bytes, list, edition), "");
        const FoldedReadings readings(table, list);
        const FoldedValues& works = readings.works();
        const size_t v = size_t(1) * kWorkSlots + kWorkReadingSlot;  // record 1's
        EXPECT_EQ(works.text().substr(works.value_start(v), works.value_start(v + 1) - works.value_start(v)),
                  folded + "\n")
            << std::hex << static_cast<unsigned>(c);
        const FoldedValues& sounds = readings.sounds();
        EXPECT_EQ(sounds.text().substr(sounds.value_start(v), sounds.value_start(v + 1) - sounds.value_start(v)),
                  without_long_vowels(folded) + "\n")
            << std::hex << static_cast<unsigned>(c);
    }
}

TEST(Extended, ReadingMatchesMarkNothing) {
    Joined j;
    const SearchIndex index(j.table, &j.list);
    Query q;
    q.loose = true;
    q.keywords = {"rashomon"};
    Ids hits;
    hits.mark = true;
    search(index, q, hits);
    ASSERT_EQ(hits.matches.size(), 1u);
    for (const auto& ranges : hits.matches[0].ranges) EXPECT_TRUE(ranges.empty());
}

}  // namespace
