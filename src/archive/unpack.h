// Unpacking the catalogue archive: the local file header at its start and
// the raw deflate data of that entry, inflated into the catalogue text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archive/whole_inflate.h"
#include "archive/ziputil.h"

struct UnpackReport {
    bool out_of_memory = false;
    std::string problem;  // empty when the entry unpacked cleanly
    // unpack_checked: the entry unpacked, with the CRC-32 of its text as
    // inflated.
    std::string entry;
    uint16_t moddate = 0, modtime = 0;
    uint32_t crc = 0;
};

// Reads entries from ssin until one inflates to the end of its deflate
// stream (or the archive ends, or no local header follows) and, if the last
// entry's name holds ".csv" or ".txt", appends its text to ssout: at most
// the uncompressed size its header gives, never more than inflate made.
// The first entry goes to `whole` first, if it is given and the size in its
// header is believable; text and report are the same either way.
UnpackReport unpack_catalogue(ByteStream& ssin, std::string& ssout, WholeInflater whole = whole_inflater);

// What an archive from outside is held to (archive/limits.h).
struct UnpackChecks {
    size_t max_text;  // the most the entry may inflate to, by its header
    size_t max_line;  // its first line must end within this many bytes
    // Why the first line (its line feed included) of the entry named is not
    // the catalogue's, or "".
    std::function<std::string(const std::string& line, const std::string& entry)> first_line;
};

// Unpacks the catalogue of an archive from outside into ssout (replacing
// what it held): the entry whose name ends in ".csv" wherever it stands,
// else the first one; refused when its header says it inflates past the
// cap, when its first line, inflated alone first, is too long or not the
// catalogue's, and when the text does not match its CRC-32.
UnpackReport unpack_checked(ByteStream& ssin, std::string& ssout, const UnpackChecks& checks,
                            WholeInflater whole = whole_inflater);
