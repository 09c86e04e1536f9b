// A work's XHTML file (the library's Shift_JIS XHTML 1.1) read as text:
// the title and author, the main text, the bibliographical information,
// nothing else; handed over as events, so that nothing of the whole text
// is held but the file itself.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Where the text goes, in UTF-8.
class TextSink {
public:
    virtual ~TextSink() = default;
    // Characters of the current line.
    virtual void text(std::string_view utf8) = 0;
    // A base and its reading, never to be split ("漢字《かんじ》").
    virtual void ruby(std::string_view base, std::string_view reading) = 0;
    // The emphasis of what follows: bits of kBold and kUnderline.
    virtual void emphasis(unsigned marks) = 0;
    // The current line ends.
    virtual void line_end() = 0;
};
constexpr unsigned kBold = 1;       // sesame dots and other marks beside the text; 太字
constexpr unsigned kUnderline = 2;  // side lines

struct ReadingChoices {
    bool ruby = true;  // false: the bases alone
    // Whether the output can show a character; a gaiji whose character it
    // cannot is given as its note.  Null: every one.
    std::function<bool(char32_t)> shows;
};

struct XhtmlReport {
    bool well_formed = true;  // every tag closed, in order, and the markup whole
    bool main_text = false;   // the file had a div.main_text
};

XhtmlReport read_xhtml(std::string_view bytes, const ReadingChoices& choices, TextSink& sink);

// A jisage_N indentation: N ideographic spaces, in UTF-8.
std::string indentation_spaces(int n);
