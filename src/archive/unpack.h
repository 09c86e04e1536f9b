// Unpacking the catalogue archive: the local file header at its start and
// the raw deflate data of that entry, inflated into the catalogue text.
#pragma once

#include <string>

#include "archive/whole_inflate.h"
#include "archive/ziputil.h"

struct UnpackReport {
    bool out_of_memory = false;
    std::string problem;  // empty when the entry unpacked cleanly
};

// Reads entries from ssin until one inflates to the end of its deflate
// stream (or the archive ends, or no local header follows) and, if the last
// entry's name holds ".csv" or ".txt", appends its text to ssout: at most
// the uncompressed size its header gives, never more than inflate made.
// The first entry goes to `whole` first, if it is given and the size in its
// header is believable; text and report are the same either way.
UnpackReport unpack_catalogue(ByteStream& ssin, std::string& ssout, WholeInflater whole = whole_inflater);
