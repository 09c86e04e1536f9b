// The keyword search: every record that holds the keyword in one of its 14
// columns is reported on the console and in the transcript, then the count.
#pragma once

#include <string>

#include "cconsole.h"
#include "output.h"
#include "records.h"

// Whether `keyword` occurs in `value` starting at a character boundary: the
// value is read as Shift-JIS, a lead byte and its trail byte making one
// character, so a keyword never matches from the middle of a character.
// Case and width are not folded.  An empty keyword occurs nowhere.
bool occurs(const char* value, const std::string& keyword);

// Writes each hit (console: three screen lines, the first in colour;
// transcript: four lines), then the hit-count line on both.  `transcript`
// may be null when there is none.  Returns the number of hits.
int search_and_report(const RecordTable& table, const std::string& keyword, CConsole& cnsl,
                      Output& console, Output* transcript);

// The hits of `keyword`, counted without writing anything; with `shown`,
// the console's report (without colour) is put there too.
int count_hits(const RecordTable& table, const std::string& keyword, std::string* shown = nullptr);
