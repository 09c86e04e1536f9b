// The keyword dialogue: prompts, keywords read from standard input, the
// transcript, and the word that ends the run.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "output.h"
#include "platform.h"
#include "records.h"
#include "search.h"

// Keywords are runs of bytes between white space (tab, LF, VT, FF, CR,
// space); a Shift-JIS character never holds one of those bytes, so the
// full-width space belongs to the keyword.  Any length is taken whole.
class KeywordReader {
public:
    // Reads `in`, or `console` instead when there is one (a console read
    // through calls of its own, or text handed over some other way).
    explicit KeywordReader(FILE* in, std::unique_ptr<platform::TextSource> console = nullptr)
        : in_(in), console_(std::move(console)) {}
    // False when the input ends (or fails) before another keyword.
    bool next(std::string& keyword);
    // The keywords of the next line that holds any (a line ends at a line
    // feed or at the end of the input); false when the input ends first.
    bool next_line(std::vector<std::string>& keywords);

private:
    int get() { return console_ ? get_typed() : getc(in_); }
    int get_typed();

    FILE* in_;
    std::unique_ptr<platform::TextSource> console_;
    std::string typed_;  // what the console handed over, read up to typed_at_
    size_t typed_at_ = 0;
    bool ended_ = false;
};

// "end" in any ASCII letter case.
bool is_end(const std::string& keyword);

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

// What each keyword becomes: a query of the given shape (columns,
// folding; its keywords are filled in), its hits written to `shown` and to
// `logged` (the transcript's report, or null).  The prompts go to
// `console` unless `prompts` is false (output for programs, which has
// none), each keyword as read to `transcript`, which may be null.  With a
// pager, long reports go through it.
struct Session {
    const RecordTable& table;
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
};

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
