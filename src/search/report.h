// What the search takes and what it hands over: the query, plain data,
// and the report each hit goes to, as data; how a report writes its hits
// is the output layer's.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/columns.h"
#include "catalogue/records.h"

// Past the catalogue's columns, Query::columns has the bits of the
// companion's readings and romaji (catalogue/columns.h), matched under
// loose matching only.
constexpr uint16_t kCatalogueColumns = (1u << kColumns) - 1;
constexpr uint16_t kAllColumns = 0xFFFF;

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
    // The label line (record 0) is no hit: output for programs carries
    // records only.
    bool records_only = false;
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
    // A report that offers a keyword that found nothing its near misses
    // (search/near_miss.h) says so, and is given them before the count.
    virtual bool offers_near_misses() const { return false; }
    virtual void near_misses(const std::vector<std::string>& texts) { (void)texts; }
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
    bool offers_near_misses() const override;
    void near_misses(const std::vector<std::string>& texts) override;

private:
    Report& first_;
    Report* second_;
};
