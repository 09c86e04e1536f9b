#include "app/read.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <new>

#include "app/update.h"
#include "archive/unpack.h"
#include "catalogue/cards.h"
#include "output/output.h"
#include "platform/download.h"
#include "platform/platform.h"
#include "reading/aozora_text.h"
#include "reading/card_page.h"
#include "reading/layout.h"
#include "reading/xhtml.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

constexpr size_t kMaxCardBytes = size_t(1) << 20;   // a card is some ten kilobytes
constexpr size_t kMaxTextBytes = size_t(32) << 20;  // the longest XHTML texts are a few megabytes
// A kept card younger than this is read without asking the library: a
// text's revision changes its file's name on the card, and that is rare.
constexpr long long kCardFreshSeconds = 7 * 24 * 60 * 60;
// Text laid out for a file goes out in pieces of about this size.
constexpr size_t kPiece = size_t(1) << 16;

int fail(const std::string& why) {
    msg::error(msg::one_line(why));
    return 1;
}

// The row that holds the work's card, from an ID as given.
const data* find_work(const RecordTable& table, const std::string& given, std::string& why) {
    const std::string id = work_id(given);
    const data* row = id.empty() ? nullptr : find_card_row(table, id);
    if (!row) why = "there is no work " + given + " in the catalogue";
    return row;
}

std::string url_of(const std::string& base, const data* row) {
    return card_url(base, row->str[kPersonIdColumn], row->str[kWorkIdColumn]);
}

// A download that failed for want of a network, not because the server
// said no: a kept copy may then stand in.
bool unreachable(const std::string& why) {
    return why.compare(0, 19, "the server answered") != 0 && why != "interrupted" &&
           why.compare(0, 19, "what came is larger") != 0;
}

// Where a work's files are kept: <cache>/cards/<person ID>.
std::string kept_folder(const std::string& cache, const data* row) {
    return platform::path_in(platform::path_in(cache, "cards"), row->str[kPersonIdColumn]);
}

// For a file or a pipe: the text in pieces as it is read, so that no more
// than a piece of it is held.
class StreamedLayout : public PlainLayout {
public:
    explicit StreamedLayout(Output& out) : PlainLayout(text_), out_(out) {}
    ~StreamedLayout() override { out_.write(text_); }
    void line_end() override {
        PlainLayout::line_end();
        if (text_.size() >= kPiece) {
            out_.write(text_);
            text_.clear();
        }
    }

private:
    std::string text_;
    Output& out_;
};

// The text on standard output: as it is read for a file or a pipe; laid
// out whole for a terminal, through the pager when its screen would not
// hold it.
// How a file is read into a sink: the XHTML reader or the text's.
using Reader = std::function<XhtmlReport(const ReadingChoices&, TextSink&)>;

XhtmlReport show(const Reader& read, const ReadSettings& settings, Output& out) {
    ReadingChoices choices;
    choices.ruby = settings.ruby;
    if (!settings.utf8)
        choices.shows = [](char32_t cp) {
            char bytes[2];
            return cp932::encode(cp, bytes) != 0;
        };
    if (!settings.terminal) {
        StreamedLayout layout(out);
        return read(choices, layout);
    }
    std::string text;
    ScreenLayout layout(text, settings.columns, settings.escapes, !settings.utf8);
    const XhtmlReport report = read(choices, layout);
    if (!settings.pager.empty() && settings.rows > 0 && layout.rows() >= static_cast<size_t>(settings.rows)) {
        out.flush();
        if (FILE* pager = platform::start_pager(settings.pager)) {
            fwrite(text.data(), 1, text.size(), pager);
            if (platform::finish_pager(pager)) return report;
        }
    }
    out.write(text);
    return report;
}

}  // namespace

