#include "catalogue/records.h"

#include <cstring>

#include "platform/platform.h"
#include "text/csv_bits.h"

namespace {

// A line's values as its tokens come, each NUL-terminated where it ends:
// quoted values may hold commas, the last column drops the line's CR.
class Values {
public:
    Values(data* rec, std::deque<std::string>& joined_values) : rec_(rec), joined_values_(&joined_values) {}

    // Whether the record takes another token: sixteen values fill it.
    bool open() const { return n_ < 16; }

    // Takes the token [tok, tend), of at least one byte.
    void take(char* tok, char* tend) {
        // The last column ends at the line's CR.
        if (n_ == kColumns - 1 && tend[-1] == '\r') *--tend = '\0';
        const bool closes = tend > tok && tend[-1] == '"';
        if (nflag_) {
            // The token continues the open value after the comma that ended the piece before.
            piece_->push_back(',');
            piece_->append(tok, closes ? tend - 1 : tend);
            if (closes) {
                nflag_ = false;
                rec_->str[n_] = &(*piece_)[0];
            }
        } else if (*tok == '"') {
            char* t = tok + 1;
            if (t == tend) {
                rec_->str[n_] = t;  // a lone quote: an empty value
            } else if (tend[-1] == '"') {
                tend[-1] = '\0';
                rec_->str[n_] = t;
            } else {
                joined_values_->emplace_back(t, tend);
                piece_ = &joined_values_->back();
                nflag_ = true;
                joined_ = true;
            }
        } else {
            rec_->str[n_] = tok;
        }
        if (!nflag_) ++n_;
    }

    // Ends the line; returns whether a value had to be joined.
    bool finish() {
        if (nflag_) rec_->str[n_] = &(*piece_)[0];  // never closed: kept as collected
        return joined_;
    }

private:
    data* rec_;
    std::deque<std::string>* joined_values_;
    int n_ = 0;
    bool nflag_ = false;  // a quoted value is open, collecting pieces
    std::string* piece_ = nullptr;
    bool joined_ = false;
};

// split_line for a line that holds no NUL.
bool split_values(char* line, char* end, data* rec, std::deque<std::string>& joined_values) {
    Values values(rec, joined_values);
    char* p = line;
    while (values.open()) {
        while (p < end && *p == ',') ++p;  // empty tokens do not count
        if (p >= end) break;
        char* tok = p;
        p = static_cast<char*>(memchr(p, ',', end - p));
        if (!p) p = end;
        *p = '\0';
        values.take(tok, p);
        if (p < end) ++p;
    }
    return values.finish();
}

}  // namespace

bool split_line(char* line, char* end, data* rec, std::deque<std::string>& joined_values) {
    // A NUL ends the line's text.
    if (char* nul = static_cast<char*>(memchr(line, '\0', end - line))) end = nul;
    return split_values(line, end, rec, joined_values);
}

void FreeTableBlock::operator()(void* block) const { platform::free_table_block(block); }

namespace {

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

// The commas and line feeds among the 64 bytes of text[block...], as bits.
uint64_t separators(const char* text, size_t size, size_t block) {
    if (size - block >= 64) return csv_bits(text + block).separator;
    char last[64] = {};
    memcpy(last, text + block, size - block);
    return csv_bits(last).separator;
}

}  // namespace

void load_records(std::string& text, RecordTable& table) {
    char* const begin = &text[0];
    const size_t size = text.size();
    char* const stop = begin + size;
    size_t lines = count_line_feeds(begin, size);
    if (size && text.back() != '\n') ++lines;

    // The records are plain data that zero bytes make empty, so the block's
    // bytes are the records as they are.
    const size_t slots = lines + 1;
    table.block.reset(platform::table_block(slots * (sizeof(data) + sizeof(data*) + sizeof(size_t))));
    data* const records = static_cast<data*>(table.block.get());
    table.data0 = {reinterpret_cast<data**>(records + slots), slots};
    table.line_start = {reinterpret_cast<size_t*>(table.data0.end()), slots};
    table.text = begin;
    table.n_num = static_cast<int32_t>(lines);

    // Line l's record, from `line` on; after the last line, the empty record
    // at the text's end.
    size_t l = 0;
    const auto begin_record = [&](const char* line) {
        table.data0[l] = &records[l];
        table.line_start[l] = static_cast<size_t>(line - begin);
    };
    const auto end_record = [&] {
        table.joined_value_record.resize(table.joined_values.size(), static_cast<int32_t>(l));
        ++l;
    };
    begin_record(begin);
    if (memchr(begin, '\0', size)) {
        // A NUL ends its line's text: line by line.
        char* line = begin;
        while (l < lines) {
            char* lf = static_cast<char*>(memchr(line, '\n', stop - line));
            char* end = lf ? lf : stop;
            split_line(line, end, &records[l], table.joined_values);
            end_record();
            line = lf ? lf + 1 : stop;
            begin_record(line);
        }
        return;
    }
    // As a catalogue is: the commas and line feeds of the whole text taken
    // 64 bytes at a time as bits, with no call and no unforeseen branch for
    // each value.  Each is read before the bytes at and after it change.
    char* tok = begin;
    Values values(&records[0], table.joined_values);
    for (size_t block = 0; block < size; block += 64) {
        for (uint64_t marks = separators(begin, size, block); marks; marks &= marks - 1) {
            char* const at = begin + block + __builtin_ctzll(marks);
            const bool line_feed = *at == '\n';
            if (at > tok && values.open()) {  // empty tokens do not count
                *at = '\0';
                values.take(tok, at);
            }
            tok = at + 1;
            if (line_feed) {
                values.finish();
                end_record();
                begin_record(tok);
                values = Values(&records[l], table.joined_values);
            }
        }
    }
    if (l < lines) {  // a last line without a line feed
        if (tok < stop && values.open()) values.take(tok, stop);
        values.finish();
        end_record();
        begin_record(stop);
    }
}
