#include "app/update.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "archive/limits.h"
#include "archive/unpack.h"
#include "catalogue/catalogue_source.h"
#include "catalogue/edition.h"
#include "catalogue/extended.h"
#include "catalogue/records.h"
#include "output/output.h"
#include "platform/download.h"
#include "platform/platform.h"
#include "text/messages.h"
#include "text/utf8_input.h"

namespace {

constexpr long kStallSeconds = 30;

// An edition's record count and its works, by work ID, sorted.
struct Contents {
    long records = 0;
    std::vector<std::string> works;
};

Contents contents(std::string& text) {
    RecordTable table;
    load_records(text, table);
    Contents c;
    c.records = table.n_num;
    for (int32_t r = 1; r < table.n_num; ++r)
        if (const char* id = table.data0[r]->str[kWorkIdColumn]) c.works.emplace_back(id);
    std::sort(c.works.begin(), c.works.end());
    c.works.erase(std::unique(c.works.begin(), c.works.end()), c.works.end());
    return c;
}

// Works in `a` that `b` lacks.
size_t missing_from(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    size_t n = 0;
    for (const std::string& w : a) n += !std::binary_search(b.begin(), b.end(), w);
    return n;
}

// A whole ZIP archive starts with a local header and ends with the end of
// its central directory (after a comment of at most 65,535 bytes): a
// transfer cut short has lost the end.
std::string archive_problem(const std::string& body) {
    if (body.compare(0, 4, "PK\3\4") != 0) {
        const size_t first = body.find_first_not_of(" \t\r\n");
        const bool page = first != std::string::npos && body[first] == '<';
        return "what came (" + std::to_string(body.size()) + " bytes) is " +
               (page ? "a web page, not a ZIP archive" : "not a ZIP archive");
    }
    const size_t tail = std::min<size_t>(body.size(), 65535 + 22);
    if (body.size() >= 22)
        for (size_t at = body.size() - 22 + 1; at-- > body.size() - tail;)
            if (body.compare(at, 4, "PK\5\6") == 0) return "";
    return "the ZIP archive that came (" + std::to_string(body.size()) + " bytes) is cut short";
}

long stall_seconds() {
    const char* given = getenv("VELMORA_TIMEOUT");
    const long seconds = given ? strtol(given, nullptr, 10) : 0;
    return seconds > 0 ? seconds : kStallSeconds;
}

// The whole download may take this many stalls: ten minutes by default.
constexpr long kStallsInDeadline = 20;

// A path in the program's Shift-JIS, to be shown as its text is.
std::string shown_path(const std::string& path) {
    std::unique_ptr<platform::TextConverter> to_cp932 = incoming_converter(platform::argument_encoding());
    if (!to_cp932) return path;
    std::string shown;
    to_cp932->convert(path.data(), path.size(), shown);
    to_cp932->finish(shown);
    return shown;
}

// `what`: "" for the catalogue, else the other list's name; `both`: the
// extended list was being updated too, and is left as it was as well.
int fail(const std::string& url, const std::string& why, bool both = false, const std::string& what = "") {
    const std::string update = "the update" + (what.empty() ? "" : " of the " + what) + " from " + url;
    const std::string unchanged =
        both ? "; the catalogue and the extended list in use are unchanged" : "; the catalogue in use is unchanged";
    if (why == "interrupted")
        msg::error(update + " was interrupted" + unchanged);
    else
        msg::error(update + " failed: " + why + unchanged);
    return 1;
}

// fetch_staged, and what came seen to be a whole ZIP archive.
std::unique_ptr<platform::StagedFile> download_staged(const std::string& folder, const char* name,
                                                      const std::string& url, const Limits& limits, std::string& body,
                                                      std::string& why) {
    std::unique_ptr<platform::StagedFile> staged = fetch_staged(folder, name, url, limits.archive, body, why);
    if (staged) why = archive_problem(body);
    return why.empty() ? std::move(staged) : nullptr;
}

// Puts back the bytes a file had: true when they are back.
bool put_back(const std::string& folder, const char* name, const std::string& bytes) {
    std::string why;
    const std::unique_ptr<platform::StagedFile> staged = platform::stage_file(folder, name, why);
    if (!staged || fwrite(bytes.data(), 1, bytes.size(), staged->stream()) != bytes.size()) return false;
    return staged->commit(nullptr).empty();
}

}  // namespace

