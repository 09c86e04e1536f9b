// The record table: one record for each line of the catalogue text, its
// comma-separated values split out as NUL-terminated byte strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

// The record's layout is the one the program has always had: `da`, and
// `name`, `dat`, `total` and `len` of `data`, are kept for it and unused;
// only `str` holds anything.
struct da {
    char nm[60];
    int32_t val;
};

struct data {
    char name[60];
    da** dat;
    char* str[16];  // str[j]: column j's value, null where the line had none
    int32_t total;
    int32_t len;
};

// The catalogue's columns, in the order of its lines; slots 14 and 15 of
// a record take the values of a line with more.
enum Column : int {
    kPersonIdColumn,
    kAuthorColumn,
    kWorkIdColumn,
    kTitleColumn,
    kOrthographyColumn,
    kTranslatorColumn,
    kInputterColumn,
    kProofreaderColumn,
    kStatusColumn,
    kStatusDateColumn,
    kSourceColumn,
    kPublisherColumn,
    kInputEditionColumn,
    kProofEditionColumn,
    kColumns
};

// One of the record table's arrays, held in the table's block.
template <class T>
class TableArray {
public:
    TableArray() = default;
    TableArray(T* at, size_t n) : at_(at), n_(n) {}
    T& operator[](size_t i) const { return at_[i]; }
    T* data() const { return at_; }
    size_t size() const { return n_; }
    bool empty() const { return n_ == 0; }
    T& back() const { return at_[n_ - 1]; }
    T* begin() const { return at_; }
    T* end() const { return at_ + n_; }

private:
    T* at_ = nullptr;
    size_t n_ = 0;
};

struct FreeTableBlock {
    void operator()(void* block) const;
};

struct RecordTable {
    // n_num + 1 slots: the records in the order of the text, then an empty
    // one.  Record 0 is the label line.
    TableArray<data*> data0;
    int32_t n_num = 0;

    // Most values are split in place and point into the text; the line of
    // record l is text[line_start[l]] up to line_start[l + 1].
    const char* text = nullptr;
    TableArray<size_t> line_start;
    // Values that a quoted comma split into pieces are joined outside the
    // text, in the order of their records.
    std::deque<std::string> joined_values;
    std::vector<int32_t> joined_value_record;  // the record of each joined value

    // The records, data0 and line_start in one block that comes zero-filled
    // from the system: nothing clears it again, and its pages are faulted
    // in large ones where there are, not in hundreds of small ones for each
    // array.
    std::unique_ptr<void, FreeTableBlock> block;
};

// Splits one line, [line, end), in place into *rec: commas end values,
// quoted values may hold commas, the last column drops the line's CR.  The
// line's bytes are changed: each value is NUL-terminated where it stood, the
// last one at *end (the line's LF), which must be writable.
// Returns true when a value had to be joined into table.joined_values.
bool split_line(char* line, char* end, data* rec, std::deque<std::string>& joined_values);

// Splits the whole text (which must stay alive and unmoved as long as the
// table) into the table.  A last line without a line feed is a record too.
// Throws std::bad_alloc when memory runs out.
void load_records(std::string& text, RecordTable& table);
