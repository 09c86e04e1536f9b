#include "catalogue/records.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/platform.h"

namespace {

// split_line for a line that holds no NUL.
bool split_values(char* line, char* end, data* rec, std::deque<std::string>& joined_values) {
    int n = 0;
    bool nflag = false;  // a quoted value is open, collecting pieces
    std::string* piece = nullptr;
    bool joined = false;
    char* p = line;
    while (n < 16) {
        while (p < end && *p == ',') ++p;  // empty tokens do not count
        if (p >= end) break;
        char* tok = p;
        p = static_cast<char*>(memchr(p, ',', end - p));
        if (!p) p = end;
        char* tend = p;
        *tend = '\0';
        if (p < end) ++p;
        // The last column ends at the line's CR.
        if (n == kColumns - 1 && tend > tok && tend[-1] == '\r') *--tend = '\0';
        bool closes = tend > tok && tend[-1] == '"';

        if (nflag) {
            // The token continues the open value after the comma that ended the piece before.
            piece->push_back(',');
            piece->append(tok, closes ? tend - 1 : tend);
            if (closes) {
                nflag = false;
                rec->str[n] = &(*piece)[0];
            }
        } else if (*tok == '"') {
            char* t = tok + 1;
            if (t == tend) {
                rec->str[n] = t;  // a lone quote: an empty value
            } else if (tend[-1] == '"') {
                tend[-1] = '\0';
                rec->str[n] = t;
            } else {
                joined_values.emplace_back(t, tend);
                piece = &joined_values.back();
                nflag = true;
                joined = true;
            }
        } else {
            rec->str[n] = tok;
        }
        if (!nflag) ++n;
    }
    if (nflag) rec->str[n] = &(*piece)[0];  // never closed: kept as collected
    return joined;
}

}  // namespace

bool split_line(char* line, char* end, data* rec, std::deque<std::string>& joined_values) {
    // A NUL ends the line's text.
    if (char* nul = static_cast<char*>(memchr(line, '\0', end - line))) end = nul;
    return split_values(line, end, rec, joined_values);
}

void FreeTableBlock::operator()(void* block) const {
    if (!platform::large_block_free(block)) std::free(block);
}

namespace {

// n zero-filled bytes: a large block where the table takes one, else from
// calloc, which clears only memory that the system did not give it clear.
void* zeroed_block(size_t n) {
    if (n >= platform::kLargeBlock)
        if (void* block = platform::large_block_alloc(n)) return block;
    if (void* block = std::calloc(n, 1)) return block;
    throw std::bad_alloc();
}

// The line feeds in [p, p + n), counted in runs short enough for a byte
// counter, which the compiler keeps in vector registers: several times as
// fast as std::count, whose counter is a word.
size_t count_line_feeds(const char* p, size_t n) {
    size_t lines = 0;
    while (n) {
        const size_t run = n < 255 ? n : 255;
        unsigned char in_run = 0;
        for (size_t i = 0; i < run; ++i) in_run += p[i] == '\n';
        lines += in_run;
        p += run;
        n -= run;
    }
    return lines;
}

}  // namespace

void load_records(std::string& text, RecordTable& table) {
    char* const begin = &text[0];
    char* const stop = begin + text.size();
    size_t lines = count_line_feeds(begin, text.size());
    if (!text.empty() && text.back() != '\n') ++lines;

    // The records are plain data that zero bytes make empty, so the block's
    // bytes are the records as they are.
    const size_t slots = lines + 1;
    table.block.reset(zeroed_block(slots * (sizeof(data) + sizeof(data*) + sizeof(size_t))));
    data* const records = static_cast<data*>(table.block.get());
    table.data0 = {reinterpret_cast<data**>(records + slots), slots};
    table.line_start = {reinterpret_cast<size_t*>(table.data0.end()), slots};
    table.text = begin;
    table.n_num = 0;
    // A text with no NUL, as a catalogue has, is not looked through for one line by line.
    const bool nul = memchr(begin, '\0', text.size()) != nullptr;
    char* line = begin;
    for (size_t l = 0; l < lines; ++l) {
        char* lf = static_cast<char*>(memchr(line, '\n', stop - line));
        char* end = lf ? lf : stop;
        data* rec = &records[l];
        table.data0[l] = rec;
        table.line_start[l] = static_cast<size_t>(line - begin);
        (nul ? split_line : split_values)(line, end, rec, table.joined_values);
        table.joined_value_record.resize(table.joined_values.size(), static_cast<int32_t>(l));
        ++table.n_num;
        line = lf ? lf + 1 : stop;
    }
    table.data0[lines] = &records[lines];
    table.line_start[lines] = static_cast<size_t>(stop - begin);
}
