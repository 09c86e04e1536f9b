#include "text/fold.h"

#include <algorithm>
#include <array>

#include "text/chars.h"
#include "text/cp932.h"
#include "text/fold_table.h"

char32_t fold_char(char32_t c) {
    // Most text is ASCII: only its capitals and the white space fold.
    if (c < 0x80) {
        if (c >= 'A' && c <= 'Z') return c + 0x20;
        if (ascii::is_space(c)) return 0;
        return c;
    }
    const FoldPair* end = kFoldPairs + kFoldPairCount;
    const FoldPair* p = std::lower_bound(kFoldPairs, end, c, [](const FoldPair& f, char32_t x) { return f.from < x; });
    return p != end && p->from == c ? p->to : c;
}

char32_t fold_compose(char32_t base, char32_t mark) {
    const FoldComposition* end = kFoldCompositions + kFoldCompositionCount;
    const FoldComposition* p = std::lower_bound(kFoldCompositions, end, std::make_pair(base, mark),
                                                [](const FoldComposition& f, std::pair<char32_t, char32_t> x) {
                                                    return f.base < x.first || (f.base == x.first && f.mark < x.second);
                                                });
    return p != end && p->base == base && p->mark == mark ? p->composed : 0;
}

namespace {

// The UTF-8 form of a code point, in 4 bytes; returns its length.
size_t encode(char32_t c, char* out) {
    std::string s;
    utf8::encode(c, s);
    memcpy(out, s.data(), s.size());
    return s.size();
}

}  // namespace

void Folder::put_folded(char32_t f, uint32_t begin, uint32_t end) {
    if (!f) {
        last_ = 0;  // a mark after a space stays a mark
        return;
    }
    // The table's compositions all end in one of the two combining marks.
    if (last_ && (f == 0x3099 || f == 0x309A)) {
        if (const char32_t composed = fold_compose(last_, f)) {
            char form[4];
            len_ = last_at_ + encode(composed, form);
            memcpy(&out_[last_at_], form, 4);
            if (spans_) spans_->back().end = end;
            last_ = 0;
            return;
        }
    }
    char form[4];
    const size_t n = encode(f, form);
    last_ = 0;
    put_encoded(f, form, n, begin, end);
}

std::string fold_utf8(const std::string& text, std::vector<FoldSpan>* spans) {
    std::string out;
    Folder folder(out, spans);
    for (size_t i = 0, len; i < text.size(); i += len) {
        const char32_t c = utf8::decode(text.data() + i, text.size() - i, len);
        folder.put(c == cp932::kNone ? 0xFFFD : c, static_cast<uint32_t>(i), static_cast<uint32_t>(i + len));
    }
    folder.finish();
    return out;
}

void fold_cp932(Folder& folder, const char* text, size_t n, uint32_t offset) {
    folder.reserve(3 * n + 4);  // a byte (a half-width letter) folds to at most 3 bytes
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    if (folder.spans_)
        folder.put_cp932<true, false>(s, n, offset);
    else
        folder.put_cp932<false, false>(s, n, offset);
}

void Folder::put_cp932_value(const char* value, size_t most) {
    reserve(3 * most + 5);
    // Digits and the punctuation among them ('!' to '@') fold to
    // themselves: where a value starts with them (the IDs, the dates, most
    // editions), they are copied as they are, not looked up one by one.
    const auto* s = reinterpret_cast<const unsigned char*>(value);
    if (static_cast<unsigned>(*s - 0x21) < 0x20) {
        char* const out = &out_[0];
        size_t len = len_;
        do {
            out[len++] = static_cast<char>(*s++);
        } while (static_cast<unsigned>(*s - 0x21) < 0x20);
        last_ = s[-1];
        last_at_ = len - 1;
        len_ = len;
    }
    put_cp932<false, true>(s, 0, 0);
    separate();
}

namespace {

// For each byte, where the pairs it leads start in kCodeFolds, less the
// first trail byte; 0 where it leads none: one look-up in place of the
// range tests of a lead byte.  The test of the result stays a branch on
// purpose: the processor runs ahead on its guess, where a choice made
// without one would make each character wait for the loads of the last.
constexpr std::array<uint32_t, 256> kPairBase = [] {
    std::array<uint32_t, 256> base{};
    for (unsigned b = 0x80; b < 0x100; ++b)
        if (cp932::is_lead(static_cast<unsigned char>(b)))
            base[b] = static_cast<uint32_t>(code_fold_index(b, 0x40) - 0x40);
    return base;
}();

}  // namespace

// The catalogue's whole text goes through here: the common characters,
// which neither vanish nor join the one before, are copied in their
// folded UTF-8 form straight from the table into room made beforehand.
// The text ends after n bytes, or (kToNul) at a NUL.
template <bool kSpans, bool kToNul>
void Folder::put_cp932(const unsigned char* s, size_t n, uint32_t offset) {
    const CodeFold* folds = kCodeFolds;
    char* const out = &out_[0];
    // The place and the last character kept in locals: the folder's own
    // would be stored and loaded again around each write through `out`,
    // which the compiler cannot tell from them.
    size_t len = len_, last_at = last_at_;
    char32_t last = last_;
    for (size_t i = 0; kToNul ? s[i] != 0 : i < n;) {
        const uint32_t at = static_cast<uint32_t>(i);
        const unsigned code = s[i];
        // A NUL is never a trail byte: the end is never passed.
        const unsigned next = kToNul || i + 1 < n ? s[i + 1] : 0;
        const uint32_t base = kPairBase[code];
        const bool pair = base && cp932::is_trail(static_cast<unsigned char>(next));
        const CodeFold& f = folds[pair ? base + next : code];
        i += 1 + pair;
        if (f.special) {
            len_ = len, last_at_ = last_at, last_ = last;
            put_folded(f.folded, offset + at, offset + static_cast<uint32_t>(i));
            len = len_, last_at = last_at_, last = last_;
            continue;
        }
        if (kSpans) spans_->push_back({static_cast<uint32_t>(len), offset + at, offset + static_cast<uint32_t>(i)});
        last = f.folded;
        last_at = len;
        memcpy(out + len, f.form, 4);
        len += f.len;
    }
    len_ = len, last_at_ = last_at, last_ = last;
}

std::string fold_cp932(const char* text, size_t n, std::vector<FoldSpan>* spans) {
    std::string out;
    Folder folder(out, spans);
    fold_cp932(folder, text, n);
    folder.finish();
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
