// The keyword search: what to match is a Query, plain data; how each hit is
// written is a Report, chosen once by the caller.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cconsole.h"
#include "output.h"
#include "records.h"

constexpr uint16_t kAllColumns = (1u << kColumns) - 1;

struct Query {
    // CP932; a record is a hit when it holds each of them.
    std::vector<std::string> keywords;
    uint16_t columns = kAllColumns;  // bit j: column j is searched
    // Keywords and values compared folded (fold.h), each match still
    // starting at a character of the value.
    bool loose = false;
    // Loose: the keywords folded, one for each, where they were typed in a
    // form with characters CP932 lacks; empty: the keywords are folded.
    std::vector<std::string> folded;
};

// Where a hit's values matched, for a report that shows it: for each
// column, byte ranges [first, second) of its value, in order and apart.
struct Matches {
    std::vector<std::pair<uint32_t, uint32_t>> ranges[kColumns];
};

// Where the hits of one query go: begin, then each hit in the catalogue's
// order, then the count.
class Report {
public:
    virtual ~Report() = default;
    // The query's keywords as one line, CP932, blank-separated.
    virtual void begin(const std::string& line) { (void)line; }
    virtual void hit(int number, const data* labels, const data* rec) = 0;  // number: from 1
    virtual void count(int hits) = 0;
    // A report that shows where a hit matched says so, and is then given
    // its hits here, with the matches.
    virtual bool shows_matches() const { return false; }
    virtual void marked_hit(int number, const data* labels, const data* rec, const Matches& matches) {
        (void)matches;
        hit(number, labels, rec);
    }
};

// The screen's layout: three lines a hit, the first in colour, then the
// hit-count line.  With `mark`, each match is shown in a colour of its
// own.
class ScreenReport : public Report {
public:
    ScreenReport(CConsole& cnsl, Output& out, bool mark = false) : cnsl_(cnsl), out_(out), mark_(mark) {}
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;
    bool shows_matches() const override { return mark_; }
    void marked_hit(int number, const data* labels, const data* rec, const Matches& matches) override;

private:
    CConsole& cnsl_;
    Output& out_;
    bool mark_;
};

// The transcript's layout: four lines a hit, then the hit-count line.
class TranscriptReport : public Report {
public:
    explicit TranscriptReport(Output& out) : out_(out) {}
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;

private:
    Output& out_;
};

// Hands everything to two reports, the second of which may be null.
class BothReports : public Report {
public:
    BothReports(Report& first, Report* second) : first_(first), second_(second) {}
    void begin(const std::string& line) override;
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;
    bool shows_matches() const override;
    void marked_hit(int number, const data* labels, const data* rec, const Matches& matches) override;

private:
    Report& first_;
    Report* second_;
};

// Whether `keyword` occurs in `value` starting at a character boundary: the
// value is read as Shift-JIS, a lead byte and its trail byte making one
// character, so a keyword never matches from the middle of a character.
// Case and width are not folded.  An empty keyword occurs nowhere.
bool occurs(const char* value, const std::string& keyword);

// Reports every record that matches the query.  Returns the number of hits.
int search(const RecordTable& table, const Query& query, Report& report);

// One keyword in every column, on the console and in the transcript (which
// may be null), as the dialogue writes it.
int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl,
                      Output& console, Output* transcript);

// The hits of a query, counted without writing anything.
int count_hits(const RecordTable& table, const Query& query);
