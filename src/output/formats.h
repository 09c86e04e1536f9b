// Hits for programs rather than readers: JSON Lines, CSV and TSV, and the
// lines of the counts alone.  The encoders are plain functions appending to
// a string; the reports around them write whole lines to an Output.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "catalogue/cards.h"
#include "catalogue/extended.h"
#include "catalogue/records.h"
#include "output/output.h"
#include "search/report.h"

// A code point inside a JSON string, in UTF-8: the quotation mark, the
// reverse solidus and the control characters U+0000 to U+001F escaped,
// everything else as its own UTF-8 bytes (cp932::kNone as U+FFFD).
void append_json_code_point(std::string& out, char32_t cp);

// CP932 text as a JSON string, quotation marks included, in UTF-8.  A byte
// that starts no character, and a character Unicode lacks, become U+FFFD,
// so whatever the bytes, the result is well-formed UTF-8 and valid JSON.
void append_json_string(std::string& out, const char* cp932, size_t n);
inline void append_json_string(std::string& out, const std::string& cp932) {
    append_json_string(out, cp932.data(), cp932.size());
}

// The keys of a hit object after "keyword" and "hit": the text of each of
// the 14 labels, as JSON strings.  A label that is missing, empty, or the
// same as a key before it is keyed "column<N>" instead (N from 1), so that
// every key of an object is one of its own.
std::vector<std::string> json_keys(const data* labels);

// One line of JSON Lines, without its line end.
//   {"keyword":K,"hit":N,"<label 1>":V1,...,"<label 14>":V14}
// where a missing value is null.
void append_json_hit(std::string& out, const std::vector<std::string>& keys, const std::string& keyword, int number,
                     const data* rec);
// With an extended list in use, what it holds for the hit after the 14
// values: ,"<label>":V for each of its fields, null where the record has no
// row or the row no such value.
void append_json_companion(std::string& out, const ExtendedList& list, const data* rec);
// Last in a hit object: ,"card":URL, the work's card page, null for a record
// without a work ID.
void append_json_card(std::string& out, const CardIndex& cards, const data* rec);
//   {"keyword":K,"count":N}, or with near misses (CP932)
//   {"keyword":K,"count":0,"suggestions":[S1,...]}
void append_json_count(std::string& out, const std::string& keyword, int hits,
                       const std::vector<std::string>& suggestions = {});

// The two ways of separating values.
enum class Separated {
    csv,  // RFC 4180: a value holding a comma, a double quote, CR or LF is
          // quoted, its double quotes doubled
    tsv,  // no quoting: a tab, CR or LF inside a value becomes a space
};
// One value as a field: CP932 in, CP932 out (no byte of those that matter
// here is ever the second byte of a double-byte character).
void append_field(std::string& out, Separated how, const char* s, size_t n);
inline void append_field(std::string& out, Separated how, const std::string& s) {
    append_field(out, how, s.data(), s.size());
}

// A line of fields without its line end: `first`, then columns 0 to 13
// of `rec` (a missing value is an empty field), then, with an extended
// list, the fields of its row, and last, with `cards`, the card's address.
void append_record_fields(std::string& out, Separated how, const std::string& first, const data* rec,
                          const ExtendedList* list = nullptr, const CardIndex* cards = nullptr);

// The label of the card's column: "図書カードURL".
constexpr char kCardLabel[] = "\x90\x7D\x8F\x91\x83J\x81[\x83hURL";

// The reports of these formats.  Each writes whole lines to `out`, whose
// line ends and encoding the caller has set up; `counts_only` (--count)
// leaves out the hits.  A query's keyword is the line begin() is given,
// so a query of several keywords is one keyword here.

// JSON Lines: a line for each hit, then one for the query's count, which
// names the near misses of a keyword that found nothing.
class JsonReport : public Report {
public:
    JsonReport(Output& out, bool counts_only, const ExtendedList* list = nullptr, const CardIndex* cards = nullptr)
        : out_(out), counts_only_(counts_only), list_(list), cards_(cards) {}
    void begin(const std::string& line) override { keyword_ = line; }
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;
    bool offers_near_misses() const override { return true; }
    void near_misses(const std::vector<std::string>& texts) override { suggestions_ = texts; }

private:
    Output& out_;
    bool counts_only_;
    const ExtendedList* list_;
    const CardIndex* cards_;
    std::string keyword_;
    const data* keys_of_ = nullptr;  // the labels `keys_` were made from
    std::vector<std::string> keys_;
    std::vector<std::string> suggestions_;
    std::string line_;
};

// CSV or TSV: a header line at once (with `header`): "keyword" and the
// labels, or "keyword" and "count"; then a line for each hit (the keyword,
// then the 14 values), or for each query's count (the keyword, then the
// count).  With an extended list, its labels and values follow, and with
// `cards`, last, the card's label (図書カードURL) and address.
class SeparatedReport : public Report {
public:
    SeparatedReport(Output& out, Separated how, bool counts_only, const data* labels, bool header = true,
                    const ExtendedList* list = nullptr, const CardIndex* cards = nullptr);
    void begin(const std::string& line) override { keyword_ = line; }
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;

private:
    Output& out_;
    Separated how_;
    bool counts_only_;
    const ExtendedList* list_;
    const CardIndex* cards_;
    std::string keyword_;
    std::string line_;
};
