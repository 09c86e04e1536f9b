/*
 * Builds the version text: the program's version comes first, then a catalogue line whose details
 * edition_text formats from the edition's fields.
 */
#include "usage.h"

#include <cstdio>

// The packed date and time are unpacked by shifts and masks: moddate 0x5989 gives 2024-12-09 and
// modtime 0x165D gives 02:50:58.
std::string edition_text(const Edition& edition, long records) {
    char line[400];
    if (!edition.archived) {
        snprintf(line, sizeof line, "%ld records, CRC-32 %08lx", records, static_cast<unsigned long>(edition.crc));
        return line;
    }
    // MS-DOS date and time: years from 1980, seconds in steps of two.
    snprintf(line, sizeof line, "%s, %04d-%02d-%02d %02d:%02d:%02d, %ld records, CRC-32 %08lx", edition.entry.c_str(),
             1980 + (edition.moddate >> 9), (edition.moddate >> 5) & 15, edition.moddate & 31, edition.modtime >> 11,
             (edition.modtime >> 5) & 63, (edition.modtime & 31) * 2, records,
             static_cast<unsigned long>(edition.crc));
    return line;
}

std::string version_text(const Edition& edition, long records, const std::string& file) {
    std::string text = "velmora " VELMORA_VERSION "\n";
    // An edition that is not archived counts as unreadable only when no file is named; with a name
    // it still gets its record count and CRC-32.
    if (file.empty() && !edition.archived) return text + "catalogue: no readable archive\n";
    text += "catalogue: " + edition_text(edition, records);
    if (!file.empty()) text += ", from " + file + (edition.utf8 ? " (UTF-8)" : "");
    return text + "\n";
}
