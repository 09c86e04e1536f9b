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

// Both sorted, by `from` and by (base, mark).
extern const FoldPair kFoldPairs[];
extern const size_t kFoldPairCount;
extern const FoldComposition kFoldCompositions[];
extern const size_t kFoldCompositionCount;
