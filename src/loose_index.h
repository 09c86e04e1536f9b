// The catalogue's values folded for the loose search, made once, on the
// first loose search, and kept with the record table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

class FoldedCatalogue {
public:
    explicit FoldedCatalogue(const RecordTable& table);

    // Every value of every record, in table order, each folded and ended
    // by a line feed, which no folded text holds: a folded keyword found
    // here lies within one value and starts at one of its characters.
    const std::string& text() const { return text_; }
    // Value v is column v % kColumns of record v / kColumns; it starts at
    // value_start(v), and value_start(record_count * kColumns) is the end.
    size_t value_start(size_t v) const { return start_[v]; }
    // The value that holds text offset `at`, searching on from value `from`
    // (at or before it).
    size_t value_at(size_t from, size_t at) const;

private:
    std::string text_;
    std::vector<uint32_t> start_;
};

// The table's folded values, made on the first call.
const FoldedCatalogue& folded_catalogue(const RecordTable& table);
