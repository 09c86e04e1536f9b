// A work's text laid out: as it stands for a file or a pipe (UTF-8, LF, the
// source's lines unwrapped), or for a terminal (wrapped at its width by
// display width, a ruby group never split, emphasis in bold and underline).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "reading/xhtml.h"

// The columns a character takes on a terminal: 2 for East Asian wide and
// full-width ones, 0 for combining marks, 1 for the rest.
int display_width(char32_t cp);

// Appends ruby as the library's own text writes it: base《reading》.
void append_ruby(std::string& out, std::string_view base, std::string_view reading);

// For files and pipes: each line as the source has it, LF-ended.
class PlainLayout : public TextSink {
public:
    explicit PlainLayout(std::string& out) : out_(out) {}
    void text(std::string_view utf8) override { out_.append(utf8); }
    void ruby(std::string_view base, std::string_view reading) override { append_ruby(out_, base, reading); }
    void emphasis(unsigned) override {}
    void line_end() override { out_ += '\n'; }

private:
    std::string& out_;
};

// For a terminal `columns` wide: rows of at most that many columns, LF-ended;
// with `escapes`, emphasis as SGR sequences (closed at each row's end);
// with `cp932`, the bytes in code page 932 (a character it lacks as "?")
// rather than UTF-8.
class ScreenLayout : public TextSink {
public:
    ScreenLayout(std::string& out, int columns, bool escapes, bool cp932)
        : out_(out), columns_(columns > 0 ? columns : 80), escapes_(escapes), cp932_(cp932) {}
    void text(std::string_view utf8) override;
    void ruby(std::string_view base, std::string_view reading) override;
    void emphasis(unsigned marks) override { marks_ = marks; }
    void line_end() override;
    size_t rows() const { return rows_; }

private:
    // A piece that is never split: a character, or a whole ruby group.
    struct Unit {
        std::string bytes;
        int width;
        unsigned marks;
    };
    void add(std::string_view utf8, bool whole);
    void set_marks(unsigned marks);
    void end_row();

    std::string& out_;
    int columns_;
    bool escapes_, cp932_;
    unsigned marks_ = 0;  // of what comes
    unsigned shown_ = 0;  // in force on the row being written
    std::vector<Unit> line_;
    size_t rows_ = 0;
};
