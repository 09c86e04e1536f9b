// The folding of the loose search, as a table of texts that fold alike
// (each case read in both directions) and of texts that must stay apart.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "sj.h"
#include "text/chars.h"
#include "text/cp932.h"
#include "text/fold.h"
#include "text/fold_table.h"

namespace {

struct Case {
    const char* kind;
    const char* a;
    const char* b;
};

const Case kAlike[] = {
    {"ASCII case", "Noriko", "noriko"},
    {"ASCII case", "ID", "id"},
    {"full-width Latin", "ＩＤ", "id"},
    {"full-width Latin", "ｎｏｒｉｋｏ", "NORIKO"},
    {"full-width digits", "２０２４", "2024"},
    {"Greek case", "ΑΒΓ", "αβγ"},
    {"Greek final sigma", "ΟΔΥΣΣΕΥΣ", "οδυσσευς"},
    {"Cyrillic case", "ЖИЗНЬ", "жизнь"},
    {"half-width katakana", "ﾄﾞｽﾄｴﾌｽｷｰ", "ドストエフスキー"},
    {"half-width semi-voiced", "ﾎﾟｰ", "ポー"},
    {"half-width voiced iteration", "ｳﾞｧ", "ヴァ"},
    {"hiragana and katakana", "らしょうもん", "ラショウモン"},
    {"hiragana and katakana", "がっこう", "ガッコウ"},
    {"iteration marks", "いすゞ", "イスヾ"},
    {"iteration marks", "こゝろ", "コヽロ"},
    {"vu", "ゔ", "ヴ"},
    {"spacing voiced mark", "か゛", "ガ"},
    {"combining voiced mark", "か\u3099", "が"},
    {"white space", "芥川竜之介", "芥川 竜之介"},
    {"ideographic space", "芥川竜之介", "芥川　竜之介"},
    {"tab and line ends", "a b", "a\tb\r\n"},
    {"name separator", "エドガーアランポー", "エドガー・アラン・ポー"},
    {"half-width separator", "エドガーアラン", "ｴﾄﾞｶﾞｰ･ｱﾗﾝ"},
    {"龍/竜", "芥川龍之介", "芥川竜之介"},
    {"澤/沢", "宮澤賢治", "宮沢賢治"},
    {"國/国", "國", "国"},
    {"學/学", "學", "学"},
    {"齋/斎", "齋藤", "斎藤"},
    {"邊/辺", "渡邊", "渡辺"},
    {"邉/辺", "渡邉", "渡辺"},
    {"櫻/桜", "櫻", "桜"},
    {"廣/広", "廣", "広"},
    {"濱/浜", "濱", "浜"},
    {"惠/恵", "惠", "恵"},
    {"眞/真", "眞", "真"},
    {"髙/高", "髙", "高"},
    {"﨑/崎", "山﨑", "山崎"},
    {"鷗/鴎", "森鷗外", "森鴎外"},
    {"compatibility ideograph", "\uFA19", "神"},
    {"small and large kana", "ツ", "ッ"},
    {"small and large kana", "チエホフ", "チェホフ"},
    {"small hiragana and large katakana", "ぁぃぅぇぉゃゅょゎっ", "アイウエオヤユヨワツ"},
    {"half-width small kana", "ｧｯｬ", "アツヤ"},
    {"small ka and ke", "ヵヶ", "カケ"},
    {"long-vowel mark ignored", "チェーホフ", "チエホフ"},
    {"half-width long-vowel mark ignored", "ﾁｪｰﾎﾌ", "チエホフ"},
    {"long-vowel mark ignored", "シェークスピア", "シェクスピア"},
};

const Case kApart[] = {
    {"different letters", "a", "b"},
    {"voiced and unvoiced", "カ", "ガ"},
    {"half-width voiced and unvoiced", "ｶ", "ｶﾞ"},
    {"semi-voiced and voiced", "パ", "バ"},
    {"two common kanji the variant data links", "着", "著"},
    {"two common kanji the variant data links", "崎", "埼"},
    {"two common kanji the variant data links", "斉", "斎"},
    {"one simplification of two characters", "後", "后"},
    {"one simplification of two characters", "発", "髪"},
    {"long vowel and hyphen", "ー", "-"},
};

TEST(Fold, Alike) {
    for (const Case& c : kAlike) {
        EXPECT_EQ(fold_utf8(c.a), fold_utf8(c.b)) << c.kind << ": " << c.a << " / " << c.b;
        EXPECT_FALSE(fold_utf8(c.a).empty()) << c.kind;
    }
}

TEST(Fold, Apart) {
    for (const Case& c : kApart) EXPECT_NE(fold_utf8(c.a), fold_utf8(c.b)) << c.kind << ": " << c.a << " / " << c.b;
}

// Folding twice changes nothing: each class has one representative.
TEST(Fold, Idempotent) {
    for (const Case& c : kAlike) EXPECT_EQ(fold_utf8(fold_utf8(c.a)), fold_utf8(c.a)) << c.kind;
}

TEST(Fold, ToNothing) {
    for (const char* text : {"", " ", "　", "・", "･", " ・ ･　\t", "ー", "ｰ"}) EXPECT_EQ(fold_utf8(text), "") << text;
}

// A voiced mark joins only the kana right before it.
TEST(Fold, MarkAfterSpaceStaysAMark) {
    EXPECT_NE(fold_utf8("ｶ ﾞ"), fold_utf8("ガ"));
    EXPECT_EQ(fold_utf8("ｶ ﾞ"), "カ\u3099");
}

// Where each folded character came from, in the source's bytes.
TEST(Fold, Spans) {
    std::string out;
    std::vector<FoldSpan> spans;
    Folder folder(out, &spans);
    const char32_t text[] = {U'ｶ', U'ﾞ', U' ', U'A'};
    const uint32_t at[] = {0, 1, 2, 3, 4};
    for (int i = 0; i < 4; ++i) folder.put(text[i], at[i], at[i + 1]);
    folder.finish();
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_EQ(spans[0].folded, 0u);
    EXPECT_EQ(spans[0].begin, 0u);
    EXPECT_EQ(spans[0].end, 2u);  // the mark joined the letter
    EXPECT_EQ(spans[1].folded, 3u);
    EXPECT_EQ(spans[1].begin, 3u);
    EXPECT_EQ(out, "ガa");
}

// A catalogue's values folded one after another, each ended by a line
// feed, as each folds alone: the IDs and dates that start with digits or
// punctuation, and what follows such a start (capitals, kana, a mark that
// must not join a digit, nor a value before it).
TEST(Fold, CatalogueValuesAsEachAlone) {
    std::vector<std::string> values = {
        "2013-09-20", "001257", "",  "1ﾞ",   "ﾞ",      "12ABC", "2010（平成22）年2月23日", " 12", "@ﾟ", "9ﾄﾞｽﾄｴﾌｽｷｰ",
        "ｶ",          "ﾞ",      "0", "AB12", "12　34", "3ｰ4"};
    values.emplace_back();
    for (char c = '!'; c <= '@'; ++c) values.back() += c;  // each byte that folds to itself there
    values.back() += 'Z';
    std::string all, expected;
    Folder folder(all);
    for (const std::string& v : values) {
        const std::string text = sj(v);
        folder.put_cp932_value(text.c_str(), text.size());
        expected += fold_cp932(text.data(), text.size()) + "\n";
    }
    folder.finish();
    EXPECT_EQ(all, expected);
}

}  // namespace

// The table of what each CP932 code folds to, made at build time, says
// what decoding the code and folding its character at run time say.
TEST(Fold, CodeTableAsDecodingAndFolding) {
    auto expect = [](size_t index, const char* bytes, size_t n) {
        size_t len;
        const char32_t c = cp932::decode(bytes, n, len);
        const char32_t folded = fold_char(c == cp932::kNone || len != n ? 0xFFFD : c);
        std::string form;
        if (folded) utf8::encode(folded, form);
        const CodeFold& f = kCodeFolds[index];
        EXPECT_EQ(f.folded, folded) << std::hex << index;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.form), f.len), form) << std::hex << index;
        EXPECT_EQ(f.special, !folded || folded == 0x3099 || folded == 0x309A) << std::hex << index;
    };
    for (unsigned code = 0; code < 0x100; ++code) {
        const char byte[1] = {static_cast<char>(code)};
        expect(code, byte, 1);
        for (unsigned trail = 0x40; cp932::is_lead(code) && trail <= 0xFC; ++trail) {
            const char pair[2] = {static_cast<char>(code), static_cast<char>(trail)};
            expect(code_fold_index(code, trail), pair, 2);
        }
    }
}
