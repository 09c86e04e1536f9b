#include "usage.h"

#include <cstdio>

#include "ziputil.h"

std::string version_text(const unsigned char* archive, size_t size, long records) {
    std::string text = "velmora " VELMORA_VERSION "\n";
    ByteStream in{archive, size};
    char name[260] = "";
    ZipHeader h{};
    h.filename = name;
    h.filename_capacity = sizeof name;
    if (!zip_read_local(in, &h)) return text + "catalogue: no readable archive\n";
    // MS-DOS date and time: years from 1980, seconds in steps of two.
    char line[400];
    snprintf(line, sizeof line, "catalogue: %s, %04d-%02d-%02d %02d:%02d:%02d, %ld records, CRC-32 %08lx\n", name,
             1980 + (h.moddate >> 9), (h.moddate >> 5) & 15, h.moddate & 31, h.modtime >> 11,
             (h.modtime >> 5) & 63, (h.modtime & 31) * 2, records, static_cast<unsigned long>(h.crc));
    return text + line;
}
