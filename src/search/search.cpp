#include "search/search.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

#include "platform/platform.h"
#include "search/gallop.h"
#include "search/loose_index.h"
#include "search/near_miss.h"
#include "text/chars.h"
#include "text/fold.h"
#include "text/romaji.h"

namespace {

const void* find(const char* hay, size_t hay_len, const std::string& needle) {
    return platform::find_bytes(hay, hay_len, needle.data(), needle.size());
}

// Each keyword in one of the query's columns makes the record a hit.
bool record_matches(const data* rec, const Query& query) {
    for (const std::string& keyword : query.keywords) {
        bool found = false;
        for (int j = 0; j < kColumns && !found; ++j)
            found = (query.columns >> j & 1) && rec->str[j] && occurs(rec->str[j], keyword);
        if (!found) return false;
    }
    return true;
}

// The record whose line holds text offset `at`, which lies at or after the
// start of record `from`'s line: the search gallops from there, since hits
// come in order and most lie near the one before.
int32_t record_at(const RecordTable& table, int32_t from, size_t at) {
    return static_cast<int32_t>(
        gallop(table.line_start.data(), static_cast<size_t>(table.n_num), static_cast<size_t>(from), at));
}

// The first match of `keyword` in value[0, len) at a character boundary
// not before `from` (itself a boundary), or npos.
size_t boundary_match(const char* value, size_t len, const std::string& keyword, size_t from) {
    if (keyword.empty()) return std::string::npos;
    size_t boundary = from;  // the first character boundary not before the last hit
    while (const void* hit = find(value + from, len - from, keyword)) {
        size_t at = static_cast<const char*>(hit) - value;
        while (boundary < at)
            boundary += cp932::is_lead(value[boundary]) && cp932::is_trail(value[boundary + 1]) ? 2 : 1;
        if (boundary == at) return at;
        from = at + 1;
    }
    return std::string::npos;
}

// Where the long-vowel marks (ー, ｰ) that follow `at` end: folding ignores
// them, but a match shows the ones after its characters (ポー, チェーホフ).
uint32_t past_long_vowels(const char* value, uint32_t at) {
    for (;;) {
        if (value[at] == '\x81' && value[at + 1] == '\x5B')
            at += 2;
        else if (value[at] == '\xB0')
            at += 1;
        else
            return at;
    }
}

}  // namespace

bool occurs(const char* value, const std::string& keyword) {
    return boundary_match(value, strlen(value), keyword, 0) != std::string::npos;
}

void BothReports::begin(const std::string& line) {
    first_.begin(line);
    if (second_) second_->begin(line);
}

void BothReports::hit(int number, const data* labels, const data* rec) {
    first_.hit(number, labels, rec);
    if (second_) second_->hit(number, labels, rec);
}

bool BothReports::shows_matches() const { return first_.shows_matches() || (second_ && second_->shows_matches()); }

void BothReports::marked_hit(int number, const data* labels, const data* rec, const Matches& matches) {
    first_.marked_hit(number, labels, rec, matches);
    if (second_) second_->marked_hit(number, labels, rec, matches);
}

bool BothReports::offers_near_misses() const {
    return first_.offers_near_misses() || (second_ && second_->offers_near_misses());
}

void BothReports::near_misses(const std::vector<std::string>& texts) {
    first_.near_misses(texts);
    if (second_) second_->near_misses(texts);
}

void BothReports::count(int hits) {
    first_.count(hits);
    if (second_) second_->count(hits);
}

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

// The keywords of a query as the search looks for them: as typed, or
// folded, with the folded catalogue to look in; with readings, a folded
// keyword is also looked for in them, and one in romaji read as kana in
// their forms without long vowels.
struct Needles {
    const RecordTable& table;
    const Query& query;
    std::vector<std::string> folded;
    std::vector<std::string> sounds;  // the romaji keywords read as kana; "" for the others
    // Whether keyword k is romaji: the works' readings are kana, and the
    // titles themselves hold what Latin letters a reading has, so such a
    // keyword is looked for there only as kana.
    std::vector<bool> latin;
    const FoldedCatalogue* catalogue = nullptr;
    const FoldedReadings* readings = nullptr;
    uint32_t work_slots = 0;  // the same in the works' readings and in their sounds
    // For each keyword, the record last found in the catalogue, in the
    // works' readings and in their sounds: a place is looked in again only
    // once the search has passed it, so that a place with no more hits is
    // not scanned to its end again for each hit in another.
    mutable std::vector<std::array<int32_t, 3>> found;
    // For each keyword, the records of the people whose readings or romaji hold it.
    std::vector<std::vector<int32_t>> people;

