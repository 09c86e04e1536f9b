// Where the catalogue a run searches comes from, settled before loading:
// the file --catalogue names, the embedded archive, or the edition an
// update left in the data folder when it is newer than the embedded one.
#pragma once

#include <string>

#include "archive/limits.h"
#include "archive/unpack.h"
#include "catalogue/catalogue_file.h"

struct CatalogueSource {
    enum class From { embedded, file, downloaded };
    From from = From::embedded;
    std::string path;     // the file, unless embedded
    Edition edition;      // what --version says of it
    std::string text;     // unless embedded: the catalogue text, ready for the record loader
    std::string problem;  // a file that cannot be searched: why, for one line on standard error
    std::string warning;  // a downloaded edition passed over: why
};

// The name the downloaded edition has in the data folder.
constexpr char kDownloadedName[] = "list_person_all.zip";

// A downloaded edition is searched when it is newer than the embedded one.
bool prefer_downloaded(const Edition& downloaded, const Edition& embedded);

// `option`: --catalogue's value; empty when not given, "embedded" for the
// embedded archive.  A file is read and made into text here.
CatalogueSource settle_catalogue(const std::string& option);

// The edition of the embedded archive.
Edition embedded_edition();

// A file from outside (a catalogue, an extended list), read whole within
// the caps: 0, an errno value, platform::kNotRegular or kTooLarge.
int read_bytes(const std::string& path, std::string& bytes, const Limits& limits);
// Why it could not be read, in one line; `kind` is what it was to be ("a
// catalogue", "the extended list").
std::string read_problem(const std::string& path, int err, const Limits& limits, const std::string& kind);

// The embedded archive's catalogue text, appended to `text`.
UnpackReport embedded_text(std::string& text);
