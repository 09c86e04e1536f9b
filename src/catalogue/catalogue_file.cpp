#include "catalogue/catalogue_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "archive/limits.h"
#include "archive/unpack.h"
#include "archive/ziputil.h"
#include "text/cp932.h"
#include "text/messages.h"

namespace {

// The person/work list's first line, in Shift-JIS.
constexpr char kLabels[] =
    "\x90l\x95\xA8ID,\x92\x98\x8E\xD2\x96\xBC,\x8D\xEC\x95iID,\x8D\xEC\x95i\x96\xBC,"
    "\x89\xBC\x96\xBC\x8C\xAD\x82\xA2\x8E\xED\x95\xCA,\x96|\x96\xF3\x8E\xD2\x96\xBC\x93\x99,"
    "\x93\xFC\x97\xCD\x8E\xD2\x96\xBC,\x8D"
    "Z\x90\xB3\x8E\xD2\x96\xBC,\x8F\xF3\x91\xD4,"
    "\x8F\xF3\x91\xD4\x82\xCC\x8A"
    "J\x8En\x93\xFA,\x92\xEA\x96{\x96\xBC,\x8Fo\x94\xC5\x8E\xD0\x96\xBC,"
    "\x93\xFC\x97\xCD\x82\xC9\x8Eg\x97p\x82\xB5\x82\xBD\x94\xC5,"
    "\x8D"
    "Z\x90\xB3\x82\xC9\x8Eg\x97p\x82\xB5\x82\xBD\x94\xC5";
// "作品ID", the first label of the extended list.
constexpr char kWorkId[] = "\x8D\xEC\x95iID";
// "人物ID" in UTF-8: a UTF-8 list that lost its byte-order mark starts so.
constexpr char kUtf8PersonId[] = "\xE4\xBA\xBA\xE7\x89\xA9ID";
constexpr char kBom[] = "\xEF\xBB\xBF";

bool starts_with(const std::string& s, const char* prefix) { return s.compare(0, strlen(prefix), prefix) == 0; }

// Lone line feeds become CR LF: the record loader takes the CR as the end
// of the last value.
void crlf_lines(std::string& text) {
    size_t lone = 0;
    for (size_t i = 0; i < text.size(); ++i) lone += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    if (!lone) return;
    std::string out;
    out.reserve(text.size() + lone);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    text.swap(out);
}

}  // namespace

namespace {

// Opens a gap of at least `need` bytes before text[r, end), the part not
// yet converted, and an eighth of that more, so that a text of such lines
// moves rarely; returns the gap's size.
size_t open_gap(std::string& text, size_t r, size_t end, size_t need) {
    const size_t gap = need + (end - r) / 8 + 64;
    text.resize(end + gap);
    memmove(&text[r + gap], &text[r], end - r);
    return gap;
}

}  // namespace

std::string utf8_catalogue_to_cp932(std::string& text, size_t from) {
    // Converted in place, written behind where it is read: no fresh buffer
    // to fault in and clear.  Nothing grows but a line feed after no CR and
    // a character written as "&#N;"; those first open a gap when they need
    // one.
    char* s = &text[0];
    size_t r = from, w = 0, end = text.size();
    while (r < end) {
        const size_t at = r;
        // Most of a catalogue is runs of kana and kanji, which CP932 writes
        // in two bytes instead of three, and runs of ASCII other than line
        // feeds, which stay as they are: each run the shortest way.
        // Anything else, or in doubt, goes the whole way below.
        for (; end - r >= 3; r += 3, w += 2) {
            // Four bytes read at once, in order: the fourth is at most the
            // string's own terminating NUL.
            const unsigned char* u = reinterpret_cast<const unsigned char*>(s + r);
            const uint32_t bytes = uint32_t(u[0]) << 24 | uint32_t(u[1]) << 16 | uint32_t(u[2]) << 8 | u[3];
            if ((bytes & 0xF0C0C000) != 0xE0808000) break;
            const char32_t cp = (bytes >> 12 & 0xF000) | (bytes >> 10 & 0xFC0) | (bytes >> 8 & 0x3F);
            // No overlong form; surrogates have no code.
            const uint16_t code = cp >= 0x800 ? cp932::code_of(cp) : 0;
            if (code <= 0xFF) break;
            s[w] = static_cast<char>(code >> 8);
            s[w + 1] = static_cast<char>(code);
        }
        for (; r < end && static_cast<unsigned char>(s[r]) < 0x80 && s[r] != '\n'; ++r) s[w++] = s[r];
        if (r != at) continue;

        const unsigned char c = static_cast<unsigned char>(s[r]);
        if (c == '\n' && w && s[w - 1] == '\r') {
            s[w++] = s[r++];
            continue;
        }
        char grown[16] = "\r\n";
        size_t len = 1, made = 2;
        if (c >= 0x80) {
            const char32_t cp = utf8::decode(s + r, end - r, len);
            if (cp == cp932::kNone) {
                // Every line feed read so far stands in what was written.
                const long line = 1 + std::count(s, s + w, '\n');
                text.clear();
                return "invalid UTF-8 in line " + std::to_string(line);
            }
            // Never longer than the character, so never past what was read.
            made = cp932::encode(cp, s + w);
            if (made) {
                w += made;
                r += len;
                continue;
            }
            made = static_cast<size_t>(snprintf(grown, sizeof grown, "&#%u;", static_cast<unsigned>(cp)));
        }
        if (w + made > r + len) {
            const size_t gap = open_gap(text, r, end, made);
            s = &text[0];
            r += gap;
            end += gap;
        }
        memcpy(s + w, grown, made);
        w += made;
        r += len;
    }
    text.resize(w);
    return "";
}

