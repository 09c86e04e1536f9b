#include "output/text_reports.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "text/chars.h"
#include "text/messages.h"
#include "text/utf8_output.h"

namespace {

// A label or a value: never a line feed (lines were split at them), but
// any other control character a catalogue holds, which a terminal would
// obey: there, shown as \xHH (C0 but tab, DEL, and 0x80, which becomes C1
// on the way to UTF-8).  Bytes of two-byte characters are never such.
void value_piece(Output& out, const char* s, size_t n) {
    if (!out.shows_controls()) {
        out.piece(s, n);
        return;
    }
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (cp932::is_lead(c) && i + 1 < n && cp932::is_trail(static_cast<unsigned char>(s[i + 1]))) {
            ++i;
            continue;
        }
        if ((c >= 0x20 || c == '\t') && c != 0x7F && c != 0x80) continue;
        out.piece(s + from, i - from);
        char hex[5];
        snprintf(hex, sizeof hex, "\\x%02X", c);
        out.piece(hex, 4);
        from = i + 1;
    }
    out.piece(s + from, n - from);
}

void piece(Output& out, const char* s) { value_piece(out, s, strlen(s)); }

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
        value_piece(out, value + at, range.first - at);
        marking.cnsl.SetColor(L_BLACK, H_YELLOW);
        value_piece(out, value + range.first, range.second - range.first);
        marking.cnsl.SetColor(marking.colour, L_BLACK);
        at = range.second;
    }
    piece(out, value + at);
}

// A terminal hyperlink (OSC 8) to `url` starts; an empty one ends it.  A
// control character in the address would end the sequence early: left out.
std::string hyperlink_start(const std::string& url) {
    std::string start = "\x1b]8;;";
    for (char c : url)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) start += c;
    return start + "\x1b\\";
}
constexpr std::string_view kHyperlinkEnd = "\x1b]8;;\x1b\\";

// `link`, when not empty, makes the value a hyperlink.
void pair(Output& out, const std::string& label, const char* value,
          const std::vector<std::pair<uint32_t, uint32_t>>* ranges, const Marking* marking, const std::string& link) {
    out.piece(label.data(), label.size());
    if (!link.empty()) out.write(hyperlink_start(link));
    if (value && ranges && !ranges->empty())
        value_marked(out, value, *ranges, *marking);
    else
        piece(out, value ? value : "(null)");
    if (!link.empty()) out.write(kHyperlinkEnd);
}

