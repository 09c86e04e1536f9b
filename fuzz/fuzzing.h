// What the fuzz targets share: a check that ends the run as a finding, and
// the input's first byte choosing whether the rest is a file as it stands
// or the one entry of an archive made of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>

#include "archive/zip_writer.h"

inline void check(bool ok) {
    if (!ok) abort();
}

// The input after its first byte: bare when that byte is even, packed as
// the archive entry `entry` when it is odd.  `size` is at least 1.
inline std::string bare_or_packed(const uint8_t* bytes, size_t size, const char* entry) {
    const std::string rest(reinterpret_cast<const char*>(bytes) + 1, size - 1);
    if (!(bytes[0] & 1)) return rest;
    struct tm when = {};
    when.tm_year = 2025 - 1900;
    when.tm_mday = 1;
    return zip_one_entry(entry, rest, when);
}
