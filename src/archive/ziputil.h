// ZIP records in the PKWARE application note's layout, as the program reads
// them: a local file header, and the CRC-32 its entry is checked by.  The
// writer is archive/zip_writer.h, which only the tools and tests link.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The signature of a local file header, "PK\3\4".
#define ZIPSIG_CENTDIR 0x04034B50u
#define ZIPSIG_CENTRAL 0x02014B50u
#define ZIPSIG_END 0x06054B50u

struct ZipHeader {
    uint32_t signature;
    uint16_t version;
    uint16_t option;
    uint16_t method;
    uint16_t modtime;
    uint16_t moddate;
    uint32_t crc;
    uint32_t compsize;
    uint32_t uncompsize;
    uint16_t filenamelen;
    uint16_t extralen;
    char* filename;            // caller's buffer for the name and a NUL; null: skipped
    unsigned char* extra;      // caller's buffer for the extra field; null: skipped
    size_t filename_capacity;  // bytes the filename buffer holds, its NUL included
};

// Read-only bytes with a read position: the archive as the reader sees it.
// Like a stream, a read that runs past the end sets `eof`.
struct ByteStream {
    const unsigned char* bytes;
    size_t size;
    size_t pos = 0;
    bool eof = false;

    // Copies up to n bytes (dst may be null to skip them); returns how many.
    size_t read(void* dst, size_t n);
    size_t left() const { return size - pos; }
};

// Reads the rest of a local file header, after its signature: the fixed
// fields, the name (cut to the buffer, the rest read past) and the extra
// field.  Values are not checked.
void sReadZipHeader(ByteStream& ssin, ZipHeader* zipheader);

// A local file header, signature and all: false, with the stream past
// what was read, when no such signature stands there.
bool zip_read_local(ByteStream& ssin, ZipHeader* zipheader);

// The CRC-32 of the bytes, continuing from `crc` (0 to start).
uint32_t crc32_update(uint32_t crc, const void* bytes, size_t n);
