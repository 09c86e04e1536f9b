// The keyword search with an arbitrary keyword against a small table: the
// hits must be exactly the records a plain scan of every column finds (a
// match starting on a Shift-JIS character boundary), and the console and
// transcript layouts must hold their line counts and closing line.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cconsole.h"
#include "messages.h"
#include "output.h"
#include "records.h"
#include "search.h"

namespace {

// Labels, quoted commas (joined values), double-byte text whose bytes read
// as ASCII (和 is 0x98 0x61), a short line, an empty line, a NUL, LF-only
// line ends and a last line without one.
const char kText[] =
    "id,name,wid,title,kana,trans,typist,proof,state,date,book,pub,ed1,ed2\r\n"
    "000001,\"\x8F\xBA\x98\x61\",000010,\"a,b,,c\",\x90V,\"\",x,y,\x8C\xF6\x8AJ,2024-01-02,\"\"\"q\"\"\",p,\"e1\",\"e,2\"\r\n"
    "000002,short,\"open\r\n"
    "\n"
    "000003,\x89\x94\x8F\x89\x94\xC5,,,a,b,c,d,e,f,g,h,i,j,k,l,m,n\n"
    "000004,nul\0hidden,z\r\n"
    ",,,\r\n"
    "000005,\xB1\xB2\xB3,last";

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
        for (int j = 0; j < kColumns; ++j) hit |= table.data0[l]->str[j] && plain_occurs(table.data0[l]->str[j], keyword);
        expected += hit;
    }
    if (hits != expected) abort();

    std::string found = std::to_string(hits) + msg::kFound;
    found.insert(found.size() - 1, "\r");
    if (!ends_with(console_text, found) || !ends_with(transcript_text, found)) abort();
    if (count_lf(console_text) != 3u * hits + 1 || count_lf(transcript_text) != 4u * hits + 1) abort();
    return 0;
}
