/*
 * Reads Latin-letter spellings as katakana, and drops long vowels from folded text. The reader
 * first rewrites marked vowels with a hyphen, then goes left to right, trying the context rules
 * for n, m, doubled consonants and h before the syllable table. Both ways of dropping long vowels
 * end in one loop, which feeds characters in order to a LongVowels that remembers the vowel
 * before.
 */
#include "text/romaji.h"

#include <cstring>

#include "text/cp932.h"

namespace {

// Each spelling must end in its vowel: romaji_to_kana takes the last letter as the vowel the
// syllable leaves behind.
struct Syllable {
    const char* latin;
    const char* kana;
};

// Every spelling the reader takes, the longest matching one winning.
constexpr Syllable kSyllables[] = {
    {"a", "ア"},     {"i", "イ"},     {"u", "ウ"},     {"e", "エ"},     {"o", "オ"},     {"ka", "カ"},
    {"ki", "キ"},    {"ku", "ク"},    {"ke", "ケ"},    {"ko", "コ"},    {"kya", "キャ"}, {"kyu", "キュ"},
    {"kyo", "キョ"}, {"ga", "ガ"},    {"gi", "ギ"},    {"gu", "グ"},    {"ge", "ゲ"},    {"go", "ゴ"},
    {"gya", "ギャ"}, {"gyu", "ギュ"}, {"gyo", "ギョ"}, {"sa", "サ"},    {"si", "シ"},    {"shi", "シ"},
    {"su", "ス"},    {"se", "セ"},    {"so", "ソ"},    {"sya", "シャ"}, {"sha", "シャ"}, {"syu", "シュ"},
    {"shu", "シュ"}, {"syo", "ショ"}, {"sho", "ショ"}, {"she", "シェ"}, {"sye", "シェ"}, {"za", "ザ"},
    {"zi", "ジ"},    {"ji", "ジ"},    {"zu", "ズ"},    {"ze", "ゼ"},    {"zo", "ゾ"},    {"zya", "ジャ"},
    {"ja", "ジャ"},  {"jya", "ジャ"}, {"zyu", "ジュ"}, {"ju", "ジュ"},  {"jyu", "ジュ"}, {"zyo", "ジョ"},
    {"jo", "ジョ"},  {"jyo", "ジョ"}, {"je", "ジェ"},  {"zye", "ジェ"}, {"jye", "ジェ"}, {"ta", "タ"},
    {"ti", "チ"},    {"chi", "チ"},   {"tu", "ツ"},    {"tsu", "ツ"},   {"te", "テ"},    {"to", "ト"},
    {"tya", "チャ"}, {"cha", "チャ"}, {"cya", "チャ"}, {"tyu", "チュ"}, {"chu", "チュ"}, {"cyu", "チュ"},
    {"tyo", "チョ"}, {"cho", "チョ"}, {"cyo", "チョ"}, {"che", "チェ"}, {"tye", "チェ"}, {"cye", "チェ"},
    {"da", "ダ"},    {"di", "ヂ"},    {"du", "ヅ"},    {"de", "デ"},    {"do", "ド"},    {"dya", "ヂャ"},
    {"dyu", "ヂュ"}, {"dyo", "ヂョ"}, {"na", "ナ"},    {"ni", "ニ"},    {"nu", "ヌ"},    {"ne", "ネ"},
    {"no", "ノ"},    {"nya", "ニャ"}, {"nyu", "ニュ"}, {"nyo", "ニョ"}, {"ha", "ハ"},    {"hi", "ヒ"},
    {"hu", "フ"},    {"fu", "フ"},    {"he", "ヘ"},    {"ho", "ホ"},    {"hya", "ヒャ"}, {"hyu", "ヒュ"},
    {"hyo", "ヒョ"}, {"fa", "ファ"},  {"fi", "フィ"},  {"fe", "フェ"},  {"fo", "フォ"},  {"ba", "バ"},
    {"bi", "ビ"},    {"bu", "ブ"},    {"be", "ベ"},    {"bo", "ボ"},    {"bya", "ビャ"}, {"byu", "ビュ"},
    {"byo", "ビョ"}, {"pa", "パ"},    {"pi", "ピ"},    {"pu", "プ"},    {"pe", "ペ"},    {"po", "ポ"},
    {"pya", "ピャ"}, {"pyu", "ピュ"}, {"pyo", "ピョ"}, {"ma", "マ"},    {"mi", "ミ"},    {"mu", "ム"},
    {"me", "メ"},    {"mo", "モ"},    {"mya", "ミャ"}, {"myu", "ミュ"}, {"myo", "ミョ"}, {"ya", "ヤ"},
    {"yu", "ユ"},    {"ye", "イェ"},  {"yo", "ヨ"},    {"ra", "ラ"},    {"ri", "リ"},    {"ru", "ル"},
    {"re", "レ"},    {"ro", "ロ"},    {"rya", "リャ"}, {"ryu", "リュ"}, {"ryo", "リョ"}, {"wa", "ワ"},
    {"wi", "ウィ"},  {"we", "ウェ"},  {"wo", "ヲ"},    {"va", "ヴァ"},  {"vi", "ヴィ"},  {"vu", "ヴ"},
    {"ve", "ヴェ"},  {"vo", "ヴォ"},  {"xa", "ァ"},    {"la", "ァ"},    {"xi", "ィ"},    {"li", "ィ"},
    {"xu", "ゥ"},    {"lu", "ゥ"},    {"xe", "ェ"},    {"le", "ェ"},    {"xo", "ォ"},    {"lo", "ォ"},
    {"xya", "ャ"},   {"lya", "ャ"},   {"xyu", "ュ"},   {"lyu", "ュ"},   {"xyo", "ョ"},   {"lyo", "ョ"},
    {"xtu", "ッ"},   {"ltu", "ッ"},   {"xtsu", "ッ"},  {"ltsu", "ッ"},  {"xwa", "ヮ"},   {"lwa", "ヮ"},
};

// Vowels written long with a mark, in UTF-8, and the vowel.
struct MarkedVowel {
    const char* latin;
    char vowel;
};
constexpr MarkedVowel kMarkedVowels[] = {
    {"ā", 'a'}, {"â", 'a'}, {"ī", 'i'}, {"î", 'i'}, {"ū", 'u'},
    {"û", 'u'}, {"ē", 'e'}, {"ê", 'e'}, {"ō", 'o'}, {"ô", 'o'},
};

constexpr char kLong[] = "ー";
constexpr char kSmallTsu[] = "ッ";
constexpr char kN[] = "ン";

bool is_vowel(char c) { return c == 'a' || c == 'i' || c == 'u' || c == 'e' || c == 'o'; }
bool is_letter(char c) { return c >= 'a' && c <= 'z'; }

// compare stops at the end of s, so a spelling that would run past it is simply unequal; i must
// not exceed s.size().
bool at(const std::string& s, size_t i, const char* what) { return s.compare(i, strlen(what), what) == 0; }

// The vowel each katakana from ァ (U+30A1) to ヶ (U+30F6) ends in; '-' for
// ッ and ン.
constexpr char kKatakanaVowels[] =
    "aaiiuueeoo"
    "aaiiuueeoo"
    "aaiiuueeoo"
    "aaii-uueeoo"
    "aiueo"
    "aaaiiiuuueeeooo"
    "aiueo"
    "aauuoo"
    "aiueo"
    "aaieo-uae";
static_assert(sizeof kKatakanaVowels - 1 == 0x30F6 - 0x30A1 + 1, "a vowel for every katakana");

// Neither 0 (not a katakana in the range) nor '-' equals a vowel, so a ウ after a kanji or after ン
// is not taken for a long vowel.
char vowel_of(char32_t c) { return c >= 0x30A1 && c <= 0x30F6 ? kKatakanaVowels[c - 0x30A1] : 0; }

}  // namespace

