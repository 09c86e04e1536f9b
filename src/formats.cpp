/*
 * Appends records and hit counts to a caller's string as JSON objects or as CSV or TSV fields.
 * JSON text is decoded from CP932, escaped and written as UTF-8, whereas separated fields keep
 * their bytes apart from what the format forces. The keys from json_keys are already quoted and in
 * column order, and append_json_hit writes them without further escaping.
 */
#include "formats.h"

#include <algorithm>
#include <cstring>

#include "cp932.h"

namespace {

constexpr uint32_t kReplacement = 0xFFFD;

const char* const kHex = "0123456789abcdef";

// Expects a code point that has a UTF-8 form; the caller replaces others first. U+3042 becomes E3
// 81 82.
void append_utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void append_json_key(std::string& out, const std::string& key) {
    out += key;
    out += ':';
}

}  // namespace

void append_json_code_point(std::string& out, uint32_t cp) {
    switch (cp) {
    case '"': out += "\\\""; return;
    case '\\': out += "\\\\"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
    }
    if (cp < 0x20) {
        out += "\\u00";
        out += kHex[cp >> 4];
        out += kHex[cp & 0xF];
        return;
    }
    // A surrogate or anything beyond Unicode has no UTF-8 form.
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
    append_utf8(out, cp);
}

void append_json_string(std::string& out, const char* cp932, size_t n) {
    const auto* s = reinterpret_cast<const unsigned char*>(cp932);
    const auto* const end = s + n;
    out += '"';
    while (s < end) {
        // Printable ASCII, most of many values, goes as it is.
        if (*s >= 0x20 && *s < 0x80 && *s != '"' && *s != '\\') {
            out += static_cast<char>(*s++);
            continue;
        }
        // Decoding takes the whole character, so a trail byte that looks like ASCII is not
        // escaped: 表 is 95 5C, and its 5C is no backslash. An invalid sequence becomes U+FFFD, and
        // the loop moves on by the length decode reports.
        const cp932::Decoded d = cp932::decode(s, static_cast<size_t>(end - s));
        append_json_code_point(out, d.valid ? d.code_point : kReplacement);
        s += d.length;
    }
    out += '"';
}

std::vector<std::string> json_keys(const data* labels) {
    std::vector<std::string> keys;
    // The names append_json_hit writes itself are taken from the start, so no column can repeat
    // them within an object.
    std::vector<std::string> taken = {"\"keyword\"", "\"hit\""};
    for (int j = 0; j < kColumns; ++j) {
        std::string key;
        const char* label = labels ? labels->str[j] : nullptr;
        if (label && *label) append_json_string(key, label, strlen(label));
        if (key.empty() || std::find(taken.begin(), taken.end(), key) != taken.end()) {
            // A missing, empty or repeated label gives way to the column's number, counted from 1.
            // The closing quote waits until the name is unique: if column 1 is labelled "column2"
            // and column 2 has no label, the latter becomes "column2_".
            key = "\"column" + std::to_string(j + 1);
            while (std::find(taken.begin(), taken.end(), key + '"') != taken.end()) key += '_';
            key += '"';
        }
        taken.push_back(key);
        keys.push_back(key);
    }
    return keys;
}

void append_json_hit(std::string& out, const std::vector<std::string>& keys, const std::string& keyword,
                     int number, const data* rec) {
    out += "{\"keyword\":";
    append_json_string(out, keyword);
    out += ",\"hit\":";
    out += std::to_string(number);
    for (int j = 0; j < kColumns; ++j) {
        out += ',';
        append_json_key(out, keys[j]);
        // A null value is written as null, which keeps it distinct from an empty string.
        if (const char* v = rec->str[j]) append_json_string(out, v, strlen(v));
        else out += "null";
    }
    out += '}';
}

void append_json_count(std::string& out, const std::string& keyword, int hits) {
    out += "{\"keyword\":";
    append_json_string(out, keyword);
    out += ",\"count\":";
    out += std::to_string(hits);
    out += '}';
}

void append_field(std::string& out, Separated how, const char* s, size_t n) {
    const char* const end = s + n;
    if (how == Separated::tsv) {
        // TSV has no quoting here, so tabs and line breaks become blanks to keep the columns and
        // lines intact.
        for (const char* p = s; p < end; ++p) out += *p == '\t' || *p == '\r' || *p == '\n' ? ' ' : *p;
        return;
    }
    // Testing single bytes works for CP932 because its trail bytes start at 0x40, above all four
    // of these characters.
    if (std::find_if(s, end, [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; }) == end) {
        out.append(s, n);
        return;
    }
    out += '"';
    for (const char* p = s; p < end; ++p) {
        // A quote inside a quoted field is doubled: a"b becomes "a""b".
        if (*p == '"') out += '"';
        out += *p;
    }
    out += '"';
}

void append_record_fields(std::string& out, Separated how, const std::string& first, const data* rec) {
    const char separator = how == Separated::csv ? ',' : '\t';
    append_field(out, how, first);
    for (int j = 0; j < kColumns; ++j) {
        out += separator;
        // A null value leaves its field empty, but the separator is already written, so later
        // columns keep their places.
        if (const char* v = rec->str[j]) append_field(out, how, v, strlen(v));
    }
}
