// The library's extended list (list_person_all_extended_utf8.csv: a row per
// work and person, with readings, romaji, dates and addresses) kept beside
// the catalogue as its companion: joined to a record by its work ID and
// person ID, never searched or shown on its own.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "archive/whole_inflate.h"
#include "catalogue/edition.h"
#include "catalogue/records.h"

// The companion's values a run uses, in the order of the list's columns.
enum ExtendedField : int {
    kWorkReadingField,      // 作品名読み
    kSubtitleField,         // 副題
    kSubtitleReadingField,  // 副題読み
    kOriginalTitleField,    // 原題
    kFirstPublishedField,   // 初出
    kClassificationField,   // 分類番号
    kWorkCopyrightField,    // 作品著作権フラグ
    kCardUrlField,          // 図書カードURL
    kFamilyReadingField,    // 姓読み
    kGivenReadingField,     // 名読み
    kFamilyRomajiField,     // 姓ローマ字
    kGivenRomajiField,      // 名ローマ字
    kBirthField,            // 生年月日
    kDeathField,            // 没年月日
    kPersonCopyrightField,  // 人物著作権フラグ
    kTextUrlField,          // テキストファイルURL
    kXhtmlUrlField,         // XHTML/HTMLファイルURL
    kExtendedFields
};

// The label of a field, in Shift-JIS, as the list's first line has it.
std::string extended_label(int field);

// The list as plain data: its text in UTF-8, the values split in place
// (converted where they are used: the list is much larger than the few
// values a run shows).  Bytes that are not UTF-8 read as U+FFFD.
struct ExtendedList {
    std::string text;
    // The labels of the fields, Shift-JIS, as the list's first line has them.
    std::vector<std::string> labels;
    // Field f of row r starts at text[value[r * kExtendedFields + f]],
    // NUL-terminated UTF-8; kMissing where the row is too short to hold it.
    static constexpr uint32_t kMissing = UINT32_MAX;
    std::vector<uint32_t> value;
    // (work ID << 32 | person ID, row), sorted; the first row of a pair wins.
    std::vector<std::pair<uint64_t, int32_t>> rows_by_id;
    std::vector<std::pair<uint64_t, int32_t>> rows_by_person;  // (person ID, row), sorted likewise
    long lines = 0;                                            // the lines the text gave, the label line among them

    int32_t rows() const { return static_cast<int32_t>(value.size() / kExtendedFields); }
    const char* field(int32_t row, int f) const {
        const uint32_t at = value[static_cast<size_t>(row) * kExtendedFields + f];
        return at == kMissing ? nullptr : text.data() + at;
    }
    // The row of a work and a person, as the catalogue writes their IDs
    // ("000879"), or -1.
    int32_t find(const char* work_id, const char* person_id) const;
    // The first row of a person, whatever the work, or -1.
    int32_t find_person(const char* person_id) const;
    // find() of each record of a catalogue at once (-1 for its label line).
    std::vector<int32_t> rows_of(const RecordTable& table) const;
};

// Makes `bytes`, a whole file (the ZIP archive or the CSV bare, UTF-8 with
// or without its byte-order mark, or Shift-JIS), into `list`.  Returns why
// it is not the extended list, in a few words for "velmora: FILE: ...", or
// "".  `bytes` is left unspecified.  Throws std::bad_alloc when memory runs
// out.
std::string read_extended(std::string& bytes, ExtendedList& list, Edition& edition,
                          WholeInflater whole = whole_inflater);

// Where the companion of a run comes from.
struct ExtendedSource {
    enum class From { none, embedded, file, downloaded };
    From from = From::none;
    std::string path;     // the file, when one
    Edition edition;      // what --version says of it
    std::string problem;  // a file named that is not the list: why, for one line
    std::string warning;  // a downloaded edition passed over: why
};

// The name the downloaded edition has in the data folder.
constexpr char kDownloadedExtendedName[] = "list_person_all_extended_utf8.zip";

// `option`: --extended's value; "none" for none, empty for the newest the
// program has (the one an update left, else the embedded one, else none).
// Loads the list into `list`.
ExtendedSource load_extended(const std::string& option, ExtendedList& list);
