/*
 * Chooses the path of the history file and filters its text for recall. recalled_lines walks the
 * text once and passes each line that is short enough to keeps_line, along with the last line
 * still kept.
 */
#include "session/history.h"

#include <deque>

#include "session/keywords.h"
#include "text/chars.h"
#include "text/messages.h"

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
    // With "  end ", first is 2 and the last non-blank is at 4, so 4 + 1 - 2 = 3 characters are
    // tested.
    return !is_end(line.substr(first, line.find_last_not_of(ascii::kBlanks) + 1 - first));
}

std::vector<std::string> recalled_lines(const std::string& text, size_t most, size_t max_line, size_t& lines) {
    std::deque<std::string> kept;
    lines = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        ++lines;
        // An overlong line is counted but skipped, so equal lines on either side of it are still a
        // repeat.
        if (end - at <= max_line) {
            std::string line = msg::one_line(text.substr(at, end - at));
            if (keeps_line(line, kept.empty() ? std::string() : kept.back())) {
                kept.push_back(std::move(line));
                if (kept.size() > most) kept.pop_front();
            }
        }
        // Steps past the line feed; "a\nb\n" and "a\nb" both count as 2 lines.
        at = end + 1;
    }
    return {kept.begin(), kept.end()};
}
