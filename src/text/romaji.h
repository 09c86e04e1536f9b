// Japanese written in Latin letters read as kana, for finding a work or a
// person by its reading from a keyword typed in romaji.
#pragma once

#include <cstddef>
#include <string>

// A keyword in romaji (folded: lower case, UTF-8) as katakana, UTF-8, or ""
// when it is not romaji.  Hepburn, Kunrei and word-processor spellings
// alike: shi/si, chi/ti, tsu/tu, fu/hu, ji/zi, sha/sya, cha/tya/cya, ja/zya/jya;
// n, n' and nn for ン, m before b, m and p too; a doubled consonant (and the
// t of tch) for ッ; x and l before a vowel, ya, yu, yo or tu for the small
// kana; a vowel with a macron or circumflex, the h of "oh" before a
// consonant or at the end, and "-" for ー.
std::string romaji_to_kana(const std::string& folded);

// Folded katakana (UTF-8) with long vowels left out, so that a reading and
// its romaji compare however the long vowels were written: ー is dropped,
// and so are ウ after a kana ending in o or u, and オ after one ending in o
// (ラショウモン, ラショーモン and ラショモン are all ラショモン).
std::string without_long_vowels(const std::string& folded);
// The same, of folded[0, n), appended to `out`.
void append_without_long_vowels(const char* folded, size_t n, std::string& out);

// The same a character at a time, for a text folded a character at a time.
class LongVowels {
public:
    // Whether folded character c is left out, after those given before it.
    bool leaves_out(char32_t c);

private:
    char before_ = 0;  // the vowel of the kana kept last
};
