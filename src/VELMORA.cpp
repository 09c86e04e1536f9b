// VELMORA: searches, offline, the catalogue of works of the Aozora Bunko
// digital library.  The catalogue travels inside the executable as a ZIP
// archive; it is unpacked and split into records at start, then each
// keyword typed is looked for in every column of every record.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "app/config.h"
#include "app/options.h"
#include "app/read.h"
#include "app/update.h"
#include "app/usage.h"
#include "archive/limits.h"
#include "archive/unpack.h"
#include "catalogue/cards.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/columns.h"
#include "catalogue/extended.h"
#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/formats.h"
#include "output/output.h"
#include "output/text_reports.h"
#include "platform/platform.h"
#include "search/search.h"
#include "session/completion.h"
#include "session/dialogue.h"
#include "session/history.h"
#include "session/pager.h"
#include "text/fold.h"
#include "text/messages.h"
#include "text/utf8_input.h"
#include "text/utf8_output.h"

namespace {

std::string ssout;      // the catalogue text; the records point into it
RecordTable table;      // data0 and n_num
ExtendedList extended;  // the companion, when a run needs it

[[noreturn]] void out_of_memory(Output& console) {
    console.write("out of memory\n");
    console.flush();
    exit(1);
}

// The catalogue's text: a file's is made when the source is settled; the
// embedded archive is unpacked here.
void zip_decode(CatalogueSource& source, Output& console) {
    if (source.from != CatalogueSource::From::embedded) {
        ssout.swap(source.text);
        return;
    }
    const UnpackReport report = embedded_text(ssout);
    if (report.out_of_memory) out_of_memory(console);
    if (!report.problem.empty()) msg::error(report.problem);
}

void split_records(Output& console) {
    try {
        load_records(ssout, table);
    } catch (const std::bad_alloc&) {
        out_of_memory(console);
    }
}

// How keywords arrive: UTF-8 when asked, else arguments in their own
// encoding, keywords from a console that is read through calls of its own
// in UTF-8 and typed keywords in the terminal's; keywords from a pipe or a
// file are the program's own bytes.
platform::Encoding keyword_encoding(const Options& options, bool from_console) {
    if (options.utf8) return platform::Encoding::utf8;
    if (!options.keywords.empty()) return platform::argument_encoding();
    if (from_console) return platform::Encoding::utf8;
    return platform::is_terminal(stdin) ? platform::terminal_encoding() : platform::Encoding::cp932;
}

// Typing on a terminal: a line editor with the history and completion
// asked for, where the system has one.  Loose, completion compares the
// forms loose matching folds to.
std::unique_ptr<platform::TextSource> line_editor(const Options& options, platform::Encoding typed_as) {
    platform::LineEditing editing;
    editing.encoding = typed_as;
    editing.history_file =
        history_file(options.history, getenv("VELMORA_HISTORY"), getenv("XDG_STATE_HOME"), getenv("HOME"));
    editing.keep = keeps_line;
    const Limits limits = outside_limits();
    editing.recall = [limits](const std::string& text, size_t most, size_t& lines) {
        return recalled_lines(text, most, limits.line, lines);
    };
    editing.history_bytes = limits.archive;
    editing.complain = [](const std::string& why) { msg::error(why); };
    CompletionFold fold;
    if (options.loose) fold = [](const std::string& word) { return fold_cp932(word.data(), word.size()); };
    editing.complete = completer(table, typed_as, std::move(fold));
    return platform::line_editor(std::move(editing));
}

// The columns --in names, as bits, from the names as given and a
// catalogue's labels; for a name that is none of them, one line on
// standard error listing the valid ones, and false.  The names come in the
// arguments' encoding, and the message goes out in it.
bool columns_named(const Options& options, const std::vector<std::string>& labels, uint16_t& columns,
                   bool readings = false) {
    const platform::Encoding encoding = options.utf8 ? platform::Encoding::utf8 : platform::argument_encoding();
    std::string spec = options.in;
    if (std::unique_ptr<platform::TextConverter> in = incoming_converter(encoding)) {
        std::string converted;
        spec = platform::convert_whole(*in, spec, converted) ? converted : "\n";  // "\n" names nothing
    }
    std::string unknown;
    if (parse_columns(spec, labels, columns, unknown)) return true;
    std::string list = column_list(labels, readings);
    if (std::unique_ptr<platform::TextConverter> out = outgoing_converter(encoding)) {
        std::string converted;
        out->convert(list.data(), list.size(), converted);
        out->finish(converted);
        list.swap(converted);
    }
    platform::write_typed_error(msg::error_line("--in=" + options.in + " names no column; the columns are " + list));
    return false;
}

// How hits reach standard output, chosen once: the screen's layout, or a
// format for programs.
// `cards`: each hit's card, for the formats and the screen's hyperlinks;
// null where neither is wanted.  `logged_values`: those the transcript's
// report works out, which the screen's takes too.
std::unique_ptr<Report> hit_report(const Options& options, CConsole& cnsl, Output& console, const data* labels,
                                   bool mark, const ExtendedList* companion, const CardIndex* cards,
                                   HitValues& logged_values) {
    if (options.brief && options.format == Format::text && !options.count)
        return std::make_unique<BriefReport>(cnsl, console, table, mark);
    switch (options.format) {
        case Format::json:
            return std::make_unique<JsonReport>(console, options.count, companion, cards);
        // An extended list has a 図書カードURL column of its own: CSV and TSV
        // then carry that one alone.
        case Format::csv:
            return std::make_unique<SeparatedReport>(console, Separated::csv, options.count, labels, true, companion,
                                                     companion ? nullptr : cards);
        case Format::tsv:
            return std::make_unique<SeparatedReport>(console, Separated::tsv, options.count, labels, true, companion,
                                                     companion ? nullptr : cards);
        case Format::text:
            break;
    }
    // The counts alone, with no header: each keyword, a tab and its count.
    if (options.count) return std::make_unique<SeparatedReport>(console, Separated::tsv, true, labels, false);
    return std::make_unique<ScreenReport>(cnsl, console, mark, cards, &logged_values);
}

// Whether titles on the screen are hyperlinks: as asked, "auto" on a terminal.
bool hyperlinks(const Options& options, bool on_terminal) {
    switch (options.hyperlink) {
        case platform::ColourChoice::automatic:
            return on_terminal;
        case platform::ColourChoice::always:
            return true;
        case platform::ColourChoice::never:
            break;
    }
    return false;
}

// How --read shows the text: on a terminal, rows of its width in its
// encoding, emphasis where it has colour, the pager; elsewhere the
// source's lines in UTF-8.
ReadSettings read_settings(const Options& options, bool on_terminal, platform::Colour colour, bool utf8) {
    ReadSettings settings;
    settings.ruby = options.ruby;
    settings.utf8 = utf8;
    if (!on_terminal) return settings;
    const platform::ScreenSize screen = platform::screen_size();
    settings.terminal = true;
    settings.escapes = colour == platform::Colour::ansi;
    settings.columns = screen.columns;
    settings.rows = screen.rows;
    settings.pager = pager_command(options.pager, getenv("VELMORA_PAGER"), getenv("PAGER"));
    return settings;
}

// A work's text on standard output, which gets an Output of its own: UTF-8
// where it can be (files, pipes, UTF-8 terminals, a console that takes
// text through calls of its own), else CP932 made the terminal's; LF line
// ends.  Returns the exit status.
int read_to_stdout(const std::string& work, const Options& options, platform::Colour colour) {
    const bool on_terminal = platform::is_terminal(stdout);
    std::unique_ptr<platform::TextSink> sink = platform::console_output(platform::Encoding::utf8);
    const bool utf8 = sink || !on_terminal || platform::terminal_encoding() == platform::Encoding::utf8;
    Output out(stdout, colour, on_terminal, utf8 ? nullptr : platform::output_converter(platform::terminal_encoding()),
               std::move(sink));
    out.plain_line_feeds();
    int status = read_work(table, library_base(getenv("VELMORA_LIBRARY_URL")), work,
                           read_settings(options, on_terminal, colour, utf8), out);
    if (!out.flush()) {
        msg::error(std::string("standard output could not be written (") + strerror(out.error()) + ")");
        status = 1;
    }
    return status;
}

// A reader of the screen's dialogue at a terminal is told on standard
// error what would find more; never in a pipe or a file, or log.txt.
std::function<void(const std::string&)> guide(bool for_programs, bool on_terminal, bool utf8) {
    if (for_programs || !on_terminal || !platform::is_terminal(stderr)) return nullptr;
    const platform::Encoding shown_as = utf8 ? platform::Encoding::utf8 : platform::terminal_encoding();
    return [shown_as](const std::string& line) { platform::write_error_text(line, shown_as); };
}

// The extended list, loaded when the run needs it: for --version, for a
// loose search (its readings), for hits written for programs (its
// values), or when a file is named.  A file that is not the list ends the
// run before anything is written.
bool load_companion(const Options& options, bool for_programs, ExtendedSource& source, Output& console) {
    const bool needed =
        options.action == Options::Action::version ||
        (options.action == Options::Action::dialogue && (options.loose || (for_programs && !options.count) ||
                                                         (!options.extended.empty() && options.extended != "none")));
    if (!needed) return true;
    try {
        source = load_extended(options.extended, extended);
    } catch (const std::bad_alloc&) {
        out_of_memory(console);
    }
    if (!source.problem.empty()) {
        msg::error(source.problem);
        return false;
    }
    if (!source.warning.empty()) msg::error(source.warning);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    platform::init_stdio();
    std::string config;  // the config file read, if any
    const Options options = options_and_config(platform::arguments(argc, argv), getenv("VELMORA_CONFIG"),
                                               platform::config_folder(), config);
    if (options.action == Options::Action::usage_error) {
        msg::error(options.error);
        return 2;
    }
    // A terminal shows and types its own encoding, and so does whoever asks
    // for the help; a console that takes text through calls of its own is
    // written and read that way (what is typed there arrives in UTF-8);
    // redirected, the bytes are the program's own.  Hits written for
    // programs have no colour, and JSON is UTF-8 bytes wherever it goes, a
    // console included.
    const bool for_programs =
        options.action == Options::Action::dialogue && (options.format != Format::text || options.count);
    const bool json = for_programs && options.format == Format::json;
    const bool on_terminal = platform::is_terminal(stdout);
    std::unique_ptr<platform::TextSink> sink = json ? nullptr : platform::console_output();
    const bool converted =
        !sink && !json && (on_terminal || options.utf8 || options.action != Options::Action::dialogue);
    const platform::Colour colour = for_programs ? platform::Colour::none : platform::stdout_colour(options.colour);
    platform::restore_colours_on_interrupt(colour);
    Output console(stdout, colour, on_terminal,
                   converted
                       ? outgoing_converter(options.utf8 ? platform::Encoding::utf8 : platform::terminal_encoding())
                       : nullptr,
                   std::move(sink));
    if (on_terminal) console.show_controls();
    // JSON Lines and TSV end their lines in LF alone, CSV in CR LF as its
    // standard has it.
    if (for_programs && options.format != Format::csv) console.plain_line_feeds();
    std::unique_ptr<platform::TextSource> keyboard = options.keywords.empty() ? platform::console_input() : nullptr;
    const platform::Encoding typed_as = keyword_encoding(options, keyboard != nullptr);
    std::unique_ptr<platform::TextConverter> typed = incoming_converter(typed_as);
    int status = 0;
    CatalogueSource source;
    const bool reads = options.action == Options::Action::read || options.action == Options::Action::open;
    if (options.action == Options::Action::dialogue || options.action == Options::Action::version || reads) {
        try {
            source = settle_catalogue(options.catalogue);
        } catch (const std::bad_alloc&) {
            out_of_memory(console);
        }
        if (!source.problem.empty()) {
            msg::error(source.problem);
            return 1;
        }
        if (!source.warning.empty()) msg::error(source.warning);
    }
    ExtendedSource companion;
    if (!load_companion(options, for_programs, companion, console)) return 1;
    const ExtendedList* in_use = companion.from == ExtendedSource::From::none ? nullptr : &extended;
    if (options.action == Options::Action::help) {
        console.write(kUsage);
    } else if (options.action == Options::Action::update) {
        status = run_update(options.update_url, options.update_extended_url, console);
    } else if (reads) {
        zip_decode(source, console);
        split_records(console);
        if (options.action == Options::Action::open)
            return open_work(table, library_base(getenv("VELMORA_LIBRARY_URL")), options.work);
        status = read_to_stdout(options.work, options, colour);
    } else if (options.action == Options::Action::version) {
        zip_decode(source, console);
        split_records(console);
        console.write(version_text(source.edition, table.n_num, source.path,
                                   extended_version_text(companion, extended.lines), config));
    } else {
        // The transcript goes to log.txt in the dialogue's own format, and
        // to a file named by --log in any; output for programs never empties
        // a log.txt nobody asked for, nor one that is the catalogue searched.
        const std::string log_name = options.log_file.empty() ? "log.txt" : options.log_file;
        const bool logging = !options.no_log && (!options.log_file.empty() || !for_programs);
        if (logging && !source.path.empty() && platform::same_file(log_name, source.path)) {
            msg::error(log_name + " is the catalogue this run searches; the transcript is not written over it");
            return 1;
        }
        // Every catalogue the program takes has the list's own labels: a
        // column name that is none of them is refused before anything is
        // written.  Once loaded, the names are taken from its first line.
        Query shape;
        shape.loose = options.loose;
        shape.records_only = for_programs;
        if (!options.in.empty() && !columns_named(options, catalogue_labels(), shape.columns, in_use)) return 2;
        if (!options.in.empty() && shape.columns >> kReadingBit) {
            const char* why = !options.loose ? " names readings or romaji, which are matched under --loose only"
                              : !in_use      ? " names readings or romaji, which come from the extended list, and "
                                               "none is in use (--extended=FILE names one)"
                                             : nullptr;
            if (why) {
                platform::write_typed_error(msg::error_line("--in=" + options.in + why));
                return 2;
            }
        }
        // The loading message and the total belong to the screen's dialogue.
        CConsole cnsl(console);
        if (!for_programs) {
            cnsl.SetColor(H_WHITE, H_RED);
            console.write(msg::kLoading);
        }
        zip_decode(source, console);
        if (!for_programs) {
            cnsl.SetColor(L_WHITE, L_BLACK);
            console.write(msg::kBlanking);
        }
        split_records(console);
        std::vector<std::string> labels;
        for (int j = 0; j < kColumns; ++j) labels.emplace_back(table.data0[0]->str[j] ? table.data0[0]->str[j] : "");
        if (!options.in.empty() && !columns_named(options, labels, shape.columns, in_use)) {
            console.flush();
            return 2;
        }
        if (!for_programs) {
            console.write("total: ");
            console.number(table.n_num);
            console.write("\n");
        }

        // Without a transcript that was asked for, the run goes on, console
        // only, but ends with status 1: what should have been logged is lost.
        FILE* fr = logging ? platform::create_file(log_name) : nullptr;
        if (logging && !fr) {
            msg::error("cannot create " + log_name + " (" + strerror(errno) +
                       "); the keywords and hits are not logged");
            status = 1;
        }
        Output transcript(fr, platform::Colour::none, false);
        // A person at a terminal: a line editor and a pager, where there are.
        std::unique_ptr<Pager> pager;
        if (options.keywords.empty() && on_terminal && platform::is_terminal(stdin)) {
            if (!keyboard) keyboard = line_editor(options, typed_as);
            if (!for_programs)
                pager = std::make_unique<Pager>(
                    pager_command(options.pager, getenv("VELMORA_PAGER"), getenv("PAGER")), colour,
                    options.utf8 ? platform::Encoding::utf8 : platform::terminal_encoding());
        }
        // Typed at a terminal, ":read N" and ":open N" act on the last
        // report's hits.
        std::optional<Commands> commands;
        if (options.keywords.empty() && on_terminal && platform::is_terminal(stdin) && !for_programs) {
            commands.emplace();
            commands->read = [&](const data* rec) {
                if (const char* id = rec->str[kWorkIdColumn]) read_to_stdout(id, options, colour);
            };
            commands->open = [&](const data* rec) {
                if (const char* id = rec->str[kWorkIdColumn])
                    open_work(table, library_base(getenv("VELMORA_LIBRARY_URL")), id);
            };
        }
        // Bytes from a pipe or a file that might have been meant as UTF-8.
        const bool utf8_hint = !options.utf8 && !platform::is_terminal(stdin);
        KeywordReader reader(stdin, std::move(keyboard));
        // The matches are marked where the screen has colour and the
        // reader asked for more than a plain search.
        const bool mark = colour != platform::Colour::none && (options.loose || !options.in.empty() || options.all);
        // The cards' index is made only where hits show their cards: a
        // plain session starts as before.
        std::optional<CardIndex> cards;
        if ((for_programs && !options.count) || (!for_programs && hyperlinks(options, on_terminal)))
            cards.emplace(table, library_base(getenv("VELMORA_LIBRARY_URL")));
        HitValues values;  // of each hit the screen and the transcript both write
        std::unique_ptr<Report> shown =
            hit_report(options, cnsl, console, table.data0[0], mark, in_use, cards ? &*cards : nullptr, values);
        TranscriptReport logged(transcript, &values);
        const SearchIndex index(table, in_use);
        const Session session{index,
                              shape,
                              *shown,
                              fr ? &logged : nullptr,
                              console,
                              fr ? &transcript : nullptr,
                              {typed.get(), typed_as, utf8_hint},
                              !for_programs,
                              pager.get(),
                              options.all,
                              guide(for_programs, on_terminal, options.utf8),
                              commands ? &*commands : nullptr};
        try {
            if (options.keywords.empty())
                run_dialogue(reader, session);
            else
                search_keywords(options.keywords, session);
        } catch (const std::bad_alloc&) {
            // Input with no white space for longer than memory holds (/dev/zero).
            msg::error("out of memory while reading a keyword; the run ends here");
            status = 1;
        }
        if (fr && !transcript.close()) {
            msg::error(log_name + " is incomplete (" + strerror(transcript.error()) + ")");
            status = 1;
        }
    }
    if (!console.flush()) {
        if (platform::is_broken_pipe(console.error())) platform::end_by_broken_pipe();  // log.txt is closed
        msg::error(std::string("standard output could not be written (") + strerror(console.error()) + ")");
        status = 1;
    }
    return status;
}
