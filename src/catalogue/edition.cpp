/*
 * Reads the first local header of an archive into an Edition and words editions for display, the
 * checksum being the header's own claim until a caller replaces it with a computed one.
 */
#include "catalogue/edition.h"

#include <cstdio>

#include "archive/ziputil.h"
#include "text/messages.h"

std::string edition_name(const Edition& edition) {
    // MS-DOS date and time: years from 1980, seconds in steps of two.
    char line[320];
    // The time packs hours, minutes and half seconds in 5, 6 and 5 bits: 0x645D gives 12:34:58.
    snprintf(line, sizeof line, "%s, %04d-%02d-%02d %02d:%02d:%02d", edition.entry.c_str(),
             1980 + (edition.moddate >> 9), (edition.moddate >> 5) & 15, edition.moddate & 31, edition.modtime >> 11,
             (edition.modtime >> 5) & 63, (edition.modtime & 31) * 2);
    return line;
}

std::string edition_text(const Edition& edition, long records) {
    char counted[80];
    snprintf(counted, sizeof counted, "%ld records, CRC-32 %08lx", records, static_cast<unsigned long>(edition.crc));
    return edition.archived ? edition_name(edition) + ", " + counted : counted;
}

bool archive_edition(const unsigned char* bytes, size_t size, Edition& edition) {
    ByteStream in{bytes, size};
    char name[260] = "";
    ZipHeader h{};
    h.filename = name;
    h.filename_capacity = sizeof name;
    // On failure `edition` is left as the caller had it.
    if (!zip_read_local(in, &h)) return false;
    edition.archived = true;
    edition.entry = msg::one_line(name);
    edition.moddate = h.moddate;
    edition.modtime = h.modtime;
    edition.crc = h.crc;
    return true;
}
