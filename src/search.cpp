#include "search.h"

#include <algorithm>
#include <cstring>
#include <functional>

#include "messages.h"
#include "platform.h"

namespace {

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

const void* find(const char* hay, size_t hay_len, const std::string& needle) {
    return platform::find_bytes(hay, hay_len, needle.data(), needle.size());
}

// One column holding the keyword makes the record a hit.
bool record_matches(const data* rec, const std::string& keyword) {
    for (int j = 0; j < kColumns; ++j)
        if (rec->str[j] && occurs(rec->str[j], keyword)) return true;
    return false;
}

// The same where only a value joined outside the text can hold the keyword.
bool joined_value_matches(const RecordTable& table, size_t text_len, const data* rec, const std::string& keyword) {
    const std::less<const char*> before;
    for (int j = 0; j < kColumns; ++j) {
        const char* v = rec->str[j];
        if (v && (before(v, table.text) || !before(v, table.text + text_len)) && occurs(v, keyword)) return true;
    }
    return false;
}

// Labels and values never hold a line feed: lines were split at them.
void piece(Output& out, const char* s) { out.piece(s, strlen(s)); }

void pair(Output& out, const char* label, const char* value) {
    out.piece(msg::kOpen, 2);
    piece(out, label ? label : "(null)");
    out.piece(msg::kClose, 2);
    piece(out, value ? value : "(null)");
}

// Columns first..last, label and value; `gap` goes between two pairs.
void pairs(Output& out, const data* labels, const data* rec, int first, int last, const char* gap) {
    for (int j = first; j <= last; ++j) {
        if (j > first) piece(out, gap);
        pair(out, labels->str[j], rec->str[j]);
    }
}

// A hit is four lines on the screen and four in the transcript, grouped
// differently; on the screen the third runs on into the fourth.
struct Line {
    int first, last;  // columns
    bool line_end;
};
constexpr Line kScreen[4] = {{0, 3, true}, {4, 7, true}, {8, 10, false}, {11, 13, true}};
constexpr Line kTranscript[4] = {{0, 3, true}, {4, 5, true}, {6, 10, true}, {11, 13, true}};

// Line i of a hit: the first starts with the hit number, the second with a space.
void write_line(Output& out, int i, const Line& line, int ifound, const data* labels, const data* rec,
                const char* gap) {
    if (i == 0) {
        out.write("(");
        out.number(ifound);
        out.write(")");
    } else if (i == 1) {
        out.write(" ");
    }
    pairs(out, labels, rec, line.first, line.last, gap);
    if (line.line_end) out.write("\n");
}

// Screen and transcript lines alternate; only the first screen line is in colour.
void write_hit(int ifound, const data* labels, const data* rec, CConsole& cnsl, Output& console,
               Output* transcript) {
    cnsl.SetColor(H_PURPLE, L_BLACK);
    for (int i = 0; i < 4; ++i) {
        write_line(console, i, kScreen[i], ifound, labels, rec, "");
        if (transcript) write_line(*transcript, i, kTranscript[i], ifound, labels, rec, " ");
        if (i == 0) cnsl.SetColor(L_WHITE, L_BLACK);
    }
}

// The record whose line holds text offset `at`, which lies at or after the
// start of record `from`'s line: the search gallops from there, since hits
// come in order and most lie near the one before.
int32_t record_at(const RecordTable& table, int32_t from, size_t at) {
    const std::vector<size_t>& starts = table.line_start;
    const size_t records = static_cast<size_t>(table.n_num);
    size_t lo = static_cast<size_t>(from), hi = lo + 1, step = 1;
    while (hi < records && starts[hi] <= at) {
        lo = hi;
        hi += step;
        step *= 2;
    }
    if (hi > records) hi = records;
    return static_cast<int32_t>(std::upper_bound(starts.begin() + lo + 1, starts.begin() + hi, at) - starts.begin() - 1);
}

}  // namespace

bool occurs(const char* value, const std::string& keyword) {
    if (keyword.empty()) return false;
    size_t len = strlen(value);
    size_t boundary = 0;  // the first character boundary not before the last hit
    const char* from = value;
    while (const void* hit = find(from, len - (from - value), keyword)) {
        size_t at = static_cast<const char*>(hit) - value;
        while (boundary < at)
            boundary += is_lead(value[boundary]) && is_trail(value[boundary + 1]) ? 2 : 1;
        if (boundary == at) return true;
        from = value + at + 1;
    }
    return false;
}

int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl,
                      Output& console, Output* transcript) {
    int ifound = 0;
    // A value in the text never holds a comma (commas end values there); a
    // value joined outside it is its line's pieces put together with
    // commas, each piece still in the text as it was.  So a keyword with a
    // comma can occur only in joined values, and one without only in lines
    // where one scan of the text finds it; each candidate is then checked
    // column by column.
    const bool searchable = !keyword.empty() && keyword.find('\0') == std::string::npos;
    const size_t text_len = table.line_start.empty() ? 0 : table.line_start.back();
    const data* labels = table.data0[0];
    if (searchable && keyword.find(',') != std::string::npos) {
        // The joined values one after another, as they lie in memory; a
        // record is checked at its first one that holds the keyword's bytes.
        int32_t checked = -1;
        for (size_t i = 0; i < table.joined_values.size(); ++i) {
            const int32_t l = table.joined_value_record[i];
            const std::string& v = table.joined_values[i];
            if (l == checked || !find(v.data(), v.size(), keyword)) continue;
            checked = l;
            if (joined_value_matches(table, text_len, table.data0[l], keyword))
                write_hit(++ifound, labels, table.data0[l], cnsl, console, transcript);
        }
    } else if (searchable) {
        for (int32_t l = 0; l < table.n_num; ++l) {  // l: the record whose line the scan goes on from
            const size_t from = table.line_start[l];
            const void* hit = find(table.text + from, text_len - from, keyword);
            if (!hit) break;
            l = record_at(table, l, static_cast<const char*>(hit) - table.text);
            if (record_matches(table.data0[l], keyword)) write_hit(++ifound, labels, table.data0[l], cnsl, console, transcript);
        }
    }
    console.number(ifound);
    console.write(msg::kFound);
    if (transcript) {
        transcript->number(ifound);
        transcript->write(msg::kFound);
    }
    return ifound;
}

int count_hits(const RecordTable& table, const std::string& keyword, std::string* shown) {
    std::string unused;
    Output out(shown ? shown : &unused);
    CConsole colours(out, nullptr);
    return search_and_report(table, keyword, colours, out, nullptr);
}