    Needles(const SearchIndex& index, const Query& q) : table(index.table()), query(q) {
        if (!query.loose) return;
        folded = query.folded;
        if (folded.empty())
            for (const std::string& k : query.keywords) folded.push_back(fold_cp932(k.data(), k.size()));
        catalogue = &index.folded();
        const bool reading = query.columns >> kReadingBit & 1, romaji = query.columns >> kRomajiBit & 1;
        if (!reading && !romaji) return;
        readings = index.readings();
        if (!readings) return;
        if (reading) work_slots = 1u << kWorkReadingSlot | 1u << kSubtitleReadingSlot;
        const uint32_t person_slots = (reading ? 1u << kPersonReadingSlot : 0) | (romaji ? 1u << kRomajiSlot : 0);
        found.assign(folded.size(), {-1, -1, -1});
        for (const std::string& k : folded) {
            // Folded as the readings were: small kana read as large ones.
            sounds.push_back(reading ? without_long_vowels(fold_utf8(romaji_to_kana(k))) : "");
            latin.push_back(!sounds.back().empty());
            people.push_back(readings->person_records(k, person_slots));
            if (sounds.back().empty()) continue;
            std::vector<int32_t> more = readings->person_records(sounds.back(), 1u << kPersonSoundSlot);
            std::vector<int32_t> both;
            std::merge(people.back().begin(), people.back().end(), more.begin(), more.end(), std::back_inserter(both));
            both.erase(std::unique(both.begin(), both.end()), both.end());
            people.back().swap(both);
        }
    }
    size_t size() const { return query.loose ? folded.size() : query.keywords.size(); }

    // The first record from `from` on that may hold keyword k (table.n_num
    // when there is none).  Loose, it does hold it, in a chosen column.
    int32_t next(size_t k, int32_t from) const { return query.loose ? next_folded(k, from) : next_plain(k, from); }

    // A value in the text never holds a comma (commas end values there); a
    // value joined outside it is its line's pieces put together with
    // commas, each piece still in the text as it was.  So a keyword with a
    // comma can occur only in joined values, and one without only in lines
    // where a scan of the text finds it.
    int32_t next_plain(size_t k, int32_t from) const {
        const std::string& keyword = query.keywords[k];
        if (keyword.find(',') != std::string::npos) {
            const auto& records = table.joined_value_record;
            for (size_t i = std::lower_bound(records.begin(), records.end(), from) - records.begin();
                 i < records.size(); ++i)
                if (find(table.joined_values[i].data(), table.joined_values[i].size(), keyword)) return records[i];
            return table.n_num;
        }
        scanned_ = std::string::npos;
        if (from >= table.n_num) return table.n_num;
        const size_t text_len = table.line_start.back();
        const size_t start = table.line_start[from];
        const void* hit = find(table.text + start, text_len - start, keyword);
        if (!hit) return table.n_num;
        scanned_ = static_cast<size_t>(static_cast<const char*>(hit) - table.text);
        return record_at(table, from, scanned_);
    }

    int32_t next_folded(size_t k, int32_t from) const {
        const bool in_catalogue = query.columns & kCatalogueColumns;
        if (!readings) return in_catalogue ? catalogue->next(folded[k], from, query.columns) : table.n_num;
        std::array<int32_t, 3>& last = found[k];
        if (last[0] < from) last[0] = in_catalogue ? catalogue->next(folded[k], from, query.columns) : table.n_num;
        if (last[1] < from)
            last[1] = work_slots && !latin[k] ? readings->works().next(folded[k], from, work_slots) : table.n_num;
        if (last[2] < from)
            last[2] = sounds[k].empty() ? table.n_num : readings->sounds().next(sounds[k], from, work_slots);
        const auto person = std::lower_bound(people[k].begin(), people[k].end(), from);
        return std::min({last[0], last[1], last[2], person == people[k].end() ? table.n_num : *person});
    }

    // Whether the text scan's last hit, in record r, makes it a hit of a
    // one-keyword query: it does when it starts a character of a value of
    // a chosen column.  Values are split in place, each ended by a NUL,
    // and a keyword holds none, so the hit lies within one value.  False
    // says only that the columns must be looked at one by one.
    bool scanned_hit_counts(int32_t r, const data* rec) const {
        if (query.loose || query.keywords.size() != 1 || scanned_ == std::string::npos) return false;
        const char* const line = table.text + table.line_start[r];
        const char* const hit = table.text + scanned_;
        const char* value = hit;
        while (value > line && value[-1] != '\0') --value;
        for (int j = 0; j < kColumns; ++j) {
            if (rec->str[j] != value) continue;
            if (!(query.columns >> j & 1)) return false;
            const char* c = value;
            while (c < hit) c += cp932::is_lead(c[0]) && cp932::is_trail(c[1]) ? 2 : 1;
            return c == hit;
        }
        return false;  // a value joined outside the text
    }

