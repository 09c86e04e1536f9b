#include "output/formats.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "catalogue/catalogue_file.h"
#include "text/chars.h"
#include "text/cp932.h"

namespace {

const char* const kHex = "0123456789abcdef";

// Text written in place into a string first sized for the most that can
// come, then cut to what came, rather than appended a byte at a time.
class Room {
public:
    // Writers here may write up to eight bytes past what they give.
    Room(std::string& out, size_t most) : out_(out) {
        const size_t from = out.size();
        out.resize(from + most + 8);
        at = &out[from];
    }
    ~Room() { out_.resize(static_cast<size_t>(at - out_.data())); }
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;

    void add(const char* s, size_t n) {
        memcpy(at, s, n);
        at += n;
    }
    void add(const std::string& s) { add(s.data(), s.size()); }
    template <size_t N>
    void add_literal(const char (&s)[N]) {
        add(s, N - 1);
    }

    char* at;

private:
    std::string& out_;
};

// The most a JSON string of n bytes takes, quotation marks included: a
// control character takes six (\u00XX).
size_t json_room(size_t n) { return 6 * n + 2; }

// The escape of an ASCII byte a JSON string may not hold as it is.
char* put_json_escape(char* at, unsigned char c) {
    *at++ = '\\';
    switch (c) {
        case '"':
        case '\\':
            *at++ = static_cast<char>(c);
            return at;
        case '\b':
            *at++ = 'b';
            return at;
        case '\f':
            *at++ = 'f';
            return at;
        case '\n':
            *at++ = 'n';
            return at;
        case '\r':
            *at++ = 'r';
            return at;
        case '\t':
            *at++ = 't';
            return at;
        default:
            break;
    }
    memcpy(at, "u00", 3);
    at[3] = kHex[c >> 4];
    at[4] = kHex[c & 0xF];
    return at + 5;
}

bool needs_escape(unsigned char c) { return c < 0x20 || c == '"' || c == '\\'; }

// A code point in a JSON string, at most six bytes.
char* put_json_code_point(char* at, char32_t cp) {
    if (cp < 0x80 && needs_escape(static_cast<unsigned char>(cp)))
        return put_json_escape(at, static_cast<unsigned char>(cp));
    return utf8::put(cp, at);
}

// Of a word's bytes, the top bit of each ASCII byte that needs escaping:
// exact up to the first byte flagged here or by its own top bit; borrows
// may flag some after it, which no caller looks at.
uint64_t escapes_in(uint64_t w) {
    using ascii::kEachByte;
    const uint64_t quote = w ^ kEachByte * '"', reverse = w ^ kEachByte * '\\';
    return ((w - kEachByte * 0x20) | (quote - kEachByte) | (reverse - kEachByte)) & ~w & ascii::kTopBits;
}

// The text [s, end) as a JSON string at `at` (room for json_room): runs of
// printable ASCII copied a word at a time, escapes, and every other
// character by other(at, s, end), which writes it and moves past it.
template <typename Other>
char* put_json_string(char* at, const char* s, const char* const end, Other other) {
    *at++ = '"';
    for (const char* const words_end = end - s >= 8 ? end - 7 : s; s < words_end;) {
        const auto c = static_cast<unsigned char>(*s);
        if (c >= 0x80) {
            other(at, s, end);
            continue;
        }
        memcpy(at, s, 8);
        const uint64_t w = ascii::word(s);
        const size_t plain = ascii::before_flagged((w & ascii::kTopBits) | escapes_in(w));
        if (!plain) {
            at = put_json_escape(at, c);
            ++s;
            continue;
        }
        s += plain;
        at += plain;
    }
    while (s < end) {
        const auto c = static_cast<unsigned char>(*s);
        if (c >= 0x80) {
            other(at, s, end);
        } else {
            if (needs_escape(c))
                at = put_json_escape(at, c);
            else
                *at++ = *s;
            ++s;
        }
    }
    *at++ = '"';
    return at;
}

// CP932 text as a JSON string, through the UTF-8 table.  A lead byte and a
// trail byte that are no character are one U+FFFD.
char* put_json_cp932(char* at, const char* s, size_t n) {
    return put_json_string(at, s, s + n, [](char*& to, const char*& from, const char* end) {
        using namespace cp932::to_utf8;
        const auto c = static_cast<unsigned char>(*from);
        uint32_t entry = byte(c);
        size_t len = 1;
        if (cp932::is_lead(c) && end - from > 1) {
            const auto trail = static_cast<unsigned char>(from[1]);
            const uint32_t two = pair(c, trail);
            if (two) entry = two;
            if (two || cp932::is_trail(trail)) len = 2;
        }
        to = put(to, entry);
        from += len;
    });
}

// UTF-8 text as a JSON string, each byte that starts no character a U+FFFD.
char* put_json_utf8(char* at, const char* s, size_t n) {
    return put_json_string(at, s, s + n, [](char*& to, const char*& from, const char* end) {
        size_t len;
        to = put_json_code_point(to, utf8::decode(from, static_cast<size_t>(end - from), len));
        from += len;
    });
}

void append_json_key(Room& room, const std::string& key) {
    room.add(key);
    *room.at++ = ':';
}

// Writes the line and empties it for the next.
void write_line(Output& out, std::string& line) {
    line += '\n';
    out.write(line);
    line.clear();
}

}  // namespace

