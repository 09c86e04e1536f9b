// Text of every kind of byte mixed, for checking the writers that take
// runs of ASCII a word at a time against what one character at a time gives.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Every pair of a byte 0x80-0xFF and any byte, in a shuffled order, each
// after a run of 0 to 19 ASCII bytes, some of them controls, quotation
// marks and reverse solidi; the same for a given seed.
inline std::string mixed_cp932(uint32_t seed) {
    uint32_t state = seed;
    auto next = [&state](uint32_t below) {
        state = state * 1103515245u + 12345u;
        return (state >> 8) % below;
    };
    std::vector<uint16_t> pairs;
    for (int a = 0x80; a < 0x100; ++a)
        for (int b = 0; b < 0x100; ++b) pairs.push_back(static_cast<uint16_t>(a << 8 | b));
    for (size_t i = pairs.size() - 1; i > 0; --i) std::swap(pairs[i], pairs[next(static_cast<uint32_t>(i + 1))]);
    const std::string odd = "\"\\\n\t\x01\x1F\x7F";
    std::string text;
    for (const uint16_t pair : pairs) {
        for (uint32_t n = next(20); n > 0; --n)
            text += next(8) ? static_cast<char>(' ' + next(95)) : odd[next(static_cast<uint32_t>(odd.size()))];
        text += static_cast<char>(pair >> 8);
        text += static_cast<char>(pair & 0xFF);
    }
    return text;
}
