/*
 * Chooses the catalogue a run searches and, when it comes from a file, makes its text ready.
 * settle_catalogue takes the embedded edition's header as the yardstick, weighs a downloaded
 * archive's header against it, and has read_catalogue convert the bytes of whichever file is used.
 * The embedded text is not unpacked there; that is a separate call to embedded_text. A file the
 * user named fails through `problem`, while a failed download only sets `warning` and leaves the
 * embedded edition chosen.
 */
#include "catalogue/catalogue_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "archive/limits.h"
#include "platform/platform.h"

namespace {

// Why a file was refused unread: the words after its name (or "it").
std::string refused(int err, const Limits& limits, const std::string& kind) {
    // Any other code is worded as too large, so callers pass only the platform's own negative
    // codes, not errno values.
    if (err == platform::kNotRegular) return "is not a regular file (a device, a pipe or a socket)";
    return "is larger than the " + size_text(limits.text) + " " + kind + " may have";
}

}  // namespace

std::string read_problem(const std::string& path, int err, const Limits& limits, const std::string& kind) {
    if (err == EISDIR) return path + " is a folder, not " + kind + " file";
    if (err < 0) return path + " " + refused(err, limits, kind);
    return "cannot read " + path + " (" + strerror(err) + ")";
}

int read_bytes(const std::string& path, std::string& bytes, const Limits& limits) {
    // Whether the file is an archive or bare text shows only in its bytes, so the larger cap
    // applies here and read_catalogue applies the exact one.
    return platform::read_file(path, bytes, std::max(limits.text, limits.archive));
}

namespace {

// Reads and makes the file into text; false with source.problem set when
// it is not a catalogue.
bool read_source(CatalogueSource& source) {
    const Limits limits = outside_limits();
    std::string bytes;
    if (const int err = read_bytes(source.path, bytes, limits)) {
        source.problem = read_problem(source.path, err, limits, "a catalogue");
        return false;
    }
    const std::string problem = read_catalogue(bytes, source.text, source.edition, whole_inflater, limits);
    if (problem.empty()) return true;
    source.problem = source.path + ": " + problem;
    // A text refused for its first line or a long line is already in place by then, so it is
    // dropped here.
    source.text.clear();
    return false;
}

}  // namespace

namespace {
// The embedded archive is the resource of this type and name.
platform::Resource embedded_archive() { return platform::find_resource("WAVE", "list"); }
}  // namespace

Edition embedded_edition() {
    const platform::Resource res = embedded_archive();
    Edition edition;
    archive_edition(res.bytes, res.size, edition);
    return edition;
}

UnpackReport embedded_text(std::string& text) {
    platform::Resource res = embedded_archive();
    ByteStream in{res.bytes, res.size};
    UnpackReport report = unpack_catalogue(in, text);
    // Released only after unpacking, because `in` reads straight from the resource's bytes.
    platform::release_resource(res);
    return report;
}

bool prefer_downloaded(const Edition& downloaded, const Edition& embedded) {
    // On equal stamps the embedded edition stays.
    return downloaded.stamp() > embedded.stamp();
}

CatalogueSource settle_catalogue(const std::string& option) {
    CatalogueSource source;
    if (option == "embedded") {
        source.edition = embedded_edition();
        return source;
    }
    if (!option.empty()) {
        source.from = CatalogueSource::From::file;
        source.path = option;
        read_source(source);
        return source;
    }
    source.edition = embedded_edition();
    const std::string folder = platform::data_folder();
    if (folder.empty()) return source;
    CatalogueSource downloaded;
    downloaded.from = CatalogueSource::From::downloaded;
    downloaded.path = platform::path_in(folder, kDownloadedName);
    const Limits limits = outside_limits();
    std::string bytes;
    const int err = read_bytes(downloaded.path, bytes, limits);
    // No download yet is the ordinary case, so it gives no warning.
    if (err == ENOENT) return source;
    std::string problem = err > 0 ? strerror(err) : err ? "it " + refused(err, limits, "a catalogue") : "";
    if (!err) {
        // An edition no newer than the embedded one is passed over unread.
        Edition header;
        // Bytes without a local header have no stamp to compare and go on to read_catalogue.
        if (archive_edition(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header) &&
            !prefer_downloaded(header, source.edition))
            return source;
        problem = read_catalogue(bytes, downloaded.text, downloaded.edition, whole_inflater, limits);
        if (problem.empty()) return downloaded;
    }
    source.warning =
        "the downloaded catalogue " + downloaded.path + " cannot be searched (" + problem + "); the embedded one is";
    return source;
}
