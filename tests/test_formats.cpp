// The encoders of the formats for programs: JSON strings from CP932 bytes
// of any kind, the keys of a hit object, CSV and TSV fields and lines.
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"
#include "catalogue/extended.h"
#include "catalogue/records.h"
#include "mixed_text.h"
#include "output/cconsole.h"
#include "output/formats.h"
#include "output/output.h"
#include "output/text_reports.h"
#include "text/cp932.h"
#include "text/utf8_output.h"

namespace {

// One row: `in` holds CP932 bytes, `out` the whole JSON string expected for them in UTF-8, with
// its surrounding quotation marks.
struct Case {
    const char* what;
    std::string in;
    std::string out;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case; a
// failing row is then reported by its label instead of by a dump of the struct's bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class JsonStrings : public ::testing::TestWithParam<Case> {};

TEST_P(JsonStrings, AreValidUtf8Json) {
    std::string out;
    append_json_string(out, GetParam().in);
    EXPECT_EQ(out, GetParam().out);
}

const std::string kBad = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// Input that holds a NUL needs the std::string constructor with a length, as a plain literal would
// end at the NUL. In 81 22 the second byte cannot complete a pair, so 81 alone becomes U+FFFD and
// the quotation mark is read again as a character of its own and escaped. In 95 5C the 5C belongs
// to the kanji and must not be escaped as a reverse solidus.
INSTANTIATE_TEST_SUITE_P(
    Cp932, JsonStrings,
    ::testing::Values(Case{"empty", "", "\"\""}, Case{"ASCII", "Alice Smith", "\"Alice Smith\""},
                      Case{"quotation mark and reverse solidus", "a\"b\\c", "\"a\\\"b\\\\c\""},
                      Case{"named control characters", "\b\f\n\r\t", "\"\\b\\f\\n\\r\\t\""},
                      Case{"other control characters", std::string("\0\x01\x1F", 3), "\"\\u0000\\u0001\\u001f\""},
                      Case{"DEL needs no escape", "\x7F", "\"\x7F\""},
                      Case{"kana and kanji", "\x8A\xBF\x8E\x9A", "\"\xE6\xBC\xA2\xE5\xAD\x97\""},  // 漢字
                      Case{"a reverse solidus as second byte", "\x95\x5C", "\"\xE8\xA1\xA8\""},    // 表
                      Case{"a quotation mark is never a second byte", "\x81\x22", "\"" + kBad + "\\\"\""},
                      Case{"half-width katakana", "\xB1", "\"\xEF\xBD\xB1\""},  // ｱ
                      Case{"full-width space", "\x81\x40", "\"\xE3\x80\x80\""},
                      Case{"a first byte at the end", "a\x82", "\"a" + kBad + "\""},
                      Case{"bytes that start no character", "\x80\xA0\xFD\xFE\xFF",
                           "\"" + kBad + kBad + kBad + kBad + kBad + "\""},
                      Case{"a first byte before a line feed", "\x82\n", "\"" + kBad + "\\n\""},
                      Case{"brackets of the screen layout", "\x81y\x81z", "\"\xE3\x80\x90\xE3\x80\x91\""}));

struct CodePoint {
    char32_t cp;
    std::string out;
};

TEST(JsonCodePoints, EscapedOrUtf8) {
    const CodePoint cases[] = {
        {0x22, "\\\""},
        {0x5C, "\\\\"},
        {0x2F, "/"},
        {0x1B, "\\u001b"},
        {0xA5, "\xC2\xA5"},
        {0x3042, "\xE3\x81\x82"},
        {0x2028, "\xE2\x80\xA8"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {cp932::kNone, kBad},
    };
    for (const CodePoint& c : cases) {
        std::string out;
        append_json_code_point(out, c.cp);
        EXPECT_EQ(out, c.out) << std::hex << static_cast<uint32_t>(c.cp);
    }
}

// Every one- and two-byte string: the JSON string holds only well-formed
// UTF-8, no raw control character, and no quotation mark or reverse
// solidus that is not escaped.
TEST(JsonStringsOfAnyBytes, AreWellFormed) {
    for (int a = 0; a < 256; ++a)
        for (int b = -1; b < 256; ++b) {
            std::string in(1, static_cast<char>(a));
            if (b >= 0) in += static_cast<char>(b);
            std::string out;
            append_json_string(out, in);
            ASSERT_GE(out.size(), 2u);
            ASSERT_EQ(out.front(), '"');
            ASSERT_EQ(out.back(), '"');
            // The walk covers what lies between the outer quotation marks: `s` starts after the
            // first and `end` points at the last, so a bare quotation mark met on the way is an
            // error.
            const auto* s = reinterpret_cast<const unsigned char*>(out.data()) + 1;
            const auto* end = reinterpret_cast<const unsigned char*>(out.data()) + out.size() - 1;
            while (s < end) {
                SCOPED_TRACE(testing::Message() << a << " " << b);
                if (*s == '\\') {
                    // A reverse solidus right before the closing quotation mark would escape it
                    // and leave the string open.
                    ASSERT_LT(s + 1, end);
                    ASSERT_NE(std::string("\"\\/bfnrtu").find(static_cast<char>(s[1])), std::string::npos);
                    s += s[1] == 'u' ? 6 : 2;
                    continue;
                }
                ASSERT_GE(*s, 0x20);
                ASSERT_NE(*s, '"');
                // The number of continuation bytes that the first byte calls for. A stray
                // continuation byte (80 to BF), C0, C1 and anything above F4 give -1, which the
                // next assertion rejects.
                int more = *s < 0x80                  ? 0
                           : *s >= 0xC2 && *s <= 0xDF ? 1
                           : *s >= 0xE0 && *s <= 0xEF ? 2
                           : *s >= 0xF0 && *s <= 0xF4 ? 3
                                                      : -1;
                ASSERT_GE(more, 0);
                // A sequence may end right at the closing quotation mark but not reach over it;
                // checking this first keeps the loop below inside the string.
                ASSERT_LE(s + 1 + more, end);
                for (int k = 1; k <= more; ++k) ASSERT_EQ(s[k] & 0xC0, 0x80);
                s += 1 + more;
            }
        }
}

// A JSON string as one character at a time makes it, decoded by `decode`.
std::string json_by_character(const std::string& text, char32_t (*decode)(const char*, size_t, size_t&)) {
    // The slow and simple reference for append_json_string: each character is decoded and appended
    // alone, so any shortcut over longer runs must give the same bytes.
    std::string out = "\"";
    // `len` is set by the decoder in the body before the loop's step reads it, so it needs no
    // first value. Passing all the bytes that remain lets the decoder see whether a pair is cut
    // off by the end.
    for (size_t at = 0, len; at < text.size(); at += len)
        append_json_code_point(out, decode(text.data() + at, text.size() - at, len));
    return out + "\"";
}

// Every pair amid runs of ASCII with escapes, in pieces from empty to
// longer than a few words, starting anywhere: as one character at a time.
TEST(JsonStringsOfMixedText, AsOneCharacterAtATime) {
    const std::string text = mixed_cp932(7);
    std::string out;
    append_json_string(out, text);
    ASSERT_EQ(out, json_by_character(text, cp932::decode));
    // The step uses the old `n` before computing the new one: pieces start at 0, 1, 5 and 24 with
    // lengths 0, 3, 18 and 11. The lengths repeat after twenty pieces and stay between 0 and 37.
    // Adding one moves on even after an empty piece, and since starts ignore character bounds, a
    // piece may begin or end in the middle of a pair.
    for (size_t at = 0, n = 0; at < text.size(); at += n + 1, n = (n * 5 + 3) % 41) {
        const std::string piece = text.substr(at, n);
        // The leading x shows that the encoder appends to what is already there instead of
        // replacing it.
        out = "x";
        append_json_string(out, piece);
        ASSERT_EQ(out, "x" + json_by_character(piece, cp932::decode)) << at << " " << n;
    }
}

// A record of the loader's shape with the given values (null where absent).
struct Record {
    // Owns the bytes that `rec.str` points into, so it must outlive every use of `rec`. A copied
    // Record would still point into the strings of the one it was copied from.
    std::vector<std::string> values;
    std::vector<bool> missing;
    data rec{};
    // Values not given become empty strings, which is not the same as absent: only the columns
    // listed in `absent` get a null pointer. The resize must come before the pointers are taken,
    // as it can move the strings. For an empty string, `&values[j][0]` points at its terminating
    // NUL.
    explicit Record(std::vector<std::string> v, std::vector<int> absent = {}) : values(std::move(v)) {
        values.resize(kColumns);
        missing.assign(kColumns, false);
        for (int j : absent) missing[j] = true;
        for (int j = 0; j < kColumns; ++j) rec.str[j] = missing[j] ? nullptr : &values[j][0];
    }
};

const std::vector<std::string> kLabels = {
    "\x90l\x95\xA8ID", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"};  // 人物ID

TEST(JsonKeys, AreTheLabels) {
    Record labels(kLabels);
    std::vector<std::string> keys = json_keys(&labels.rec);
    // The keys come back already encoded, quotation marks included, so that they can be put into
    // each line as they are.
    ASSERT_EQ(keys.size(), 14u);
    EXPECT_EQ(keys[0], "\"\xE4\xBA\xBA\xE7\x89\xA9ID\"");
    EXPECT_EQ(keys[13], "\"m\"");
}

TEST(JsonKeys, MissingEmptyOrRepeatedLabelsTakeTheColumnNumber) {
    // "keyword" and "hit" are keys the hit object itself uses, so columns 1 and 5 take their
    // numbers, as do the empty column 2 and the second "x" in column 4. Column 6 is really
    // labelled "column7"; the absent seventh label would get the same name, so it takes an
    // underscore. The list stops at thirteen labels, so the last is empty and becomes "column14".
    Record labels({"keyword", "", "x", "x", "hit", "column7", "q\"", "f", "g", "h", "i", "j", "k\r"}, {6});
    std::vector<std::string> keys = json_keys(&labels.rec);
    const std::vector<std::string> expected = {"\"column1\"", "\"column2\"",  "\"x\"",    "\"column4\"", "\"column5\"",
                                               "\"column7\"", "\"column7_\"", "\"f\"",    "\"g\"",       "\"h\"",
                                               "\"i\"",       "\"j\"",        "\"k\\r\"", "\"column14\""};
    EXPECT_EQ(keys, expected);
}

TEST(JsonLines, HitAndCount) {
    Record labels(kLabels);
    // Three values are given and column 13, counted from 0, is absent: columns 3 to 12 must come
    // out as empty strings and the last as null.
    Record rec({"000001", "\x89\xC4\x96\xDA \x9F\xF9\x90\xCE", "x\"y"}, {13});  // 夏目 漱石
    std::string line;
    append_json_hit(line, json_keys(&labels.rec), "\x89\xC4\x96\xDA", 3, &rec.rec);
    EXPECT_EQ(line,
              "{\"keyword\":\"\xE5\xA4\x8F\xE7\x9B\xAE\",\"hit\":3,\"\xE4\xBA\xBA\xE7\x89\xA9ID\":\"000001\","
              "\"a\":\"\xE5\xA4\x8F\xE7\x9B\xAE \xE6\xBC\xB1\xE7\x9F\xB3\",\"b\":\"x\\\"y\",\"c\":\"\",\"d\":\"\","
              "\"e\":\"\",\"f\":\"\",\"g\":\"\",\"h\":\"\",\"i\":\"\",\"j\":\"\",\"k\":\"\",\"l\":\"\",\"m\":null}");
    line.clear();
    append_json_count(line, "a b", 0);
    EXPECT_EQ(line, "{\"keyword\":\"a b\",\"count\":0}");
}

// The extended list's values are UTF-8, which goes as it is but for
// escapes, a byte that starts no character becoming U+FFFD.
TEST(JsonLines, CompanionValuesAsOneCharacterAtATime) {
    const std::vector<std::string> values = {
        "",
        "plain ASCII longer than a word",
        "\xE7\xBE\x85\xE7\x94\x9F\xE9\x96\x80 \"q\" \\ \n\x01 \xF0\x9F\x98\x80 and more",  // 羅生門, U+1F600
        "bad \x80\xC3 bytes \xED\xA0\x80 \xE3\x81 cut",
        mixed_cp932(3).substr(0, 3000),
    };
    ExtendedList list;
    for (int f = 0; f < kExtendedFields; ++f) {
        // Odd fields take the values in turn, so field 1 has the first and field 9 the fifth; even
        // fields and those from 10 on are missing. Each value's offset is the text's size before
        // that value is added, so the offset must be pushed before the text grows.
        list.labels.push_back(extended_label(f));
        list.value.push_back(f < 2 * static_cast<int>(values.size()) && f % 2 ? static_cast<uint32_t>(list.text.size())
                                                                              : ExtendedList::kMissing);
        if (f % 2 && f < 2 * static_cast<int>(values.size())) list.text += values[f / 2] + '\0';
    }
    // The key holds the number of the record's column 2 in its upper 32 bits and that of column 0
    // in the lower: 000127 and 000879 lead to row 0. The shift needs the 64-bit type.
    list.rows_by_id = {{uint64_t{127} << 32 | 879, 0}};
    Record rec({"000879", "", "000127"});
    std::string out, expected;
    append_json_companion(out, list, &rec.rec);
    for (int f = 0; f < kExtendedFields; ++f) {
        // Each field brings its own leading comma, because the fields continue an object that the
        // hit's own keys have begun.
        expected += ',';
        append_json_string(expected, list.labels[f]);
        expected += ':';
        const char* v = list.field(0, f);
        expected += v ? json_by_character(v, utf8::decode) : "null";
    }
    EXPECT_EQ(out, expected);
}

// One input with the field expected in each of the two formats.
struct FieldCase {
    const char* what;
    std::string in, csv, tsv;
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.what; }

class Fields : public ::testing::TestWithParam<FieldCase> {};

TEST_P(Fields, CsvAndTsv) {
    std::string csv, tsv;
    append_field(csv, Separated::csv, GetParam().in);
    append_field(tsv, Separated::tsv, GetParam().in);
    EXPECT_EQ(csv, GetParam().csv);
    EXPECT_EQ(tsv, GetParam().tsv);
}

// CSV quotes a field that holds a comma, a quotation mark, CR or LF, and doubles the quotation
// marks inside: three in the input become six, plus the two around the field. TSV leaves commas
// and quotation marks alone and puts a blank in place of a tab, CR or LF, so a value cannot break
// the row.
INSTANTIATE_TEST_SUITE_P(
    Values, Fields,
    ::testing::Values(FieldCase{"empty", "", "", ""}, FieldCase{"plain", "000001", "000001", "000001"},
                      FieldCase{"a blank stays unquoted", "Alice Smith", "Alice Smith", "Alice Smith"},
                      FieldCase{"comma", "Alice, Bob", "\"Alice, Bob\"", "Alice, Bob"},
                      FieldCase{"double quotes doubled", "\"a\"\"b", "\"\"\"a\"\"\"\"b\"", "\"a\"\"b"},
                      FieldCase{"CR", "2003\r", "\"2003\r\"", "2003 "}, FieldCase{"LF", "a\nb", "\"a\nb\"", "a b"},
                      FieldCase{"tab", "a\tb", "a\tb", "a b"},
                      FieldCase{"a reverse solidus as second byte", "\x95\x5C", "\x95\x5C", "\x95\x5C"},
                      FieldCase{"Shift-JIS passes as it is", "\x89\xC4\x96\xDA,\x81y", "\"\x89\xC4\x96\xDA,\x81y\"",
                                "\x89\xC4\x96\xDA,\x81y"}));

// The keyword and fourteen values make fifteen fields, hence fourteen separators. The null column
// 13 is written like an empty one, unlike in JSON, and no line end is added.
TEST(RecordFields, KeywordFirstThenFourteenValues) {
    Record rec({"1", "a,b", "", "x\ty"}, {13});
    std::string csv, tsv;
    append_record_fields(csv, Separated::csv, "k w", &rec.rec);
    append_record_fields(tsv, Separated::tsv, "k w", &rec.rec);
    EXPECT_EQ(csv, "k w,1,\"a,b\",,x\ty,,,,,,,,,,");
    EXPECT_EQ(tsv, "k w\t1\ta,b\t\tx y\t\t\t\t\t\t\t\t\t\t");
}

}  // namespace

namespace {

// The reports over a table of two records, the label line lacking its last
// label (so its last one keeps the line's CR): what each writes for one
// keyword with both hits, then one without.
void report_run(Report& report) {
    static std::string text =
        "A,B,C,D,E,F,G,H,I,J,K,L,M\r\n1,x,\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"q,r\"\r\n";
    static RecordTable table;
    // A static local is initialised once, so the table is loaded on the first call and shared by
    // the later cases; the comma expression only gives the load a value to initialise with.
    static bool loaded = (load_records(text, table), true);
    (void)loaded;
    report.begin("k w");
    // The label line is itself the first hit here, so the labels are passed both as the labels and
    // as the record.
    report.hit(1, table.data0[0], table.data0[0]);
    report.hit(2, table.data0[0], table.data0[1]);
    report.count(2);
    report.begin("zzz");
    report.count(0);
}

struct ReportCase {
    const char* what;
    Format format;
    bool count;
    std::string expected;
};

void PrintTo(const ReportCase& c, std::ostream* os) { *os << c.what; }

class Reports : public ::testing::TestWithParam<ReportCase> {};

TEST_P(Reports, WholeLines) {
    const ReportCase& c = GetParam();
    std::string mem;
    {
        // The inner block ends the report and then the output, in reverse order of their
        // declaration, before `mem` is compared; so whatever either still holds back has been
        // written by then.
        Output out(&mem);
        // CSV keeps the output's CR LF line ends; JSON, TSV and plain text ask for LF alone.
        if (c.format != Format::csv) out.plain_line_feeds();
        std::unique_ptr<Report> report;
        if (c.format == Format::json)
            report = std::make_unique<JsonReport>(out, c.count);
        else
            report = std::make_unique<SeparatedReport>(out, c.format == Format::csv ? Separated::csv : Separated::tsv,
                                                       c.count, nullptr, c.format != Format::text);
        report_run(*report);
    }
    EXPECT_EQ(mem, c.expected);
}

// The label line as a hit: thirteen labels leave column 14 null and without a label, so its key is
// made from its number, and the CR kept by the last label shows in both key and value as \r.
const std::string kJsonLabels =
    "\"A\":\"A\",\"B\":\"B\",\"C\":\"C\",\"D\":\"D\",\"E\":\"E\",\"F\":\"F\",\"G\":\"G\",\"H\":\"H\",\"I\":\"I\","
    "\"J\":\"J\",\"K\":\"K\",\"L\":\"L\",\"M\\r\":\"M\\r\",\"column14\":null";
const std::string kJsonRecord =
    "\"A\":\"1\",\"B\":\"x\",\"C\":\"\",\"D\":\"\",\"E\":\"\",\"F\":\"\",\"G\":\"\",\"H\":\"\",\"I\":\"\","
    "\"J\":\"\",\"K\":\"\",\"L\":\"\",\"M\\r\":\"\",\"column14\":\"q,r\"";

// With counts alone the hits write nothing and each keyword gives one line, even with no hit. In
// the full CSV the label "M" is quoted for its CR, and the null column after it leaves a trailing
// comma.
INSTANTIATE_TEST_SUITE_P(
    Formats, Reports,
    ::testing::Values(
        ReportCase{"json", Format::json, false,
                   "{\"keyword\":\"k w\",\"hit\":1," + kJsonLabels + "}\n{\"keyword\":\"k w\",\"hit\":2," +
                       kJsonRecord + "}\n{\"keyword\":\"k w\",\"count\":2}\n{\"keyword\":\"zzz\",\"count\":0}\n"},
        ReportCase{"json counts", Format::json, true,
                   "{\"keyword\":\"k w\",\"count\":2}\n{\"keyword\":\"zzz\",\"count\":0}\n"},
        ReportCase{"csv (a header without labels here)", Format::csv, false,
                   "keyword,,,,,,,,,,,,,,\r\nk w,A,B,C,D,E,F,G,H,I,J,K,L,\"M\r\",\r\nk w,1,x,,,,,,,,,,,,\"q,r\"\r\n"},
        ReportCase{"csv counts", Format::csv, true, "keyword,count\r\nk w,2\r\nzzz,0\r\n"},
        ReportCase{"tsv counts", Format::tsv, true, "keyword\tcount\nk w\t2\nzzz\t0\n"},
        ReportCase{"counts alone: no header", Format::text, true, "k w\t2\nzzz\t0\n"}));

}  // namespace

// ---- Control characters in the screen's layout.

// On a terminal a catalogue's escape sequences are shown, never obeyed;
// redirected, and in the transcript, its bytes are kept.
TEST(ScreenLayout, ShowsControlCharactersOnATerminalOnly) {
    Record labels(kLabels);
    // The literal is split after \x07 because a following b would be read as one more hex digit of
    // the escape. The second value starts with a pair whose trail byte is 5C, the third with 80,
    // which starts no character.
    Record rec(
        {"a\x1b]0;PWNED\x07"
         "b",
         "\x83\x5c\t\x7f", "\x80x\x1b[2J"});
    std::string shown, kept, logged;
    {
        Output terminal(&shown);
        terminal.show_controls();
        CConsole cnsl(terminal, nullptr);
        ScreenReport(cnsl, terminal).hit(1, &labels.rec, &rec.rec);
        Output redirected(&kept);
        CConsole plain(redirected, nullptr);
        ScreenReport(plain, redirected).hit(1, &labels.rec, &rec.rec);
        Output transcript(&logged);
        TranscriptReport(transcript).hit(1, &labels.rec, &rec.rec);
    }
    EXPECT_NE(shown.find("a\\x1B]0;PWNED\\x07b"), std::string::npos) << shown;
    EXPECT_NE(shown.find("\x83\x5c\t\\x7F"), std::string::npos) << shown;  // ソ's trail byte and the tab kept
    EXPECT_NE(shown.find("\\x80x\\x1B[2J"), std::string::npos) << shown;
    // Beyond the visible forms above, no raw ESC or BEL may be left anywhere in what the terminal
    // gets.
    EXPECT_EQ(shown.find('\x1b'), std::string::npos);
    EXPECT_EQ(shown.find('\x07'), std::string::npos);
    for (const std::string* bytes : {&kept, &logged}) {
        EXPECT_NE(bytes->find("a\x1b]0;PWNED\x07"
                              "b"),
                  std::string::npos);
        EXPECT_NE(bytes->find("\x80x\x1b[2J"), std::string::npos);
    }
}

// ---- Hits written in UTF-8 straight from their values.

// A hit the screen writes in UTF-8 is what converting its CP932 layout
// would give: the same bytes whatever its values hold (half-width kana,
// pairs that are none, a lead byte alone in the middle or cut at a value's
// end, whose pair the stream takes from what follows), the labels too, and
// whatever came before it.
TEST(ScreenLayout, InUtf8AsTheLayoutConverted) {
    struct Case {
        const char* what;
        std::vector<std::string> values;
        std::string before;  // written through the output first
    };
    // Where a value ends in a lead byte, the layout's next byte is read as its possible partner,
    // so converting each value alone would differ from converting the stream. In the last case the
    // hundred 82 bytes form fifty pairs and leave A0 by itself.
    const std::vector<Case> cases = {
        {"plain", {"001257", "\x83\x41\x81\x5B\x83\x94\x83\x42\x83\x93\x83\x4F", "056078"}, ""},
        {"half-width kana and marks", {"\xB1\xB2\xB3", "\x88\x40x", "\xFD\xFE\xFF\x80"}, ""},
        {"a lead byte cut at a value's end", {"ab\x81", "\x88", "\x82"}, ""},
        {"a lead byte cut before the hit", {"x", "y"}, "before\x88"},
        {"long values", {std::string(300, 'a') + "\x88\x9F", std::string(100, '\x82') + "\xA0"}, ""},
    };
    // Some labels end in a lead byte as well, so the same carry-over is tried between a label and
    // the text after it.
    Record labels({"\x90l\x95\xA8ID", "\x81\x79", "\x88", "c\x81", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Record rec(c.values);
        std::string direct, cp932;
        {
            // The first output converts to UTF-8 as it writes, the second keeps the CP932 bytes;
            // both get exactly the same calls, and both are closed by the end of the block before
            // their strings are read.
            Output utf8(&direct, platform::Colour::none, outgoing_converter(platform::Encoding::utf8));
            Output plain(&cp932);
            for (Output* out : {&utf8, &plain}) {
                // Text written before the hit can leave a lead byte pending, as "before\x88" does,
                // and the hit's first byte must then be read together with it.
                out->write(c.before);
                CConsole cnsl(*out, nullptr);
                ScreenReport screen(cnsl, *out);
                // Three hits in a row, so that the second and third start from whatever state the
                // one before left.
                for (int i = 1; i <= 3; ++i) screen.hit(i, &labels.rec, &rec.rec);
            }
        }
        // The reference: the complete CP932 layout converted in one go.
        Utf8Output converter;
        std::string expected;
        platform::convert_whole(converter, cp932, expected);
        EXPECT_TRUE(direct == expected) << direct << "\n" << expected;
    }
}
