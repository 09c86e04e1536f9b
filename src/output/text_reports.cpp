#include "output/text_reports.h"

#include <cstring>
#include <optional>
#include <string_view>

#include "text/messages.h"

namespace {

// Labels and values never hold a line feed: lines were split at them.
void piece(Output& out, const char* s) { out.piece(s, strlen(s)); }

// How the matches of a hit are shown on the screen: in black on yellow,
// then back to the colour of the line.
struct Marking {
    CConsole& cnsl;
    const Matches& matches;
    WORD colour;
};

void value_marked(Output& out, const char* value, const std::vector<std::pair<uint32_t, uint32_t>>& ranges,
                  const Marking& marking) {
    uint32_t at = 0;
    for (const auto& range : ranges) {
        out.piece(value + at, range.first - at);
        marking.cnsl.SetColor(L_BLACK, H_YELLOW);
        out.piece(value + range.first, range.second - range.first);
        marking.cnsl.SetColor(marking.colour, L_BLACK);
        at = range.second;
    }
    piece(out, value + at);
}

void pair(Output& out, const std::string& label, const char* value,
          const std::vector<std::pair<uint32_t, uint32_t>>* ranges, const Marking* marking) {
    out.piece(label.data(), label.size());
    if (value && ranges && !ranges->empty())
        value_marked(out, value, *ranges, *marking);
    else
        piece(out, value ? value : "(null)");
}

// Columns first..last, label and value; `gap` goes between two pairs.
void pairs(Output& out, const std::string* labels, const data* rec, int first, int last, std::string_view gap,
           const Marking* marking) {
    for (int j = first; j <= last; ++j) {
        if (j > first) out.piece(gap.data(), gap.size());
        pair(out, labels[j], rec->str[j], marking ? &marking->matches.ranges[j] : nullptr, marking);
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
void write_line(Output& out, int i, const Line& line, int ifound, const std::string* labels, const data* rec,
                std::string_view gap, const Marking* marking = nullptr) {
    if (i == 0) {
        out.write("(");
        out.number(ifound);
        out.write(")");
    } else if (i == 1) {
        out.write(" ");
    }
    pairs(out, labels, rec, line.first, line.last, gap, marking);
    if (line.line_end) out.write("\n");
}

// The screen's four lines of a hit, the first in colour; with matches,
// each shown in a colour of its own.
void screen_hit(CConsole& cnsl, Output& out, int number, const std::string* labels, const data* rec,
                const Matches* matches) {
    static const Matches kNone;
    cnsl.SetColor(H_PURPLE, L_BLACK);
    for (int i = 0; i < 4; ++i) {
        const Marking marking{cnsl, matches ? *matches : kNone, i == 0 ? H_PURPLE : L_WHITE};
        write_line(out, i, kScreen[i], number, labels, rec, "", matches ? &marking : nullptr);
        if (i == 0) cnsl.SetColor(L_WHITE, L_BLACK);
    }
}

}  // namespace

const std::string* BracketedLabels::of(const data* labels) {
    if (labels != from_) {
        from_ = labels;
        for (int j = 0; j < kColumns; ++j)
            text_[j] = std::string(msg::kOpen) + (labels->str[j] ? labels->str[j] : "(null)") + msg::kClose;
    }
    return text_;
}

void ScreenReport::hit(int number, const data* labels, const data* rec) {
    screen_hit(cnsl_, out_, number, labels_.of(labels), rec, nullptr);
}

void ScreenReport::marked_hit(int number, const data* labels, const data* rec, const Matches& matches) {
    screen_hit(cnsl_, out_, number, labels_.of(labels), rec, mark_ ? &matches : nullptr);
}

void TranscriptReport::hit(int number, const data* labels, const data* rec) {
    const std::string* bracketed = labels_.of(labels);
    for (int i = 0; i < 4; ++i) write_line(out_, i, kTranscript[i], number, bracketed, rec, " ");
}

void ScreenReport::count(int hits) { write_count(out_, hits); }
void TranscriptReport::count(int hits) { write_count(out_, hits); }

int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl, Output& console,
                      Output* transcript) {
    ScreenReport screen(cnsl, console);
    std::optional<TranscriptReport> log;
    if (transcript) log.emplace(*transcript);
    BothReports both(screen, log ? &*log : nullptr);
    Query query;
    query.keywords.push_back(keyword);
    return search(table, query, both);
}
