/*
 * Folds the values of a record table into one long text, so that a single scan can cover the whole
 * catalogue, and maps an offset in that text back to its value. The constructor fills the text and
 * the list of value starts together; value_at then searches that list.
 */
#include "loose_index.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <new>

#include "cp932.h"
#include "fold.h"

namespace {

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// What each CP932 code folds to, by its bytes (one byte, or lead * 256 +
// trail): the catalogue is folded by looking its characters up here.
const std::vector<char32_t>& code_folds() {
    static const std::vector<char32_t> folds = [] {
        std::vector<char32_t> f(0x10000, 0xFFFD);
        char bytes[2];
        for (unsigned code = 0; code < 0x10000; ++code) {
            const unsigned lead = code >> 8, trail = code & 0xFF;
            if (lead ? !(is_lead(lead) && is_trail(trail)) : is_lead(trail)) continue;
            size_t len;
            bytes[0] = static_cast<char>(lead ? lead : trail);
            bytes[1] = static_cast<char>(trail);
            const char32_t c = cp932::decode(bytes, lead ? 2 : 1, len);
            f[code] = fold_char(c == cp932::kNone ? 0xFFFD : c);
        }
        return f;
    }();
    return folds;
}

}  // namespace

FoldedCatalogue::FoldedCatalogue(const RecordTable& table) {
    const std::vector<char32_t>& folds = code_folds();
    const size_t text_len = table.line_start.empty() ? 0 : table.line_start.back();
    const size_t values = static_cast<size_t>(table.n_num) * kColumns;
    start_.reserve(values + 1);
    // Half as much again allows for two-byte characters that take three bytes in UTF-8, plus a
    // line feed for each value.
    text_.reserve(text_len + text_len / 2 + values);
    Folder folder(text_);
    for (int32_t l = 0; l < table.n_num; ++l) {
        for (int j = 0; j < kColumns; ++j) {
            // Recorded for null values too, so that value numbers stay record * kColumns + column.
            start_.push_back(static_cast<uint32_t>(text_.size()));
            if (const char* v = table.data0[l]->str[j]) {
                for (auto p = reinterpret_cast<const unsigned char*>(v); *p;) {
                    unsigned code = *p++;
                    // The terminating NUL is no trail byte, so a lead byte at the end of a value
                    // cannot carry p past it.
                    if (is_lead(code) && is_trail(*p)) code = code << 8 | *p++;
                    folder.put_folded(folds[code]);
                }
            }
            // Keeps a sound mark that opens the next value from joining this value's last
            // character.
            folder.cut();
            text_ += '\n';
            // Starts are stored in 32 bits, so the text must not outgrow them.
            if (text_.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
        }
    }
    start_.push_back(static_cast<uint32_t>(text_.size()));
}

size_t FoldedCatalogue::value_at(size_t from, size_t at) const {
    // Hits come in order and most lie near the one before: gallop on.
    const size_t values = start_.size() - 1;
    // From value 10 this tries 11, 12, 14, 18 and so on, until a start lies beyond `at`; the
    // binary search then covers only the last gap.
    size_t lo = from, hi = lo + 1, step = 1;
    while (hi < values && start_[hi] <= at) {
        lo = hi;
        hi += step;
        step *= 2;
    }
    if (hi > values) hi = values;
    return static_cast<size_t>(std::upper_bound(start_.begin() + lo + 1, start_.begin() + hi, at) - start_.begin() - 1);
}

const FoldedCatalogue& folded_catalogue(const RecordTable& table) {
    // The folded copy is not rebuilt, so the table's values must stay unchanged once it exists.
    if (!table.folded) table.folded = std::make_shared<const FoldedCatalogue>(table);
    return *table.folded;
}
