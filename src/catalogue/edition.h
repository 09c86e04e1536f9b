// An edition of the catalogue: which one a file or the embedded archive
// holds, as --version and an update name it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// What --version and an update say about an edition.
struct Edition {
    std::string entry;                  // the archive entry's name; empty for a bare CSV
    uint16_t moddate = 0, modtime = 0;  // the entry's MS-DOS date and time
    uint32_t crc = 0;                   // the CRC-32 of the text as checked (embedded: its header's)
    bool archived = false;              // from a ZIP archive's local header
    bool utf8 = false;                  // the text came in UTF-8
    // Date and time in one number, for ordering editions; 0 without a header.
    uint32_t stamp() const { return uint32_t(moddate) << 16 | modtime; }
};

// The edition an archive's first local header describes; false when the
// bytes do not begin with one.
bool archive_edition(const unsigned char* bytes, size_t size, Edition& edition);

// An archived edition by its entry's name and the date and time of its
// local header.
std::string edition_name(const Edition& edition);

// An edition in a few words: the archive entry's name, the date and time
// of its local header, the records the text gave (the label line among
// them) and the CRC-32 of its text as checked (a bare file: its own).
std::string edition_text(const Edition& edition, long records);
