#include "catalogue/cards.h"

#include <cstring>

#include "text/chars.h"

std::string library_base(const char* given) {
    std::string base = given && *given ? given : kLibraryUrl;
    if (base.back() != '/') base += '/';
    return base;
}

std::string work_id(std::string_view given) {
    if (given.empty() || given.size() > 6) return "";
    for (char c : given)
        if (c < '0' || c > '9') return "";
    return std::string(6 - given.size(), '0') + std::string(given);
}

namespace {

constexpr char kIdeographicComma[] = "\x81\x41";  // "、"
constexpr char kIdeographicSpace[] = "\x81\x40";  // "　"

// [s, e) without ASCII blanks and ideographic spaces at either end,
// read a character at a time (0x81 0x40 may end another character).
std::string_view trimmed(const char* s, const char* e) {
    const char* first = nullptr;
    const char* last = s;
    for (const char* p = s; p < e;) {
        const size_t len = cp932::is_lead(static_cast<unsigned char>(*p)) && e - p >= 2 ? 2 : 1;
        const bool blank = len == 1 ? ascii::is_space(*p) : memcmp(p, kIdeographicSpace, 2) == 0;
        p += len;
        if (blank) continue;
        if (!first) first = p - len;
        last = p;
    }
    return first ? std::string_view(first, static_cast<size_t>(last - first)) : std::string_view();
}

}  // namespace

bool names_person(const char* names, const char* person) {
    if (!names || !person) return false;
    const std::string_view who = trimmed(person, person + strlen(person));
    if (who.empty()) return false;
    const char* const end = names + strlen(names);
    const char* start = names;
    // Character by character: the comma's second byte is an ASCII letter
    // that may trail another lead byte.
    for (const char* p = names;;) {
        const bool at_end = p >= end;
        if (at_end || (end - p >= 2 && memcmp(p, kIdeographicComma, 2) == 0)) {
            if (trimmed(start, p) == who) return true;
            if (at_end) return false;
            p += 2;
            start = p;
        } else {
            p += cp932::is_lead(static_cast<unsigned char>(*p)) && end - p >= 2 ? 2 : 1;
        }
    }
}

std::string card_url(const std::string& base, const char* person_id, const char* work_id) {
    const char* number = work_id;
    while (number[0] == '0' && number[1]) ++number;
    const size_t person_size = strlen(person_id);
    const size_t number_size = strlen(number);
    // Sized once and filled in place: made for every hit.
    std::string url(base.size() + person_size + number_size + sizeof "cards//card.html" - 1, '\0');
    char* at = &url[0];
    const auto put = [&at](const char* s, size_t n) { at = static_cast<char*>(memcpy(at, s, n)) + n; };
    put(base.data(), base.size());
    put("cards/", 6);
    put(person_id, person_size);
    put("/card", 5);
    put(number, number_size);
    put(".html", 5);
    return url;
}

namespace {

bool translators_row(const data* rec) { return names_person(rec->str[kTranslatorColumn], rec->str[kAuthorColumn]); }

// Whether a later row of a work holds its card rather than the one chosen
// so far: only an author's row after a translator's.
bool better_card_row(const data* chosen, const data* later) {
    return translators_row(chosen) && !translators_row(later);
}

bool has_card(const data* rec) {
    const char* id = rec->str[kWorkIdColumn];
    return id && *id && rec->str[kPersonIdColumn];
}

// Any bytes hash; digit strings of one length, up to 19 digits, never share one.
uint64_t id_hash(const char* id) {
    uint64_t hash = 0;
    for (; *id; ++id) hash = hash * 10 + static_cast<unsigned char>(*id) - '0';
    return hash;
}

}  // namespace

const data* find_card_row(const RecordTable& table, const std::string& id) {
    const data* chosen = nullptr;
    for (int32_t r = 1; r < table.n_num; ++r) {
        const data* rec = table.data0[r];
        if (!has_card(rec) || id != rec->str[kWorkIdColumn]) continue;
        if (!chosen || better_card_row(chosen, rec)) chosen = rec;
    }
    return chosen;
}

CardIndex::CardIndex(const RecordTable& table, std::string base) : base_(std::move(base)) {
    size_t size = 16;
    shift_ = 60;
    while (size < 2 * static_cast<size_t>(table.n_num)) {
        size *= 2;
        --shift_;
    }
    slots_.assign(size, Slot{0, nullptr});
    for (int32_t r = 1; r < table.n_num; ++r) {
        const data* rec = table.data0[r];
        if (!has_card(rec)) continue;
        const char* id = rec->str[kWorkIdColumn];
        const uint64_t hash = id_hash(id);
        Slot& at = slots_[slot(id, hash)];
        if (!at.row)
            at = Slot{hash, rec};
        else if (better_card_row(at.row, rec))
            at.row = rec;
    }
}

size_t CardIndex::slot(const char* id, uint64_t hash) const {
    const size_t mask = slots_.size() - 1;
    // Fibonacci hashing: IDs in a run of numbers spread over the table.
    for (size_t i = (hash * 0x9E3779B97F4A7C15u) >> shift_;; i = (i + 1) & mask) {
        const Slot& at = slots_[i];
        if (!at.row || (at.hash == hash && strcmp(at.row->str[kWorkIdColumn], id) == 0)) return i;
    }
}

std::string CardIndex::url(const data* rec) const {
    const char* id = rec->str[kWorkIdColumn];
    const data* row = id && *id ? slots_[slot(id, id_hash(id))].row : nullptr;
    if (!row) return "";
    return card_url(base_, row->str[kPersonIdColumn], id);
}