std::string utf8_catalogue_to_cp932(const char* in, size_t n, std::string& out) {
    out.assign(in, n);
    return utf8_catalogue_to_cp932(out);
}

std::vector<std::string> catalogue_labels() {
    std::vector<std::string> labels(1);
    for (const char* c = kLabels; *c; ++c) {
        if (*c == ',')
            labels.emplace_back();
        else
            labels.back() += *c;
    }
    return labels;
}

std::string label_line_problem(const std::string& text) {
    size_t end = text.find('\n');
    if (end == std::string::npos) end = text.size();
    if (end && text[end - 1] == '\r') --end;
    const size_t labels = sizeof kLabels - 1;
    if (end == labels && text.compare(0, labels, kLabels) == 0) return "";
    if (starts_with(text, kWorkId)) {
        size_t columns = 1;
        for (size_t i = 0; i < end; ++i) columns += text[i] == ',';
        return "this is the extended list (" + std::to_string(columns) +
               " columns); use the person/work list list_person_all.zip (or list_person_all_utf8.zip) instead";
    }
    return "its first line is not the 14 labels of the person/work list";
}

namespace {

// Why text that starts so, from the entry named (empty: a bare file), is
// not the catalogue, in the words read_catalogue gives; "" when its first
// line is the labels.
std::string start_problem(const std::string& text, const std::string& entry) {
    const std::string problem = label_line_problem(text);
    if (problem.empty() || starts_with(text, kWorkId)) return problem;
    return (entry.empty() ? "neither a ZIP archive nor a catalogue: "
                          : "the archive's entry \"" + entry + "\" is not the catalogue: ") +
           problem;
}

bool utf8_start(const std::string& text) { return starts_with(text, kBom) || starts_with(text, kUtf8PersonId); }

// The same for a first line in either encoding, line feed included.
std::string first_line_problem(const std::string& line, const std::string& entry) {
    if (!utf8_start(line)) return start_problem(line, entry);
    std::string converted = line;
    const std::string problem = utf8_catalogue_to_cp932(converted, starts_with(line, kBom) ? 3 : 0);
    return problem.empty() ? start_problem(converted, entry) : problem;
}

// The first line longer than `max`, counted from 1, or 0.  Every line is
// short enough where each stretch of max + 1 bytes holds a line feed, the
// last of which, looked for from the stretch's end, is near it: a few
// steps a stretch rather than a search for each line.
size_t long_line(const std::string& text, size_t max) {
    for (size_t at = 0; text.size() - at > max;) {
        size_t lf = at + max;
        while (lf > at && text[lf] != '\n') --lf;
        if (text[lf] == '\n') {
            at = lf + 1;
            continue;
        }
        // The line that starts at `at` is too long: its number.
        return static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(at), '\n')) + 1;
    }
    return 0;
}

}  // namespace

std::string read_catalogue(std::string& bytes, std::string& text, Edition& edition, WholeInflater whole,
                           const Limits& limits) {
    edition = Edition{};
    if (bytes.empty()) return "the file is empty";
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    if (archive_edition(raw, bytes.size(), edition)) {
        if (bytes.size() > limits.archive)
            return "the archive is larger than the " + size_text(limits.archive) + " a catalogue archive may have";
        ByteStream in{raw, bytes.size()};
        text.clear();
        const UnpackReport report = unpack_checked(in, text, {limits.text, limits.line, first_line_problem}, whole);
        if (report.out_of_memory) throw std::bad_alloc();
        edition.entry = msg::one_line(report.entry);
        edition.moddate = report.moddate;
        edition.modtime = report.modtime;
        edition.crc = report.crc;
        if (!report.problem.empty()) return msg::one_line(report.problem);  // it may quote an entry's name
    } else {
        if (bytes.size() > limits.text)
            return "the file is larger than the " + size_text(limits.text) + " a catalogue may have";
        edition.crc = crc32_update(0, bytes.data(), bytes.size());
        text.swap(bytes);
    }
    if (utf8_start(text)) {
        const std::string problem = utf8_catalogue_to_cp932(text, starts_with(text, kBom) ? 3 : 0);
        if (!problem.empty()) return problem;
        edition.utf8 = true;
    }
    if (text.empty()) return "the catalogue in it is empty";
    const std::string problem = start_problem(text, edition.entry);
    if (!problem.empty()) return problem;
    if (const size_t line = long_line(text, limits.line))
        return "line " + std::to_string(line) + " is longer than the " + size_text(limits.line) +
               " a catalogue's line may have";
    const size_t lf = text.find('\n');
    if (lf != std::string::npos && (lf == 0 || text[lf - 1] != '\r')) crlf_lines(text);
    return "";
}
