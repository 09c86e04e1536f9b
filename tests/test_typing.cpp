// What goes with typing at a terminal, as plain functions: where the
// history is kept and which lines, completion candidates, the pager's
// command, how many screen rows a report fills, and the options that turn
// history and the pager off.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "app/options.h"
#include "catalogue/records.h"
#include "session/completion.h"
#include "session/history.h"
#include "session/pager.h"
#include "text/fold.h"

namespace {

struct PlaceCase {
    const char* what;
    bool wanted;
    const char *velmora_history, *xdg_state_home, *home;
    const char* file;
};

TEST(History, FileChosenFromOptionAndEnvironment) {
    const PlaceCase cases[] = {
        {"default", true, nullptr, nullptr, "/home/u", "/home/u/.local/state/velmora/history"},
        {"XDG_STATE_HOME", true, nullptr, "/s", "/home/u", "/s/velmora/history"},
        {"a relative XDG_STATE_HOME is ignored", true, nullptr, "rel", "/home/u",
         "/home/u/.local/state/velmora/history"},
        {"an empty XDG_STATE_HOME is ignored", true, nullptr, "", "/home/u", "/home/u/.local/state/velmora/history"},
        {"VELMORA_HISTORY names the file", true, "/tmp/h", "/s", "/home/u", "/tmp/h"},
        {"VELMORA_HISTORY empty: none", true, "", "/s", "/home/u", ""},
        {"--no-history: none", false, "/tmp/h", "/s", "/home/u", ""},
        {"no home: none", true, nullptr, nullptr, nullptr, ""},
        {"an empty home: none", true, nullptr, nullptr, "", ""},
    };
    for (const PlaceCase& c : cases)
        EXPECT_EQ(c.file, history_file(c.wanted, c.velmora_history, c.xdg_state_home, c.home)) << c.what;
}

TEST(History, LinesKept) {
    struct Case {
        const char* line;
        const char* last;
        bool kept;
    };
    const Case cases[] = {
        {"\xE8\x8A\xA5\xE5\xB7\x9D", "", true},
        {"ID", "ID", false},  // the same twice running
        {"ID", "id", true},
        {"ID 1", "ID", true},
        {"", "", false},
        {" \t ", "ID", false},  // nothing but blanks
        {"end", "ID", false},   // the end word alone
        {" END ", "ID", false},
        {"end ID", "ID", true},  // more than the end word
        {"ends", "ID", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.kept, keeps_line(c.line, c.last)) << '"' << c.line << '"';
}

// What a history file's text gives to recall: the kept lines, the last
// few, none too long, escape sequences shown rather than replayed.
TEST(History, LinesRecalled) {
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> recalled;
        size_t lines;
    };
    const Case cases[] = {
        {"kept lines, the last three", "a\nb\nb\nend\n \nc\nd\n", {"b", "c", "d"}, 7},
        {"no line feed at the end", "a\nb", {"a", "b"}, 2},
        {"escape sequences shown", "\x1b]0;X\x07\nx\x1b[2J\n", {"\\x1B]0;X\\x07", "x\\x1B[2J"}, 2},
        {"a line longer than the cap left out",
         std::string(9, 'x') + "\nshort\n" + std::string(8, 'y'),
         {"short", std::string(8, 'y')},
         3},
        {"nothing", "", {}, 0},
    };
    for (const Case& c : cases) {
        size_t lines = 99;
        EXPECT_EQ(recalled_lines(c.text, 3, 8, lines), c.recalled) << c.what;
        EXPECT_EQ(lines, c.lines) << c.what;
    }
}

TEST(Pager, CommandChosenFromOptionAndEnvironment) {
    struct Case {
        bool wanted;
        const char *velmora_pager, *pager;
        const char* command;
    };
    const Case cases[] = {
        {true, nullptr, nullptr, "less -R"},
        {true, nullptr, "more", "more"},
        {true, "most", "more", "most"},
        {true, "", "more", ""},       // VELMORA_PAGER empty: none
        {true, nullptr, "", ""},      // PAGER empty: none, as psql takes it
        {false, "most", "more", ""},  // --no-pager
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.command, pager_command(c.wanted, c.velmora_pager, c.pager))
            << (c.velmora_pager ? c.velmora_pager : "-") << ' ' << (c.pager ? c.pager : "-");
}

TEST(Pager, ScreenRows) {
    struct Case {
        const char* what;
        std::string text;
        size_t columns;
        size_t rows;
    };
    const std::string kanji = "\x88\x9F";  // one double-width character
    const Case cases[] = {
        {"nothing", "", 10, 0},
        {"one line", "abc\r\n", 10, 1},
        {"a line without its end", "abc", 10, 1},
        {"an empty line", "\r\n", 10, 1},
        {"exactly the width", "0123456789\r\n", 10, 1},
        {"one more wraps", "0123456789a\r\n", 10, 2},
        {"colours take no room", "\x1b[95;40m0123456789\x1b[0m\r\n", 10, 1},
        {"hyperlinks take no room", "\x1b]8;;https://x/cards/1/card1.html\x1b\\0123456789\x1b]8;;\x1b\\\r\n", 10, 1},
        {"double width", kanji + kanji + kanji + kanji + kanji + "\r\n", 10, 1},
        {"a double-width character is not cut", "012345678" + kanji + "\r\n", 10, 2},
        {"half-width katakana is one column", "\xB6\xC0\xB6\xC5\xB6\xC0\xB6\xC5\xB6\xC0\r\n", 10, 1},
        {"several lines", "a\r\nb\r\n" + std::string(25, 'x') + "\r\n", 10, 5},
    };
    for (const Case& c : cases) EXPECT_EQ(c.rows, screen_rows(c.text, c.columns)) << c.what;
}

// A catalogue of three records whose authors and titles hold spaces.
class Candidates : public ::testing::Test {
protected:
    void SetUp() override {
        text_ =
            "id,author,wid,title,x,x,x,x,x,x,x,x,x,x\n"
            "1,\"Akutagawa Ryunosuke\",1,\"Rashomon\",x,x,x,x,x,x,x,x,x,x\n"
            "2,\"Akiyama Aki\",2,\"Akutagawa and others\",x,x,x,x,x,x,x,x,x,x\n"
            "3,\"Natsume Soseki\",3,\"Kokoro\",x,x,x,x,x,x,x,x,x,x\n";
        load_records(text_, table_);
    }
    std::string text_;
    RecordTable table_;
};

TEST_F(Candidates, WordsOfAuthorsAndTitles) {
    const Completions all(table_);
    using Words = std::vector<std::string>;
    EXPECT_EQ((Words{"Aki", "Akiyama", "Akutagawa"}), all.matching("Ak"));
    EXPECT_EQ((Words{"Akutagawa"}), all.matching("Aku"));  // author and title give it once
    EXPECT_EQ((Words{"Kokoro"}), all.matching("K"));
    EXPECT_EQ((Words{}), all.matching("x"));       // other columns are not offered
    EXPECT_EQ((Words{}), all.matching("author"));  // nor the label line
    EXPECT_EQ((Words{"Soseki"}), all.matching("Soseki"));
}

TEST_F(Candidates, ThroughAFold) {
    auto lower = [](const std::string& s) {
        std::string folded = s;
        for (char& c : folded) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        return folded;
    };
    const Completions folded(table_, lower);
    EXPECT_EQ((std::vector<std::string>{"Natsume"}), folded.matching("nAT"));
    EXPECT_EQ((std::vector<std::string>{"Rashomon", "Ryunosuke"}), folded.matching("r"));
}

// With --loose the candidates are compared in the folded form loose
// matching uses: old character forms, hiragana and half-width katakana
// complete what the catalogue writes otherwise.
TEST(LooseCandidates, ThroughTheLooseFold) {
    std::string text =
        "id,author,wid,title,x,x,x,x,x,x,x,x,x,x\n"
        "1,\x8A\x48\x90\xEC \x97\xB3\x94\x56\x89\xEE,1,\x97\x85\x90\xB6\x96\xE5,x,x,x,x,x,x,x,x,x,x\n"
        "2,x,2,\x83\x4A\x83\x89\x83\x7D\x81\x5B\x83\x5D\x83\x74\x82\xCC\x8C\x5A\x92\xED,x,x,x,x,x,x,x,x,x,x\n";
    RecordTable table;
    load_records(text, table);
    const Completions loose(table, [](const std::string& w) { return fold_cp932(w.data(), w.size()); });
    using Words = std::vector<std::string>;
    const std::string ryunosuke = "\x97\xB3\x94\x56\x89\xEE";  // with the new form of the dragon
    const std::string karamazov = "\x83\x4A\x83\x89\x83\x7D\x81\x5B\x83\x5D\x83\x74\x82\xCC\x8C\x5A\x92\xED";
    EXPECT_EQ(Words{ryunosuke}, loose.matching("\x97\xB4\x94\x56"));          // the old form
    EXPECT_EQ(Words{karamazov}, loose.matching("\x82\xA9\x82\xE7\x82\xDC"));  // hiragana
    EXPECT_EQ(Words{karamazov}, loose.matching("\xB6\xD7\xCF"));              // half-width katakana
    EXPECT_EQ(Words{}, Completions(table).matching("\x97\xB4\x94\x56"));      // not without it
}

TEST(TypingOptions, HistoryAndPagerTurnedOff) {
    const Options plain = parse_options({});
    EXPECT_TRUE(plain.history);
    EXPECT_TRUE(plain.pager);
    const Options off = parse_options({"--no-history", "ID", "--no-pager"});
    EXPECT_FALSE(off.history);
    EXPECT_FALSE(off.pager);
    EXPECT_EQ(std::vector<std::string>{"ID"}, off.keywords);
    EXPECT_FALSE(parse_options({"--no-h"}).history);                          // shortened
    EXPECT_EQ(Options::Action::usage_error, parse_options({"--no"}).action);  // ambiguous
    EXPECT_EQ(Options::Action::usage_error, parse_options({"--no-pager=1"}).action);
}

}  // namespace
