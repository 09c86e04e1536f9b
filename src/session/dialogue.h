// The keyword dialogue: prompts, keywords read from standard input, the
// transcript, and the word that ends the run.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "output/output.h"
#include "platform/platform.h"
#include "search/search.h"
#include "session/keywords.h"

// Keywords as they arrive: `converter`, when not null, turns them from
// `encoding` into CP932.
struct KeywordText {
    platform::TextConverter* converter = nullptr;
    platform::Encoding encoding = platform::Encoding::cp932;
    // Keywords from a pipe or a file taken as Shift-JIS: one that finds
    // nothing, but is UTF-8 that would, is named on standard error.
    bool utf8_hint = false;
};

class Pager;

// What may be typed at a terminal besides keywords: ":read N" and ":open N"
// act on hit N of the last report, ":help" lists them.
struct Commands {
    std::function<void(const data* rec)> read;
    std::function<void(const data* rec)> open;
    std::vector<const data*> last;  // the hits of the last report
};

// What each keyword becomes: a query of the given shape (columns,
// folding; its keywords are filled in), its hits written to `shown` and to
// `logged` (the transcript's report, or null).  The prompts go to
// `console` unless `prompts` is false (output for programs, which has
// none), each keyword as read to `transcript`, which may be null.  With a
// pager, long reports go through it.
struct Session {
    const SearchIndex& index;
    Query shape;
    Report& shown;
    Report* logged;
    Output& console;
    Output* transcript;
    KeywordText typed;
    bool prompts = true;
    const Pager* pager = nullptr;
    // The keywords of a line are one query (all of them must occur), and
    // the line is logged as one.
    bool all = false;
    // Where a reader at a terminal is told, on standard error, what would
    // find more (a line of CP932 text, given whole); null elsewhere.
    std::function<void(const std::string& line)> tell;
    // At a terminal, the commands; null elsewhere, where every word is a
    // keyword.
    Commands* commands = nullptr;
};

// Both run a query at a time until the input ends, the end word comes, or
// the reader of standard output goes away (a closed pipe: nothing more
// can be shown, so nothing more is searched).
//
// Prompts and reads keywords until "end" or the end of the input, logging
// each keyword and searching all but the last.  A keyword that cannot be
// converted whole is neither logged nor searched: a line on standard error
// names it, and the second prompt asks for another.
void run_dialogue(KeywordReader& reader, const Session& session);

// The hits of one query, in the session's reports.
int report_hits(const Session& session, const Query& query);

// Keywords given beforehand (command-line arguments, each read as a typed
// line is), taken one by one as the dialogue takes typed ones, with no
// prompt, since nobody is asked for more.
void search_keywords(const std::vector<std::string>& args, const Session& session);
