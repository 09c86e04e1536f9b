// The record loader over arbitrary catalogue text, then the table's
// invariants: one record per line, filled slots first, every value a
// NUL-terminated string inside its own line or among the joined values,
// and no value holding a line feed.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "catalogue/records.h"
#include "fuzzing.h"

namespace {

bool in_joined(const RecordTable& t, const char* v) {
    for (const std::string& s : t.joined_values)
        if (v >= s.data() && v <= s.data() + s.size()) return strlen(v) <= static_cast<size_t>(s.data() + s.size() - v);
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string original(reinterpret_cast<const char*>(bytes), size);
    std::string text = original;
    RecordTable t;
    load_records(text, t);

    size_t lines = 0;
    for (char c : original) lines += c == '\n';
    if (!original.empty() && original.back() != '\n') ++lines;
    check(t.n_num >= 0 && static_cast<size_t>(t.n_num) == lines);
    check(t.data0.size() == lines + 1 && t.line_start.size() == lines + 1);
    check(t.line_start[lines] == size);
    for (int j = 0; j < 16; ++j) check(t.data0[lines]->str[j] == nullptr);

    size_t next_joined = 0;
    for (size_t l = 0; l < lines; ++l) {
        const data* rec = t.data0[l];
        const char* first = t.text + t.line_start[l];
        const char* last = t.text + t.line_start[l + 1];  // one past the line's LF
        check(first < last);
        bool any_joined = false;
        bool gap = false;
        for (int j = 0; j < 16; ++j) {
            const char* v = rec->str[j];
            if (!v) {
                gap = true;
                continue;
            }
            check(!gap);  // slots fill from 0 without holes
            // A value may start at the text's very end (a lone quote there):
            // the string's own terminator then ends it.
            const bool at_end = last == t.text + size;
            if (v >= first && (v < last || (at_end && v == last))) {
                const char* nul = static_cast<const char*>(memchr(v, '\0', last - v));
                check(nul != nullptr || (at_end && v + strlen(v) == last));
            } else {
                check(in_joined(t, v));
                any_joined = true;
            }
            check(strchr(v, '\n') == nullptr);
        }
        // The joined values' records: this one as often as it has such values.
        size_t own = 0;
        while (next_joined < t.joined_value_record.size() &&
               t.joined_value_record[next_joined] == static_cast<int32_t>(l)) {
            ++next_joined;
            ++own;
        }
        check((own > 0) == any_joined);
    }
    check(next_joined == t.joined_value_record.size());

    // The loader reads the whole text at once; split line by line instead,
    // the lines give the same values and leave the same bytes.
    std::string alone = original;
    for (size_t l = 0, at = 0; l < lines; ++l) {
        const size_t lf = alone.find('\n', at);
        const size_t end = lf == std::string::npos ? alone.size() : lf;
        data rec = {};
        std::deque<std::string> joined_values;
        split_line(&alone[at], &alone[0] + end, &rec, joined_values);
        for (int j = 0; j < 16; ++j) {
            const char* loaded = t.data0[l]->str[j];
            check((rec.str[j] == nullptr) == (loaded == nullptr));
            check(!loaded || strcmp(rec.str[j], loaded) == 0);
        }
        at = end + 1;
    }
    check(alone == text);
    return 0;
}
