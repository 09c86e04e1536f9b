// The columns a search may be limited to (--in): each named by its label
// as the catalogue's first line writes it, by an English name, or by its
// number from 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalogue/records.h"

// Bits past the columns': the extended list's readings (作品名読み,
// 副題読み, 姓読み, 名読み), named "reading", and its romaji (姓ローマ字,
// 名ローマ字), named "romaji", or by any of those labels.
constexpr int kReadingBit = kColumns;
constexpr int kRomajiBit = kColumns + 1;

// The English names, in column order.
extern const char* const kColumnNames[kColumns];

// The columns `spec` names, several separated by commas, as bit j for
// column j.  `labels` are the catalogue's, in the encoding of `spec`.
// English names are taken in any letter case, and blanks around a name
// are dropped.  False, with the first name not understood in `unknown`,
// when a name is none of these.
bool parse_columns(const std::string& spec, const std::vector<std::string>& labels, uint16_t& columns,
                   std::string& unknown);

// Every valid name, for the message about one that is not:
// "1 人物ID (person-id), 2 著者名 (author), ...", and with `readings` (an
// extended list in use) ", reading (作品名読み, ...), romaji (...)".
std::string column_list(const std::vector<std::string>& labels, bool readings = false);
