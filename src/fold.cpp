/*
 * Folds UTF-8 or CP932 text into UTF-8 for loose comparison. UTF-8 is decoded and folded a
 * character at a time, while CP932 codes index a table of folds built on first use; both routes
 * end in Folder::put_folded, which appends to the output and, if asked, records source spans. The
 * Folder remembers its last character and where that starts, so that a following sound mark can
 * still be merged into it.
 */
#include "fold.h"

#include <algorithm>

#include "cp932.h"
#include "fold_table.h"

char32_t fold_char(char32_t c) {
    // Most text is ASCII: only its capitals and the white space fold.
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z') return c + 0x20;
        if (c == ' ' || (c >= '\t' && c <= '\r')) return 0;
        // NUL comes back as 0 here, so it is ignored as white space is.
        return c;
    }
    const FoldPair* end = kFoldPairs + kFoldPairCount;
    // The binary search needs kFoldPairs sorted by `from`; a character without an entry folds to
    // itself.
    const FoldPair* p = std::lower_bound(kFoldPairs, end, c, [](const FoldPair& f, char32_t x) { return f.from < x; });
    return p != end && p->from == c ? p->to : c;
}

char32_t fold_compose(char32_t base, char32_t mark) {
    const FoldComposition* end = kFoldCompositions + kFoldCompositionCount;
    // The table must be sorted by base, then by mark, the order this comparison spells out.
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
            // The base is cut off and the composed character written in its place. With a base
            // from source bytes [6, 9) and a mark from [9, 12), the span keeps its start and
            // becomes [6, 12).
            out_.resize(last_at_);
            utf8::encode(composed, out_);
            if (spans_) spans_->back().end = end;
            // A second mark must not join the character just composed.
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

namespace {

bool is_lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool is_trail(unsigned char c) { return c >= 0x40 && c <= 0xFC && c != 0x7F; }

// What each CP932 code folds to, by its bytes (one byte, or lead * 256 +
// trail): the catalogue is folded by looking its characters up here.
const std::vector<char32_t>& code_folds() {
    static const std::vector<char32_t> folds = [] {
        std::vector<char32_t> f(0x10000, fold_char(0xFFFD));
        char bytes[2];
        for (unsigned code = 0; code < 0x10000; ++code) {
            const unsigned lead = code >> 8, trail = code & 0xFF;
            // Skips pairs that are not lead and trail, and a lead byte alone; these keep the fold
            // of U+FFFD set above.
            if (lead ? !(is_lead(lead) && is_trail(trail)) : is_lead(trail)) continue;
            size_t len;
            bytes[0] = static_cast<char>(lead ? lead : trail);
            bytes[1] = static_cast<char>(trail);
            const char32_t c = cp932::decode(bytes, lead ? 2 : 1, len);
            f[code] = fold_char(c == cp932::kNone ? 0xFFFD : c);
        }
        return f;
    }();
    return folds;
}

}  // namespace

void fold_cp932(Folder& folder, const char* text, size_t n, uint32_t offset) {
    const std::vector<char32_t>& folds = code_folds();
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < n;) {
        const uint32_t at = static_cast<uint32_t>(i);
        unsigned code = s[i++];
        // A lead byte without a valid trail stands alone, and the next byte is read afresh. With
        // offset 10, the bytes 82 A0 41 give spans [10, 12) and [12, 13).
        if (is_lead(code) && i < n && is_trail(s[i])) code = code << 8 | s[i++];
        folder.put_folded(folds[code], offset + at, offset + static_cast<uint32_t>(i));
    }
}

std::string fold_cp932(const char* text, size_t n, std::vector<FoldSpan>* spans) {
    std::string out;
    Folder folder(out, spans);
    fold_cp932(folder, text, n);
    return out;
}

std::string cp932_stand_in(const std::string& text) {
    std::string out;
    for (size_t i = 0, len; i < text.size(); i += len) {
        const char32_t c = utf8::decode(text.data() + i, text.size() - i, len);
        if (c == cp932::kNone || cp932::encode(c, out)) continue;
        const char32_t f = fold_char(c);
        // Tried only after the character itself failed to encode, so text that CP932 holds is
        // logged unfolded.
        if (f && cp932::encode(f, out)) continue;
        if (f) cp932::encode(0x3013, out);  // 〓, the stand-in for a character the type lacks
    }
    return out;
}
