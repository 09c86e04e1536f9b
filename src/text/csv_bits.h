// The bytes that shape a CSV text, 64 at a time, as bits: a long text is
// split at the speed of its separators rather than of its bytes.
#pragma once

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Bit k of each: byte k of the 64 is a quote; a comma or a line feed.
struct CsvBits {
    uint64_t quote, separator;
};

// The bits of the 64 bytes at p, all of them readable.  Sixteen bytes a
// step where the processor compares that many at once (any x86-64), the
// same bits a byte a step elsewhere.
inline CsvBits csv_bits(const char* p) {
    CsvBits bits{0, 0};
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), comma = _mm_set1_epi8(','), line = _mm_set1_epi8('\n');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        auto bits_of = [&](__m128i equal) {
            return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(equal))) << 16 * k;
        };
        bits.quote |= bits_of(_mm_cmpeq_epi8(v, quote));
        bits.separator |= bits_of(_mm_or_si128(_mm_cmpeq_epi8(v, comma), _mm_cmpeq_epi8(v, line)));
    }
#else
    for (int k = 0; k < 64; ++k) {
        bits.quote |= static_cast<uint64_t>(p[k] == '"') << k;
        bits.separator |= static_cast<uint64_t>(p[k] == ',' || p[k] == '\n') << k;
    }
#endif
    return bits;
}

// Bit k: whether bits 0 to k hold an odd number of ones (whether a text
// is within quotes after byte k, given its quotes).
inline uint64_t prefix_parity(uint64_t x) {
    x ^= x << 1;
    x ^= x << 2;
    x ^= x << 4;
    x ^= x << 8;
    x ^= x << 16;
    x ^= x << 32;
    return x;
}
