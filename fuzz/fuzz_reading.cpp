// The readers of the library's pages over arbitrary bytes: the card page's
// download table and links, the XHTML text through both layouts (plain,
// and a narrow terminal with emphasis, in UTF-8 and code page 932), with
// and without ruby, and the text file's reader.  The first byte picks the
// choices.  Whatever the
// bytes, no tag's '<' reaches the plain text but those the file wrote as
// "&lt;", and the terminal's rows are counted as written.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzing.h"
#include "reading/aozora_text.h"
#include "reading/card_page.h"
#include "reading/layout.h"
#include "reading/xhtml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    if (size == 0) return 0;
    const unsigned choice = bytes[0];
    const std::string input(reinterpret_cast<const char*>(bytes) + 1, size - 1);

    const CardFiles files = read_card_page(input);
    for (const std::string* link : {&files.xhtml, &files.ruby_zip, &files.text_zip}) {
        const std::string url = resolve_link("http://127.0.0.1:8000/cards/000001/card1.html", *link);
        check(url.empty() || url.compare(0, 22, "http://127.0.0.1:8000/") == 0);
        const std::string name = file_name(*link);
        check(name.find('/') == std::string::npos && name != "." && name != "..");
    }

    ReadingChoices choices;
    choices.ruby = choice & 1;
    if (choice & 2) choices.shows = [](char32_t cp) { return cp < 0x10000; };
    std::string plain;
    PlainLayout flat(plain);
    const XhtmlReport report = read_xhtml(input, choices, flat);
    (void)report;
    const size_t escaped = std::count(input.begin(), input.end(), '&');
    check(static_cast<size_t>(std::count(plain.begin(), plain.end(), '<')) <= escaped);

    std::string shown;
    ScreenLayout screen(shown, 1 + (choice >> 4), choice & 4, choice & 8);
    read_xhtml(input, choices, screen);
    check(screen.rows() >= static_cast<size_t>(std::count(shown.begin(), shown.end(), '\n')));

    // The same bytes as a text file with the library's notation: a line
    // out for each line in, but those of notes alone and the explanation.
    std::string text;
    PlainLayout lines(text);
    read_aozora_text(input, choices, lines);
    check(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) <=
          static_cast<size_t>(std::count(input.begin(), input.end(), '\n')) + 1);
    return 0;
}