// Gives "" when any part cannot be read, which is also the answer for empty input. "kitte" becomes
// キッテ and "shimbun" シンブン.
std::string romaji_to_kana(const std::string& folded) {
    // A marked vowel is the vowel and a long mark: "shō" is "sho-".
    std::string s;
    for (size_t i = 0; i < folded.size();) {
        const MarkedVowel* marked = nullptr;
        for (const MarkedVowel& vowel : kMarkedVowels)
            if (at(folded, i, vowel.latin)) marked = &vowel;
        // Other text is copied byte by byte, so a multi-byte character arrives whole and is
        // refused later, when no spelling matches it.
        s += marked ? std::string(1, marked->vowel) + "-" : std::string(1, folded[i]);
        i += marked ? strlen(marked->latin) : 1;
    }
    std::string kana;
    char last_vowel = 0;  // of the syllable before, for the h of "oh"
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        const char next = i + 1 < s.size() ? s[i + 1] : 0;
        // At the end of the text next is 0, so a final n is ン too. Before a vowel or y the n is
        // left to the table, as in "na" or "nya".
        if (c == 'n' && !is_vowel(next) && next != 'y') {
            // ン: n' and nn where no vowel follows take both letters.
            const char after = i + 2 < s.size() ? s[i + 2] : 0;
            // In "konna" only the first n is taken, leaving "na" for コンナ; in "shin'ichi" the
            // apostrophe goes with the n, giving シンイチ.
            i += next == '\'' || (next == 'n' && !is_vowel(after) && after != 'y') ? 2 : 1;
            kana += kN;
            last_vowel = 0;
            continue;
        }
        // Must come before the doubled-consonant rule, which would make "mm" a ッ. Only the first
        // letter is taken; the second begins the next syllable.
        if (c == 'm' && (next == 'b' || next == 'm' || next == 'p')) {
            kana += kN;
            ++i;
            last_vowel = 0;
            continue;
        }
        // Takes one letter and leaves the other to start its syllable: "matcha" is マ, ッ for the t,
        // then チャ. A double n never gets here, the n rule having taken it.
        if (is_letter(c) && !is_vowel(c) &&
            (c == next || (c == 't' && next == 'c' && i + 2 < s.size() && s[i + 2] == 'h'))) {
            kana += kSmallTsu;
            ++i;
            last_vowel = 0;
            continue;
        }
        // "ohno" is オーノ, while in "ohayo" the h has a vowel after it and is read as ハ.
        if (c == 'h' && last_vowel == 'o' && !is_vowel(next) && next != 'y') {
            kana += kLong;
            ++i;
            last_vowel = 0;
            continue;
        }
        // last_vowel is kept, unlike in the rules above, so an h after "o-" can still be read as
        // long.
        if (c == '-') {
            kana += kLong;
            ++i;
            continue;
        }
        // As a spelling's only vowel is its last letter, none is the beginning of another: at most
        // one matches here, and the order of the table does not matter.
        const Syllable* best = nullptr;
        for (const Syllable& syllable : kSyllables)
            if (at(s, i, syllable.latin) && (!best || strlen(syllable.latin) > strlen(best->latin))) best = &syllable;
        // One unreadable character, such as a digit or a space, discards the kana gathered so far.
        if (!best) return "";
        kana += best->kana;
        i += strlen(best->latin);
        last_vowel = best->latin[strlen(best->latin) - 1];
    }
    return kana;
}