void append_json_code_point(std::string& out, char32_t cp) {
    char bytes[6];
    out.append(bytes, static_cast<size_t>(put_json_code_point(bytes, cp) - bytes));
}

void append_json_string(std::string& out, const char* cp932, size_t n) {
    Room room(out, json_room(n));
    room.at = put_json_cp932(room.at, cp932, n);
}

std::vector<std::string> json_keys(const data* labels) {
    std::vector<std::string> keys;
    std::vector<std::string> taken = {"\"keyword\"", "\"hit\""};
    for (int j = 0; j < kColumns; ++j) {
        std::string key;
        const char* label = labels ? labels->str[j] : nullptr;
        if (label && *label) append_json_string(key, label, strlen(label));
        if (key.empty() || std::find(taken.begin(), taken.end(), key) != taken.end()) {
            key = "\"column" + std::to_string(j + 1);
            while (std::find(taken.begin(), taken.end(), key + '"') != taken.end()) key += '_';
            key += '"';
        }
        taken.push_back(key);
        keys.push_back(key);
    }
    return keys;
}

void append_json_hit(std::string& out, const std::vector<std::string>& keys, const std::string& keyword, int number,
                     const data* rec) {
    size_t sizes[kColumns];
    size_t most = json_room(keyword.size()) + 32;  // {"keyword":,"hit":N}
    for (int j = 0; j < kColumns; ++j) {
        const char* v = rec->str[j];
        sizes[j] = v ? strlen(v) : 0;
        most += keys[j].size() + 2 + (v ? json_room(sizes[j]) : 4);
    }
    Room room(out, most);
    room.add_literal("{\"keyword\":");
    room.at = put_json_cp932(room.at, keyword.data(), keyword.size());
    room.add_literal(",\"hit\":");
    room.at = std::to_chars(room.at, room.at + 11, number).ptr;
    for (int j = 0; j < kColumns; ++j) {
        *room.at++ = ',';
        append_json_key(room, keys[j]);
        if (const char* v = rec->str[j])
            room.at = put_json_cp932(room.at, v, sizes[j]);
        else
            room.add_literal("null");
    }
    *room.at++ = '}';
}

namespace {
// The row of the list joined to a record, or -1.
int32_t row_of(const ExtendedList& list, const data* rec) {
    return list.find(rec->str[kWorkIdColumn], rec->str[kPersonIdColumn]);
}
}  // namespace

void append_json_companion(std::string& out, const ExtendedList& list, const data* rec) {
    const int32_t row = row_of(list, rec);
    const char* values[kExtendedFields];
    size_t sizes[kExtendedFields];
    size_t most = 0;
    for (int f = 0; f < kExtendedFields; ++f) {
        values[f] = row < 0 ? nullptr : list.field(row, f);
        sizes[f] = values[f] ? strlen(values[f]) : 0;
        most += 2 + json_room(list.labels[f].size()) + (values[f] ? json_room(sizes[f]) : 4);
    }
    Room room(out, most);
    for (int f = 0; f < kExtendedFields; ++f) {
        *room.at++ = ',';
        room.at = put_json_cp932(room.at, list.labels[f].data(), list.labels[f].size());
        *room.at++ = ':';
        if (values[f])
            room.at = put_json_utf8(room.at, values[f], sizes[f]);  // the companion's values are UTF-8
        else
            room.add_literal("null");
    }
}

