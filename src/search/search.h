// The keyword search: what to match is a Query, plain data; each hit is
// handed to a Report, chosen once by the caller (search/report.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "catalogue/records.h"
#include "search/report.h"

class FoldedCatalogue;
class NearMissTexts;
class FoldedReadings;
struct ExtendedList;

// The record table as the search reads it, with what it makes of the
// table on demand: the values folded, made on the first loose search and
// kept for the next, and the texts near misses are chosen from, made on
// the first search that finds nothing and wants them.  A table stands in
// for an index of its own, made for one search.  With the extended list
// beside it, a loose search also looks in the companion's readings and
// romaji of each record, folded on the first loose search too.
class SearchIndex {
public:
    // Implicit: a table is searched as its own index.
    SearchIndex(const RecordTable& table, const ExtendedList* extended = nullptr);
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    const RecordTable& table() const { return table_; }
    const FoldedCatalogue& folded() const;
    const NearMissTexts& near_miss_texts() const;
    // Null without an extended list.
    const FoldedReadings* readings() const;

private:
    const RecordTable& table_;
    const ExtendedList* extended_;
    mutable std::unique_ptr<const FoldedCatalogue> folded_;
    mutable std::unique_ptr<const NearMissTexts> near_miss_texts_;
    mutable std::unique_ptr<const FoldedReadings> readings_;
};

// Whether `keyword` occurs in `value` starting at a character boundary: the
// value is read as Shift-JIS, a lead byte and its trail byte making one
// character, so a keyword never matches from the middle of a character.
// Case and width are not folded.  An empty keyword occurs nowhere.
bool occurs(const char* value, const std::string& keyword);

// Reports every record that matches the query.  Returns the number of hits.
int search(const SearchIndex& index, const Query& query, Report& report);

// The hits of a query, counted without writing anything.
int count_hits(const SearchIndex& index, const Query& query);
