#include "session/dialogue.h"

#include <algorithm>
#include <cstdlib>

#include "search/near_miss.h"
#include "session/pager.h"
#include "text/cp932.h"
#include "text/fold.h"
#include "text/messages.h"
#include "text/utf8_input.h"

namespace {
// The keyword in CP932, or false (keyword unchanged) if any character of it
// has no CP932 form: a keyword with a guessed character would search and
// log something the user did not type.
bool to_cp932(platform::TextConverter& typed, std::string& keyword) {
    std::string cp932;
    if (!platform::convert_whole(typed, keyword, cp932)) return false;
    keyword.swap(cp932);
    return true;
}

void report_unconvertible(const std::string& keyword, platform::Encoding encoding) {
    const char* why = encoding == platform::Encoding::utf8 && !utf8::valid(keyword)
                          ? "\" is not UTF-8 text; it is neither searched nor logged"
                          : "\" has a character that Shift-JIS (CP932) cannot hold; it is neither searched nor logged";
    platform::write_typed_error(msg::error_line("\"" + keyword + why));
}

// Read as UTF-8, the keyword would find what its bytes did not.
void hint_utf8(const Session& s, const std::string& keyword) {
    const bool ascii = std::all_of(keyword.begin(), keyword.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii || !utf8::valid(keyword)) return;
    Utf8Input from_utf8;
    std::string cp932 = keyword;
    if (!to_cp932(from_utf8, cp932)) return;
    Query query = s.shape;
    query.keywords.assign(1, cp932);
    const int hits = count_hits(s.index, query);
    // The keyword is UTF-8: a Windows console is shown it as such.
    if (hits > 0)
        platform::write_typed_error(msg::error_line("\"" + keyword +
                                                    "\" found nothing as Shift-JIS, but read as UTF-8 it finds " +
                                                    std::to_string(hits) + "; give --utf8 (-u) for UTF-8 keywords"));
}

// A keyword as the search takes it: CP932 as logged and, loose, folded.
struct Keyword {
    std::string logged;
    std::string folded;
};

// Converts a keyword as typed, or says on standard error why it cannot be
// taken.  A loose keyword typed in UTF-8 may hold characters CP932 lacks:
// it is folded from what was typed and logged in a form CP932 holds.  A
// loose keyword that folds to nothing (blanks, name separators, long-vowel
// marks) would match everywhere: it is not taken either.
enum class Taken { yes, unconvertible, folds_to_nothing };

Taken prepare(std::string& typed_keyword, const Session& s, Keyword& keyword) {
    const bool loose_utf8 = s.shape.loose && s.typed.converter && s.typed.encoding == platform::Encoding::utf8;
    if (loose_utf8 ? !utf8::valid(typed_keyword) : s.typed.converter && !to_cp932(*s.typed.converter, typed_keyword)) {
        report_unconvertible(typed_keyword, s.typed.encoding);
        return Taken::unconvertible;
    }
    if (!s.shape.loose) {
        keyword.logged = typed_keyword;
        return Taken::yes;
    }
    keyword.logged = loose_utf8 ? cp932_stand_in(typed_keyword) : typed_keyword;
    keyword.folded = loose_utf8 ? fold_utf8(typed_keyword) : fold_cp932(typed_keyword.data(), typed_keyword.size());
    if (keyword.folded.empty()) {
        platform::write_typed_error(
            msg::error_line("\"" + typed_keyword +
                            "\" holds only blanks, name separators and long-vowel marks, which loose "
                            "matching ignores; it is neither searched nor logged"));
        return Taken::folds_to_nothing;
    }
    return Taken::yes;
}

void log_line(const Session& s, const std::string& line) {
    if (s.transcript) {
        s.transcript->write(line);
        s.transcript->write("\n");
    }
}

// What a reader at a terminal is told after a query that found `hits`:
// when it was not loose and --loose finds more, that (one more search);
// when nothing was found, loose too, the near misses of a lone keyword.
void guide(const Session& s, const Query& query, int hits) {
    if (!query.loose) {
        Query loose = query;
        loose.loose = true;
        const int loose_hits = count_hits(s.index, loose);
        if (loose_hits > hits) {
            s.tell(msg::error_line("--loose finds " + std::to_string(loose_hits) + " (this search found " +
                                   std::to_string(hits) + ")"));
            return;
        }
    }
    if (hits > 0 || query.keywords.size() != 1) return;
    const std::string& keyword = query.keywords[0];
    const std::vector<std::string> near = near_misses(
        s.index.near_miss_texts(),
        query.loose && !query.folded.empty() ? query.folded[0] : fold_cp932(keyword.data(), keyword.size()));
    if (near.empty()) return;
    std::string line = "nothing found; close to it: ";
    for (const std::string& text : near) line += (&text == &near[0] ? "" : ", ") + text;
    s.tell(msg::error_line(line));
}

void run_query(const std::vector<Keyword>& keywords, const std::string& line, const Session& s) {
    Query query = s.shape;
    for (const Keyword& k : keywords) {
        query.keywords.push_back(k.logged);
        if (s.shape.loose) query.folded.push_back(k.folded);
    }
    log_line(s, line);
    const int hits =
        s.pager ? s.pager->report(
                      s.console, [&] { return report_hits(s, query); }, [&] { search(s.index, query, s.shown); })
                : report_hits(s, query);
    // A lone keyword from a pipe, which may have been meant as UTF-8.
    if (hits == 0 && s.typed.utf8_hint && keywords.size() == 1) hint_utf8(s, keywords[0].logged);
    if (s.tell) guide(s, query, hits);
}

// One keyword as typed: converted, logged, then searched unless it ends
// the run.  False when it does.
bool take_keyword(std::string& typed_keyword, const Session& s) {
    Keyword keyword;
    if (prepare(typed_keyword, s, keyword) != Taken::yes) return true;
    if (is_end(keyword.logged)) {
        log_line(s, keyword.logged);
        return false;
    }
    run_query({keyword}, keyword.logged, s);
    return true;
}

// The keywords of one line as one query.  A line that is only "end" ends
// the run; among other keywords "end" is a keyword like them.  A keyword
// that cannot be converted refuses the whole line (a query without it
// would find what was not asked for); one that folds to nothing is left
// out, since it would match everywhere anyway.
bool take_line(std::vector<std::string>& typed_keywords, const Session& s) {
    std::vector<Keyword> keywords;
    std::string line;
    bool refused = false;
    for (std::string& typed : typed_keywords) {
        Keyword keyword;
        const Taken taken = prepare(typed, s, keyword);
        refused = refused || taken == Taken::unconvertible;
        if (taken != Taken::yes) continue;
        line += (line.empty() ? "" : " ") + keyword.logged;
        keywords.push_back(std::move(keyword));
    }
    if (keywords.size() == 1 && typed_keywords.size() == 1 && is_end(keywords[0].logged)) {
        log_line(s, line);
        return false;
    }
    if (!refused && !keywords.empty()) run_query(keywords, line, s);
    return true;
}

// What ":help" lists.
constexpr char kCommandHelp[] =
    ":read N  read the text of hit N of the last report\n"
    ":open N  show the card of hit N of the last report in the browser\n"
    ":help    this list\n";

bool is_command(const Session& s, const std::string& word) {
    return s.commands && (word == ":read" || word == ":open" || word == ":help");
}

// A command and its argument (empty when it was not given).
void run_command(const Session& s, const std::string& command, const std::string& argument) {
    Commands& c = *s.commands;
    if (command == ":help") {
        s.console.write(kCommandHelp);
        return;
    }
    char* end = nullptr;
    const long n = argument.empty() ? 0 : strtol(argument.c_str(), &end, 10);
    if (n < 1 || *end || static_cast<size_t>(n) > c.last.size()) {
        s.console.flush();
        msg::error(msg::one_line(command + " takes the number of a hit of the last report, 1 to " +
                                 std::to_string(c.last.size())));
        return;
    }
    s.console.flush();
    (command == ":read" ? c.read : c.open)(c.last[static_cast<size_t>(n) - 1]);
}

// The next query: a keyword, or with --all a line of them; or a command.
// False when the input ends or the query ends the run.
bool take_next(KeywordReader& reader, const Session& s) {
    if (platform::is_broken_pipe(s.console.error())) return false;
    if (s.all) {
        std::vector<std::string> keywords;
        if (!reader.next_line(keywords)) return false;
        if (!is_command(s, keywords[0])) return take_line(keywords, s);
        run_command(s, keywords[0], keywords.size() > 1 ? keywords[1] : "");
        return true;
    }
    std::string keyword;
    if (!reader.next(keyword)) return false;
    if (!is_command(s, keyword)) return take_keyword(keyword, s);
    std::string argument;
    if (keyword != ":help" && !reader.next(argument)) return false;
    run_command(s, keyword, argument);
    return true;
}

// The hits of a report, kept for the commands.
class HitList : public Report {
public:
    explicit HitList(std::vector<const data*>& hits) : hits_(hits) { hits_.clear(); }
    void hit(int, const data*, const data* rec) override { hits_.push_back(rec); }
    void count(int) override {}

private:
    std::vector<const data*>& hits_;
};
}  // namespace

int report_hits(const Session& session, const Query& query) {
    if (!session.commands) {
        BothReports both(session.shown, session.logged);
        return search(session.index, query, both);
    }
    HitList listed(session.commands->last);
    BothReports logged_and_listed(listed, session.logged);
    BothReports both(session.shown, &logged_and_listed);
    return search(session.index, query, both);
}

void run_dialogue(KeywordReader& reader, const Session& session) {
    Output& console = session.console;
    if (session.prompts) console.write(msg::kFirstPrompt);
    for (;;) {
        console.flush();  // the prompt is on the screen before the wait
        // and the transcript on disk: an interrupt during the wait or the
        // next report leaves every report before it whole in log.txt.
        if (session.transcript) session.transcript->flush();
        if (!take_next(reader, session)) return;
        if (session.prompts) console.write(msg::kSecondPrompt);
    }
}

void search_keywords(const std::vector<std::string>& args, const Session& session) {
    KeywordReader reader = argument_reader(args);
    while (take_next(reader, session)) {}
}
