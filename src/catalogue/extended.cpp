#include "catalogue/extended.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>

#include "archive/limits.h"
#include "archive/unpack.h"
#include "archive/ziputil.h"
#include "catalogue/catalogue_file.h"
#include "catalogue/catalogue_source.h"
#include "platform/platform.h"
#include "text/cp932.h"
#include "text/csv_bits.h"
#include "text/messages.h"

namespace {

// The labels of the fields kept, in ExtendedField order, then the two IDs.
constexpr const char* kFieldLabels[kExtendedFields] = {
    "作品名読み",
    "副題",
    "副題読み",
    "原題",
    "初出",
    "分類番号",
    "作品著作権フラグ",
    "図書カードURL",
    "姓読み",
    "名読み",
    "姓ローマ字",
    "名ローマ字",
    "生年月日",
    "没年月日",
    "人物著作権フラグ",
    "テキストファイルURL",
    "XHTML/HTMLファイルURL",
};
constexpr char kWorkIdLabel[] = "作品ID";
constexpr char kPersonIdLabel[] = "人物ID";
constexpr char kBom[] = "\xEF\xBB\xBF";

std::string cp932_of(const char* utf8) {
    std::string out;
    utf8_catalogue_to_cp932(utf8, strlen(utf8), out);
    return out;
}

bool starts_with(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }

// Splits the CSV field at s[i] in place: its start goes to `start`, the
// field NUL-terminated where its separator stood (a quoted one unquoted,
// its doubled quotes made single).  The text, s[0, n), ends in a line
// feed.  Returns where the next field starts; `last` says whether the
// field ended its line.
size_t split_field(char* s, size_t n, size_t i, uint32_t& start, bool& last) {
    size_t w;
    start = static_cast<uint32_t>(i < n && s[i] == '"' ? i + 1 : i);
    if (start != i) {
        // Quoted: may hold commas, line feeds and doubled quotes, the
        // last moved over to make them single.
        i = w = start;
        for (;;) {
            // Values are short: a plain loop rather than memchr's call.
            size_t at = i;
            while (at < n && s[at] != '"') ++at;
            const bool closed = at < n;
            if (!closed) at = n - 1;
            if (w != i) memmove(s + w, s + i, at - i);
            w += at - i;
            i = at;
            if (!closed) break;
            if (s[i + 1] == '"') {
                s[w++] = '"';
                i += 2;
                continue;
            }
            ++i;
            break;
        }
        while (s[i] != ',' && s[i] != '\n') ++i;  // what follows the closing quote is dropped
    } else {
        while (s[i] != ',' && s[i] != '\n') ++i;
        w = i;
        if (s[i] == '\n' && w > start && s[w - 1] == '\r') --w;
    }
    last = s[i] == '\n';
    s[w] = '\0';
    return i + 1;
}

// Where the fields of a row are, as split_field would find them: each
// field's first byte and its separator, for the first `most`.
struct RowFields {
    static constexpr size_t kMost = 64;
    uint32_t start[kMost], separator[kMost];
    size_t fields = 0;     // in the row, kept or not
    size_t next = 0;       // where the next row starts
    bool doubled = false;  // whether a quoted field holds a doubled quote
};

// Finds the fields of the row at s[i], 64 bytes a step, by the parity of
// the quotes before each separator.  That parity is split_field's reading
// wherever each quote opens a field, closes one or doubles one within it;
// false (`row` unspecified) for a row with a quote elsewhere, or whose
// quotes hold the text's end: split_field alone reads those.
bool plain_row(const char* s, size_t n, size_t i, size_t most, RowFields& row) {
    row.fields = 0;
    row.doubled = false;
    size_t field = i;
    uint64_t within = 0;       // all ones when the bytes before the block are within quotes
    uint64_t after_mark = 1;   // bit 0: the byte before the block is a separator or a quote
    uint64_t after_quote = 0;  // bit 0: the byte before the block is a quote
    for (size_t block = i; block < n; block += 64) {
        CsvBits bits;
        if (n - block >= 64) {
            bits = csv_bits(s + block);
        } else {
            char last[64] = {};
            memcpy(last, s + block, n - block);
            bits = csv_bits(last);
        }
        const uint64_t quotes = bits.quote;
        const uint64_t parity = prefix_parity(quotes) ^ within;
        const uint64_t inside = parity ^ quotes;  // within quotes before each byte
        const uint64_t opening = quotes & ~inside;
        // A line feed counts among the marks: one outside quotes ends the
        // row before the quote.
        const uint64_t bad = opening & ~((bits.separator | quotes) << 1 | after_mark);
        const uint64_t doubled = opening & (quotes << 1 | after_quote);
        for (uint64_t separators = bits.separator & ~inside; separators; separators &= separators - 1) {
            const int k = __builtin_ctzll(separators);
            const size_t at = block + static_cast<size_t>(k);
            if (row.fields < most) {
                row.start[row.fields] = static_cast<uint32_t>(field);
                row.separator[row.fields] = static_cast<uint32_t>(at);
            }
            ++row.fields;
            field = at + 1;
            if (s[at] == '\n') {
                const uint64_t row_bits = (uint64_t(2) << k) - 1;  // the bytes up to the line feed
                if (bad & row_bits) return false;
                row.doubled = row.doubled || (doubled & row_bits);
                row.next = field;
                return true;
            }
        }
        if (bad) return false;
        row.doubled = row.doubled || doubled;
        within = 0 - (parity >> 63);
        after_mark = (bits.separator | quotes) >> 63;
        after_quote = quotes >> 63;
    }
    return false;
}

// Splits the CSV line at s[i] in place, each field's start going to
// `starts`.  Returns where the next line starts.
size_t split_line(char* s, size_t n, size_t i, std::vector<uint32_t>& starts) {
    starts.clear();
    for (bool last = false; !last;) {
        uint32_t start;
        i = split_field(s, n, i, start, last);
        starts.push_back(start);
    }
    return i;
}

// A decimal ID as a number; non-digits make it one no ID has.
uint64_t id_number(const char* id) {
    if (!id || !*id) return UINT32_MAX;
    uint64_t n = 0;
    for (const char* c = id; *c; ++c) {
        if (*c < '0' || *c > '9' || n > UINT32_MAX / 10) return UINT32_MAX;
        n = n * 10 + static_cast<uint64_t>(*c - '0');
    }
    return n;
}

// A Shift-JIS list in UTF-8, as the library's own list comes.
std::string utf8_of_cp932(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (size_t i = 0, len; i < text.size(); i += len) {
        const char32_t cp = cp932::decode(text.data() + i, text.size() - i, len);
        utf8::encode(cp, out);
    }
    return out;
}

// Sorted by key, pairs of one key left in their order (as a stable sort
// leaves them), a byte of the key a pass: the keys are IDs of a few
// digits, and a pass where every key has the same byte is left out.
void sort_by_key(std::vector<std::pair<uint64_t, int32_t>>& pairs) {
    uint32_t count[8][256] = {};
    for (const auto& e : pairs)
        for (int d = 0; d < 8; ++d) ++count[d][e.first >> 8 * d & 0xFF];
    std::vector<std::pair<uint64_t, int32_t>> sorted(pairs.size());
    for (int d = 0; d < 8; ++d) {
        if (pairs.empty() || count[d][pairs[0].first >> 8 * d & 0xFF] == pairs.size()) continue;
        uint32_t at[256];
        for (uint32_t b = 0, sum = 0; b < 256; sum += count[d][b++]) at[b] = sum;
        for (const auto& e : pairs) sorted[at[e.first >> 8 * d & 0xFF]++] = e;
        pairs.swap(sorted);
    }
}

// The list's UTF-8 text, ending in a line feed, split in place into
// `list`, from byte `from`; why it is not the list, or "".
std::string split_list(ExtendedList& list, size_t from) {
    std::string& text = list.text;
    if (text.size() > std::numeric_limits<uint32_t>::max()) throw std::bad_alloc();
    char* s = &text[0];
    const size_t n = text.size();
    std::vector<uint32_t> starts;
    size_t i = split_line(s, n, from, starts);
    std::vector<std::string> header;
    for (uint32_t at : starts) header.emplace_back(s + at);
    auto column = [&](const char* label) {
        const auto c = std::find(header.begin(), header.end(), label);
        return c == header.end() ? -1 : static_cast<int>(c - header.begin());
    };
    const int work_column = column(kWorkIdLabel);
    const int person_column = column(kPersonIdLabel);
    if (header.empty() || header[0] != kWorkIdLabel) {
        if (header.size() == 14 && header[0] == kPersonIdLabel)
            return "this is the person/work list; --extended takes the extended list "
                   "list_person_all_extended_utf8.zip";
        return "its first line is not the labels of the extended list";
    }
    if (person_column < 0) return "its first line lacks labels of the extended list";
    // slot[c]: where column c's start goes in a row's values, or -1 for
    // a column never used, passed over unsplit.
    constexpr int kWorkSlot = kExtendedFields, kPersonSlot = kExtendedFields + 1;
    std::vector<int> slot(header.size(), -1);
    slot[static_cast<size_t>(work_column)] = kWorkSlot;
    slot[static_cast<size_t>(person_column)] = kPersonSlot;
    list.labels.clear();
    for (int f = 0; f < kExtendedFields; ++f) {
        const int c = column(kFieldLabels[f]);
        if (c < 0) return "its first line lacks labels of the extended list";
        slot[static_cast<size_t>(c)] = f;
        list.labels.push_back(extended_label(f));
    }
    while (!slot.empty() && slot.back() < 0) slot.pop_back();
    const size_t used = slot.size();
    std::vector<size_t> kept;  // the columns with a slot, in order
    for (size_t c = 0; c < used; ++c)
        if (slot[c] >= 0) kept.push_back(c);
    list.value.clear();
    // Room made at once for rows of a few hundred bytes, the fewest the
    // list's have: the values are not copied as they grow.
    list.value.reserve(kExtendedFields * (n / 256 + 1));
    list.rows_by_id.clear();
    list.lines = 1;
    uint32_t at[kExtendedFields + 2];
    RowFields plain;
    const bool wide = used > RowFields::kMost;  // a header no list has: every row split a field at a time
    while (i < n) {
        ++list.lines;
        std::fill(std::begin(at), std::end(at), ExtendedList::kMissing);
        size_t fields = 0;
        if (!wide && plain_row(s, n, i, used, plain)) {
            fields = plain.fields;
            for (size_t c : kept) {
                if (c >= fields) break;
                const uint32_t start = plain.start[c], separator = plain.separator[c];
                uint32_t& value = at[slot[c]];
                bool last;
                if (plain.doubled) {
                    split_field(s, n, start, value, last);
                } else if (s[start] != '"') {
                    // Holds no quote: as split_field leaves it, without a look at its bytes.
                    const bool carriage = s[separator] == '\n' && separator > start && s[separator - 1] == '\r';
                    s[separator - carriage] = '\0';
                    value = start;
                } else if (separator - 1 > start && s[separator - 1] == '"') {
                    s[separator - 1] = '\0';
                    value = start + 1;
                } else {
                    split_field(s, n, start, value, last);
                }
            }
            i = plain.next;
        } else {
            // A field at a time, those no run uses too.
            bool last = false;
            uint32_t unused;
            for (; fields < used && !last; ++fields)
                i = split_field(s, n, i, slot[fields] < 0 ? unused : at[slot[fields]], last);
            while (!last) i = split_field(s, n, i, unused, last);
        }
        // The work ID is the first column's value: a line of one empty field
        // is an empty line.
        if (fields == 1 && !s[at[kWorkSlot]]) continue;
        const int32_t row = list.rows();
        list.value.insert(list.value.end(), at, at + kExtendedFields);
        auto id = [&](int f) { return at[f] == ExtendedList::kMissing ? UINT32_MAX : id_number(s + at[f]); };
        list.rows_by_id.emplace_back(id(kWorkSlot) << 32 | id(kPersonSlot), row);
    }
    list.rows_by_person.clear();
    for (const auto& e : list.rows_by_id) list.rows_by_person.emplace_back(e.first & UINT32_MAX, e.second);
    sort_by_key(list.rows_by_id);
    sort_by_key(list.rows_by_person);
    return "";
}

}  // namespace

