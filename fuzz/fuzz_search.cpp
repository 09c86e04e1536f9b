// The keyword search with an arbitrary keyword against a small table: the
// hits must be exactly the records a plain scan of every column finds (a
// match starting on a Shift-JIS character boundary), and the console and
// transcript layouts must hold their line counts and closing line.  The
// same bytes, folded as CP932 and as UTF-8, search loosely: the hits must
// be the records whose values, folded one by one, hold the folded keyword,
// and each match shown must lie on characters of its value; its near
// misses must be texts of the table.  Typed as UTF-8, the bytes convert to
// CP932 alike in any two pieces.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "catalogue/records.h"
#include "output/cconsole.h"
#include "output/output.h"
#include "output/text_reports.h"
#include "search/loose_index.h"
#include "search/near_miss.h"
#include "search/search.h"
#include "text/cp932.h"
#include "text/fold.h"
#include "text/messages.h"
#include "text/utf8_input.h"

namespace {

// Labels, half-width katakana with voiced marks, names with a blank, old
// character forms, quoted commas (joined values), double-byte text whose bytes read
// as ASCII (和 is 0x98 0x61), a short line, an empty line, a NUL, LF-only
// line ends and a last line without one.
const char kText[] =
    "id,name,wid,title,kana,trans,typist,proof,state,date,book,pub,ed1,ed2\r\n"
    "000001,\"\x8F\xBA\x98\x61\",000010,\"a,b,,c\",\x90V,\"\",x,y,\x8C\xF6\x8AJ,2024-01-02,\"\"\"q\"\"\",p,\"e1\",\"e,"
    "2\"\r\n"
    "000002,short,\"open\r\n"
    "\n"
    "000003,\x89\x94\x8F\x89\x94\xC5,,,a,b,c,d,e,f,g,h,i,j,k,l,m,n\n"
    "000004,nul\0hidden,z\r\n"
    ",,,\r\n"
    "000005,\xB1\xB2\xB3,last\r\n"
    "000006,\x8A\x48\x90\xEC \x97\xB3\x94\x56\x89\xEE,0,\xC4\xDE\xBD\xC4\xB4\xCC\xDE,x,\x83\x7C\x81\x5B "
    "\x83\x47\x83\x68,\x82\xA0 \x81\x45\x81\x40\x82\x60\x82\x81";

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

bool plain_occurs(const char* v, const std::string& k) {
    size_t n = strlen(v);
    if (k.empty()) return false;
    for (size_t i = 0; i < n; i += is_lead(v[i]) && is_trail(v[i + 1]) ? 2 : 1)
        if (n - i >= k.size() && memcmp(v + i, k.data(), k.size()) == 0) return true;
    return false;
}

size_t count_lf(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// Counts the hits and checks every match shown lies on characters of its
// value, in order and apart.
struct Checked : Report {
    int hits = 0;
    void hit(int, const data*, const data*) override { ++hits; }
    void count(int n) override {
        if (n != hits) abort();
    }
    bool shows_matches() const override { return true; }
    void marked_hit(int, const data*, const data* rec, const Matches& m) override {
        ++hits;
        bool any = false;
        for (int j = 0; j < kColumns; ++j) {
            uint32_t last = 0;
            for (const auto& r : m.ranges[j]) {
                if (!rec->str[j] || r.first < last || r.first >= r.second || r.second > strlen(rec->str[j])) abort();
                size_t at = 0;
                while (at < r.first) at += is_lead(rec->str[j][at]) && is_trail(rec->str[j][at + 1]) ? 2 : 1;
                if (at != r.first) abort();
                last = r.second + 1;
                any = true;
            }
        }
        if (!any) abort();
    }
};

// Records with a value that holds `folded` once folded as the loose search folds it.
int folded_hits(const RecordTable& table, const std::string& folded) {
    int n = 0;
    for (int32_t l = 0; l < table.n_num && !folded.empty(); ++l) {
        bool hit = false;
        for (int j = 0; j < kColumns; ++j) {
            const char* v = table.data0[l]->str[j];
            if (!v) continue;
            std::string value;
            Folder folder(value);
            fold_value(folder, v, strlen(v), j);
            folder.finish();
            hit |= value.find(folded) != std::string::npos;
        }
        n += hit;
    }
    return n;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static std::string text(kText, sizeof kText - 1);
    static RecordTable table;
    static bool loaded = (load_records(text, table), true);
    (void)loaded;

    const std::string keyword(reinterpret_cast<const char*>(bytes), size);
    std::string console_text, transcript_text;
    int hits;
    {
        Output console(&console_text, platform::Colour::ansi);
        Output transcript(&transcript_text);
        CConsole cnsl(console, nullptr);
        hits = search_and_report(table, keyword, cnsl, console, &transcript);
    }

    int expected = 0;
    for (int32_t l = 0; l < table.n_num; ++l) {
        bool hit = false;
        for (int j = 0; j < kColumns; ++j)
            hit |= table.data0[l]->str[j] && plain_occurs(table.data0[l]->str[j], keyword);
        expected += hit;
    }
    if (hits != expected) abort();

    std::string found = std::to_string(hits) + msg::kFound;
    found.insert(found.size() - 1, "\r");
    if (!ends_with(console_text, found) || !ends_with(transcript_text, found)) abort();
    if (count_lf(console_text) != 3u * hits + 1 || count_lf(transcript_text) != 4u * hits + 1) abort();

    // Loose, the keyword read as CP932 and as UTF-8.
    for (const std::string& folded : {fold_cp932(keyword.data(), keyword.size()), fold_utf8(keyword)}) {
        // UTF-8 without a line feed, which ends each folded value.
        if (folded.find('\n') != std::string::npos) abort();
        for (size_t i = 0, len; i < folded.size(); i += len)
            if (utf8::decode(folded.data() + i, folded.size() - i, len) == cp932::kNone) abort();
        Query query;
        query.loose = true;
        query.keywords = {keyword};
        query.folded = {folded};
        Checked checked;
        const bool searchable = !keyword.empty() && keyword.find('\0') == std::string::npos;
        if (search(table, query, checked) != (searchable ? folded_hits(table, folded) : 0)) abort();
        // Near misses: at most three, each an author's name, a part of one
        // or a title, given once.
        const std::vector<std::string> near = near_misses(NearMissTexts(table), folded);
        if (near.size() > 3) abort();
        for (size_t i = 0; i < near.size(); ++i) {
            bool held = false;
            for (int32_t l = 1; l < table.n_num && !held; ++l)
                for (int j : {kAuthorColumn, kTitleColumn})
                    held |= table.data0[l]->str[j] && strstr(table.data0[l]->str[j], near[i].c_str());
            if (near[i].empty() || !held) abort();
            for (size_t k = 0; k < i; ++k)
                if (near[k] == near[i]) abort();
        }
    }
    cp932_stand_in(keyword);

    // Typed as UTF-8: the same CP932 and marks whole or cut anywhere in
    // two, and nothing but CP932's characters and marks.
    const auto typed = [&keyword](size_t cut) {
        Utf8Input in;
        std::string out;
        size_t marks = in.convert(keyword.data(), cut, out);
        marks += in.convert(keyword.data() + cut, keyword.size() - cut, out);
        marks += in.finish(out);
        return std::make_pair(out, marks);
    };
    const auto whole = typed(keyword.size());
    if (typed(size ? bytes[0] % (size + 1) : 0) != whole) abort();
    for (size_t i = 0, len; i < whole.first.size(); i += len)
        if (cp932::decode(whole.first.data() + i, whole.first.size() - i, len) == cp932::kNone) abort();
    if (std::count(whole.first.begin(), whole.first.end(), '?') < static_cast<long>(whole.second)) abort();
    return 0;
}
