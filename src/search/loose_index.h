// The catalogue's values folded for the loose search, made once, on the
// first loose search, and kept by the search's index (search.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/records.h"

class Folder;

// The columns that hold people's names, family name first ("ポー
// エドガー・アラン", "芥川 竜之介"): 著者名, 翻訳者名等, 入力者名, 校正者名.
bool is_name_column(int j);

// Column j's value as the loose search compares it: folded, and for a name
// with a blank, then after a line feed the name folded in the other order,
// given name first, so that エドガーアランポー finds ポー エドガー・アラン.
void fold_value(Folder& folder, const char* value, size_t len, int column);

class FoldedCatalogue {
public:
    explicit FoldedCatalogue(const RecordTable& table);

    // Every value of every record, in table order, each as fold_value
    // gives it and ended by a line feed, which no folded text holds: a
    // folded keyword found here lies within one value and starts at one of
    // its characters.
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