std::unique_ptr<platform::StagedFile> fetch_staged(const std::string& folder, const char* name, const std::string& url,
                                                   size_t most, std::string& body, std::string& why) {
    std::unique_ptr<platform::StagedFile> staged = platform::stage_file(folder, name, why);
    if (!staged) return nullptr;
    why = platform::download(url, staged->stream(), {stall_seconds(), stall_seconds() * kStallsInDeadline, most});
    if (why.empty() && platform::read_file(staged->path(), body, most) != 0)
        why = "what came could not be read back from " + staged->path();
    return why.empty() ? std::move(staged) : nullptr;
}

int run_update(const std::string& given_url, const std::string& given_extended_url, Output& out) {
    const std::string url = given_url.empty() ? VELMORA_CATALOGUE_URL : given_url;
    // The extended list comes from the library with its catalogue, or from
    // where it is named; a catalogue from elsewhere comes alone.
    const std::string extended_url = !given_extended_url.empty() ? given_extended_url
                                     : given_url.empty()         ? VELMORA_EXTENDED_URL
                                                                 : "";
    const bool both = !extended_url.empty();
    const std::string folder = platform::data_folder();
    if (folder.empty()) return fail(url, "there is no data folder (neither XDG_DATA_HOME nor HOME is set)", both);
    try {
        // What the program searches now.
        CatalogueSource had = settle_catalogue("");
        if (had.from == CatalogueSource::From::embedded) embedded_text(had.text);
        const Contents before = contents(had.text);

        // Written as it comes into a file of its own beside the edition,
        // which the edition's name takes only once all is checked.
        platform::note_interrupts();
        const Limits limits = outside_limits();
        std::string why, body;
        const std::unique_ptr<platform::StagedFile> staged =
            download_staged(folder, kDownloadedName, url, limits, body, why);
        std::string text;
        Edition edition;
        if (staged) why = read_catalogue(body, text, edition, whole_inflater, limits);
        if (!why.empty()) return fail(url, why, both);
        const std::string path = platform::path_in(folder, kDownloadedName);
        // An older edition than the one installed is left uninstalled.
        Edition installed;
        std::string installed_bytes;
        if (platform::read_file(path, installed_bytes, limits.archive) == 0 &&
            archive_edition(reinterpret_cast<const unsigned char*>(installed_bytes.data()), installed_bytes.size(),
                            installed) &&
            edition.stamp() < installed.stamp()) {
            out.write("not installed: the edition downloaded (" + edition_name(edition) +
                      ") is older than the one installed (" + edition_name(installed) + ", in " + shown_path(path) +
                      ")\n");
            return 0;
        }
        const Contents after = contents(text);
        ExtendedList extended;
        Edition extended_edition;
        std::unique_ptr<platform::StagedFile> staged_extended;
        if (both) {
            std::string extended_body;
            staged_extended =
                download_staged(folder, kDownloadedExtendedName, extended_url, limits, extended_body, why);
            if (staged_extended) why = read_extended(extended_body, extended, extended_edition);
            if (!why.empty()) return fail(extended_url, why, both, "extended list");
        }
        // The extended list first, then the catalogue; if the catalogue
        // cannot be put in place, the extended list before is put back.
        const std::string extended_path = platform::path_in(folder, kDownloadedExtendedName);
        std::string extended_before;
        const bool had_extended = both && platform::read_file(extended_path, extended_before, limits.archive) == 0;
        if (both) {
            why = staged_extended->commit(platform::interrupted);
            if (!why.empty()) return fail(extended_url, why, both, "extended list");
        }
        why = staged->commit(platform::interrupted);
        if (!why.empty()) {
            if (both && !(had_extended ? put_back(folder, kDownloadedExtendedName, extended_before)
                                       : platform::remove_file(extended_path)))
                why += "; the extended list installed could not be taken back (" + shown_path(extended_path) + ")";
            return fail(url, why, both);
        }

        std::string report = "had: " + edition_text(had.edition, before.records) +
                             (had.path.empty() ? " (embedded)" : ", from " + shown_path(had.path)) + "\n";
        report += "installed: " + edition_text(edition, after.records) + ", in " + shown_path(path) + "\n";
        if (both)
            report += "extended: " + edition_text(extended_edition, extended.lines) + ", in " +
                      shown_path(extended_path) + "\n";
        report += "works: " + std::to_string(missing_from(after.works, before.works)) + " added, " +
                  std::to_string(missing_from(before.works, after.works)) + " removed\n";
        if (!prefer_downloaded(edition, embedded_edition()))
            report += "the embedded catalogue is as new, and runs search it; --catalogue=" + shown_path(path) +
                      " searches this one\n";
        out.write(report);
    } catch (const std::bad_alloc&) {
        return fail(url, "out of memory", both);
    }
    return 0;
}
