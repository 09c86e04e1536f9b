// Near misses: when a keyword finds nothing, the authors' names and the
// titles closest to it, for a reader who mistyped it or spelled it another
// way (宮沢賢二 for 宮沢 賢治).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/records.h"

// The edit distance between a and b (insertions, deletions and
// substitutions of one character each), or limit + 1 when it is more than
// `limit`.
size_t edit_distance(const std::u32string& a, const std::u32string& b, size_t limit);

// The most edits a near miss lies from a keyword of `length` characters:
// two, and fewer than half its characters, since a short keyword two edits
// away from a name is another word.
size_t near_miss_limit(size_t length);

// The texts of a catalogue a near miss may be: author names (column
// 著者名) whole and each of their blank-separated parts, and titles
// (作品名), each once, folded as fold.h folds; the label line's are not
// among them.  Made once for a catalogue (search.h's index keeps them).
class NearMissTexts {
public:
    explicit NearMissTexts(const RecordTable& table);
    struct Text {
        std::string text;       // CP932, as the catalogue writes it
        std::u32string folded;  // its characters folded
        int records;            // how many records hold it
        int32_t first;          // the first of them
    };
    const std::vector<Text>& texts() const { return texts_; }

private:
    std::vector<Text> texts_;
};

// Up to `most` of the texts near `folded` (a keyword folded as fold.h
// folds): the closest first, then those that keep more of the keyword's
// characters in order, then those more records hold, then the first in
// the catalogue.  Of texts that fold alike, only the first of them is
// given.
std::vector<std::string> near_misses(const NearMissTexts& texts, const std::string& folded, size_t most = 3);
