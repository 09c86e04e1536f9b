#include "search/loose_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <unordered_map>

#include "catalogue/extended.h"
#include "platform/platform.h"
#include "search/gallop.h"
#include "text/cp932.h"
#include "text/fold.h"
#include "text/romaji.h"

bool is_name_column(int j) {
    return j == kAuthorColumn || j == kTranslatorColumn || j == kInputterColumn || j == kProofreaderColumn;
}

void fold_value(Folder& folder, const char* value, size_t len, int column) {
    fold_cp932(folder, value, len);
    // A blank never stands in a double-byte character: its bytes are never trail bytes.
    const char* blank = is_name_column(column) ? static_cast<const char*>(memchr(value, ' ', len)) : nullptr;
    if (!blank) return;
    const size_t family = static_cast<size_t>(blank - value);
    folder.separate();
    fold_cp932(folder, blank + 1, len - family - 1, static_cast<uint32_t>(family + 1));
    folder.cut();
    fold_cp932(folder, value, family);
}

FoldedCatalogue::FoldedCatalogue(const RecordTable& table) : FoldedValues(kColumns) {
    const size_t text_len = table.line_start.empty() ? 0 : table.line_start.back();
    const size_t values = static_cast<size_t>(table.n_num) * kColumns;
    start_.reserve(values + 1);
    Folder folder(text_);
    // The genuine catalogue folds to 1.23 times its bytes, line feeds
    // included; room made at once is room the text is not copied into
    // again, but each byte of it is cleared first.
    folder.reserve(text_len + text_len / 4 + values);
    for (int32_t l = 0; l < table.n_num; ++l) {
        // No value of a line is longer than the line (a joined one is its
        // pieces with the commas between them).
        const size_t line = table.line_start[l + 1] - table.line_start[l];
        const data* rec = table.data0[l];
        for (int j = 0; j < kColumns; ++j) {
            start_.push_back(static_cast<uint32_t>(folder.size()));
            const char* v = rec->str[j];
            if (!v) {
                folder.separate();
            } else if (is_name_column(j)) {
                fold_value(folder, v, strlen(v), j);
                folder.separate();
            } else {
                folder.put_cp932_value(v, line);
            }
        }
        if (folder.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    }
    start_.push_back(static_cast<uint32_t>(folder.size()));
    folder.finish();
}

size_t FoldedValues::value_at(size_t from, size_t at) const {
    return gallop(start_.data(), start_.size() - 1, from, at);
}

int32_t FoldedValues::next(const std::string& needle, int32_t from, uint32_t slots) const {
    const size_t stride = static_cast<size_t>(stride_);
    const int32_t records = static_cast<int32_t>((start_.size() - 1) / stride);
    if (from >= records) return records;
    size_t v = static_cast<size_t>(from) * stride;
    size_t at = value_start(v);
    while (const void* hit = at < text_.size() ? platform::find_bytes(text_.data() + at, text_.size() - at,
                                                                      needle.data(), needle.size())
                                               : nullptr) {
        v = value_at(v, static_cast<size_t>(static_cast<const char*>(hit) - text_.data()));
        if (slots >> (v % stride) & 1) return static_cast<int32_t>(v / stride);
        at = value_start(++v);
    }
    return records;
}

void FoldedValues::add(const std::string& folded) {
    start_.push_back(static_cast<uint32_t>(text_.size()));
    text_ += folded;
    text_ += '\n';
    if (text_.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
}

void FoldedValues::end() { start_.push_back(static_cast<uint32_t>(text_.size())); }

namespace {

// A family name and a given name folded as a name column's value is: in
// both orders.
// The companion's values are UTF-8, and mostly kana and Latin letters,
// which CP932 holds: folded through CP932, the folder's fast way, in
// buffers kept from value to value.
class ReadingFolder {
public:
    // `value` folded into `out`; a name, family then given, also in the
    // other order after a line feed, as a name column's value is.
    void fold(std::string& out, const char* value, const char* given = nullptr) {
        cp932_.clear();
        append(value);
        const size_t family = cp932_.size();
        append(given);
        out.clear();
        Folder folder(out);
        fold_cp932(folder, cp932_.data(), cp932_.size());
        if (cp932_.size() == family || !family) return;
        folder.separate();
        fold_cp932(folder, cp932_.data() + family, cp932_.size() - family);
        folder.cut();
        fold_cp932(folder, cp932_.data(), family);
    }

private:
    void append(const char* v) {
        for (; v && *v;) {
            if (static_cast<unsigned char>(*v) < 0x80) {
                cp932_ += *v++;
                continue;
            }
            size_t len = 0;
            const char32_t cp = utf8::decode(v, strnlen(v, 4), len);
            v += len;
            if (!cp932::encode(cp, cp932_)) cp932_ += "&#" + std::to_string(static_cast<unsigned>(cp)) + ";";
        }
    }
    std::string cp932_;
};

}  // namespace

FoldedReadings::FoldedReadings(const RecordTable& table, const ExtendedList& extended) {
    std::unordered_map<int32_t, int32_t> person_of_row;  // a person's first row, and the person
    person_of_.assign(static_cast<size_t>(table.n_num), -1);
    std::string reading, subtitle, name;
    ReadingFolder folder;
    const std::string none;
    for (int32_t l = 0; l < table.n_num; ++l) {
        const data* rec = table.data0[l];
        const int32_t row = l ? extended.find(rec->str[kWorkIdColumn], rec->str[kPersonIdColumn]) : -1;
        if (row >= 0) {
            folder.fold(reading, extended.field(row, kWorkReadingField));
            folder.fold(subtitle, extended.field(row, kSubtitleReadingField));
            works_.add(reading);
            works_.add(subtitle);
            works_.add(without_long_vowels(reading));
            works_.add(without_long_vowels(subtitle));
        } else {
            for (int k = 0; k < kWorkSlots; ++k) works_.add(none);
        }
        const int32_t first = l ? extended.find_person(rec->str[kPersonIdColumn]) : -1;
        if (first < 0) continue;
        const auto known = person_of_row.emplace(first, static_cast<int32_t>(person_of_row.size()));
        person_of_[l] = known.first->second;
        if (!known.second) continue;
        folder.fold(reading, extended.field(first, kFamilyReadingField), extended.field(first, kGivenReadingField));
        people_.add(reading);
        people_.add(without_long_vowels(reading));
        folder.fold(name, extended.field(first, kFamilyRomajiField), extended.field(first, kGivenRomajiField));
        people_.add(name);
    }
    works_.end();
    people_.end();
    people_count_ = static_cast<int32_t>(person_of_row.size());
}

std::vector<int32_t> FoldedReadings::person_records(const std::string& needle, uint32_t slots) const {
    std::vector<bool> holds(static_cast<size_t>(people_count_));
    for (int32_t p = 0; (p = people_.next(needle, p, slots)) < people_count_; ++p) holds[static_cast<size_t>(p)] = true;
    std::vector<int32_t> records;
    for (size_t l = 0; l < person_of_.size(); ++l)
        if (person_of_[l] >= 0 && holds[static_cast<size_t>(person_of_[l])]) records.push_back(static_cast<int32_t>(l));
    return records;
}
