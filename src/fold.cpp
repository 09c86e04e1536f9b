#include "fold.h"

#include <algorithm>

#include "fold_table.h"

char32_t fold_char(char32_t c) {
    // Most text is ASCII: only its capitals and the white space fold.
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z') return c + 0x20;
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 0;
        return c;
    }
    const FoldPair* end = kFoldPairs + kFoldPairCount;
    const FoldPair* p = std::lower_bound(kFoldPairs, end, c, [](const FoldPair& f, char32_t x) { return f.from < x; });
    return p != end && p->from == c ? p->to : c;
}

char32_t fold_compose(char32_t base, char32_t mark) {
    const FoldComposition* end = kFoldCompositions + kFoldCompositionCount;
    const FoldComposition* p =
        std::lower_bound(kFoldCompositions, end, std::make_pair(base, mark), [](const FoldComposition& f, std::pair<char32_t, char32_t> x) {
            return f.base < x.first || (f.base == x.first && f.mark < x.second);
        });
    return p != end && p->base == base && p->mark == mark ? p->composed : 0;
}

void Folder::put(char32_t c, uint32_t begin, uint32_t end) {
    const char32_t f = fold_char(c);
    if (!f) {
        last_ = 0;  // a mark after a space stays a mark
        return;
    }
    if (last_) {
        if (const char32_t composed = fold_compose(last_, f)) {
            out_.resize(last_at_);
            append_utf8(out_, composed);
            if (spans_) spans_->back().end = end;
            last_ = 0;
            return;
        }
    }
    last_ = f;
    last_at_ = out_.size();
    if (spans_) spans_->push_back({static_cast<uint32_t>(out_.size()), begin, end});
    append_utf8(out_, f);
}

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string fold_utf8(const std::string& text) {
    std::string out;
    Folder folder(out);
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    for (size_t i = 0; i < n;) {
        const size_t at = i;
        const unsigned b = s[i++];
        const int more = b < 0x80 ? 0 : b >= 0xC2 && b <= 0xDF ? 1 : b >= 0xE0 && b <= 0xEF ? 2 : b >= 0xF0 && b <= 0xF4 ? 3 : -1;
        char32_t c = more == 0 ? b : more == 1 ? b & 0x1F : more == 2 ? b & 0x0F : b & 0x07;
        bool ok = more >= 0 && n - i >= static_cast<size_t>(more);
        for (int k = 0; ok && k < more; ++k) {
            ok = (s[i + k] & 0xC0) == 0x80;
            c = c << 6 | (s[i + k] & 0x3F);
        }
        if (ok) i += more;
        ok = ok && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && !(more == 2 && c < 0x800) && !(more == 3 && c < 0x10000);
        folder.put(ok ? c : 0xFFFD, static_cast<uint32_t>(at), static_cast<uint32_t>(i));
    }
    return out;
}