std::string extended_label(int field) { return cp932_of(kFieldLabels[field]); }

namespace {
int32_t row_of(const std::vector<std::pair<uint64_t, int32_t>>& rows, uint64_t key) {
    const auto at = std::lower_bound(rows.begin(), rows.end(), key,
                                     [](const std::pair<uint64_t, int32_t>& e, uint64_t k) { return e.first < k; });
    return at != rows.end() && at->first == key ? at->second : -1;
}
}  // namespace

int32_t ExtendedList::find(const char* work_id, const char* person_id) const {
    return row_of(rows_by_id, id_number(work_id) << 32 | id_number(person_id));
}

int32_t ExtendedList::find_person(const char* person_id) const { return row_of(rows_by_person, id_number(person_id)); }

std::vector<int32_t> ExtendedList::rows_of(const RecordTable& table) const {
    std::vector<int32_t> rows(static_cast<size_t>(std::max(table.n_num, 0)), -1);
    // Work IDs are small numbers: where each work's pairs start, by work
    // ID, finds a row in a look or two instead of a search, where the IDs
    // are not too many for the rows.
    const uint64_t most = std::min<uint64_t>(uint64_t(16) * rows_by_id.size() + 1024, UINT32_MAX);
    const auto indexed =
        std::lower_bound(rows_by_id.begin(), rows_by_id.end(), most << 32,
                         [](const std::pair<uint64_t, int32_t>& e, uint64_t k) { return e.first < k; });
    const size_t works = indexed == rows_by_id.begin() ? 0 : static_cast<size_t>((indexed - 1)->first >> 32) + 1;
    std::vector<uint32_t> first(works + 1);
    for (size_t w = 0, e = 0; w <= works; ++w) {
        while (e < rows_by_id.size() && (rows_by_id[e].first >> 32) < w) ++e;
        first[w] = static_cast<uint32_t>(e);
    }
    for (int32_t l = 1; l < table.n_num; ++l) {
        const data* rec = table.data0[l];
        const uint64_t key = id_number(rec->str[kWorkIdColumn]) << 32 | id_number(rec->str[kPersonIdColumn]);
        const size_t w = static_cast<size_t>(key >> 32);
        if (w >= works) {
            rows[l] = row_of(rows_by_id, key);
            continue;
        }
        for (uint32_t e = first[w]; e < first[w + 1]; ++e) {
            if (rows_by_id[e].first < key) continue;
            if (rows_by_id[e].first == key) rows[l] = rows_by_id[e].second;
            break;
        }
    }
    return rows;
}

