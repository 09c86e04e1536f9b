// The loose search's folding table, generated at build time by
// tools/fold_table.py from the Unicode Character Database.
#pragma once

#include <cstddef>
#include <cstdint>

struct FoldPair {
    uint32_t from, to;  // to: 0 where the character is ignored
};
struct FoldComposition {
    uint32_t base, mark, composed;  // all three folded
};

// What a CP932 code folds to, with the folded character's UTF-8 form
// (none where it is ignored): text is folded by looking its codes up.
struct CodeFold {
    uint32_t folded;
    unsigned char form[4];
    uint8_t len;
    bool special;  // vanishes, or may join the character before
};

// Both sorted, by `from` and by (base, mark).
extern const FoldPair kFoldPairs[];
extern const size_t kFoldPairCount;
extern const FoldComposition kFoldCompositions[];
extern const size_t kFoldCompositionCount;

// The 256 single bytes (those that start no character as U+FFFD), then
// each lead byte 0x81-0x9F, 0xE0-0xFC with each trail byte 0x40-0xFC
// (U+FFFD where the pair is none): code_fold_index gives the place.
constexpr size_t kCodeFoldTrails = 0xFD - 0x40;
constexpr size_t kCodeFoldCount = 0x100 + 60 * kCodeFoldTrails;
extern const CodeFold kCodeFolds[kCodeFoldCount];

constexpr size_t code_fold_index(unsigned lead, unsigned trail) {
    return 0x100 + (lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 0x1F) * kCodeFoldTrails + (trail - 0x40);
}
