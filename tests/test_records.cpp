// The line splitter and the record loader: small lines built by hand, then
// the genuine catalogue against an independent reading of its CSV.
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "catalogue/records.h"

namespace {

using Slots = std::vector<std::optional<std::string>>;

// Copies each slot out of the record, keeping a null pointer apart from an empty string: null
// becomes nullopt, while a quoted empty value becomes "". The copies stay good after the line's
// buffer is gone.
Slots slots_of(const data& rec) {
    Slots s;
    for (const char* v : rec.str) s.push_back(v ? std::optional<std::string>(v) : std::nullopt);
    return s;
}

// The values given fill slots 0, 1, ...; the rest are null.
Slots expect(const std::vector<std::string>& values) {
    // Starts with 16 nullopt slots, so any slot the caller doesn't name is checked to be null. The
    // list may hold at most 16 values, as s[i] is not range-checked.
    Slots s(16);
    for (size_t i = 0; i < values.size(); ++i) s[i] = values[i];
    return s;
}

bool all_zero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i]) return false;
    return true;
}

struct SplitCase {
    const char* what;
    // A std::string rather than a C string, because some cases hold a NUL byte and are built with
    // an explicit length.
    std::string line;  // the line's bytes without its LF
    std::vector<std::string> values;
    // Also true for a quoted value still open at the line's end, even with no comma in it: a,"b"
    // followed by a CR counts as joined.
    bool joined;  // a value had to be assembled outside the line
};

// Fourteen single-letter values a..n, with whatever the case puts around them.
const std::vector<std::string> kAN = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n"};

// Starts from a copy of the fourteen letters and replaces by index. An index past the end grows
// the list: {14, "o\r"} makes it 15 long. A skipped index would become an empty string, which
// expect() takes as an empty value and not as null, so list 14 before 15.
std::vector<std::string> an_with(std::initializer_list<std::pair<int, std::string>> changes) {
    std::vector<std::string> v = kAN;
    for (const auto& c : changes) {
        if (c.first >= static_cast<int>(v.size())) v.resize(c.first + 1);
        v[c.first] = c.second;
    }
    return v;
}

// Must stay above the case table, as must the letters before it: objects in one source file are
// initialised in the order they are written. Each column takes two bytes, so substr(2) drops
// column 0 and substr(4) drops columns 0 and 1.
const std::string kHead = "a,b,c,d,e,f,g,h,i,j,k,l,m,";  // columns 0-12, then column 13

