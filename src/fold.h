// Loose matching: text and keywords folded alike, so that letter case,
// full-width and half-width forms, hiragana and katakana, and old and new
// character forms compare equal, and white space and the name separators
// ・ and ･ vanish.  Folded text is UTF-8: a folded keyword found in it by
// bytes always starts at a character.
#pragma once

#include <cstddef>
#include <cstdint>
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
    uint32_t folded;        // its first byte in the folded text
    uint32_t begin, end;    // the source bytes it stands for
};

// Appends characters folded to `out`, one source character at a time.
class Folder {
public:
    explicit Folder(std::string& out, std::vector<FoldSpan>* spans = nullptr) : out_(out), spans_(spans) {}
    // Folds `c`, which stood at source bytes [begin, end).
    void put(char32_t c, uint32_t begin = 0, uint32_t end = 0) { put_folded(fold_char(c), begin, end); }
    // The same for a character already folded (0: ignored).
    void put_folded(char32_t f, uint32_t begin = 0, uint32_t end = 0);
    // Nothing before this point composes with what follows.
    void cut() { last_ = 0; }
    // Ends one text and starts another: a line feed, which no folded
    // text holds, goes between them.
    void separate() {
        cut();
        out_ += '\n';
    }

private:
    std::string& out_;
    std::vector<FoldSpan>* spans_;
    char32_t last_ = 0;     // the last folded character, while a mark may still join it
    size_t last_at_ = 0;    // where it starts in out_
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
