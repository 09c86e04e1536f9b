#include "output/formats.h"

#include <algorithm>
#include <cstring>

#include "catalogue/catalogue_file.h"
#include "text/cp932.h"

namespace {

const char* const kHex = "0123456789abcdef";

void append_json_key(std::string& out, const std::string& key) {
    out += key;
    out += ':';
}

// Writes the line and empties it for the next.
void write_line(Output& out, std::string& line) {
    line += '\n';
    out.write(line);
    line.clear();
}

}  // namespace

void append_json_code_point(std::string& out, char32_t cp) {
    switch (cp) {
        case '"':
            out += "\\\"";
            return;
        case '\\':
            out += "\\\\";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            break;
    }
    if (cp < 0x20) {
        out += "\\u00";
        out += kHex[cp >> 4];
        out += kHex[cp & 0xF];
        return;
    }
    utf8::encode(cp, out);
}

void append_json_string(std::string& out, const char* cp932, size_t n) {
    const char* const end = cp932 + n;
    out += '"';
    for (const char* s = cp932; s < end;) {
        // Printable ASCII, most of many values, goes as it is.
        const unsigned char c = static_cast<unsigned char>(*s);
        if (c >= 0x20 && c < 0x80 && c != '"' && c != '\\') {
            out += *s++;
            continue;
        }
        size_t len;
        append_json_code_point(out, cp932::decode(s, static_cast<size_t>(end - s), len));
        s += len;
    }
    out += '"';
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
    out += "{\"keyword\":";
    append_json_string(out, keyword);
    out += ",\"hit\":";
    out += std::to_string(number);
    for (int j = 0; j < kColumns; ++j) {
        out += ',';
        append_json_key(out, keys[j]);
        if (const char* v = rec->str[j])
            append_json_string(out, v, strlen(v));
        else
            out += "null";
    }
    out += '}';
}

namespace {
// The row of the list joined to a record, or -1.
int32_t row_of(const ExtendedList& list, const data* rec) {
    return list.find(rec->str[kWorkIdColumn], rec->str[kPersonIdColumn]);
}
}  // namespace

void append_json_companion(std::string& out, const ExtendedList& list, const data* rec) {
    const int32_t row = row_of(list, rec);
    for (int f = 0; f < kExtendedFields; ++f) {
        out += ',';
        append_json_string(out, list.labels[f]);
        out += ':';
        const char* v = row < 0 ? nullptr : list.field(row, f);
        if (!v) {
            out += "null";
            continue;
        }
        // The companion's values are UTF-8.
        out += '"';
        for (const char* const end = v + strlen(v); v < end;) {
            size_t len;
            append_json_code_point(out, utf8::decode(v, static_cast<size_t>(end - v), len));
            v += len;
        }
        out += '"';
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
