// A work's card page (the library's HTML, EUC-JP): the files its download
// table offers, and links resolved against the page's address.
#pragma once

#include <string>
#include <string_view>

struct CardFiles {
    bool download_table = false;  // false: not one of the library's cards
    // The links as written (relative to the card), empty where the table
    // has none: the XHTML file, the ruby text's ZIP, the plain text's ZIP.
    std::string xhtml;
    std::string ruby_zip;
    std::string text_zip;
};

CardFiles read_card_page(std::string_view html);

// `href` against the page at `page` (an http or https address): "" when
// it is neither relative nor http/https, or leaves the page's host.
std::string resolve_link(const std::string& page, std::string_view href);

// The last part of a link, when it is a plain file name (letters, digits,
// '.', '_', '-'); "" otherwise.  The cache keeps files by these names.
std::string file_name(std::string_view link);
