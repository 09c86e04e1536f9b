// Long reports on a terminal through a pager, as psql does: when a
// keyword's hits and count do not fit the screen with the prompt after
// them, they go to the pager, and the dialogue goes on when it closes.
#pragma once

#include <functional>
#include <string>

#include "output/output.h"
#include "platform/platform.h"

// The pager's command: none (empty) when it is not wanted (--no-pager);
// VELMORA_PAGER when set, else PAGER when set (either empty: none), else
// "less -R".  Null: not set.
std::string pager_command(bool wanted, const char* velmora_pager, const char* pager);

// The rows that CP932 text (CR LF line ends, ANSI colour sequences and
// OSC 8 hyperlinks) fills
// on a screen `columns` wide: a line takes one row and as many more as it
// wraps onto; a double-width character that would be cut goes to the next.
size_t screen_rows(const std::string& text, size_t columns);

class Pager {
public:
    // `colour` and `shown_as`: those of the console the pager stands for.
    Pager(std::string command, platform::Colour colour, platform::Encoding shown_as)
        : command_(std::move(command)), colour_(colour), shown_as_(shown_as) {}
    // A report: `whole` writes all of it (to `console`, the transcript and
    // whatever else it goes to) and returns its hits; `shown` writes the
    // console's part alone.  The console's part goes to the pager when it
    // would not fit the screen; to the console as ever when it would, when
    // the screen's size is unknown, or when the pager cannot start.  The
    // transcript gets the whole report whatever the pager does.
    int report(Output& console, const std::function<int()>& whole, const std::function<void()>& shown) const;

private:
    std::string command_;
    platform::Colour colour_;
    platform::Encoding shown_as_;
    mutable bool failed_ = false;  // the pager could not start: the console from then on
};
