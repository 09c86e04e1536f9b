/*
 * Finds the files a card page offers and turns their links into addresses and file names.
 * read_card_page follows the tokens of a MarkupReader, collects the text and the first link of
 * each row in the download table, and sorts the row by its label when the row ends. Its links come
 * out as written, so resolve_link has to be applied before they can serve as addresses.
 * resolve_link and file_name keep no state and answer "" for what they refuse.
 */
#include "reading/card_page.h"

#include "reading/markup.h"

namespace {

// The labels of the download table's first column, in EUC-JP.
constexpr std::string_view kXhtmlLabel = "XHTML\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB";  // "XHTMLファイル"
// Compared with the row's bytes as they stand, so the page is never decoded.
constexpr std::string_view kRubyLabel =  // "テキストファイル(ルビあり)"
    "\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB(\xA5\xEB\xA5\xD3\xA4\xA2\xA4\xEA)";
constexpr std::string_view kTextLabel =  // "テキストファイル(ルビなし)"
    "\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB(\xA5\xEB\xA5\xD3\xA4\xCA\xA4\xB7)";

// Entities are resolved, so "&amp;" becomes "&". A code point beyond ASCII becomes "?", which
// file_name later refuses.
std::string decoded_link(std::string_view href) {
    std::string link;
    decode_entities(
        href, [&](std::string_view bytes) { link.append(bytes); },
        [&](char32_t cp) { link += cp < 0x80 ? static_cast<char>(cp) : '?'; });
    return link;
}

}  // namespace

CardFiles read_card_page(std::string_view html) {
    CardFiles files;
    MarkupReader reader(html);
    Token token;
    int table_depth = 0;  // tables open inside the download table, itself included
    bool in_row = false;
    std::string row_text, row_link;
    for (reader.next(token); token.kind != Token::done; reader.next(token)) {
        if (token.kind == Token::start && token.name == "table") {
            bool found;
            // Nested tables are counted so that an inner </table> doesn't end the download table
            // early.
            if (table_depth > 0) {
                ++table_depth;
            } else if (has_class(attribute(token.attrs, "class", found), "download")) {
                table_depth = 1;
                files.download_table = true;
            }
        } else if (token.kind == Token::end && token.name == "table" && table_depth > 0) {
            --table_depth;
        } else if (table_depth == 0) {
            continue;
        } else if (token.kind == Token::start && token.name == "tr") {
            in_row = true;
            row_text.clear();
            row_link.clear();
        } else if (token.kind == Token::start && token.name == "a" && in_row && row_link.empty()) {
            // The first non-empty link of the row is kept; an anchor without href leaves row_link
            // empty for the next one.
            bool found;
            row_link = decoded_link(attribute(token.attrs, "href", found));
        } else if (token.kind == Token::characters && in_row) {
            // Appended piece by piece, so a label is found even where tags divide it.
            row_text.append(token.text);
        } else if (token.kind == Token::end && token.name == "tr" && in_row) {
            in_row = false;
            std::string* slot = row_text.find(kXhtmlLabel) != std::string::npos  ? &files.xhtml
                                : row_text.find(kRubyLabel) != std::string::npos ? &files.ruby_zip
                                : row_text.find(kTextLabel) != std::string::npos ? &files.text_zip
                                                                                 : nullptr;
            // The first row with a link wins for each kind; a labelled row without one leaves the
            // slot open for a later row.
            if (slot && slot->empty()) *slot = row_link;
        }
    }
    return files;
}

std::string resolve_link(const std::string& page, std::string_view href) {
    const size_t scheme = page.find("://");
    if (scheme == std::string::npos || href.empty()) return "";
    const size_t path = page.find('/', scheme + 3);
    const std::string origin = page.substr(0, path);
    if (href.find("://") != std::string_view::npos) {
        // An absolute link is followed only to the card's own host.
        const std::string link(href);
        return link.compare(0, origin.size() + 1, origin + "/") == 0 ? link : "";
    }
    // Refuses other schemes such as "mailto:" and links that name a host after "//".
    if (href.find(':') != std::string_view::npos || href.compare(0, 2, "//") == 0) return "";
    // Neither form of base ends in a slash, because each part appended below brings its own.
    std::string base = href[0] == '/' ? origin : page.substr(0, page.rfind('/'));
    std::string_view rest = href[0] == '/' ? href.substr(1) : href;
    // "./" and "../" as a browser takes them, never above the host.
    while (!rest.empty()) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part == ".") continue;
        if (part == "..") {
            if (base.size() > origin.size()) base.erase(base.rfind('/'));
            continue;
        }
        base += '/';
        base += part;
    }
    return base;
}

std::string file_name(std::string_view link) {
    const size_t slash = link.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? link : link.substr(slash + 1);
    // Rules out a link that ends in a slash, and also "." and "..", which the character test below
    // would let through.
    if (name.empty() || name[0] == '.') return "";
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
              c == '-'))
            return "";
    return std::string(name);
}