// Columns first..last, label and value; `gap` goes between two pairs.  The
// title, with `title_link`, is a hyperlink.
void pairs(Output& out, const std::string* labels, const data* rec, int first, int last, std::string_view gap,
           const Marking* marking, const std::string& title_link) {
    static const std::string kNoLink;
    for (int j = first; j <= last; ++j) {
        if (j > first) out.piece(gap.data(), gap.size());
        pair(out, labels[j], rec->str[j], marking ? &marking->matches.ranges[j] : nullptr, marking,
             j == kTitleColumn ? title_link : kNoLink);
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

struct Layout {
    const Line* lines;
    std::string_view gap;  // between two pairs of a line
};
Layout layout(HitLayout::Kind kind) {
    return kind == HitLayout::kScreen ? Layout{kScreen, ""} : Layout{kTranscript, " "};
}

// Copies the n bytes at s to `at`; returns the end.  The pieces of a hit are
// mostly under 32 bytes, which this copies in a few moves of its own where
// a call of memcpy would cost more than the copy.
inline char* put(char* at, const char* s, size_t n) {
    if (n > 32) {
        memcpy(at, s, n);
    } else if (n >= 16) {  // two moves that may overlap
        memcpy(at, s, 16);
        memcpy(at + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        memcpy(at, s, 8);
        memcpy(at + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        memcpy(at, s, 4);
        memcpy(at + n - 4, s + n - 4, 4);
    } else if (n) {
        at[0] = s[0];
        at[n / 2] = s[n / 2];
        at[n - 1] = s[n - 1];
    }
    return at + n;
}

// The hit's number, "(N)", at `at`; returns its end.
char* put_number(char* at, int number) {
    *at++ = '(';
    at = put_decimal(at, number);
    *at++ = ')';
    return at;
}

// The whole hit in one piece, straight into the output's buffer: its
// number, then each value after its joint, then the last joint.  With
// `utf8`, the joints are in UTF-8 already and each value is converted on
// its way into the output's converted text.  False, with nothing written,
// where the output has no room for it at once, or a value ends cut in a
// character, whose rest the stream would take from what follows.
bool write_whole(Output& direct, const std::string* joints, bool utf8, int number, const HitValues& hit) {
    const size_t most = utf8 ? 3 : 1;  // bytes written for each of a value's
    size_t total = sizeof "(-2147483648)" + joints[kColumns].size() + 8;
    for (int j = 0; j < kColumns; ++j) total += joints[j].size() + most * hit.size[j];
    char* const start = utf8 ? direct.utf8_room(total) : direct.room(total);
    if (!start) return false;
    char* at = put_number(start, number);
    size_t marks = 0;
    for (int j = 0; j < kColumns; ++j) {
        at = put(at, joints[j].data(), joints[j].size());
        if (!utf8) {
            at = put(at, hit.value[j], hit.size[j]);
            continue;
        }
        const char* value = hit.value[j];
        const char* const end = value + hit.size[j];
        at = cp932_to_utf8(value, end, at, marks);
        if (value != end) {
            direct.took_utf8(0);
            return false;
        }
    }
    at = put(at, joints[kColumns].data(), joints[kColumns].size());
    const size_t written = static_cast<size_t>(at - start);
    utf8 ? direct.took_utf8(written) : direct.took(written);
    return true;
}

// A hit written whole where the output takes its bytes as they are (or
// converts them with the program's own UTF-8 table); false where it does
// not, or could not take this hit so.
bool write_direct(Output& out, HitLayout& layout, int number, const data* labels, HitValues& hit, const data* rec) {
    Output* direct = out.direct();
    if (!direct) return false;
    hit.of(rec);
    if (direct->converts_to_utf8() &&
        write_whole(*direct, layout.utf8_joints(labels, direct->line_end()), true, number, hit))
        return true;
    return write_whole(*direct, layout.joints(labels, direct->line_end()), false, number, hit);
}

void write_count(Output& out, int hits) {
    out.number(hits);
    out.write(msg::kFound);
}

// Line i of a hit: the first starts with the hit number, the second with a space.
void write_line(Output& out, int i, const Line& line, int ifound, const std::string* labels, const data* rec,
                std::string_view gap, const Marking* marking = nullptr, const std::string& title_link = std::string()) {
    if (i == 0) {
        out.write("(");
        out.number(ifound);
        out.write(")");
    } else if (i == 1) {
        out.write(" ");
    }
    pairs(out, labels, rec, line.first, line.last, gap, marking, title_link);
    if (line.line_end) out.write("\n");
}

// The screen's four lines of a hit, the first in colour; with matches,
// each shown in a colour of its own.
void screen_hit(CConsole& cnsl, Output& out, int number, const std::string* labels, const data* rec,
                const Matches* matches, const CardIndex* links) {
    static const Matches kNone;
    const std::string link = links ? links->url(rec) : std::string();
    cnsl.SetColor(H_PURPLE, L_BLACK);
    for (int i = 0; i < 4; ++i) {
        const Marking marking{cnsl, matches ? *matches : kNone, i == 0 ? H_PURPLE : L_WHITE};
        write_line(out, i, kScreen[i], number, labels, rec, "", matches ? &marking : nullptr, link);
        if (i == 0) cnsl.SetColor(L_WHITE, L_BLACK);
    }
}

// A record of a translator's own: its person is among its translators.
bool translators_record(const data* rec) {
    const char* person = rec->str[kAuthorColumn];
    const char* translators = rec->str[kTranslatorColumn];
    return person && *person && translators && strstr(translators, person);
}

}  // namespace

void HitValues::of(const data* rec) {
    if (rec == rec_) return;
    rec_ = rec;
    for (int j = 0; j < kColumns; ++j) {
        value[j] = rec->str[j] ? rec->str[j] : "(null)";
        size[j] = strlen(value[j]);
    }
}

const std::string* HitLayout::labels(const data* labels) {
    if (labels != from_) {
        from_ = labels;
        joints_for_ = {};
        utf8_joints_for_ = {};
        for (int j = 0; j < kColumns; ++j)
            text_[j] = std::string(msg::kOpen) + (labels->str[j] ? labels->str[j] : "(null)") + msg::kClose;
    }
    return text_;
}

const std::string* HitLayout::joints(const data* labels, std::string_view line_end) {
    const std::string* bracketed = this->labels(labels);
    // An output's line end is one of two constants: told apart by address.
    if (joints_for_.data() != line_end.data() || joints_for_.size() != line_end.size()) {
        joints_for_ = line_end;
        const Layout layout = ::layout(kind_);
        std::string* joint = joints_;
        joint->clear();
        for (int i = 0; i < 4; ++i) {
            const Line& line = layout.lines[i];
            if (i == 1) *joint += ' ';
            for (int j = line.first; j <= line.last; ++j) {
                if (j > line.first) *joint += layout.gap;
                *joint++ += bracketed[j];
                joint->clear();
            }
            if (line.line_end) *joint += line_end;
        }
    }
    return joints_;
}

const std::string* HitLayout::utf8_joints(const data* labels, std::string_view line_end) {
    const std::string* joints = this->joints(labels, line_end);
    if (utf8_joints_for_.data() != line_end.data() || utf8_joints_for_.size() != line_end.size()) {
        utf8_joints_for_ = line_end;
        // Each whole: a joint begins after a whole character and ends in one.
        for (int j = 0; j <= kColumns; ++j) {
            Utf8Output converter;
            platform::convert_whole(converter, joints[j], utf8_joints_[j]);
        }
    }
    return utf8_joints_;
}

void ScreenReport::hit(int number, const data* labels, const data* rec) {
    if (!links_ && write_direct(out_, layout_, number, labels, values_, rec)) return;
    screen_hit(cnsl_, out_, number, layout_.labels(labels), rec, nullptr, links_);
}

void ScreenReport::marked_hit(int number, const data* labels, const data* rec, const Matches& matches) {
    if (!mark_) return hit(number, labels, rec);
    screen_hit(cnsl_, out_, number, layout_.labels(labels), rec, &matches, links_);
}

void TranscriptReport::hit(int number, const data* labels, const data* rec) {
    if (write_direct(out_, layout_, number, labels, values_, rec)) return;
    const Layout layout = ::layout(layout_.kind());
    for (int i = 0; i < 4; ++i) write_line(out_, i, layout.lines[i], number, layout_.labels(labels), rec, layout.gap);
}

void ScreenReport::count(int hits) { write_count(out_, hits); }
void TranscriptReport::count(int hits) { write_count(out_, hits); }

void BriefReport::count(int hits) { write_count(out_, hits); }

void BriefReport::begin(const std::string&) { shown_.clear(); }

const data* BriefReport::author_record(const data* rec) {
    if (!translators_record(rec)) return rec;
    if (authors_.empty())
        for (int32_t r = 1; r < table_.n_num; ++r) {
            const data* other = table_.data0[r];
            if (other->str[kWorkIdColumn] && !translators_record(other))
                authors_.emplace(other->str[kWorkIdColumn], other);
        }
    const auto found = rec->str[kWorkIdColumn] ? authors_.find(rec->str[kWorkIdColumn]) : authors_.end();
    return found == authors_.end() ? nullptr : found->second;
}

void BriefReport::hit(int number, const data* labels, const data* rec) {
    static const Matches kNone;
    marked_hit(number, labels, rec, kNone);
}

void BriefReport::marked_hit(int number, const data*, const data* rec, const Matches& matches) {
    const char* work = rec->str[kWorkIdColumn];
    if (work && !shown_.insert(work).second) return;
    // A translator's record stands for the work under its author; without
    // one, under the translator alone.
    const data* author = author_record(rec);
    const Marking title{cnsl_, matches, H_PURPLE};
    const Marking rest{cnsl_, matches, L_WHITE};
    auto value = [&](const data* from, int j, const Marking& marking) {
        const char* v = from ? from->str[j] : nullptr;
        if (!v) return piece(out_, "(null)");
        if (from == rec && !matches.ranges[j].empty()) return value_marked(out_, v, matches.ranges[j], marking);
        piece(out_, v);
    };
    cnsl_.SetColor(H_PURPLE, L_BLACK);
    out_.write("(");
    out_.number(number);  // the hit's number in log.txt too
    out_.write(") ");
    value(rec, kTitleColumn, title);
    cnsl_.SetColor(L_WHITE, L_BLACK);
    out_.write("  ");
    value(author ? author : rec, kAuthorColumn, rest);
    const char* translators = (author ? author : rec)->str[kTranslatorColumn];
    if (author && translators && *translators) {
        out_.write("/");
        value(author, kTranslatorColumn, rest);
    }
    out_.write("  ");
    value(rec, kWorkIdColumn, rest);
    out_.write("\n");
}

int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl, Output& console,
                      Output* transcript) {
    HitValues values;
    ScreenReport screen(cnsl, console, false, nullptr, &values);
    std::optional<TranscriptReport> log;
    if (transcript) log.emplace(*transcript, &values);
    BothReports both(screen, log ? &*log : nullptr);
    Query query;
    query.keywords.push_back(keyword);
    return search(table, query, both);
}
