// Keywords as the program reads them, typed, piped or given as arguments,
// and the word that ends the run.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

// Keywords are runs of bytes between white space (tab, LF, VT, FF, CR,
// space); a Shift-JIS character never holds one of those bytes, so the
// full-width space belongs to the keyword.  Any length is taken whole.
class KeywordReader {
public:
    // Reads `in`, or `console` instead when there is one (a console read
    // through calls of its own, or text handed over some other way).
    explicit KeywordReader(FILE* in, std::unique_ptr<platform::TextSource> console = nullptr)
        : in_(in), console_(std::move(console)) {}
    // False when the input ends (or fails) before another keyword.
    bool next(std::string& keyword);
    // The keywords of the next line that holds any (a line ends at a line
    // feed or at the end of the input); false when the input ends first.
    bool next_line(std::vector<std::string>& keywords);

private:
    int get() { return console_ ? get_typed() : getc(in_); }
    int get_typed();

    FILE* in_;
    std::unique_ptr<platform::TextSource> console_;
    std::string typed_;  // what the console handed over, read up to typed_at_
    size_t typed_at_ = 0;
    bool ended_ = false;
};

// "end" in any ASCII letter case.
bool is_end(const std::string& keyword);

// Keywords given beforehand (command-line arguments), each read as a typed
// line is, one after another, each ended by a blank: "夏目 漱石" is two
// keywords and a blank argument none.
KeywordReader argument_reader(const std::vector<std::string>& args);
