// libdeflate's whole-buffer inflate, about twice as fast as zlib's.
#include <libdeflate.h>

#include "archive/whole_inflate.h"

namespace {

bool inflate_whole(const unsigned char* in, size_t in_len, char* out, size_t out_len) {
    libdeflate_decompressor* d = libdeflate_alloc_decompressor();
    if (!d) return false;
    size_t used = 0, made = 0;  // input read: bytes after the stream's end are not its concern
    libdeflate_result r = libdeflate_deflate_decompress_ex(d, in, in_len, out, out_len, &used, &made);
    libdeflate_free_decompressor(d);
    return r == LIBDEFLATE_SUCCESS && made == out_len;
}

}  // namespace

const WholeInflater whole_inflater = inflate_whole;

uint32_t whole_crc32(uint32_t crc, const void* bytes, size_t n) { return libdeflate_crc32(crc, bytes, n); }
