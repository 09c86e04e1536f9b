#include "search/loose_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "catalogue/extended.h"
#include "platform/platform.h"
#include "search/gallop.h"
#include "text/cp932.h"
#include "text/fold.h"
#include "text/fold_table.h"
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
    open_value() += folded;
    close_value();
}

void FoldedValues::close_value() {
    text_ += '\n';
    if (text_.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
}

void FoldedValues::end() { start_.push_back(static_cast<uint32_t>(text_.size())); }

namespace {

// The companion's values are UTF-8, and mostly kana and Latin letters,
// which CP932 holds: folded through CP932, the folder's fast way, in
// buffers kept from value to value.
class ReadingFolder {
public:
    ReadingFolder() {
        for (unsigned c = 0; c < 0x100; ++c) {
            char code[2];
            const CodeFold* f = cp932::encode(0x3000 + c, code) == 2
                                    ? &kCodeFolds[code_fold_index(static_cast<unsigned char>(code[0]),
                                                                  static_cast<unsigned char>(code[1]))]
                                    : nullptr;
            kana_[c] = f && !f->special ? f : nullptr;
        }
    }

    // `value` folded into `out`, and the same without long vowels
    // (romaji.h) into `sound`.
    void fold(std::string& out, std::string& sound, const char* value) {
        if (fold_plain(out, &sound, value)) return;
        fold(out, value);
        sound.clear();
        append_without_long_vowels(out.data(), out.size(), sound);
    }

    // `value` folded into `out`; a name, family then given, also in the
    // other order after a line feed, as a name column's value is.
    void fold(std::string& out, const char* value, const char* given = nullptr) {
        if (!given && fold_plain(out, nullptr, value)) return;
        len_ = 0;
        append(value);
        const size_t family = len_;
        append(given);
        out.clear();
        Folder folder(out);
        const char* cp932 = cp932_.data();
        fold_cp932(folder, cp932, len_);
        if (len_ == family || !family) return;
        folder.separate();
        fold_cp932(folder, cp932 + family, len_ - family);
        folder.cut();
        fold_cp932(folder, cp932, family);
    }

private:
    // A reading is mostly kana and ASCII that neither vanish nor join the
    // character before: their folded forms one after another, as the
    // folder makes them, taken straight from its table (and those kept
    // without long vowels into `sound`, if given).  False, `out` and
    // `sound` unspecified, for a value of anything else.
    bool fold_plain(std::string& out, std::string* sound, const char* value) {
        const size_t n = value ? strlen(value) : 0;
        // A character folds to at most 4 bytes, copied 4 at a time.
        out.resize(4 * n + 4);
        if (sound) sound->resize(4 * n + 4);
        char* o = &out[0];
        char* w = sound ? &(*sound)[0] : nullptr;
        LongVowels long_vowels;
        for (const auto* u = reinterpret_cast<const unsigned char*>(value); u && *u;) {
            const CodeFold* f;
            if (*u < 0x80) {
                f = &kCodeFolds[*u];
                if (f->special) return false;
                ++u;
            } else if (u[0] == 0xE3 && u[1] >= 0x80 && u[1] <= 0x83 && (u[2] & 0xC0) == 0x80) {
                f = kana_[(u[1] & 0x03) << 6 | (u[2] & 0x3F)];
                if (!f) return false;
                u += 3;
            } else {
                return false;
            }
            memcpy(o, f->form, 4);
            o += f->len;
            if (w && !long_vowels.leaves_out(f->folded)) {
                memcpy(w, f->form, 4);
                w += f->len;
            }
        }
        out.resize(static_cast<size_t>(o - out.data()));
        if (sound) sound->resize(static_cast<size_t>(w - sound->data()));
        return true;
    }

    // Room for the longest a character becomes: "&#4294967295;".
    static constexpr size_t kRoom = 16;

    void append(const char* v) {
        if (!v) return;
        for (const auto* u = reinterpret_cast<const unsigned char*>(v); *u;) {
            if (cp932_.size() - len_ < kRoom) cp932_.resize(std::max<size_t>(256, 2 * cp932_.size()));
            char* out = &cp932_[len_];
            if (*u < 0x80) {
                *out = static_cast<char>(*u++);
                ++len_;
                continue;
            }
            size_t len = 3;
            char32_t cp;
            // Kana and kanji, three bytes whose second may be any
            // continuation byte, are read without a call.
            if (*u >= 0xE1 && *u <= 0xEF && *u != 0xED && (u[1] & 0xC0) == 0x80 && (u[2] & 0xC0) == 0x80)
                cp = static_cast<char32_t>((*u & 0x0F) << 12 | (u[1] & 0x3F) << 6 | (u[2] & 0x3F));
            else
                cp = utf8::decode(reinterpret_cast<const char*>(u), strnlen(reinterpret_cast<const char*>(u), 4), len);
            u += len;
            if (const size_t n = cp932::encode(cp, out)) {
                len_ += n;
            } else {
                const std::string reference = "&#" + std::to_string(static_cast<unsigned>(cp)) + ";";
                memcpy(out, reference.data(), reference.size());
                len_ += reference.size();
            }
        }
    }
    std::string cp932_;  // the value in CP932, in its first len_ bytes
    size_t len_ = 0;
    const CodeFold* kana_[0x100];  // U+3000 to U+30FF as the folder's table has them; null: not plain
};

}  // namespace

FoldedReadings::FoldedReadings(const RecordTable& table, const ExtendedList& extended) {
    // Each person by the person's first row; -1 until met.
    std::vector<int32_t> person_of_row(static_cast<size_t>(extended.rows()), -1);
    person_of_.assign(static_cast<size_t>(table.n_num), -1);
    std::string reading, subtitle, name, reading_sound, subtitle_sound;
    ReadingFolder folder;
    const std::string none;
    // The catalogue lists a person's works together: the last person's
    // first row is looked up once.
    const char* last_person = nullptr;
    int32_t first = -1;
    // The rows lie all over the list's text, in an order of their own:
    // each record's is found first, and its values fetched ahead of their
    // folding, and the place of those a little further ahead.
    const std::vector<int32_t> rows = extended.rows_of(table);
    // Room made at once, for a title's reading of a dozen kana and a
    // subtitle's of a few (the texts are not copied as they grow), and
    // under the megabyte that would take whole large pages.
    const size_t values = static_cast<size_t>(table.n_num) * kWorkSlots;
    works_.reserve(values, values * 24);
    sounds_.reserve(values, values * 24);
    constexpr int32_t kAhead = 8;
    for (int32_t l = 0; l < table.n_num; ++l) {
        if (l + 2 * kAhead < table.n_num && rows[l + 2 * kAhead] >= 0)
            __builtin_prefetch(&extended.value[static_cast<size_t>(rows[l + 2 * kAhead]) * kExtendedFields]);
        if (l + kAhead < table.n_num && rows[l + kAhead] >= 0) {
            __builtin_prefetch(extended.field(rows[l + kAhead], kWorkReadingField));
            __builtin_prefetch(extended.field(rows[l + kAhead], kSubtitleReadingField));
        }
        const data* rec = table.data0[l];
        const int32_t row = rows[l];
        if (row >= 0) {
            folder.fold(reading, reading_sound, extended.field(row, kWorkReadingField));
            folder.fold(subtitle, subtitle_sound, extended.field(row, kSubtitleReadingField));
            works_.add(reading);
            works_.add(subtitle);
            sounds_.add(reading_sound);
            sounds_.add(subtitle_sound);
        } else {
            for (int k = 0; k < kWorkSlots; ++k) {
                works_.add(none);
                sounds_.add(none);
            }
        }
        const char* person = rec->str[kPersonIdColumn];
        if (!l || !person || !last_person || strcmp(person, last_person) != 0) {
            first = l ? extended.find_person(person) : -1;
            last_person = l ? person : nullptr;
        }
        if (first < 0) continue;
        int32_t& known = person_of_row[static_cast<size_t>(first)];
        const bool new_person = known < 0;
        if (new_person) known = people_count_++;
        person_of_[l] = known;
        if (!new_person) continue;
        folder.fold(reading, extended.field(first, kFamilyReadingField), extended.field(first, kGivenReadingField));
        people_[kPersonReadingSlot].add(reading);
        append_without_long_vowels(reading.data(), reading.size(), people_[kPersonSoundSlot].open_value());
        people_[kPersonSoundSlot].close_value();
        folder.fold(name, extended.field(first, kFamilyRomajiField), extended.field(first, kGivenRomajiField));
        people_[kRomajiSlot].add(name);
    }
    works_.end();
    sounds_.end();
    for (FoldedValues& values : people_) values.end();
}

std::vector<int32_t> FoldedReadings::person_records(const std::string& needle, uint32_t slots) const {
    std::vector<bool> holds(static_cast<size_t>(people_count_));
    bool any = false;
    for (int k = 0; k < kPersonSlots; ++k)
        for (int32_t p = 0; (slots >> k & 1) && (p = people_[k].next(needle, p, 1)) < people_count_; ++p)
            holds[static_cast<size_t>(p)] = any = true;
    if (!any) return {};
    std::vector<int32_t> records;
    for (size_t l = 0; l < person_of_.size(); ++l)
        if (person_of_[l] >= 0 && holds[static_cast<size_t>(person_of_[l])]) records.push_back(static_cast<int32_t>(l));
    return records;
}