    // Where the keywords occur in column j's value.  Loose, a match covers
    // the source characters its folded ones came from (in two pieces where
    // it runs across the two parts of a name read in the other order).
    void matches(const char* value, int j, Ranges& ranges) const {
        if (query.loose) {
            std::vector<FoldSpan> spans;
            std::string folded_value;
            Folder folder(folded_value, &spans);
            fold_value(folder, value, strlen(value), j);
            folder.finish();
            for (const std::string& keyword : folded) {
                for (size_t at = 0; (at = folded_value.find(keyword, at)) != std::string::npos; at += keyword.size()) {
                    auto by_folded = [](const FoldSpan& span, size_t x) { return span.folded < x; };
                    auto span = std::lower_bound(spans.begin(), spans.end(), at, by_folded);
                    for (; span != spans.end() && span->folded < at + keyword.size(); ++span)
                        ranges.emplace_back(span->begin, past_long_vowels(value, span->end));
                }
            }
        } else {
            for (const std::string& keyword : query.keywords) {
                const size_t len = strlen(value);
                for (size_t at = 0; (at = boundary_match(value, len, keyword, at)) != std::string::npos;
                     at += keyword.size())
                    ranges.emplace_back(static_cast<uint32_t>(at), static_cast<uint32_t>(at + keyword.size()));
            }
        }
        // In order, overlapping or touching ones as one.
        std::sort(ranges.begin(), ranges.end());
        size_t kept = 0;
        for (const auto& range : ranges) {
            if (kept && range.first <= ranges[kept - 1].second)
                ranges[kept - 1].second = std::max(ranges[kept - 1].second, range.second);
            else
                ranges[kept++] = range;
        }
        ranges.resize(kept);
    }

private:
    mutable size_t scanned_ = std::string::npos;  // the text offset the plain scan last stopped at
};

}  // namespace

SearchIndex::SearchIndex(const RecordTable& table, const ExtendedList* extended) : table_(table), extended_(extended) {}
SearchIndex::~SearchIndex() = default;

const FoldedCatalogue& SearchIndex::folded() const {
    if (!folded_) folded_ = std::make_unique<const FoldedCatalogue>(table_);
    return *folded_;
}

const NearMissTexts& SearchIndex::near_miss_texts() const {
    if (!near_miss_texts_) near_miss_texts_ = std::make_unique<const NearMissTexts>(table_);
    return *near_miss_texts_;
}

const FoldedReadings* SearchIndex::readings() const {
    if (extended_ && !readings_) readings_ = std::make_unique<const FoldedReadings>(table_, *extended_);
    return readings_.get();
}

int search(const SearchIndex& index, const Query& query, Report& report) {
    const RecordTable& table = index.table();
    std::string line;
    bool searchable = !query.keywords.empty();
    for (const std::string& keyword : query.keywords) {
        if (!line.empty()) line += ' ';
        line += keyword;
        searchable = searchable && !keyword.empty() && keyword.find('\0') == std::string::npos;
    }
    report.begin(line);
    int ifound = 0;
    const data* labels = table.data0[0];
    const Needles needles(index, query);
    const size_t n = needles.size();
    for (const std::string& folded : needles.folded) searchable = searchable && !folded.empty();
    // A record is a candidate when every keyword may be in it: each keyword
    // in turn leaps to its next candidate from the latest any has reached,
    // so the scan goes at the pace of the rarest.  A plain candidate is
    // then checked column by column.
    for (int32_t at = query.records_only ? 1 : 0; searchable && n;) {
        size_t agreed = 0;
        for (size_t k = 0; agreed < n && at < table.n_num; k = (k + 1) % n) {
            const int32_t c = needles.next(k, at);
            agreed = c == at ? agreed + 1 : 1;
            at = c;
        }
        if (at >= table.n_num) break;
        const data* rec = table.data0[at];
        if (!query.loose && !needles.scanned_hit_counts(at, rec) && !record_matches(rec, query)) {
            ++at;
            continue;
        }
        ++at;
        if (!report.shows_matches()) {
            report.hit(++ifound, labels, rec);
            continue;
        }
        Matches matches;
        for (int j = 0; j < kColumns; ++j)
            if ((query.columns >> j & 1) && rec->str[j]) needles.matches(rec->str[j], j, matches.ranges[j]);
        report.marked_hit(++ifound, labels, rec, matches);
    }
    if (ifound == 0 && searchable && n == 1 && report.offers_near_misses())
        report.near_misses(near_misses(
            index.near_miss_texts(),
            query.loose ? needles.folded[0] : fold_cp932(query.keywords[0].data(), query.keywords[0].size())));
    report.count(ifound);
    return ifound;
}

namespace {
// Hits counted, nothing written.
class Silent : public Report {
public:
    void hit(int, const data*, const data*) override {}
    void count(int) override {}
};
}  // namespace

int count_hits(const SearchIndex& index, const Query& query) {
    Silent none;
    return search(index, query, none);
}
