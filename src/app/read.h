// --read and --open: a work from the catalogue to its text on the screen,
// or its card in the browser.  The card page and the text are kept in the
// cache folder as they came, so that a work once read reads again offline.
#pragma once

#include <string>

#include "catalogue/records.h"

class Output;

// How the text is to be shown.
struct ReadSettings {
    bool ruby = true;  // the readings, as 漢字《かんじ》
    // Standard output is a terminal: rows of its width, emphasis in SGR
    // (with `escapes`), its encoding (UTF-8, else code page 932 bytes that
    // `out` converts), the pager when the text is longer than the screen.
    bool terminal = false;
    bool escapes = false;
    bool utf8 = true;
    int columns = 0;
    int rows = 0;
    std::string pager;  // the pager's command; empty: none
};

// The work with ID `work` (leading zeros or not) in `table`, its card under
// the library's address `base`, read and written to `out`; a failure is
// one line on standard error.  Returns the exit status.
int read_work(const RecordTable& table, const std::string& base, const std::string& work, const ReadSettings& settings,
              Output& out);

// The card of `work` shown in the browser.  Returns the exit status.
int open_work(const RecordTable& table, const std::string& base, const std::string& work);