int read_work(const RecordTable& table, const std::string& base, const std::string& work, const ReadSettings& settings,
              Output& out) {
    std::string why;
    const data* row = find_work(table, work, why);
    if (!row) return fail(why);
    const std::string card_url = url_of(base, row);
    const std::string cache = platform::cache_folder();
    if (cache.empty()) return fail("there is no cache folder (neither XDG_CACHE_HOME nor HOME is set)");
    const std::string folder = kept_folder(cache, row);
    const std::string card_name = card_url.substr(card_url.rfind('/') + 1);
    const std::string kept_card = platform::path_in(folder, card_name.c_str());
    try {
        platform::note_interrupts();
        // A kept card that is fresh is read as it is; an older one only
        // when the library cannot be reached.
        std::string card;
        std::unique_ptr<platform::StagedFile> new_card;
        const long long age = platform::file_age(kept_card);
        if (age < 0 || age > kCardFreshSeconds || platform::read_file(kept_card, card, kMaxCardBytes) != 0) {
            new_card = fetch_staged(folder, card_name.c_str(), card_url, kMaxCardBytes, card, why);
            if (!new_card) {
                if (!unreachable(why) || age < 0 || platform::read_file(kept_card, card, kMaxCardBytes) != 0)
                    return fail("the card " + card_url + " could not be downloaded: " + why);
                msg::error(msg::one_line(card_url + " could not be reached (" + why + "); reading the copy kept in " +
                                         kept_card));
            }
        }
        const CardFiles files = read_card_page(card);
        if (!files.download_table) return fail(card_url + " is not one of the library's cards (no download table)");
        // The XHTML file, else a text file's ZIP, with ruby or without.
        const std::string& link = !files.xhtml.empty()      ? files.xhtml
                                  : !files.ruby_zip.empty() ? files.ruby_zip
                                                            : files.text_zip;
        if (link.empty()) return fail("the card " + card_url + " offers no file to read (a work still in copyright?)");
        const bool zipped = files.xhtml.empty();
        const std::string text_url = resolve_link(card_url, link);
        const std::string text_name = file_name(link);
        if (text_url.empty() || text_name.empty())
            return fail("the card " + card_url + " links its text at an address not followed: " + link);

        // A text file's name changes with each revision: a kept one is
        // the one the card names.
        const std::string files_folder = platform::path_in(folder, "files");
        std::string body;
        std::unique_ptr<platform::StagedFile> new_text;
        if (platform::read_file(platform::path_in(files_folder, text_name.c_str()), body, kMaxTextBytes) != 0) {
            new_text = fetch_staged(files_folder, text_name.c_str(), text_url, kMaxTextBytes, body, why);
            if (!new_text) return fail("the text " + text_url + " could not be downloaded: " + why);
        }

        XhtmlReport report;
        if (zipped) {
            // The text through the catalogue's own unpacker: Shift_JIS, the
            // library's notation.
            std::string sjis;
            ByteStream in{reinterpret_cast<const unsigned char*>(body.data()), body.size()};
            const UnpackReport unpacked = unpack_catalogue(in, sjis);
            if (unpacked.out_of_memory) throw std::bad_alloc();
            if (!unpacked.problem.empty() || sjis.empty())
                return fail("the text " + text_url + " could not be unpacked: " +
                            (unpacked.problem.empty() ? std::string("it holds no text file") : unpacked.problem));
            report = show(
                [&](const ReadingChoices& choices, TextSink& sink) {
                    read_aozora_text(sjis, choices, sink);
                    return XhtmlReport{true, true};
                },
                settings, out);
        } else {
            report =
                show([&](const ReadingChoices& choices, TextSink& sink) { return read_xhtml(body, choices, sink); },
                     settings, out);
            if (!report.main_text) return fail(text_url + " is not one of the library's XHTML texts (no main text)");
            if (!report.well_formed)
                return fail(text_url +
                            " is not well-formed XHTML; what could be read of it was written, and it is not kept");
        }

        // Kept only whole and read: the text first, then the card that names it.
        std::string problem;
        if (new_text) problem = new_text->commit(nullptr);
        if (problem.empty() && new_card) problem = new_card->commit(nullptr);
        if (!problem.empty()) msg::error(msg::one_line("the work is not kept for reading offline: " + problem));
    } catch (const std::bad_alloc&) {
        return fail("out of memory while reading work " + work);
    }
    return 0;
}

int open_work(const RecordTable& table, const std::string& base, const std::string& work) {
    std::string why;
    const data* row = find_work(table, work, why);
    if (!row) return fail(why);
    const std::string url = url_of(base, row);
    why = platform::open_in_browser(url);
    if (!why.empty()) return fail("the card " + url + " could not be opened: " + why);
    return 0;
}
