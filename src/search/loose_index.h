// The catalogue's values folded for the loose search, made once, on the
// first loose search, and kept by the search's index (search.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "platform/platform.h"

class Folder;

// The columns that hold people's names, family name first ("ポー
// エドガー・アラン", "芥川 竜之介"): 著者名, 翻訳者名等, 入力者名, 校正者名.
bool is_name_column(int j);

// Column j's value as the loose search compares it: folded, and for a name
// with a blank, then after a line feed the name folded in the other order,
// given name first, so that エドガーアランポー finds ポー エドガー・アラン.
void fold_value(Folder& folder, const char* value, size_t len, int column);

struct ExtendedList;

// Values folded one after another, each ended by a line feed, which no
// folded text holds: a folded keyword found here lies within one value and
// starts at one of its characters.  A record has `stride` values, value v
// being slot v % stride of record v / stride.
class FoldedValues {
public:
    explicit FoldedValues(int stride) : stride_(stride) {}
    const std::string& text() const { return text_; }
    // Value v starts at value_start(v); value_start(records * stride) is the end.
    size_t value_start(size_t v) const { return start_[v]; }
    // The value that holds text offset `at`, searching on from value `from`
    // (at or before it).
    size_t value_at(size_t from, size_t at) const;
    // The first record from `from` on that holds `needle` in a value of
    // one of the slots (bit s: slot s), or the number of records.
    int32_t next(const std::string& needle, int32_t from, uint32_t slots) const;
    // Appends the next value, folded; end() after the last.
    void add(const std::string& folded);
    void end();
    // The same in place: the next value starts at the end of the text
    // returned, where the caller appends it, and close_value() ends it.
    std::string& open_value() {
        start_.push_back(static_cast<uint32_t>(text_.size()));
        return text_;
    }
    void close_value();
    // Room made at once for `values` more values of `bytes` in all.
    void reserve(size_t values, size_t bytes) {
        start_.reserve(start_.size() + values + 1);
        text_.reserve(text_.size() + bytes);
    }

protected:
    std::string text_;
    std::vector<uint32_t, platform::TableAllocator<uint32_t>> start_;
    int stride_;
};

// The catalogue's values, a slot for each column, each as fold_value
// gives it.
class FoldedCatalogue : public FoldedValues {
public:
    explicit FoldedCatalogue(const RecordTable& table);
};

// What the companion holds for each record, folded: its work's readings
// for each record, its person's once for each person.  Records without a
// row have none.
enum WorkSlot : int {
    kWorkReadingSlot,      // 作品名読み
    kSubtitleReadingSlot,  // 副題読み
    kWorkSlots
};
enum PersonSlot : int {
    kPersonReadingSlot,  // 姓読み and 名読み, in both orders
    kPersonSoundSlot,    // the same without long vowels
    kRomajiSlot,         // 姓ローマ字 and 名ローマ字, in both orders
    kPersonSlots
};

class FoldedReadings {
public:
    FoldedReadings(const RecordTable& table, const ExtendedList& extended);
    const FoldedValues& works() const { return works_; }
    // The works' readings without long vowels (romaji.h), for keywords in
    // romaji, in the same slots: a keyword looks through only its own kind.
    const FoldedValues& sounds() const { return sounds_; }
    // The records, in order, whose person holds `needle` in one of the slots.
    std::vector<int32_t> person_records(const std::string& needle, uint32_t slots) const;

private:
    FoldedValues works_{kWorkSlots};
    FoldedValues sounds_{kWorkSlots};
    // A text for each slot, a keyword looking through only those it is
    // looked for in.
    FoldedValues people_[kPersonSlots] = {FoldedValues(1), FoldedValues(1), FoldedValues(1)};
    std::vector<int32_t> person_of_;  // each record's person in people_, or -1
    int32_t people_count_ = 0;
};