void append_json_count(std::string& out, const std::string& keyword, int hits,
                       const std::vector<std::string>& suggestions) {
    out += "{\"keyword\":";
    append_json_string(out, keyword);
    out += ",\"count\":";
    out += std::to_string(hits);
    if (!suggestions.empty()) {
        out += ",\"suggestions\":[";
        for (const std::string& s : suggestions) {
            if (out.back() != '[') out += ',';
            append_json_string(out, s);
        }
        out += ']';
    }
    out += '}';
}

void append_field(std::string& out, Separated how, const char* s, size_t n) {
    const char* const end = s + n;
    if (how == Separated::tsv) {
        for (const char* p = s; p < end; ++p) out += *p == '\t' || *p == '\r' || *p == '\n' ? ' ' : *p;
        return;
    }
    if (std::find_if(s, end, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }) == end) {
        out.append(s, n);
        return;
    }
    out += '"';
    for (const char* p = s; p < end; ++p) {
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
}

void append_record_fields(std::string& out, Separated how, const std::string& first, const data* rec,
                          const ExtendedList* list, const CardIndex* cards) {
    const char separator = how == Separated::csv ? ',' : '\t';
    append_field(out, how, first);
    for (int j = 0; j < kColumns; ++j) {
        out += separator;
        if (const char* v = rec->str[j]) append_field(out, how, v, strlen(v));
    }
    if (list) {
        const int32_t row = row_of(*list, rec);
        std::string cp932;
        for (int f = 0; f < kExtendedFields; ++f) {
            out += separator;
            const char* v = row < 0 ? nullptr : list->field(row, f);
            if (!v) continue;
            // The companion's values are UTF-8: as the library's Shift-JIS lists have them.
            utf8_catalogue_to_cp932(v, strlen(v), cp932);
            append_field(out, how, cp932);
        }
    }
    if (cards) {
        out += separator;
        append_field(out, how, cards->url(rec));
    }
}

void append_json_card(std::string& out, const CardIndex& cards, const data* rec) {
    out += ",\"card\":";
    const std::string url = cards.url(rec);
    if (url.empty())
        out += "null";
    else
        append_json_string(out, url);
}

void JsonReport::hit(int number, const data* labels, const data* rec) {
    if (counts_only_) return;
    if (labels != keys_of_) {
        keys_ = json_keys(labels);
        keys_of_ = labels;
    }
    append_json_hit(line_, keys_, keyword_, number, rec);
    if (list_ || cards_) {
        line_.pop_back();  // the object's closing brace, after which the companion's values and the card go
        if (list_) append_json_companion(line_, *list_, rec);
        if (cards_) append_json_card(line_, *cards_, rec);
        line_ += '}';
    }
    write_line(out_, line_);
}

void JsonReport::count(int hits) {
    append_json_count(line_, keyword_, hits, suggestions_);
    suggestions_.clear();
    write_line(out_, line_);
}

SeparatedReport::SeparatedReport(Output& out, Separated how, bool counts_only, const data* labels, bool header,
                                 const ExtendedList* list, const CardIndex* cards)
    : out_(out), how_(how), counts_only_(counts_only), list_(list), cards_(cards) {
    if (!header) return;
    const char separator = how == Separated::csv ? ',' : '\t';
    line_ = "keyword";
    if (counts_only) {
        line_ += separator;
        line_ += "count";
    } else {
        for (int j = 0; j < kColumns; ++j) {
            line_ += separator;
            if (const char* label = labels ? labels->str[j] : nullptr) append_field(line_, how, label, strlen(label));
        }
        for (int f = 0; list && f < kExtendedFields; ++f) {
            line_ += separator;
            append_field(line_, how, list->labels[f]);
        }
        if (cards) {
            line_ += separator;
            line_ += kCardLabel;
        }
    }
    write_line(out_, line_);
}

void SeparatedReport::hit(int, const data*, const data* rec) {
    if (counts_only_) return;
    append_record_fields(line_, how_, keyword_, rec, list_, cards_);
    write_line(out_, line_);
}

void SeparatedReport::count(int hits) {
    if (!counts_only_) return;
    append_field(line_, how_, keyword_);
    line_ += how_ == Separated::csv ? ',' : '\t';
    line_ += std::to_string(hits);
    write_line(out_, line_);
}
