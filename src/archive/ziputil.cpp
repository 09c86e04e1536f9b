/*
 * Reads local file headers from a ByteStream field by field. A read past the end delivers what
 * there is and sets eof, which later reads leave set, so a caller can check it once after a run of
 * reads.
 */
#include "archive/ziputil.h"

#include <cstring>

#include "archive/whole_inflate.h"

size_t ByteStream::read(void* dst, size_t n) {
    size_t take = n < left() ? n : left();
    if (dst && take) memcpy(dst, bytes + pos, take);
    pos += take;
    if (take < n) eof = true;
    return take;
}

namespace {

// The buffer starts as zeros, so bytes the stream cannot supply count as 0.
uint32_t get_le(ByteStream& s, size_t n) {
    unsigned char b[4] = {0, 0, 0, 0};
    s.read(b, n);
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

}  // namespace

void sReadZipHeader(ByteStream& ssin, ZipHeader* h) {
    h->version = static_cast<uint16_t>(get_le(ssin, 2));
    h->option = static_cast<uint16_t>(get_le(ssin, 2));
    h->method = static_cast<uint16_t>(get_le(ssin, 2));
    h->modtime = static_cast<uint16_t>(get_le(ssin, 2));
    h->moddate = static_cast<uint16_t>(get_le(ssin, 2));
    h->crc = get_le(ssin, 4);
    h->compsize = get_le(ssin, 4);
    h->uncompsize = get_le(ssin, 4);
    h->filenamelen = static_cast<uint16_t>(get_le(ssin, 2));
    h->extralen = static_cast<uint16_t>(get_le(ssin, 2));
    if (h->filename && h->filename_capacity) {
        // A name longer than the buffer keeps its first bytes.
        size_t keep = h->filenamelen < h->filename_capacity ? h->filenamelen : h->filename_capacity - 1;
        // keep leaves room for the NUL: a 300-byte name in a 260-byte buffer keeps 259 bytes and
        // skips 41. got is smaller than keep when the stream ends inside the name.
        size_t got = ssin.read(h->filename, keep);
        h->filename[got] = '\0';
        ssin.read(nullptr, h->filenamelen - keep);
    } else {
        ssin.read(nullptr, h->filenamelen);
    }
    ssin.read(h->extra, h->extralen);
}

// True means only that the signature matched: a header cut short after it still gives true, with
// eof set.
bool zip_read_local(ByteStream& ssin, ZipHeader* zipheader) {
    unsigned char sig[4];
    if (ssin.read(sig, 4) < 4) return false;
    if ((sig[0] | sig[1] << 8 | sig[2] << 16 | static_cast<uint32_t>(sig[3]) << 24) != ZIPSIG_CENTDIR) return false;
    sReadZipHeader(ssin, zipheader);
    return true;
}

uint32_t crc32_update(uint32_t crc, const void* bytes, size_t n) { return whole_crc32(crc, bytes, n); }
