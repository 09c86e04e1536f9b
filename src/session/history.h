// Which lines typed at the prompt are kept across runs, and where.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The history file: none (empty) when it is not wanted (--no-history) or
// VELMORA_HISTORY is set but empty; VELMORA_HISTORY when it names one;
// else velmora/history under XDG_STATE_HOME when that is an absolute path,
// else under ~/.local/state; none without a home.  Null: not set.
std::string history_file(bool wanted, const char* velmora_history, const char* xdg_state_home, const char* home);

// Whether a line typed is kept after `last`, the line kept before it: one
// that holds a keyword, other than the end word alone, and not `last` again.
bool keeps_line(const std::string& line, const std::string& last);

// The lines of a history file's text to recall, oldest first: the last
// `most` that keeps_line keeps (each against the one kept before it), none
// longer than max_line bytes, control characters shown as \xHH (recalled,
// a terminal would obey them).  `lines`: how many lines the text held.
std::vector<std::string> recalled_lines(const std::string& text, size_t most, size_t max_line, size_t& lines);
