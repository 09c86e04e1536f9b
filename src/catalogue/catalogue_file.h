// A catalogue that is not the embedded one: the bytes of a file the library
// publishes or a user keeps (the ZIP archive of the Shift-JIS list, the ZIP
// of its UTF-8 sibling, or either CSV bare), made into the program's
// Shift-JIS text, with its first line checked to be the catalogue's labels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "archive/limits.h"
#include "archive/whole_inflate.h"
#include "catalogue/edition.h"

// Makes `bytes`, the whole file, into catalogue text in `text` (which may
// take the bytes' own memory: `bytes` is left unspecified).  Returns why it
// is not a catalogue, in a few words for "velmora: FILE: ...", or "" when it
// is one.  Throws std::bad_alloc when memory runs out.
// The file is held to `limits`: an archive's size, its text's, every line's;
// an archive's entry must match its CRC-32, which `edition` then gives.
std::string read_catalogue(std::string& bytes, std::string& text, Edition& edition,
                           WholeInflater whole = whole_inflater, const Limits& limits = outside_limits());

// The UTF-8 text from `from` on (past a byte-order mark) made into the
// program's Shift-JIS, in place: `text` holds the result alone, or nothing
// when it is not UTF-8.  A character Shift-JIS lacks becomes "&#N;" (its
// decimal code point), as in the library's own Shift-JIS list.  Lines
// ending in LF alone end in CR LF.  Returns "" or why the text is not UTF-8
// (the line where it stops being so).
std::string utf8_catalogue_to_cp932(std::string& text, size_t from = 0);
// The same from the n bytes at `in` into `out`.
std::string utf8_catalogue_to_cp932(const char* in, size_t n, std::string& out);

// The person/work list's 14 labels, Shift-JIS, as its first line has them.
std::vector<std::string> catalogue_labels();

// Why the text's first line is not the catalogue's 14 labels, or "".
std::string label_line_problem(const std::string& text);