std::string read_extended(std::string& bytes, ExtendedList& list, Edition& edition, WholeInflater whole) {
    edition = Edition{};
    list = ExtendedList{};
    if (bytes.empty()) return "the file is empty";
    const unsigned char* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    std::string text;
    // Held to the caps of whatever comes from outside; its labels are
    // checked once it is split.
    const Limits limits = outside_limits();
    if (archive_edition(raw, bytes.size(), edition)) {
        if (bytes.size() > limits.archive)
            return "the archive is larger than the " + size_text(limits.archive) + " an archive may have";
        ByteStream in{raw, bytes.size()};
        const UnpackReport report = unpack_checked(in, text, {limits.text, limits.line, nullptr}, whole);
        if (report.out_of_memory) throw std::bad_alloc();
        if (!report.problem.empty()) return msg::one_line(report.problem);
        edition.entry = msg::one_line(report.entry);
        edition.moddate = report.moddate;
        edition.modtime = report.modtime;
        edition.crc = report.crc;
        if (text.empty()) return "the archive holds no list";
    } else {
        if (bytes.size() > limits.text)
            return "the file is larger than the " + size_text(limits.text) + " the extended list may have";
        edition.crc = crc32_update(0, bytes.data(), bytes.size());
        text.swap(bytes);
    }
    // UTF-8 as the library ships it, with or without its mark, kept as it
    // is (values are converted where they are used); Shift-JIS made UTF-8.
    const bool bom = starts_with(text, kBom);
    edition.utf8 = bom || starts_with(text, kWorkIdLabel) || starts_with(text, kPersonIdLabel);
    if (edition.utf8)
        list.text.swap(text);
    else
        list.text = utf8_of_cp932(text);
    if (list.text.back() != '\n') list.text += '\n';
    const std::string problem = split_list(list, bom ? 3 : 0);
    if (!problem.empty()) list = ExtendedList{};
    return problem;
}

