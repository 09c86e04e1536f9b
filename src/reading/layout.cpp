/*
 * Measures characters in terminal columns and lays lines out in rows. text and ruby only collect
 * units in line_; line_end places them, writes them to out_ and empties the list, so nothing
 * appears before the line is ended. Each unit carries the marks in force when it was added, and
 * escape sequences are written only where these change.
 */
#include "reading/layout.h"

#include "text/cp932.h"

int display_width(char32_t cp) {
    if (cp == 0 || (cp >= 0x300 && cp <= 0x36F) || (cp >= 0x3099 && cp <= 0x309A) || cp == 0x200B ||
        (cp >= 0xFE00 && cp <= 0xFE0F))
        return 0;
    // The range that starts at U+FF00 stops at U+FF60, so half-width katakana, from U+FF61, take
    // one column.
    if ((cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0x303E) || (cp >= 0x3040 && cp <= 0xA4CF) ||
        (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) || (cp >= 0xFE30 && cp <= 0xFE4F) ||
        (cp >= 0xFF00 && cp <= 0xFF60) || (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1F64F) ||
        (cp >= 0x20000 && cp <= 0x3FFFD))
        return 2;
    return 1;
}

void append_ruby(std::string& out, std::string_view base, std::string_view reading) {
    out.append(base);
    out += "\xE3\x80\x8A";  // 《
    out.append(reading);
    out += "\xE3\x80\x8B";  // 》
}

void ScreenLayout::text(std::string_view utf8) { add(utf8, false); }

void ScreenLayout::ruby(std::string_view base, std::string_view reading) {
    std::string group;
    append_ruby(group, base, reading);
    add(group, true);
}

// Each character a unit of its own, or all of `utf8` one unit (`whole`).
void ScreenLayout::add(std::string_view utf8, bool whole) {
    for (size_t i = 0; i < utf8.size();) {
        Unit unit{"", 0, marks_};
        do {
            size_t len;
            const char32_t cp = utf8::decode(utf8.data() + i, utf8.size() - i, len);
            const int width = display_width(cp);
            // A combining mark stays with the character before it.
            if (width == 0 && unit.bytes.empty() && !line_.empty() && !whole) {
                line_.back().bytes.append(utf8.substr(i, len));
                i += len;
                continue;
            }
            if (cp932_) {
                if (!cp932::encode(cp, unit.bytes)) unit.bytes += '?';
            } else {
                unit.bytes.append(utf8.substr(i, len));
            }
            unit.width += width;
            i += len;
        } while (whole && i < utf8.size());
        // Empty when a combining mark joined the unit before it: the continue above goes to the
        // inner loop's condition, which is false because whole is false there.
        if (!unit.bytes.empty()) line_.push_back(std::move(unit));
    }
}

void ScreenLayout::set_marks(unsigned marks) {
    if (!escapes_ || marks == shown_) return;
    // SGR 0 ends every mark at once, so going from bold and underline to bold alone writes the
    // reset and then bold again.
    if (shown_) out_ += "\x1b[0m";
    if (marks & kBold) out_ += "\x1b[1m";
    if (marks & kUnderline) out_ += "\x1b[4m";
    shown_ = marks;
}

void ScreenLayout::end_row() {
    // Closed before the LF so that emphasis doesn't run into the next row; the next marked unit
    // opens it again.
    set_marks(0);
    out_ += '\n';
    ++rows_;
}

void ScreenLayout::line_end() {
    int column = 0;
    for (const Unit& unit : line_) {
        // What does not fit starts the next row; a unit wider than a row
        // has one of its own, which the terminal wraps.
        if (column > 0 && column + unit.width > columns_) {
            // With 10 columns, a unit of width 2 at column 9 moves down. The test for column > 0
            // avoids an empty row before a unit that is too wide anyway.
            end_row();
            column = 0;
        }
        set_marks(unit.marks);
        out_ += unit.bytes;
        column += unit.width;
        // Counts the extra rows made by the terminal's own wrapping: width 25 in 10 columns adds
        // (25 - 1) / 10 = 2, and end_row counts the last.
        if (unit.width > columns_) rows_ += static_cast<size_t>((unit.width - 1) / columns_);
    }
    line_.clear();
    end_row();
}
