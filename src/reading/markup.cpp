/*
 * Splits markup into tokens and answers questions about attributes, classes and elements. Each
 * call to next moves at_ past what it returns, so a loop over the tokens ends; markup without its
 * closing mark uses up the rest and sets broken_. A token's text and attrs are views into the
 * input, which must outlive them, while its name is a lower-case copy.
 */
#include "reading/markup.h"

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void MarkupReader::next(Token& token) {
    // Clears what the last token left, so a caller can reuse one Token. Its default kind is done,
    // which is what the return at the end of the input reports.
    token = Token();
    if (at_ >= bytes_.size()) return;
    if (bytes_[at_] != '<') {
        // Character data stops before the "<", which the next call then reads as a tag or a
        // comment.
        const size_t lt = bytes_.find('<', at_);
        const size_t end = lt == std::string_view::npos ? bytes_.size() : lt;
        token.kind = Token::characters;
        token.text = bytes_.substr(at_, end - at_);
        at_ = end;
        return;
    }
    // A comment runs to "-->", whatever it holds.
    if (bytes_.compare(at_, 4, "<!--") == 0) {
        // Searched from after "<!--", so the two hyphens of the opening can't serve as part of the
        // close. Comments are handled before tags because they may hold ">" and unpaired quotes.
        const size_t close = bytes_.find("-->", at_ + 4);
        if (close == std::string_view::npos) broken_ = true;
        at_ = close == std::string_view::npos ? bytes_.size() : close + 3;
        token.kind = Token::other;
        return;
    }
    // A tag ends at the first '>' outside quotes.
    size_t p = at_ + 1;
    // Holds the quote character that is open, or 0. In alt="a>b" the ">" is skipped, and an
    // apostrophe within double quotes doesn't close them.
    char quote = 0;
    for (; p < bytes_.size(); ++p) {
        const char c = bytes_[p];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    if (p >= bytes_.size()) {
        // No end: the markup is broken, and the rest is a tag cut short.
        broken_ = true;
        token.kind = Token::other;
        at_ = bytes_.size();
        return;
    }
    std::string_view inside = bytes_.substr(at_ + 1, p - at_ - 1);
    at_ = p + 1;
    // Declarations such as a doctype, processing instructions and an empty "<>" are passed over as
    // other.
    if (inside.empty() || inside[0] == '!' || inside[0] == '?') {
        token.kind = Token::other;
        return;
    }
    token.kind = Token::start;
    if (inside[0] == '/') {
        token.kind = Token::end;
        inside.remove_prefix(1);
    }
    // Taken off before the name is read, so that "<br/>" gives "br" and not "br/".
    if (!inside.empty() && inside.back() == '/') {
        token.closed = true;
        inside.remove_suffix(1);
    }
    size_t n = 0;
    while (n < inside.size() && !is_blank(inside[n])) token.name += lower(inside[n++]);
    token.attrs = inside.substr(n);
}

// The first attribute of that name wins. name must be in lower case, since only the key is folded.
// An attribute without "=" is found with an empty value, so found is what tells it from a missing
// one.
std::string_view attribute(std::string_view attrs, std::string_view name, bool& found) {
    found = false;
    size_t p = 0;
    while (p < attrs.size()) {
        while (p < attrs.size() && is_blank(attrs[p])) ++p;
        const size_t start = p;
        while (p < attrs.size() && !is_blank(attrs[p]) && attrs[p] != '=') ++p;
        const std::string_view key = attrs.substr(start, p - start);
        while (p < attrs.size() && is_blank(attrs[p])) ++p;
        std::string_view value;
        if (p < attrs.size() && attrs[p] == '=') {
            ++p;
            while (p < attrs.size() && is_blank(attrs[p])) ++p;
            if (p < attrs.size() && (attrs[p] == '"' || attrs[p] == '\'')) {
                const char quote = attrs[p++];
                const size_t close = attrs.find(quote, p);
                // A quote that never closes takes the rest of attrs as its value. p may then pass
                // the end by one, which the tests against attrs.size() allow for.
                const size_t end = close == std::string_view::npos ? attrs.size() : close;
                value = attrs.substr(p, end - p);
                p = end + 1;
            } else {
                const size_t begin = p;
                while (p < attrs.size() && !is_blank(attrs[p])) ++p;
                value = attrs.substr(begin, p - begin);
            }
        }
        // Equal lengths are checked first, which keeps name[i] in range in the loop below.
        if (key.size() == name.size()) {
            bool same = true;
            for (size_t i = 0; i < key.size() && same; ++i) same = lower(key[i]) == name[i];
            if (same) {
                found = true;
                return value;
            }
        }
        if (key.empty() && p == start) ++p;  // a stray byte: step over it
    }
    return {};
}

bool has_class(std::string_view classes, std::string_view name) {
    size_t p = 0;
    while (p < classes.size()) {
        while (p < classes.size() && is_blank(classes[p])) ++p;
        const size_t start = p;
        while (p < classes.size() && !is_blank(classes[p])) ++p;
        // Compares whole words, with case: "download" isn't found in "download2".
        if (classes.substr(start, p - start) == name) return true;
    }
    return false;
}

// Expects the name as Token gives it, in lower case. An element not listed, such as "span", has no
// flags.
unsigned element_flags(std::string_view name) {
    struct Known {
        std::string_view name;
        unsigned flags;
    };
    static constexpr Known kKnown[] = {
        {"br", kVoidElement},        {"img", kVoidElement},      {"hr", kVoidElement},    {"meta", kVoidElement},
        {"link", kVoidElement},      {"input", kVoidElement},    {"col", kVoidElement},   {"area", kVoidElement},
        {"base", kVoidElement},      {"wbr", kVoidElement},      {"div", kBlockElement},  {"p", kBlockElement},
        {"h1", kBlockElement},       {"h2", kBlockElement},      {"h3", kBlockElement},   {"h4", kBlockElement},
        {"h5", kBlockElement},       {"h6", kBlockElement},      {"ul", kBlockElement},   {"ol", kBlockElement},
        {"li", kBlockElement},       {"dl", kBlockElement},      {"dt", kBlockElement},   {"dd", kBlockElement},
        {"table", kBlockElement},    {"tr", kBlockElement},      {"rp", kSkippedElement}, {"head", kSkippedElement},
        {"script", kSkippedElement}, {"style", kSkippedElement},
    };
    for (const Known& k : kKnown)
        if (name == k.name) return k.flags;
    return 0;
}