namespace {

Edition embedded_extended_edition(platform::Resource& res) {
    res = platform::find_resource("WAVE", "EXTENDED");
    Edition edition;
    if (res.bytes) archive_edition(res.bytes, res.size, edition);
    return edition;
}

}  // namespace

ExtendedSource load_extended(const std::string& option, ExtendedList& list) {
    ExtendedSource source;
    list = ExtendedList{};
    if (option == "none") return source;
    std::string bytes;
    if (!option.empty()) {
        source.from = ExtendedSource::From::file;
        source.path = option;
        if (const int err = read_bytes(source.path, bytes, outside_limits())) {
            source.problem = read_problem(source.path, err, outside_limits(), "the extended list");
            return source;
        }
        const std::string problem = read_extended(bytes, list, source.edition);
        if (!problem.empty()) source.problem = source.path + ": " + problem;
        return source;
    }
    platform::Resource res{};
    const Edition embedded = embedded_extended_edition(res);
    const std::string folder = platform::data_folder();
    if (!folder.empty()) {
        const std::string path = platform::path_in(folder, kDownloadedExtendedName);
        const int err = read_bytes(path, bytes, outside_limits());
        Edition header;
        if (err != ENOENT) {
            std::string problem = err > 0 ? strerror(err) : err ? "it is not a regular file or too large" : "";
            // An edition no newer than the embedded one is passed over unread.
            if (!err && res.bytes &&
                archive_edition(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), header) &&
                !prefer_downloaded(header, embedded)) {
                problem = "";
            } else if (!err) {
                source.from = ExtendedSource::From::downloaded;
                source.path = path;
                problem = read_extended(bytes, list, source.edition);
                if (problem.empty()) return source;
                source = ExtendedSource{};
            }
            if (!problem.empty())
                source.warning = "the downloaded extended list " + path + " cannot be used (" + problem + ")";
        }
    }
    if (!res.bytes) return source;
    std::string archive(reinterpret_cast<const char*>(res.bytes), res.size);
    platform::release_resource(res);
    Edition edition;
    if (read_extended(archive, list, edition).empty()) {
        source.from = ExtendedSource::From::embedded;
        source.edition = edition;
    }
    return source;
}
