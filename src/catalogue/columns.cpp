/*
 * Turns the names a user gives for columns into a bit mask, and writes out the names that would
 * have been accepted. parse_columns cuts the list at commas, trims each piece and lets column_of
 * resolve it; column_list builds the matching message. Both draw on kColumnNames and the two field
 * lists, so a change there alters what is accepted and what is shown together.
 */
#include "catalogue/columns.h"

#include <cstring>

#include "catalogue/extended.h"

// The position is the column's bit. Names must be in lower case, since the comparison folds only
// the user's side.
const char* const kColumnNames[kColumns] = {
    "person-id",   "author", "work-id",     "title",  "orthography", "translator",    "inputter",
    "proofreader", "status", "status-date", "source", "publisher",   "input-edition", "proof-edition",
};

namespace {

bool same_ascii_ignoring_case(const std::string& a, const char* b) {
    if (a.size() != strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c != b[i]) return false;
    }
    return true;
}

// The companion's fields each of the two names stands for.
const std::vector<int> kReadingFields = {kWorkReadingField, kSubtitleReadingField, kFamilyReadingField,
                                         kGivenReadingField};
const std::vector<int> kRomajiFields = {kFamilyRomajiField, kGivenRomajiField};

// Column j (or kReadingBit, kRomajiBit) for one name, or -1.
int column_of(const std::string& name, const std::vector<std::string>& labels) {
    for (const int bit : {kReadingBit, kRomajiBit}) {
        const bool reading = bit == kReadingBit;
        if (same_ascii_ignoring_case(name, reading ? "reading" : "romaji")) return bit;
        for (const int f : reading ? kReadingFields : kRomajiFields)
            if (name == extended_label(f)) return bit;
    }
    // At most two digits reach stoi, so it cannot throw: "03" gives column 2, "0" gives -1.
    if (!name.empty() && name.size() <= 2 && name.find_first_not_of("0123456789") == std::string::npos) {
        const int n = std::stoi(name);
        return n >= 1 && n <= kColumns ? n - 1 : -1;
    }
    // `labels` may be shorter than kColumns, and an empty name matches nothing, not even an empty
    // label.
    for (int j = 0; j < kColumns; ++j)
        if (same_ascii_ignoring_case(name, kColumnNames[j]) ||
            (j < static_cast<int>(labels.size()) && !name.empty() && name == labels[j]))
            return j;
    return -1;
}

std::string trimmed(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

}  // namespace

bool parse_columns(const std::string& spec, const std::vector<std::string>& labels, uint16_t& columns,
                   std::string& unknown) {
    columns = 0;
    size_t from = 0;
    // "title, 1" sets bits 3 and 0, giving 0x0009. An empty piece, as after a trailing comma, is
    // refused with `unknown` empty.
    for (;;) {
        const size_t comma = spec.find(',', from);
        const std::string name =
            trimmed(spec.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        const int j = column_of(name, labels);
        if (j < 0) {
            unknown = name;
            return false;
        }
        // Naming a column twice is harmless. The 16 bits hold both extra bits only while kColumns
        // is at most 14.
        columns |= static_cast<uint16_t>(1u << j);
        if (comma == std::string::npos) return true;
        from = comma + 1;
    }
}

std::string column_list(const std::vector<std::string>& labels, bool readings) {
    std::string out;
    for (int j = 0; j < kColumns; ++j) {
        if (j) out += ", ";
        out += std::to_string(j + 1);
        if (j < static_cast<int>(labels.size())) out += " " + labels[j];
        out += std::string(" (") + kColumnNames[j] + ")";
    }
    if (!readings) return out;
    for (const int bit : {kReadingBit, kRomajiBit}) {
        out += bit == kReadingBit ? ", reading (" : ", romaji (";
        // The first field of each list is named outright to leave out its separator, so reordering
        // either list means changing this test.
        for (const int f : bit == kReadingBit ? kReadingFields : kRomajiFields)
            out += (f == kWorkReadingField || f == kFamilyRomajiField ? "" : ", ") + extended_label(f);
        out += ")";
    }
    return out;
}
