#include "session/history.h"

#include "session/keywords.h"
#include "text/chars.h"

std::string history_file(bool wanted, const char* velmora_history, const char* xdg_state_home, const char* home) {
    if (!wanted) return "";
    if (velmora_history) return velmora_history;
    // A relative XDG_STATE_HOME is to be ignored, as the base directory
    // specification says.
    if (xdg_state_home && xdg_state_home[0] == '/') return std::string(xdg_state_home) + "/velmora/history";
    if (home && *home) return std::string(home) + "/.local/state/velmora/history";
    return "";
}

bool keeps_line(const std::string& line, const std::string& last) {
    const size_t first = line.find_first_not_of(ascii::kBlanks);
    if (first == std::string::npos || line == last) return false;
    return !is_end(line.substr(first, line.find_last_not_of(ascii::kBlanks) + 1 - first));
}
