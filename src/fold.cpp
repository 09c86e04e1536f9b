#include "fold.h"

#include <algorithm>

#include "cp932.h"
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

void Folder::put_folded(char32_t f, uint32_t begin, uint32_t end) {
    if (!f) {
        last_ = 0;  // a mark after a space stays a mark
        return;
    }
    // The table's compositions all end in one of the two combining marks.
    if (last_ && (f == 0x3099 || f == 0x309A)) {
        if (const char32_t composed = fold_compose(last_, f)) {
            out_.resize(last_at_);
            utf8::encode(composed, out_);
            if (spans_) spans_->back().end = end;
            last_ = 0;
            return;
        }
    }
    last_ = f;
    last_at_ = out_.size();
    if (spans_) spans_->push_back({static_cast<uint32_t>(out_.size()), begin, end});
    utf8::encode(f, out_);
}

std::string fold_utf8(const std::string& text, std::vector<FoldSpan>* spans) {
    std::string out;
    Folder folder(out, spans);
    for (size_t i = 0, len; i < text.size(); i += len) {
        const char32_t c = utf8::decode(text.data() + i, text.size() - i, len);
        folder.put(c == cp932::kNone ? 0xFFFD : c, static_cast<uint32_t>(i), static_cast<uint32_t>(i + len));
    }
    return out;
}

std::string fold_cp932(const char* text, size_t n, std::vector<FoldSpan>* spans) {
    std::string out;
    Folder folder(out, spans);
    for (size_t i = 0, len; i < n; i += len) {
        const char32_t c = cp932::decode(text + i, n - i, len);
        folder.put(c == cp932::kNone ? 0xFFFD : c, static_cast<uint32_t>(i), static_cast<uint32_t>(i + len));
    }
    return out;
}

std::string cp932_stand_in(const std::string& text) {
    std::string out;
    for (size_t i = 0, len; i < text.size(); i += len) {
        const char32_t c = utf8::decode(text.data() + i, text.size() - i, len);
        if (c == cp932::kNone || cp932::encode(c, out)) continue;
        const char32_t f = fold_char(c);
        if (f && cp932::encode(f, out)) continue;
        if (f) cp932::encode(0x3013, out);  // 〓, the stand-in for a character the type lacks
    }
    return out;
}
