// A tolerant reader of the library's HTML and XHTML, a token at a time.
// The markup is ASCII and no byte of it is ever part of a Shift_JIS or
// EUC-JP character ('<', '>', '&', '"' and '=' are never a trail byte), so
// the text is scanned as bytes and handed over undecoded.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

struct Token {
    enum Kind { characters, start, end, other, done };
    Kind kind = done;
    std::string_view text;   // characters: their bytes, entities and all
    std::string name;        // start, end: the element's name, in lower case
    std::string_view attrs;  // start: what follows the name
    bool closed = false;     // start: written <name ... />
};

class MarkupReader {
public:
    explicit MarkupReader(std::string_view bytes) : bytes_(bytes) {}
    // The next token; Token::done at the end.
    void next(Token& token);
    // A '<' that no '>' closed, or a comment never ended: what followed
    // it was dropped.
    bool broken() const { return broken_; }

private:
    std::string_view bytes_;
    size_t at_ = 0;
    bool broken_ = false;
};

// The value of an attribute among `attrs` as written (quotes removed,
// entities left); empty, and `found` false, when there is none.
std::string_view attribute(std::string_view attrs, std::string_view name, bool& found);

// Whether the space-separated class list `classes` holds `name`.
bool has_class(std::string_view classes, std::string_view name);

// What the readers need to know of an element by its name (lower case).
enum ElementFlags : unsigned {
    kVoidElement = 1,     // never has content or an end tag in HTML
    kBlockElement = 2,    // its content starts and ends lines
    kSkippedElement = 4,  // what it holds is never text to show
};
unsigned element_flags(std::string_view name);

// Appends `text` with its character references decoded: the five of XML,
// &nbsp; and numeric ones, each through `code_point` (which appends the
// character as its caller's output wants it); others stay as written.
// The rest of the bytes go through `bytes`.
template <typename Bytes, typename CodePoint>
void decode_entities(std::string_view text, Bytes&& bytes, CodePoint&& code_point) {
    struct Named {
        const char* name;
        char32_t cp;
    };
    static constexpr Named kNamed[] = {{"amp", '&'},  {"lt", '<'},    {"gt", '>'},
                                       {"quot", '"'}, {"apos", '\''}, {"nbsp", 0xA0}};
    size_t from = 0;
    for (;;) {
        const size_t amp = text.find('&', from);
        if (amp == std::string_view::npos) break;
        const size_t semi = text.find(';', amp + 1);
        if (semi == std::string_view::npos || semi - amp > 10) {
            bytes(text.substr(from, amp + 1 - from));
            from = amp + 1;
            continue;
        }
        const std::string_view name = text.substr(amp + 1, semi - amp - 1);
        char32_t cp = 0;
        if (name.size() > 1 && name[0] == '#') {
            const bool hex = name[1] == 'x' || name[1] == 'X';
            const std::string digits(name.substr(hex ? 2 : 1));
            char* end = nullptr;
            const unsigned long n = digits.empty() ? 0 : strtoul(digits.c_str(), &end, hex ? 16 : 10);
            if (end && *end == '\0' && n > 0 && n <= 0x10FFFF && !(n >= 0xD800 && n <= 0xDFFF)) cp = n;
        } else {
            for (const Named& n : kNamed)
                if (name == n.name) cp = n.cp;
        }
        if (!cp) {
            bytes(text.substr(from, semi + 1 - from));
        } else {
            bytes(text.substr(from, amp - from));
            code_point(cp);
        }
        from = semi + 1;
    }
    bytes(text.substr(from));
}
