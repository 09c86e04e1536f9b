#include "search.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "messages.h"
#include "platform.h"

namespace {

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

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

void write_count(Output& out, int hits) {
    out.number(hits);
    out.write(msg::kFound);
}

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

void ScreenReport::hit(int number, const data* labels, const data* rec) {
    cnsl_.SetColor(H_PURPLE, L_BLACK);
    for (int i = 0; i < 4; ++i) {
        write_line(out_, i, kScreen[i], number, labels, rec, "");
        if (i == 0) cnsl_.SetColor(L_WHITE, L_BLACK);
    }
}

void TranscriptReport::hit(int number, const data* labels, const data* rec) {
    for (int i = 0; i < 4; ++i) write_line(out_, i, kTranscript[i], number, labels, rec, " ");
}

void ScreenReport::count(int hits) { write_count(out_, hits); }
void TranscriptReport::count(int hits) { write_count(out_, hits); }

void BothReports::begin(const std::string& line) {
    first_.begin(line);
    if (second_) second_->begin(line);
}

void BothReports::hit(int number, const data* labels, const data* rec) {
    first_.hit(number, labels, rec);
    if (second_) second_->hit(number, labels, rec);
}

void BothReports::count(int hits) {
    first_.count(hits);
    if (second_) second_->count(hits);
}

int search(const RecordTable& table, const Query& query, Report& report) {
    std::string line;
    bool searchable = !query.keywords.empty();
    for (const std::string& keyword : query.keywords) {
        if (!line.empty()) line += ' ';
        line += keyword;
        searchable = searchable && !keyword.empty() && keyword.find('\0') == std::string::npos;
    }
    report.begin(line);
    int ifound = 0;
    // Candidates come from the first keyword.  A value in the text never
    // holds a comma (commas end values there); a value joined outside it is
    // its line's pieces put together with commas, each piece still in the
    // text as it was.  So a keyword with a comma can occur only in joined
    // values, and one without only in lines where one scan of the text finds
    // it; each candidate is then checked column by column.
    const std::string& first = searchable ? query.keywords[0] : line;
    const size_t text_len = table.line_start.empty() ? 0 : table.line_start.back();
    const data* labels = table.data0[0];
    if (searchable && first.find(',') != std::string::npos) {
        // The joined values one after another, as they lie in memory; a
        // record is checked at its first one that holds the keyword's bytes.
        int32_t checked = -1;
        for (size_t i = 0; i < table.joined_values.size(); ++i) {
            const int32_t l = table.joined_value_record[i];
            const std::string& v = table.joined_values[i];
            if (l == checked || !find(v.data(), v.size(), first)) continue;
            checked = l;
            if (record_matches(table.data0[l], query)) report.hit(++ifound, labels, table.data0[l]);
        }
    } else if (searchable) {
        for (int32_t l = 0; l < table.n_num; ++l) {  // l: the record whose line the scan goes on from
            const size_t from = table.line_start[l];
            const void* hit = find(table.text + from, text_len - from, first);
            if (!hit) break;
            l = record_at(table, l, static_cast<const char*>(hit) - table.text);
            if (record_matches(table.data0[l], query)) report.hit(++ifound, labels, table.data0[l]);
        }
    }
    report.count(ifound);
    return ifound;
}

int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl,
                      Output& console, Output* transcript) {
    ScreenReport screen(cnsl, console);
    std::optional<TranscriptReport> log;
    if (transcript) log.emplace(*transcript);
    BothReports both(screen, log ? &*log : nullptr);
    Query query;
    query.keywords.push_back(keyword);
    return search(table, query, both);
}
