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
    bool loose = false;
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
};

// The screen's layout: three lines a hit, the first in colour, then the
// hit-count line.
class ScreenReport : public Report {
public:
    ScreenReport(CConsole& cnsl, Output& out) : cnsl_(cnsl), out_(out) {}
    void hit(int number, const data* labels, const data* rec) override;
    void count(int hits) override;

private:
    CConsole& cnsl_;
    Output& out_;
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
