// A work's text file (the library's Shift_JIS text with its own notation,
// in the ZIP a card offers where it has no XHTML file) read as text, to the
// same sink as the XHTML reader: ruby (｜漢字《かんじ》, or the kanji
// before 《》), gaiji notes by plane-row-cell, indentation and headings;
// every other ［＃…］ note and the notation's explanation dropped.
#pragma once

#include <string_view>

#include "reading/xhtml.h"

void read_aozora_text(std::string_view sjis, const ReadingChoices& choices, TextSink& sink);
