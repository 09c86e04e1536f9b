// Where each work's card page is in the library: the folder of the
// work's author and the work's number.  A translated work has a row for
// each person, the translator's among them, and only the author's folder
// holds the card.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/records.h"

// The library's address when nothing else is given.
constexpr char kLibraryUrl[] = "https://www.aozora.gr.jp/";

// The base every card address starts with: `given` (VELMORA_LIBRARY_URL)
// when set and not empty, else the library's own, ending in "/".
std::string library_base(const char* given);

// A work ID as the catalogue writes it (six digits) from one given with or
// without leading zeros; "" when it is not a work ID.
std::string work_id(std::string_view given);

// Whether the CP932 list of names `names` (翻訳者名等: names separated by
// "、", each perhaps with blanks about it) names `person`, compared
// without the blanks at either end.
bool names_person(const char* names, const char* person);

// The card page of a work: base + "cards/<person ID>/card<work ID without
// leading zeros>.html".
std::string card_url(const std::string& base, const char* person_id, const char* work_id);

// The row that holds the card of the work with that ID (six digits),
// found by the rule below; null when the catalogue has no such work.  For
// one look-up; CardIndex serves many.
const data* find_card_row(const RecordTable& table, const std::string& id);

// Each work's card row, by work ID: of a work's rows, the first whose
// person its 翻訳者名等 does not name; where every row's does, the first.
class CardIndex {
public:
    CardIndex(const RecordTable& table, std::string base);
    // The card page of `rec`'s work, "" when it has no work ID.
    std::string url(const data* rec) const;

private:
    // Made on every run that shows cards, so made in one pass without a
    // node per work: open addressing, linear probing, at most half the
    // slots taken.  The hash of a digit string is its number, so only IDs
    // that differ in leading zeros (or odd ones) share a hash.
    struct Slot {
        uint64_t hash;
        const data* row;  // null: an empty slot
    };
    // The slot of the work with that ID, or of the empty one where it would go.
    size_t slot(const char* id, uint64_t hash) const;

    std::vector<Slot> slots_;
    int shift_;  // the hash's top bits, after mixing, pick the first slot tried
    std::string base_;
};
