// Catalogue files made into the program's text: UTF-8 to Shift-JIS as a
// table of cases, the label line, both encodings bare and zipped, and
// which edition a run prefers.
#include <ctime>
#include <gtest/gtest.h>
#include <string>

#include "archive/zip_writer.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_source.h"
#include "text/cp932.h"

namespace {

// The person/work list's labels in UTF-8 and in Shift-JIS.
const std::string kUtf8Labels =
    "\xE4\xBA\xBA\xE7\x89\xA9ID,\xE8\x91\x97\xE8\x80\x85\xE5\x90\x8D,\xE4\xBD\x9C\xE5\x93\x81ID,"
    "\xE4\xBD\x9C\xE5\x93\x81\xE5\x90\x8D,\xE4\xBB\xAE\xE5\x90\x8D\xE9\x81\xA3\xE3\x81\x84\xE7\xA8\xAE\xE5\x88\xA5,"
    "\xE7\xBF\xBB\xE8\xA8\xB3\xE8\x80\x85\xE5\x90\x8D\xE7\xAD\x89,\xE5\x85\xA5\xE5\x8A\x9B\xE8\x80\x85\xE5\x90\x8D,"
    "\xE6\xA0\xA1\xE6\xAD\xA3\xE8\x80\x85\xE5\x90\x8D,\xE7\x8A\xB6\xE6\x85\x8B,"
    "\xE7\x8A\xB6\xE6\x85\x8B\xE3\x81\xAE\xE9\x96\x8B\xE5\xA7\x8B\xE6\x97\xA5,\xE5\xBA\x95\xE6\x9C\xAC\xE5\x90\x8D,"
    "\xE5\x87\xBA\xE7\x89\x88\xE7\xA4\xBE\xE5\x90\x8D,"
    "\xE5\x85\xA5\xE5\x8A\x9B\xE3\x81\xAB\xE4\xBD\xBF\xE7\x94\xA8\xE3\x81\x97\xE3\x81\x9F\xE7\x89\x88,"
    "\xE6\xA0\xA1\xE6\xAD\xA3\xE3\x81\xAB\xE4\xBD\xBF\xE7\x94\xA8\xE3\x81\x97\xE3\x81\x9F\xE7\x89\x88";

std::string sjis_labels() {
    std::string out;
    EXPECT_EQ(utf8_catalogue_to_cp932(kUtf8Labels.data(), kUtf8Labels.size(), out), "");
    return out;
}

struct Conversion {
    const char* name;
    std::string utf8;
    std::string sjis;     // what it becomes
    std::string problem;  // or why it does not
};

TEST(CatalogueFile, Utf8BecomesShiftJis) {
    const Conversion cases[] = {
        {"ASCII", "abc,\"d\"\r\n", "abc,\"d\"\r\n", ""},
        {"kanji", "\xE8\x88\x9E\xE5\xA7\xAB", "\x95\x91\x95\x50", ""},
        {"a character CP932 lacks", "\xE9\xB7\x97", "&#40407;", ""},
        {"beyond the BMP", "\xF0\xA0\xAE\xB7", "&#134071;", ""},
        {"LF alone", "a\nb\n", "a\r\nb\r\n", ""},
        {"CR LF kept", "a\r\nb", "a\r\nb", ""},
        {"a cut character", "ab\xE8\x88", "", "invalid UTF-8 in line 1"},
        {"a stray byte in line 3", "a\nb\r\n\xFF", "", "invalid UTF-8 in line 3"},
        {"an overlong form", "\xC0\xAF", "", "invalid UTF-8 in line 1"},
        {"a surrogate", "\xED\xA0\x80", "", "invalid UTF-8 in line 1"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "", "invalid UTF-8 in line 1"},
    };
    for (const Conversion& c : cases) {
        std::string out = "old";
        EXPECT_EQ(utf8_catalogue_to_cp932(c.utf8.data(), c.utf8.size(), out), c.problem) << c.name;
        EXPECT_EQ(out, c.sjis) << c.name;
        // In place past a byte-order mark, the same.
        std::string text = "\xEF\xBB\xBF" + c.utf8;
        EXPECT_EQ(utf8_catalogue_to_cp932(text, 3), c.problem) << c.name;
        EXPECT_EQ(text, c.sjis) << c.name;
    }
}

// The conversion one character at a time into a buffer of its own, as the
// program first made it: what converting in place must give.
std::string reference_conversion(const std::string& in, std::string& out) {
    out.clear();
    size_t line = 1;
    for (size_t i = 0, len; i < in.size(); i += len) {
        const char32_t cp = utf8::decode(in.data() + i, in.size() - i, len);
        if (cp == cp932::kNone) {
            out.clear();
            return "invalid UTF-8 in line " + std::to_string(line);
        }
        if (cp == '\n') {
            if (out.empty() || out.back() != '\r') out += '\r';
            ++line;
        }
        if (!cp932::encode(cp, out)) out += "&#" + std::to_string(cp) + ";";
    }
    return "";
}

void expect_as_reference(const std::string& utf8, const std::string& name) {
    std::string expected;
    const std::string problem = reference_conversion(utf8, expected);
    for (const size_t from : {size_t(0), size_t(3)}) {
        std::string text = std::string(from, 'x') + utf8;
        EXPECT_EQ(utf8_catalogue_to_cp932(text, from), problem) << name << " from " << from;
        EXPECT_EQ(text, expected) << name << " from " << from;
    }
}

// Pieces that grow, shrink or keep their size, and pieces that are no
// UTF-8: texts of them run in place must come out as the reference makes
// them, wherever the writing has to open a gap before what is unread.
const char* const kPieces[] = {
    "a",                 // ASCII
    "\n",                // a line feed alone: one byte more
    "\r\n",              // a line's end as it is
    "\r",                // a CR alone
    "\xE8\x88\x9E",      // a kanji: one byte less
    "\xEF\xBD\xB1",      // half-width katakana: two bytes less
    "\xC2\xA7",          // a two-byte character CP932 has
    "\xC2\xA2",          // a two-byte one it lacks: "&#162;"
    "\xE9\xB7\x97",      // a kanji it lacks: "&#40407;"
    "\xEF\xBF\xBF",      // the BMP's last: "&#65535;"
    "\xF0\xA0\xAE\xB7",  // beyond the BMP: "&#134071;"
    "\xF4\x8F\xBF\xBF",  // the last code point: "&#1114111;"
};
const char* const kFaults[] = {
    "\xFF",         "\x80",         "\xC0\xAF",         "\xE0\x80\xAF", "\xE0\x82\xA7", "\xE0\x9F\xBF", "\xED\xA0\x80",
    "\xED\xBF\xBF", "\xEF\xBF\x41", "\xF4\x90\x80\x80", "\xE8\x88",     "\xE8",         "\xF0\xA0\xAE", "\xE8\xC0\x80",
};

TEST(CatalogueFile, InPlaceAsTheReference) {
    struct Crafted {
        const char* name;
        std::string utf8;
    };
    const auto repeat = [](const std::string& piece, int n) {
        std::string s;
        while (n--) s += piece;
        return s;
    };
    const std::string lf_lines = repeat("000001,\"\xE8\x88\x9E\xE5\xA7\xAB\"\n", 2000);
    const Crafted crafted[] = {
        {"empty", ""},
        {"a line feed alone", "\n"},
        {"line feeds alone", "\n\n\n\n"},
        {"CR LF", "\r\n"},
        {"CR then LF apart", "\r\xE8\x88\x9E\n"},
        {"marks only", repeat("\xF4\x8F\xBF\xBF", 500)},
        {"lines ending in LF alone", lf_lines},
        {"a fault after the gap opened", lf_lines + "\xFF"},
        {"a fault after many marks", std::string(300, '\n') + "\xE9\xB7\x97\n\xE8\x88"},
        {"a cut character at the end", "abc\xF0\xA0"},
    };
    for (const Crafted& c : crafted) expect_as_reference(c.utf8, c.name);

    // Texts of every kind of piece in random order, some with a fault.
    uint32_t seed = 1;
    const auto next = [&seed] { return (seed = seed * 1103515245 + 12345) >> 16; };
    for (int round = 0; round < 1000; ++round) {
        std::string text;
        const size_t pieces = next() % 400;
        for (size_t i = 0; i < pieces; ++i) {
            // Runs of one piece, so that growing pieces outrun the gap.
            const char* piece = kPieces[next() % (sizeof kPieces / sizeof *kPieces)];
            for (size_t n = next() % 8 ? 1 : next() % 200; n; --n) text += piece;
        }
        if (round % 4 == 0)
            text.insert(next() % (text.size() + 1), kFaults[next() % (sizeof kFaults / sizeof *kFaults)]);
        expect_as_reference(text, "round " + std::to_string(round));
        if (HasFailure()) break;
    }
}

TEST(CatalogueFile, LabelLine) {
    const std::string labels = sjis_labels();
    EXPECT_EQ(label_line_problem(labels + "\r\n1,2\r\n"), "");
    EXPECT_EQ(label_line_problem(labels), "");
    EXPECT_NE(label_line_problem(labels + ",x\r\n"), "");
    EXPECT_NE(label_line_problem(labels.substr(0, labels.rfind(',')) + "\r\n"), "");
    EXPECT_NE(label_line_problem(""), "");
    // The extended list starts with the work ID: the message names the list to use.
    const std::string extended = "\x8D\xEC\x95iID,a,b\r\n";
    EXPECT_NE(label_line_problem(extended).find("list_person_all.zip"), std::string::npos);
    EXPECT_NE(label_line_problem(extended).find("(3 columns)"), std::string::npos);
}

TEST(CatalogueFile, EveryFormGivesTheSameText) {
    const std::string sjis = sjis_labels() + "\r\n000001,\"\x95\x91\x95\x50\"\r\n";
    const std::string utf8 = kUtf8Labels + "\r\n000001,\"\xE8\x88\x9E\xE5\xA7\xAB\"\r\n";
    struct tm when = {};
    when.tm_year = 2025 - 1900;
    when.tm_mday = 1;
    const std::string forms[] = {sjis, "\xEF\xBB\xBF" + utf8, utf8, zip_one_entry("list_person_all.csv", sjis, when),
                                 zip_one_entry("list_person_all_utf8.csv", "\xEF\xBB\xBF" + utf8, when)};
    for (const std::string& form : forms) {
        std::string bytes = form, text;
        Edition edition;
        EXPECT_EQ(read_catalogue(bytes, text, edition), "");
        EXPECT_EQ(text, sjis);
    }
    std::string bytes = forms[4], text;
    Edition edition;
    read_catalogue(bytes, text, edition);
    EXPECT_TRUE(edition.archived);
    EXPECT_TRUE(edition.utf8);
    EXPECT_EQ(edition.entry, "list_person_all_utf8.csv");
    EXPECT_EQ(edition.moddate, dos_date(when));
}

TEST(CatalogueFile, NewerEditionPreferred) {
    Edition embedded, downloaded;
    embedded.moddate = 0x5989;
    embedded.modtime = 0x165D;
    downloaded = embedded;
    EXPECT_FALSE(prefer_downloaded(downloaded, embedded));
    downloaded.modtime += 1;
    EXPECT_TRUE(prefer_downloaded(downloaded, embedded));
    downloaded.moddate -= 1;  // an earlier day, however late in it
    downloaded.modtime = 0xFFFF;
    EXPECT_FALSE(prefer_downloaded(downloaded, embedded));
}

}  // namespace
