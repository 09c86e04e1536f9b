#include "session/pager.h"

#include "text/chars.h"
#include "text/utf8_output.h"

std::string pager_command(bool wanted, const char* velmora_pager, const char* pager) {
    if (!wanted) return "";
    if (velmora_pager) return velmora_pager;
    if (pager) return pager;
    return "less -R";
}

size_t screen_rows(const std::string& text, size_t columns) {
    if (columns == 0) return 0;
    size_t rows = 0, column = 0;
    bool open_line = false;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++rows;
            column = 0;
            open_line = false;
            ++i;
            continue;
        }
        if (c == '\r') {
            column = 0;
            ++i;
            continue;
        }
        if (c == 0x1B && i + 1 < text.size() && text[i + 1] == '[') {  // a colour: no room
            i += 2;
            while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7E)) ++i;
            ++i;
            continue;
        }
        const bool lead = cp932::is_lead(c);
        const size_t width = lead && i + 1 < text.size() ? 2 : 1;
        if (column + width > columns) {
            ++rows;
            column = 0;
        }
        column += width;
        open_line = true;
        i += width;
    }
    return rows + (open_line ? 1 : 0);
}

int Pager::report(Output& console, const std::function<int()>& whole, const std::function<void()>& shown_part) const {
    const platform::ScreenSize screen = platform::screen_size();
    bool fits = true;
    if (!command_.empty() && !failed_ && screen.rows > 0 && screen.columns > 0) {
        std::string shown;
        Output measured(&shown, colour_);
        console.divert(&measured);
        shown_part();
        console.divert(nullptr);
        measured.flush();
        // The prompt that follows, and the line typed after it, fit too.
        fits = screen_rows(shown, static_cast<size_t>(screen.columns)) + 2 <= static_cast<size_t>(screen.rows);
    }
    if (fits) return whole();
    console.flush();
    FILE* pipe = platform::start_pager(command_);
    if (!pipe) return whole();
    int hits;
    {
        Output paged(pipe, colour_, false, outgoing_converter(shown_as_));
        console.divert(&paged);
        hits = whole();
        console.divert(nullptr);
    }
    // A pager that never started: the report on the console as ever (the
    // transcript has it already), and no more tries, which would each
    // have the shell say again that there is no such command.
    if (!platform::finish_pager(pipe)) {
        failed_ = true;
        shown_part();
    }
    return hits;
}
