// Catalogue text of any bytes written in the formats for programs: every
// record as a JSON Lines object, a CSV line and a TSV line.  Each is read
// back by a reader of its own here: the JSON object must hold the keyword,
// the hit number and 14 distinct keys, its strings well-formed UTF-8 that
// unescape to the values character by character; the CSV line must split
// into the keyword and the 14 values; the TSV line into 15 fields.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "fuzzing.h"
#include "output/formats.h"
#include "text/cp932.h"

namespace {

const std::string kKeyword = "k,\"\t\\\x95\x5C";  // 表, whose second byte is a reverse solidus

// The value as JSON must give it: each CP932 character's code point in UTF-8.
std::string utf8_of(const char* v) {
    std::string out;
    for (size_t n = strlen(v), i = 0, len = 0; i < n; i += len) utf8::encode(cp932::decode(v + i, n - i, len), out);
    return out;
}

// A JSON string at s[at] (the opening quote), unescaped; `at` moves past it.
std::string json_string(const std::string& s, size_t& at) {
    check(s[at++] == '"');
    std::string out;
    for (;;) {
        check(at < s.size());
        const unsigned char c = static_cast<unsigned char>(s[at++]);
        if (c == '"') return out;
        check(c >= 0x20);
        if (c != '\\') {
            out += static_cast<char>(c);
            continue;
        }
        const char e = s[at++];
        const char* plain = strchr("\"\\/", e);
        if (plain && e)
            out += e;
        else if (e == 'b')
            out += '\b';
        else if (e == 'f')
            out += '\f';
        else if (e == 'n')
            out += '\n';
        else if (e == 'r')
            out += '\r';
        else if (e == 't')
            out += '\t';
        else {
            check(e == 'u' && at + 4 <= s.size());
            const unsigned long cp = strtoul(s.substr(at, 4).c_str(), nullptr, 16);
            check(cp < 0x20);  // only control characters are written as \u
            out += static_cast<char>(cp);
            at += 4;
        }
    }
}

void check_utf8(const std::string& s) {
    for (size_t i = 0, len = 0; i < s.size(); i += len)
        check(utf8::decode(s.data() + i, s.size() - i, len) != cp932::kNone);
}

void check_json(const std::string& line, const std::vector<std::string>& keys, const data* rec) {
    check_utf8(line);
    size_t at = 0;
    check(line[at++] == '{');
    std::set<std::string> seen;
    for (int member = 0; member < 2 + kColumns; ++member) {
        if (member) check(line[at++] == ',');
        const std::string key = json_string(line, at);
        check(seen.insert(key).second);
        check(line[at++] == ':');
        if (member == 0) {
            check(key == "keyword" && json_string(line, at) == utf8_of(kKeyword.c_str()));
        } else if (member == 1) {
            check(key == "hit" && line.compare(at, 2, "7,") == 0);
            ++at;
        } else {
            const int j = member - 2;
            size_t k = 0;
            check(json_string(keys[j], k) == key);
            if (!rec->str[j]) {
                check(line.compare(at, 4, "null") == 0);
                at += 4;
            } else {
                check(json_string(line, at) == utf8_of(rec->str[j]));
            }
        }
    }
    check(line.substr(at) == "}");
}

std::vector<std::string> csv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == ',') {
            fields.emplace_back();
        } else if (line[i] == '"' && fields.back().empty() && (i == 0 || line[i - 1] == ',')) {
            for (++i;; ++i) {
                check(i < line.size());
                if (line[i] == '"' && (i + 1 == line.size() || line[i + 1] != '"')) break;
                if (line[i] == '"') ++i;
                fields.back() += line[i];
            }
        } else {
            check(line[i] != '"' && line[i] != '\r' && line[i] != '\n');
            fields.back() += line[i];
        }
    }
    return fields;
}

std::vector<std::string> tsv_fields(const std::string& line) {
    std::vector<std::string> fields(1);
    for (char c : line) {
        check(c != '\r' && c != '\n');
        if (c == '\t')
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

std::string tsv_value(const char* v) {
    std::string s = v ? v : "";
    for (char& c : s)
        if (c == '\t' || c == '\r' || c == '\n') c = ' ';
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    std::string text(reinterpret_cast<const char*>(bytes), size);
    RecordTable table;
    load_records(text, table);
    if (table.n_num == 0) return 0;
    const data* labels = table.data0[0];
    const std::vector<std::string> keys = json_keys(labels);
    for (int32_t l = 0; l < table.n_num; ++l) {
        const data* rec = table.data0[l];
        std::string json, csv, tsv;
        append_json_hit(json, keys, kKeyword, 7, rec);
        check_json(json, keys, rec);
        append_record_fields(csv, Separated::csv, kKeyword, rec);
        append_record_fields(tsv, Separated::tsv, kKeyword, rec);
        const std::vector<std::string> c = csv_fields(csv), t = tsv_fields(tsv);
        check(c.size() == 1 + kColumns && t.size() == 1 + kColumns);
        check(c[0] == kKeyword && t[0] == tsv_value(kKeyword.c_str()));
        for (int j = 0; j < kColumns; ++j) {
            check(c[j + 1] == (rec->str[j] ? rec->str[j] : ""));
            check(t[j + 1] == tsv_value(rec->str[j]));
        }
    }
    return 0;
}
