// The command line, in the GNU style: options (short ones may be bundled,
// long ones shortened to any unambiguous start), then keywords; "--" ends
// the options, and options may also follow keywords.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

// How hits reach standard output.
enum class Format { text, json, csv, tsv };

struct Options {
    enum class Action { dialogue, help, version, update, read, open, usage_error };
    Action action = Action::dialogue;
    bool utf8 = false;  // keywords and standard output in UTF-8
    platform::ColourChoice colour = platform::ColourChoice::automatic;
    bool history = true;  // typed lines kept across runs (where there is a line editor)
    bool pager = true;    // long reports on a terminal through a pager
    bool brief = false;   // one line a hit on the screen
    bool config = true;   // the options of the config file are read first (config.h)

    // What to match: folded forms (--loose), the columns named (--in, as
    // given: the names are the catalogue's, known only once it is loaded),
    // every keyword of a line at once (--all).
    bool loose = false;
    std::string in;
    bool all = false;

    // Where the catalogue comes from: a file, "embedded", or (empty) the
    // newest edition the program has; --update's address, empty for the
    // build's own.
    std::string catalogue;
    std::string update_url;
    // The extended list beside it: a file, "none", or (empty) the newest
    // the program has; where --update fetches it from, empty for the
    // library's own address.
    std::string extended;
    std::string update_extended_url;

    // How hits are written, and where the transcript goes (empty: log.txt,
    // where the format keeps one).
    Format format = Format::text;
    bool count = false;
    std::string log_file;
    bool no_log = false;

    // Titles on the screen as hyperlinks to their cards: auto (on a
    // terminal), always or never.
    platform::ColourChoice hyperlink = platform::ColourChoice::never;

    // --read and --open: the work, as given (its ID, leading zeros or not);
    // --ruby=none: the text without its readings.
    std::string work;
    bool ruby = true;

    // Searched in turn instead of the dialogue; as given, in the encoding
    // the arguments came in.
    std::vector<std::string> keywords;
    std::string error;  // usage_error: what is wrong, for one line on standard error
};

// `args`: the arguments after the program's name.  --help and --version
// take effect where they stand: what follows them is not looked at.
Options parse_options(const std::vector<std::string>& args);
