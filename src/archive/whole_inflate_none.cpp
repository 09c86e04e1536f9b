// Builds without a one-shot inflater (the Windows program): zlib's
// streaming inflater reads every entry, and its CRC-32 checks them.
#include <zlib.h>

#include "archive/whole_inflate.h"

const WholeInflater whole_inflater = nullptr;

uint32_t whole_crc32(uint32_t crc, const void* bytes, size_t n) {
    return static_cast<uint32_t>(crc32(crc, static_cast<const Bytef*>(bytes), static_cast<uInt>(n)));
}
