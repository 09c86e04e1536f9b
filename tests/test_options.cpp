// The command line: each option alone and combined, keywords, "--", and
// every kind of mistake.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

#include "app/options.h"

namespace {

using Action = Options::Action;
using platform::ColourChoice;

// One row holds the arguments of a run and the fields parse_options must return for them. Rows are
// filled by position, so a new field has to go into every row at the same place. In a usage_error
// row only action and error are compared, and the other values just fill their places.
struct OptionCase {
    const char* what;
    // The arguments as parse_options takes them, without the program's name: the empty list stands
    // for a run with nothing typed. Bytes outside ASCII are written as hex escapes, so the test
    // does not depend on the encoding of this source.
    std::vector<std::string> args;
    Action action;
    bool utf8;
    ColourChoice colour;
    std::vector<std::string> keywords;
    const char* error;  // for usage_error
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionCase. With it a failing row is shown by its label; without it GoogleTest would fall back
// to dumping the bytes of the struct.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

// Short names keep the rows readable, and the table for --hyperlink uses them too. Auto is also
// what a row expects when no colour option is given.
constexpr ColourChoice Auto = ColourChoice::automatic;
constexpr ColourChoice Always = ColourChoice::always;
constexpr ColourChoice Never = ColourChoice::never;

// Arguments are read from left to right, and help or version ends the reading: {"ID", "-uV", "x"}
// keeps ID and the u before V, but x never becomes a keyword, and --bogus after --help is not
// reported. Of an option given twice the later one counts. After "--" everything is a keyword,
// even "--help" or a second "--". An error names the one bad letter of a bundle (-x for -ux), but
// the whole argument where that letter is not ASCII, so that no character is cut in half. Control
// characters appear in it as escapes, a newline as the four characters \x0A.
const OptionCase kCases[] = {
    {"nothing", {}, Action::dialogue, false, Auto, {}, ""},
    {"-h", {"-h"}, Action::help, false, Auto, {}, ""},
    {"--help", {"--help"}, Action::help, false, Auto, {}, ""},
    {"/?", {"/?"}, Action::help, false, Auto, {}, ""},
    {"--he, shortened", {"--he"}, Action::help, false, Auto, {}, ""},
    {"-V", {"-V"}, Action::version, false, Auto, {}, ""},
    {"--version", {"--version"}, Action::version, false, Auto, {}, ""},
    {"-u", {"-u"}, Action::dialogue, true, Auto, {}, ""},
    {"--utf8", {"--utf8"}, Action::dialogue, true, Auto, {}, ""},
    {"--color=always", {"--color=always"}, Action::dialogue, false, Always, {}, ""},
    {"--color=never", {"--color=never"}, Action::dialogue, false, Never, {}, ""},
    {"--color=auto after never", {"--color=never", "--color=auto"}, Action::dialogue, false, Auto, {}, ""},
    {"--colour=always", {"--colour=always"}, Action::dialogue, false, Always, {}, ""},
    {"--color always, two arguments", {"--color", "always"}, Action::dialogue, false, Always, {}, ""},
    {"--col=never, shortened", {"--col=never"}, Action::dialogue, false, Never, {}, ""},
    {"keywords", {"\x88\xA9", "ID"}, Action::dialogue, false, Auto, {"\x88\xA9", "ID"}, ""},
    {"options and keywords mixed",
     {"ID", "-u", "id", "--color=never"},
     Action::dialogue,
     true,
     Never,
     {"ID", "id"},
     ""},
    {"-u and --color together", {"-u", "--colour", "never", "end"}, Action::dialogue, true, Never, {"end"}, ""},
    {"bundled -uh", {"-uh"}, Action::help, true, Auto, {}, ""},
    {"help wins over what follows", {"--help", "--bogus"}, Action::help, false, Auto, {}, ""},
    {"version with keywords", {"ID", "-uV", "x"}, Action::version, true, Auto, {"ID"}, ""},
    {"-- before a keyword with a dash",
     {"--", "-x", "--help", "/?"},
     Action::dialogue,
     false,
     Auto,
     {"-x", "--help", "/?"},
     ""},
    {"-- after an option", {"-u", "--", "-"}, Action::dialogue, true, Auto, {"-"}, ""},
    {"an empty argument is a keyword", {""}, Action::dialogue, false, Auto, {""}, ""},
    {"unknown long option",
     {"--bogus"},
     Action::usage_error,
     false,
     Auto,
     {},
     "unknown option '--bogus'; try 'velmora --help'"},
    {"unknown long option with a value",
     {"ID", "--bogus=1"},
     Action::usage_error,
     false,
     Auto,
     {},
     "unknown option '--bogus'; try 'velmora --help'"},
    {"unknown short option in a bundle",
     {"-ux"},
     Action::usage_error,
     false,
     Auto,
     {},
     "unknown option '-x'; try 'velmora --help'"},
    {"a lone dash", {"-"}, Action::usage_error, false, Auto, {}, "unknown option '-'; try 'velmora --help'"},
    {"--- is no option", {"---"}, Action::usage_error, false, Auto, {}, "unknown option '---'; try 'velmora --help'"},
    {"a keyword with a dash, no --",
     {"-ID"},
     Action::usage_error,
     false,
     Auto,
     {},
     "unknown option '-I'; try 'velmora --help'"},
    {"--help=x",
     {"--help=x"},
     Action::usage_error,
     false,
     Auto,
     {},
     "option '--help' takes no argument; try 'velmora --help'"},
    {"--color without a choice",
     {"--color"},
     Action::usage_error,
     false,
     Auto,
     {},
     "option '--color' needs auto, always or never; try 'velmora --help'"},
    {"--colour=yes",
     {"--colour=yes"},
     Action::usage_error,
     false,
     Auto,
     {},
     "invalid argument 'yes' for '--colour': auto, always or never; try 'velmora --help'"},
    {"a multibyte character as a short option",
     {"-u\xE8\x8A\xA5"},
     Action::usage_error,
     false,
     Auto,
     {},
     "unknown option '-u\xE8\x8A\xA5'; try 'velmora --help'"},
    {"a control character in an option",
     {"--a\nb\x7F"},
     Action::usage_error,
     false,
     Auto,
     {},
     "unknown option '--a\\x0Ab\\x7F'; try 'velmora --help'"},
    {"--", {"--"}, Action::dialogue, false, Auto, {}, ""},
    {"-- --", {"--", "--"}, Action::dialogue, false, Auto, {"--"}, ""},
};

// The fixture has no state of its own, since parse_options gets all its input from the row; it is
// there to carry the row to the test through GetParam.
class Parse : public ::testing::TestWithParam<OptionCase> {};

TEST_P(Parse, Options) {
    const OptionCase& c = GetParam();
    const Options o = parse_options(c.args);
    EXPECT_EQ(o.action, c.action);
    // After a mistake just the message counts, and what had been read before it is left open. The
    // row for -ux, for example, says utf8 is false although the u comes before the bad x, and
    // comparing it would demand something the table does not mean.
    if (c.action == Action::usage_error) {
        EXPECT_EQ(o.error, c.error);
        return;
    }
    // Help and version rows come this far as well, so the options read before them are checked
    // too: -uh must give help with utf8 set.
    EXPECT_EQ(o.utf8, c.utf8);
    EXPECT_EQ(o.colour, c.colour);
    // Compares order as well as content: {"ID", "-u", "id", "--color=never"} must leave ID and
    // then id, with the options taken out from between them.
    EXPECT_EQ(o.keywords, c.keywords);
}

// Turns each row into a test of its own, numbered by its place in the table, so a row inserted in
// the middle renumbers those after it. The prefix CommandLines can serve the other suites too,
// because the fixture's name is part of the full test name.
INSTANTIATE_TEST_SUITE_P(CommandLines, Parse, ::testing::ValuesIn(kCases));

// The options that choose what is matched, where the catalogue comes from
// and how hits are written: each field as the command line leaves it.
struct ValueCase {
    const char* what;
    std::vector<std::string> args;
    Action action;
    // Four neighbouring values of one type: the compiler cannot tell when two are swapped in a
    // row. The order false, false, true, true, as in the row "formats", means count and no_log.
    bool loose, all, count, no_log;
    // The text as typed, not yet split or matched to columns: "author,3" is expected back whole.
    const char* in;
    const char* catalogue;
    // Empty both when --update is missing and when it is given without an address; action tells
    // the two apart.
    const char* update_url;
    Format format;
    // Independent of no_log: with --log l.txt and --no-log together, both the name and the switch
    // are expected to be kept.
    const char* log_file;
    const char* error;  // for usage_error
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.what; }

// --update accepts an address only after "=", because a following word would be a keyword, and
// keywords do not go with --update, whether they stand before or after it. The message then offers
// that word as the address, with control characters escaped. A shortened name must fit one option:
// --c could be --color, --count or --catalogue and is refused, while --col is accepted in the
// first table, since --color and --colour are the same choice.
const ValueCase kValueCases[] = {
    {"none", {}, Action::dialogue, false, false, false, false, "", "", "", Format::text, "", ""},
    {"search options",
     {"--loose", "--in=author,3", "--all"},
     Action::dialogue,
     true,
     true,
     false,
     false,
     "author,3",
     "",
     "",
     Format::text,
     "",
     ""},
    {"--in as two arguments",
     {"--in", "\x92\x98\x8E\xD2\x96\xBC"},
     Action::dialogue,
     false,
     false,
     false,
     false,
     "\x92\x98\x8E\xD2\x96\xBC",
     "",
     "",
     Format::text,
     "",
     ""},
    {"--catalog, shortened",
     {"--catal=a.zip"},
     Action::dialogue,
     false,
     false,
     false,
     false,
     "",
     "a.zip",
     "",
     Format::text,
     "",
     ""},
    {"--catalogue=embedded",
     {"--catalogue", "embedded"},
     Action::dialogue,
     false,
     false,
     false,
     false,
     "",
     "embedded",
     "",
     Format::text,
     "",
     ""},
    {"--update", {"--update"}, Action::update, false, false, false, false, "", "", "", Format::text, "", ""},
    {"--update=URL",
     {"--update=http://127.0.0.1/x.zip"},
     Action::update,
     false,
     false,
     false,
     false,
     "",
     "",
     "http://127.0.0.1/x.zip",
     Format::text,
     "",
     ""},
    {"--update takes no next argument",
     {"--update", "http://127.0.0.1/x.zip"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--update' takes no keywords; to name an address, write '--update=http://127.0.0.1/x.zip'; try "
     "'velmora --help'"},
    {"--update with a keyword before it",
     {"x\x1b", "--update"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--update' takes no keywords; to name an address, write '--update=x\\x1B'; try 'velmora --help'"},
    {"formats",
     {"--format=json", "--count", "--log", "l.txt", "--no-log"},
     Action::dialogue,
     false,
     false,
     true,
     true,
     "",
     "",
     "",
     Format::json,
     "l.txt",
     ""},
    {"--format csv",
     {"--format", "csv"},
     Action::dialogue,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::csv,
     "",
     ""},
    {"--form=tsv, shortened",
     {"--form=tsv"},
     Action::dialogue,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::tsv,
     "",
     ""},
    {"--format=xml",
     {"--format=xml"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "invalid argument 'xml' for '--format': text, json, csv or tsv; try 'velmora --help'"},
    {"--format without a choice",
     {"--format"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--format' needs text, json, csv or tsv; try 'velmora --help'"},
    {"--in without names",
     {"--in"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--in' needs an argument; try 'velmora --help'"},
    {"--in=",
     {"--in="},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--in' needs column names; try 'velmora --help'"},
    {"--log=",
     {"--log="},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--log' needs a file name; try 'velmora --help'"},
    {"--loose=1",
     {"--loose=1"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--loose' takes no argument; try 'velmora --help'"},
    {"--c is ambiguous now",
     {"--c=never"},
     Action::usage_error,
     false,
     false,
     false,
     false,
     "",
     "",
     "",
     Format::text,
     "",
     "option '--c' is ambiguous; try 'velmora --help'"},
};

// A second fixture is needed because a fixture is tied to one parameter type, here ValueCase.
class ParseValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(ParseValues, Options) {
    const ValueCase& c = GetParam();
    const Options o = parse_options(c.args);
    EXPECT_EQ(o.action, c.action);
    // As in the first suite, the remaining fields of an error row are fillers. In the row where an
    // address follows --update, the empty update_url says nothing about what the parser stored.
    if (c.action == Action::usage_error) {
        EXPECT_EQ(o.error, c.error);
        return;
    }
    // All the fields are compared in each row that parses, not just those its options set, so an
    // option that also changes a neighbouring field fails here.
    EXPECT_EQ(o.loose, c.loose);
    EXPECT_EQ(o.all, c.all);
    EXPECT_EQ(o.count, c.count);
    EXPECT_EQ(o.no_log, c.no_log);
    EXPECT_EQ(o.in, c.in);
    EXPECT_EQ(o.catalogue, c.catalogue);
    EXPECT_EQ(o.update_url, c.update_url);
    EXPECT_EQ(o.format, c.format);
    EXPECT_EQ(o.log_file, c.log_file);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ParseValues, ::testing::ValuesIn(kValueCases));

// The short view and the config file: each alone, shortened, and among
// the other --no- options.
TEST(ParseSwitches, BriefAndNoConfig) {
    struct SwitchCase {
        std::vector<std::string> args;
        // config is true unless --no-config turns it off, so the plain row expects false for brief
        // but true for config.
        bool brief, config;
        // Empty for a command line that must parse; this also decides whether the two switches are
        // compared.
        const char* error;
    };
    // Shortening works as long as one option is left: --b reaches --brief and --no-c reaches
    // --no-config, but --no- fits both --no-config and --no-log and is refused.
    const SwitchCase cases[] = {
        {{}, false, true, ""},
        {{"--brief"}, true, true, ""},
        {{"--b", "x"}, true, true, ""},
        {{"--no-config"}, false, false, ""},
        {{"--no-c", "--brief"}, true, false, ""},
        {{"--no-"}, false, true, "option '--no-' is ambiguous; try 'velmora --help'"},
        {{"--brief=yes"}, false, true, "option '--brief' takes no argument; try 'velmora --help'"},
        {{"--no-config=x"}, false, true, "option '--no-config' takes no argument; try 'velmora --help'"},
    };
    for (const SwitchCase& c : cases) {
        const Options o = parse_options(c.args);
        // Compared for good rows too, which must leave the message empty. No action is checked in
        // this test, so this is what shows that the line was accepted.
        EXPECT_EQ(o.error, c.error);
        // A non-empty message marks a usage error, where the switches are left open.
        if (*c.error) continue;
        EXPECT_EQ(o.brief, c.brief);
        EXPECT_EQ(o.config, c.config);
    }
}

// From a hit to the work: --read, --open, --ruby, --hyperlink.
struct ReadingCase {
    const char* what;
    std::vector<std::string> args;
    Action action;
    // The work ID stays text, so "000092" keeps its zeros. --read and --open share this field, and
    // action says which of them it belongs to.
    const char* work;
    // True by default; --ruby=none clears it, and a later --ruby inline sets it again.
    bool ruby;
    // The default is never, unlike colour, whose default is automatic. The bare option means
    // always.
    ColourChoice hyperlink;
    std::vector<std::string> keywords;
    const char* error;  // for usage_error
};

void PrintTo(const ReadingCase& c, std::ostream* os) { *os << c.what; }

// --read and --open overwrite each other, action and work together: --read=1 --open=2 must give
// open with 2. The value of --hyperlink is optional and so is taken only after "="; in
// {"--hyperlink", "auto"} the second word becomes a keyword, while --read and --ruby, which need a
// value, do take the next argument. --h begins both --help and --hyperlink but must stay help, so
// --hy is the shortest form of --hyperlink. --r fits --read and --ruby and is refused.
const ReadingCase kReadingCases[] = {
    {"none", {}, Action::dialogue, "", true, Never, {}, ""},
    {"--read=92", {"--read=92"}, Action::read, "92", true, Never, {}, ""},
    {"--read as two arguments", {"--read", "000092"}, Action::read, "000092", true, Never, {}, ""},
    {"--read, --ruby=none", {"--ruby=none", "--read=92"}, Action::read, "92", false, Never, {}, ""},
    {"--ruby=inline after none", {"--ruby=none", "--ruby", "inline"}, Action::dialogue, "", true, Never, {}, ""},
    {"--open=530", {"--open=530"}, Action::open, "530", true, Never, {}, ""},
    {"the last of --read and --open", {"--read=1", "--open=2"}, Action::open, "2", true, Never, {}, ""},
    {"--hyperlink alone is always", {"--hyperlink"}, Action::dialogue, "", true, Always, {}, ""},
    {"--hyperlink=auto", {"--hyperlink=auto"}, Action::dialogue, "", true, Auto, {}, ""},
    {"--hyperlink=never", {"--hyperlink", "--hyperlink=never"}, Action::dialogue, "", true, Never, {}, ""},
    {"--hyperlink takes no next argument", {"--hyperlink", "auto"}, Action::dialogue, "", true, Always, {"auto"}, ""},
    {"--hyp, shortened", {"--hyp=auto"}, Action::dialogue, "", true, Auto, {}, ""},
    {"--read without a work",
     {"--read"},
     Action::usage_error,
     "",
     true,
     Never,
     {},
     "option '--read' needs an argument; try 'velmora --help'"},
    {"--read= empty",
     {"--read="},
     Action::usage_error,
     "",
     true,
     Never,
     {},
     "option '--read' needs a work ID; try 'velmora --help'"},
    {"--ruby=x",
     {"--ruby=x"},
     Action::usage_error,
     "",
     true,
     Never,
     {},
     "invalid argument 'x' for '--ruby': inline or none; try 'velmora --help'"},
    {"--ruby without a value",
     {"--ruby"},
     Action::usage_error,
     "",
     true,
     Never,
     {},
     "option '--ruby' needs inline or none; try 'velmora --help'"},
    {"--hyperlink=sometimes",
     {"--hyperlink=sometimes"},
     Action::usage_error,
     "",
     true,
     Never,
     {},
     "invalid argument 'sometimes' for '--hyperlink': auto, always or never; try 'velmora --help'"},
    {"--h is --help as ever", {"--h"}, Action::help, "", true, Never, {}, ""},
    {"--hy is --hyperlink", {"--hy"}, Action::dialogue, "", true, Always, {}, ""},
    {"--r is ambiguous",
     {"--r=1"},
     Action::usage_error,
     "",
     true,
     Never,
     {},
     "option '--r' is ambiguous; try 'velmora --help'"},
};

class ParseReading : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ParseReading, Options) {
    const ReadingCase& c = GetParam();
    const Options o = parse_options(c.args);
    EXPECT_EQ(o.action, c.action);
    if (c.action == Action::usage_error) {
        EXPECT_EQ(o.error, c.error);
        return;
    }
    // Checked along with action above, this shows that the ID and the choice between reading and
    // opening come from the same option.
    EXPECT_EQ(o.work, c.work);
    EXPECT_EQ(o.ruby, c.ruby);
    EXPECT_EQ(o.hyperlink, c.hyperlink);
    // Catches an optional value taken from the wrong place: after a bare --hyperlink the word auto
    // has to turn up here.
    EXPECT_EQ(o.keywords, c.keywords);
}

INSTANTIATE_TEST_SUITE_P(CommandLines, ParseReading, ::testing::ValuesIn(kReadingCases));

}  // namespace

namespace {

// Where the extended list comes from and where --update fetches it.
struct ExtendedCase {
    // Must hold at least one argument, because the test prints the first one to name the row;
    // there is no separate label.
    std::vector<std::string> args;
    Action action;
    // Kept as typed: "none" is expected back as that word, not as an empty string.
    const char* extended;
    const char* update_url;
    // Separate from update_url, so that one command line can carry an address for each of the two
    // lists.
    const char* update_extended_url;
    const char* error;  // for usage_error
};

// --update-extended alone is enough to make the action an update, with update_url left empty.
// Unlike --update it needs its address and takes it from the next argument too. --update is also
// the beginning of --update-extended, but a name given in full is that option, while --upd fits
// both and is refused.
const ExtendedCase kExtendedCases[] = {
    {{"--extended=x.zip"}, Action::dialogue, "x.zip", "", "", ""},
    {{"--extended", "none", "k"}, Action::dialogue, "none", "", "", ""},
    {{"--ext=x.csv"}, Action::dialogue, "x.csv", "", "", ""},
    {{"--extended="}, Action::usage_error, "", "", "", "option '--extended' needs a file name; try 'velmora --help'"},
    {{"--extended"}, Action::usage_error, "", "", "", "option '--extended' needs an argument; try 'velmora --help'"},
    {{"--update-extended=http://h/e.zip"}, Action::update, "", "", "http://h/e.zip", ""},
    {{"--update=http://h/c.zip", "--update-extended", "http://h/e.zip"},
     Action::update,
     "",
     "http://h/c.zip",
     "http://h/e.zip",
     ""},
    {{"--update", "--update-ext=http://h/e.zip"}, Action::update, "", "", "http://h/e.zip", ""},
    {{"--update-extended="},
     Action::usage_error,
     "",
     "",
     "",
     "option '--update-extended' needs an address; try 'velmora --help'"},
    {{"--upd"}, Action::usage_error, "", "", "", "option '--upd' is ambiguous; try 'velmora --help'"},
};

TEST(ExtendedOptions, Values) {
    for (const ExtendedCase& c : kExtendedCases) {
        const Options o = parse_options(c.args);
        // Checked before the branch, so a row that should fail but parses, or the other way round,
        // is reported whichever fields follow.
        EXPECT_EQ(o.action, c.action) << c.args[0];
        if (c.action == Action::usage_error) {
            EXPECT_EQ(o.error, c.error) << c.args[0];
            // Goes on to the next row instead of returning, since this single test walks through
            // the whole table.
            continue;
        }
        // All three are compared in each row that parses, so an address or file name stored in the
        // wrong one of these fields is noticed.
        EXPECT_EQ(o.extended, c.extended) << c.args[0];
        EXPECT_EQ(o.update_url, c.update_url) << c.args[0];
        EXPECT_EQ(o.update_extended_url, c.update_extended_url) << c.args[0];
    }
}

}  // namespace
