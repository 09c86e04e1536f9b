// Near misses: when a keyword finds nothing, the authors' names and the
// titles closest to it, for a reader who mistyped it or spelled it another
// way (宮沢賢二 for 宮沢 賢治).
#pragma once

#include <cstddef>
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

// Up to `most` texts of the catalogue near `folded` (a keyword folded as
// fold.h folds): author names (column 著者名) whole and each of their
// blank-separated parts, and titles (作品名), compared folded; the closest
// first, then those that keep more of the keyword's characters in order,
// then those more records hold, then the first in the catalogue.
// Each is CP932 as the catalogue writes it; of texts that fold alike, only
// the one more records hold is given.  The label line is not looked at.
std::vector<std::string> near_misses(const RecordTable& table, const std::string& folded, size_t most = 3);
