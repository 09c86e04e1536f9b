#include "catalogue/catalogue_source.h"

#include <cerrno>
#include <cstring>

#include "platform/platform.h"

namespace {

std::string read_problem(const std::string& path, int err) {
    if (err == EISDIR) return path + " is a folder, not a catalogue file";
    return "cannot read " + path + " (" + strerror(err) + ")";
}

// Reads and makes the file into text; false with source.problem set when
// it is not a catalogue.
bool read_source(CatalogueSource& source) {
    std::string bytes;
    if (const int err = platform::read_file(source.path, bytes)) {
        source.problem = read_problem(source.path, err);
        return false;
    }
    const std::string problem = read_catalogue(bytes, source.text, source.edition);
    if (problem.empty()) return true;
    source.problem = source.path + ": " + problem;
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
    platform::release_resource(res);
    return report;
}

bool prefer_downloaded(const Edition& downloaded, const Edition& embedded) {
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
    std::string bytes;
    const int err = platform::read_file(downloaded.path, bytes);
    if (err == ENOENT) return source;
    std::string problem = err ? strerror(err) : "";
    if (!err) {
        // An edition no newer than the embedded one is passed over unread.
        Edition header;
        if (archive_edition(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header) &&
            !prefer_downloaded(header, source.edition))
            return source;
        problem = read_catalogue(bytes, downloaded.text, downloaded.edition);
        if (problem.empty()) return downloaded;
    }
    source.warning =
        "the downloaded catalogue " + downloaded.path + " cannot be searched (" + problem + "); the embedded one is";
    return source;
}
