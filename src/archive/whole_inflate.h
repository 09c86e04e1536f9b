// A one-shot inflater for a whole raw deflate stream whose inflated size is
// known: faster than the streaming inflater of unpack.cpp where a build has
// one, and tried first.  Anything short of complete success leaves the
// entry to the streaming inflater, which alone says what went wrong.  It
// may read a damaged stream that zlib refuses (libdeflate is lenient with
// some Huffman codes): archives from outside are checked against their
// CRC-32 before what it made counts; the embedded one the build made is
// never damaged.
#pragma once

#include <cstddef>
#include <cstdint>

// Inflates the raw deflate stream at the start of [in, in + in_len) into
// [out, out + out_len).  True only when the stream ends within the input
// and makes exactly out_len bytes; otherwise out's bytes are unspecified.
using WholeInflater = bool (*)(const unsigned char* in, size_t in_len, char* out, size_t out_len);

// This build's (whole_inflate_*.cpp), or null where it has none.
extern const WholeInflater whole_inflater;

// The CRC-32 of the bytes, continuing from `crc` (0 to start), by the same
// library: libdeflate's is several times faster than zlib's, which checking
// a whole catalogue's text against its archive would feel.
uint32_t whole_crc32(uint32_t crc, const void* bytes, size_t n);
