// Loose matching: text and keywords folded alike, so that letter case,
// full-width and half-width forms, hiragana and katakana, small and large
// kana, and old and new character forms compare equal, and white space,
// the name separators ・ and ･ and the long-vowel mark ー vanish.  Folded
// text is UTF-8: a folded keyword found in it by bytes always starts at a
// character.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// The character `c` folds to, or 0 where it is ignored.
char32_t fold_char(char32_t c);

// What a folded kana and a folded voiced or semi-voiced mark after it make
// together, or 0 where they stay two characters.
char32_t fold_compose(char32_t base, char32_t mark);

// Where each folded character came from, for showing a match in the
// text as it was.
struct FoldSpan {
    uint32_t folded;      // its first byte in the folded text
    uint32_t begin, end;  // the source bytes it stands for
};

// Appends characters folded to `out`, one source character at a time.
// `out` grows ahead of what is written and holds just the folded text
// again once the folder is finished (or gone).
class Folder {
public:
    explicit Folder(std::string& out, std::vector<FoldSpan>* spans = nullptr)
        : out_(out), spans_(spans), len_(out.size()) {}
    ~Folder() { finish(); }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Folds `c`, which stood at source bytes [begin, end).
    void put(char32_t c, uint32_t begin = 0, uint32_t end = 0) { put_folded(fold_char(c), begin, end); }
    // The same for a character already folded (0: ignored).
    void put_folded(char32_t f, uint32_t begin = 0, uint32_t end = 0);
    // The same with its UTF-8 form at hand (n bytes, 4 readable).
    void put_encoded(char32_t f, const char* utf8_form, size_t n, uint32_t begin, uint32_t end) {
        if (!f || ((f == 0x3099 || f == 0x309A) && last_)) return put_folded(f, begin, end);
        room();
        last_ = f;
        last_at_ = len_;
        if (spans_) spans_->push_back({static_cast<uint32_t>(len_), begin, end});
        memcpy(&out_[len_], utf8_form, 4);
        len_ += n;
    }
    // Nothing before this point composes with what follows.
    void cut() { last_ = 0; }
    // Ends one text and starts another: a line feed, which no folded
    // text holds, goes between them.
    void separate() {
        cut();
        room();
        out_[len_++] = '\n';
    }
    size_t size() const { return len_; }
    // A NUL-terminated CP932 value of at most `most` bytes, then a line
    // feed: the fast way through a whole catalogue.  No spans.
    void put_cp932_value(const char* value, size_t most);
    // Room ahead for n bytes more, made at once.
    void reserve(size_t n) {
        if (out_.size() - len_ < n) out_.resize(std::max(len_ + n, out_.size() * 2));
    }
    void finish() { out_.resize(len_); }

private:
    friend void fold_cp932(Folder& folder, const char* text, size_t n, uint32_t offset);
    template <bool kSpans, bool kToNul>
    void put_cp932(const unsigned char* s, size_t n, uint32_t offset);

    // Room for one more character.
    void room() {
        if (out_.size() - len_ < 4) out_.resize(std::max<size_t>(64, out_.size() * 2));
    }

    std::string& out_;
    std::vector<FoldSpan>* spans_;
    size_t len_;          // what is written of out_
    char32_t last_ = 0;   // the last folded character, while a mark may still join it
    size_t last_at_ = 0;  // where it starts in out_
};

// A UTF-8 or CP932 text folded, and where each folded character came
// from; a byte that starts no character is taken as U+FFFD.
std::string fold_utf8(const std::string& text, std::vector<FoldSpan>* spans = nullptr);
std::string fold_cp932(const char* text, size_t n, std::vector<FoldSpan>* spans = nullptr);
// The same into a folder, the source offsets counted from `offset`.
void fold_cp932(Folder& folder, const char* text, size_t n, uint32_t offset = 0);

// A UTF-8 text in CP932 for the transcript, which is CP932 whatever was
// typed: a character that CP932 lacks is written as its folded form where
// CP932 holds that (鷗 as 鴎), so that the line logged finds what the
// line typed found, and as 〓 where it does not.  Ignored characters CP932
// lacks are left out, bytes that start no character dropped.
std::string cp932_stand_in(const std::string& text);