std::string without_long_vowels(const std::string& folded) {
    std::string out;
    out.reserve(folded.size());
    append_without_long_vowels(folded.data(), folded.size(), out);
    return out;
}

// Call it once for each character, in order, as the answer depends on the vowel before. トウキヨウ
// keeps トキヨ, and オオサカ keeps オサカ. A イ or エ is never left out, so ケイ stays whole.
bool LongVowels::leaves_out(char32_t c) {
    if (c == 0x30FC || (c == 0x30A6 && (before_ == 'o' || before_ == 'u')) || (c == 0x30AA && before_ == 'o'))
        return true;
    // Reached only by characters that stay: after コ, a run of ウ is judged against the same o and
    // vanishes entirely.
    before_ = vowel_of(c);
    return false;
}

// Appends after what out already holds, with no vowel carried over from it. The input must not lie
// inside out, since the resize may move that buffer.
void append_without_long_vowels(const char* folded, size_t n, std::string& out) {
    size_t w = out.size();
    // Characters are only removed, so n bytes more are enough; the last resize cuts off what was
    // not used.
    out.resize(w + n);
    LongVowels long_vowels;
    for (size_t i = 0; i < n;) {
        size_t len = 0;
        const char32_t c = utf8::decode(folded + i, n - i, len);
        // A byte that starts no character decodes to kNone with length 1 and is copied unchanged.
        if (!long_vowels.leaves_out(c))
            for (size_t k = 0; k < len; ++k) out[w++] = folded[i + k];
        i += len;
    }
    out.resize(w);
}