// The rows pin two rules that work together. Commas split as strtok does: a run of them counts as
// one and a leading one makes no value, so ",a,,b" gives a and b. Column 13 is special: it alone
// loses the CR and may close at a quote that no comma follows. A value that ends the line in any
// other column therefore keeps its CR, and its closing quote if it has one. That is why a line
// whose values shift right by one ends with "n\r" in slot 14.
const SplitCase kSplitCases[] = {
    {"fourteen plain values, CR LF", kHead + "n\r", kAN, false},
    {"LF-only line: column 13 loses nothing", kHead + "n", kAN, false},
    {"Shift-JIS bytes pass through, 0x5C trail byte included",
     "\x95\x5C,\"\x8D\xEC\x95\x69\"," + kHead.substr(4) + "n\r", an_with({{0, "\x95\x5C"}, {1, "\x8D\xEC\x95\x69"}}),
     false},
    {"quoted value with commas is joined, commas restored", "a,\"x,y,z\",c,d,e,f,g,h,i,j,k,l,m,n\r",
     an_with({{1, "x,y,z"}}), true},
    {"a run of commas inside a quoted value gives one comma", "a,\"x,,,y\",c,d,e,f,g,h,i,j,k,l,m,n\r",
     an_with({{1, "x,y"}}), true},
    {"a comma at the end of a quoted value stays in place", "a,\"x,\",c,d,e,f,g,h,i,j,k,l,m,n\r", an_with({{1, "x,"}}),
     true},
    {"doubled quotes keep both bytes", "a,\"say \"\"hi\"\"\",\"\"\"q\"\"\",d,e,f,g,h,i,j,k,l,m,n\r",
     an_with({{1, "say \"\"hi\"\""}, {2, "\"\"q\"\""}}), false},
    {"a lone quote inside a quoted value is a value byte", "a,\"x\"y\",c,d,e,f,g,h,i,j,k,l,m,n\r",
     an_with({{1, "x\"y"}}), false},
    {"empty quoted values, in column 13 too", "a,\"\",c,d,e,f,g,h,i,j,k,l,m,\"\"\r", an_with({{1, ""}, {13, ""}}),
     false},
    {"empty quoted column 13 on an LF-only line", kHead + "\"\"", an_with({{13, ""}}), false},
    {"quoted column 13 loses its quotes and the CR", kHead + "\"n\"\r", kAN, false},
    {"quoted column 13 on an LF-only line closes", kHead + "\"n\"", kAN, false},
    {"quoted column 13 with commas, CR LF", kHead + "\"p,q,r\"\r", an_with({{13, "p,q,r"}}), true},
    {"quoted column 13 with commas, LF only", kHead + "\"p,q\"", an_with({{13, "p,q"}}), true},
    {"column 13 that is only the CR is empty", kHead + "\r", an_with({{13, ""}}), false},
    {"fewer than 14 values: the last keeps the CR", "a,b,c\r", {"a", "b", "c\r"}, false},
    {"fewer than 14 values, quoted last: stays open with quote and CR", "a,\"b\"\r", {"a", "b\"\r"}, true},
    {"15 values: slot 14 takes the CR", kHead + "n,o\r", an_with({{14, "o\r"}}), false},
    {"16 values", kHead + "n,o,p\r", an_with({{14, "o"}, {15, "p\r"}}), false},
    {"15 values with a quoted column 13: it closes at its quote", kHead + "\"n\",o\r", an_with({{14, "o\r"}}), false},
    {"more than 16 values: the 17th and later are dropped", kHead + "n,o,p,q,r,s\r", an_with({{14, "o"}, {15, "p"}}),
     false},
    {"more than 16 values after a joined value", "\"a,a\"," + kHead.substr(2) + "n,o,p,q\r",
     an_with({{0, "a,a"}, {14, "o"}, {15, "p"}}), true},
    {"quoted value starting with a comma: empty value, the rest shifts left",
     "a,\",x\",c,d,e,f,g,h,i,j,k,l,m,n\r",
     {"a", "", "x\"", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n\r"},
     false},
    {"doubled quote before a comma ends the value there",
     "a,\"x\"\",y\",c,d,e,f,g,h,i,j,k,l,m,n\r",
     {"a", "x\"", "y\"", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n\r"},
     false},
    {"a quoted value open at the line's end stays as collected", "a,\"b,c\r", {"a", "b,c\r"}, true},
    {"two commas in a row and a leading comma make no value", ",a,,b\r", {"a", "b\r"}, false},
    {"a comma before the CR leaves a lone CR", "a,b,\r", {"a", "b", "\r"}, false},
    {"empty line", "", {}, false},
    {"CR-only line", "\r", {"\r"}, false},
    {"a NUL ends the line's text", std::string("a,b\0c,d\r", 8), {"a", "b"}, false},
    {"a NUL inside a quoted value leaves it open", std::string("a,\"b\0c\",d\r", 10), {"a", "b"}, true},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SplitCase. Failures then show the case's description instead of a dump of its bytes.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.what; }

class Split : public ::testing::TestWithParam<SplitCase> {};

TEST_P(Split, SixteenSlots) {
    const SplitCase& c = GetParam();
    SCOPED_TRACE(c.what);
    // The line sits in a buffer with its LF and bytes after it, which the
    // splitter must leave alone; the record sits before a zeroed neighbour.
    const std::string after = "\nNEXT,LINE";
    std::string buf = c.line + after;
    data recs[2] = {};
    // A deque keeps its existing strings in place when it grows at the end, so slots that point at
    // earlier joined values stay good. It must live until the slots have been read.
    std::deque<std::string> joined_values;
    // The end pointer is the position of the LF, one past the line's last byte. For the empty line
    // both pointers are the same.
    bool joined = split_line(&buf[0], &buf[0] + c.line.size(), &recs[0], joined_values);

    EXPECT_EQ(slots_of(recs[0]), expect(c.values));
    EXPECT_EQ(joined, c.joined);
    // The comparison starts one byte after the line, so the LF itself is left out: the splitter
    // may overwrite that byte but none after it.
    EXPECT_EQ(buf.substr(c.line.size() + 1), after.substr(1));
    // Nothing but the 16 slots is written: not the fields around them, not
    // the next record.
    EXPECT_TRUE(all_zero(recs[0].name, sizeof recs[0].name));
    EXPECT_EQ(recs[0].dat, nullptr);
    EXPECT_EQ(recs[0].total, 0);
    EXPECT_EQ(recs[0].len, 0);
    EXPECT_TRUE(all_zero(&recs[1], sizeof recs[1]));
}

// The loader reads a whole text 64 bytes at a time: the same line, as the
// second of a text, at every place in a block, gives the same values and
// leaves the same bytes, before and after it too.
TEST_P(Split, SameInAWholeText) {
    const SplitCase& c = GetParam();
    const std::string after = "NEXT,LINE";
    std::string alone = c.line + "\n" + after;
    data rec = {};
    std::deque<std::string> joined_values;
    split_line(&alone[0], &alone[0] + c.line.size(), &rec, joined_values);
    // The line starts at offset pad + 1, so pads 0 to 63 give offsets 1 to 64, which is each
    // position in a 64-byte block once.
    for (size_t pad = 0; pad < 64; ++pad) {
        SCOPED_TRACE(std::string(c.what) + ", after " + std::to_string(pad) + " bytes");
        const std::string before = std::string(pad, 'x') + "\n";
        std::string text = before + c.line + "\n" + after;
        RecordTable table;
        load_records(text, table);
        // An assertion that stops the test, since the next lines dereference records 1 and 2. The
        // three lines are the padding, the case and the unterminated "NEXT,LINE".
        ASSERT_EQ(table.n_num, 3);
        EXPECT_EQ(slots_of(*table.data0[1]), expect(c.values));
        EXPECT_EQ(slots_of(*table.data0[2]), expect({"NEXT", "LINE"}));
        EXPECT_EQ(table.joined_value_record, c.joined ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        // Compares the edited bytes, not the original ones: both buffers have been split in place
        // by now. The range covers the line and its LF position.
        EXPECT_EQ(text.substr(before.size(), alone.size() - after.size()),
                  alone.substr(0, alone.size() - after.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, Split, ::testing::ValuesIn(kSplitCases),
                         [](const ::testing::TestParamInfo<SplitCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // descriptions can't serve. The index does, which means a row
                             // inserted in the table renumbers those after it.
                             return "case" + std::to_string(info.index);
                         });

// ---- The loader over small texts.

struct Loaded {
    // Values that were not joined point into this string, so it has to stay unchanged for as long
    // as the table is read. Being declared first, it is also destroyed last.
    std::string text;
    RecordTable table;
    explicit Loaded(std::string t) : text(std::move(t)) { load_records(text, table); }
    Slots slots(int32_t r) const { return slots_of(*table.data0[r]); }
};

TEST(LoadRecords, CountsEveryLineLabelsIncluded) {
    Loaded l(kHead + "n\r\n" + "1,2\r\n" + "\r\n" + "x\r\n");
    EXPECT_EQ(l.table.n_num, 4);
    // One more than the number of lines: data0 ends with a spare record at index n_num.
    ASSERT_EQ(l.table.data0.size(), 5u);
    EXPECT_EQ(l.slots(0), expect(kAN));
    EXPECT_EQ(l.slots(1), expect({"1", "2\r"}));
    EXPECT_EQ(l.slots(2), expect({"\r"}));
    EXPECT_EQ(l.slots(3), expect({"x\r"}));
    EXPECT_TRUE(all_zero(l.table.data0[4], sizeof(data)));  // the spare record stays empty
}

TEST(LoadRecords, EmptyTextGivesNoRecordAndOneEmptySlot) {
    Loaded l("");
    EXPECT_EQ(l.table.n_num, 0);
    ASSERT_EQ(l.table.data0.size(), 1u);
    EXPECT_TRUE(all_zero(l.table.data0[0], sizeof(data)));
    EXPECT_TRUE(l.table.joined_value_record.empty());
}

TEST(LoadRecords, EmptyLinesAreRecords) {
    // The LF after z ends the third line and does not open a fourth.
    Loaded l("\n\nz\n");
    EXPECT_EQ(l.table.n_num, 3);
    EXPECT_EQ(l.slots(0), expect({}));
    EXPECT_EQ(l.slots(1), expect({}));
    EXPECT_EQ(l.slots(2), expect({"z"}));
}

TEST(LoadRecords, LastLineWithoutLineFeedIsARecord) {
    Loaded l("a,b\r\nc,d");
    EXPECT_EQ(l.table.n_num, 2);
    EXPECT_EQ(l.slots(1), expect({"c", "d"}));
}

TEST(LoadRecords, LongLineIsReadWhole) {
    const std::string longv(600, 'w');  // longer than the 512-byte line buffer of old
    // The long value follows ten others and so lands in column 10, in place of k. The short line
    // after it shows that the next record still starts at the right byte.
    Loaded l(kHead + "n\r\n" + "a,b,c,d,e,f,g,h,i,j,\"" + longv + "\",l,m,n\r\n" + "x,y\r\n");
    EXPECT_EQ(l.table.n_num, 3);
    EXPECT_EQ(l.slots(1), expect(an_with({{10, longv}})));
    EXPECT_EQ(l.slots(2), expect({"x", "y\r"}));
}

TEST(LoadRecords, OpenValueDoesNotCarryOver) {
    // The second line begins with a quoted value, so a quote state left over from the first line
    // would change how d is read.
    Loaded l("a,\"b,c\r\n\"d\",e\r\n");
    EXPECT_EQ(l.table.n_num, 2);
    EXPECT_EQ(l.slots(0), expect({"a", "b,c\r"}));
    EXPECT_EQ(l.slots(1), expect({"d", "e\r"}));
}

TEST(LoadRecords, JoinedValuesNameTheirRecords) {
    Loaded l(
        "p,q\r\n"
        "a,\"b,c\",d\r\n"
        "\"e\",f\r\n"
        "g,\"open\r\n"
        "h\r\n"
        "\"1,2\",\"3,4\"\r\n");
    // There is one entry for each joined value, not for each record, so record 5 appears twice.
    // Record 3 is listed because its value never closes; the quoted "e" of record 2 closes without
    // a comma and is not.
    EXPECT_EQ(l.table.joined_value_record, (std::vector<int32_t>{1, 3, 5, 5}));
    EXPECT_EQ(l.slots(5), expect({"1,2", "3,4\"\r"}));
}

TEST(LoadRecords, LineStartsLocateEachLine) {
    const std::string text = "ab\r\n\r\ncde\nf";
    Loaded l(text);
    // The lines take 4, 2, 4 and 1 bytes with their line ends, giving starts 0, 4, 6 and 10. The
    // last entry, 11, is the text's size, so a line's extent is the difference of two neighbours.
    EXPECT_EQ(std::vector<size_t>(l.table.line_start.begin(), l.table.line_start.end()),
              (std::vector<size_t>{0, 4, 6, 10, 11}));
}

// ---- The genuine catalogue.

#ifndef VELMORA_GENUINE_ZIP
#error "VELMORA_GENUINE_ZIP names the genuine catalogue archive"
#endif

// An independent reading of quoted CSV: a state machine over the whole text.
// Lines end in LF, a CR before the LF is no value byte; inside quotes a
// doubled quote stands for both its bytes.
std::vector<std::vector<std::string>> read_csv(const std::string& text) {
    // quote_seen is the undecided state after a quote inside a quoted value: another quote makes
    // it a doubled one, anything else means the value has closed. field_start differs from plain
    // because a quote opens a value only at its beginning.
    enum class St { field_start, plain, quoted, quote_seen };
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string value;
    St st = St::field_start;
    // Pushes empty values too, so two commas in a row give an empty field here, whereas the
    // splitter gives none. Such a field in the catalogue would make the two readings disagree.
    auto end_value = [&] {
        row.push_back(value);
        value.clear();
        st = St::field_start;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        // Reading byte by byte is sound for Shift-JIS, whose trail bytes start at 0x40 and so
        // can't be mistaken for a quote, comma, CR or LF.
        const char ch = text[i];
        if (st == St::quoted) {
            if (ch == '"')
                st = St::quote_seen;
            else
                value += ch;
            continue;
        }
        if (st == St::quote_seen && ch == '"') {
            value += "\"\"";
            st = St::quoted;
            continue;
        }
        if (st == St::field_start && ch == '"') {
            st = St::quoted;
            continue;
        }
        if (ch == ',') {
            end_value();
        } else if (ch == '\n' || (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            if (ch == '\r') ++i;
            end_value();
            rows.push_back(std::move(row));
            // A moved-from vector has no specified contents, so it is cleared before the next row.
            row.clear();
        } else {
            value += ch;
            st = St::plain;
        }
    }
    // A row is added only at an LF, so the text has to end with one for its last line to be
    // counted.
    return rows;
}

std::string read_file(const char* path) {
    // Binary mode keeps the archive's bytes as they are. A file that can't be opened gives an
    // empty string, which the caller takes as missing.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every run of quotes in a value is a doubled quote (or several): an odd
// run would be a quote left over from the value's enclosing pair.
bool quotes_paired(const std::string& v) {
    size_t run = 0;
    // Runs one step past the end so that a run of quotes closing the value is checked as well: x"
    // has a run of one and fails, while x"" has two and passes.
    for (size_t i = 0; i <= v.size(); ++i) {
        if (i < v.size() && v[i] == '"') {
            ++run;
        } else {
            if (run % 2) return false;
            run = 0;
        }
    }
    return true;
}

TEST(GenuineCatalogue, EveryValueAsAnIndependentReaderSeesIt) {
    const char* ci = getenv("CI");
    std::string zip = read_file(VELMORA_GENUINE_ZIP);
    if (zip.empty()) {
        // A missing archive fails the test where CI is "true" and skips it elsewhere. Both macros
        // return from the test.
        if (ci && std::string(ci) == "true") FAIL() << "the genuine catalogue " VELMORA_GENUINE_ZIP " is missing";
        GTEST_SKIP() << "no genuine catalogue at " VELMORA_GENUINE_ZIP;
    }

    ByteStream ssin{reinterpret_cast<const unsigned char*>(zip.data()), zip.size()};
    std::string text;
    UnpackReport report = unpack_catalogue(ssin, text);
    ASSERT_FALSE(report.out_of_memory);
    ASSERT_EQ(report.problem, "");
    ASSERT_EQ(text.size(), 3020283u);
    // The text is the entry's whole text: its CRC-32 is the one the header gives.
    ByteStream header_bytes{reinterpret_cast<const unsigned char*>(zip.data()) + 4, zip.size() - 4};
    // The name and extra pointers stay null, so the reader skips those fields. The stream above
    // starts 4 bytes in because the reader expects the signature to have been read already.
    ZipHeader h{};
    sReadZipHeader(header_bytes, &h);
    EXPECT_EQ(crc32_update(0, text.data(), text.size()), h.crc);

    // Has to come before load_records, as does the CRC above, because loading splits the text in
    // place and changes its bytes.
    const std::vector<std::vector<std::string>> rows = read_csv(text);
    RecordTable table;
    load_records(text, table);

    ASSERT_EQ(table.n_num, 15734);
    ASSERT_EQ(rows.size(), 15734u);
    std::set<int32_t> with_commas;
    for (int32_t r = 0; r < table.n_num; ++r) {
        const data& rec = *table.data0[r];
        ASSERT_EQ(rows[r].size(), 14u) << "line " << r;
        for (int j = 0; j < 16; ++j) {
            SCOPED_TRACE("line " + std::to_string(r) + ", column " + std::to_string(j));
            if (j >= kColumns) {
                EXPECT_EQ(rec.str[j], nullptr);
                continue;
            }
            // Stops the test on a null slot, as building a std::string from a null pointer is
            // undefined.
            ASSERT_NE(rec.str[j], nullptr);
            const std::string v = rec.str[j];
            EXPECT_EQ(v, rows[r][j]);
            EXPECT_EQ(v.find_first_of("\r\n"), std::string::npos);
            EXPECT_TRUE(quotes_paired(v)) << v;
            if (rows[r][j].find(',') != std::string::npos) with_commas.insert(r);
        }
    }
    // The values with commas were assembled from pieces: whole above, and
    // listed among the joined records, which hold nothing else.
    EXPECT_FALSE(with_commas.empty());
    // Sets are compared because a record with several joined values is listed several times.
    // Equality works both ways: no record with a comma is left out, and none without one is
    // listed.
    EXPECT_EQ(std::set<int32_t>(table.joined_value_record.begin(), table.joined_value_record.end()), with_commas);
    RecordProperty("records_with_commas", static_cast<int>(with_commas.size()));
}

}  // namespace
