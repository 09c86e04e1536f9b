// Which lines typed at the prompt are kept across runs, and where.
#pragma once

#include <string>

// The history file: none (empty) when it is not wanted (--no-history) or
// VELMORA_HISTORY is set but empty; VELMORA_HISTORY when it names one;
// else velmora/history under XDG_STATE_HOME when that is an absolute path,
// else under ~/.local/state; none without a home.  Null: not set.
std::string history_file(bool wanted, const char* velmora_history, const char* xdg_state_home, const char* home);

// Whether a line typed is kept after `last`, the line kept before it: one
// that holds a keyword, other than the end word alone, and not `last` again.
bool keeps_line(const std::string& line, const std::string& last);
