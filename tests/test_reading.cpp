// From a hit to the work: each work's card row and address, the card
// page's download table, the XHTML text with its ruby, gaiji, headings,
// emphasis and indentation, and its layouts for a file and a terminal.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "catalogue/cards.h"
#include "catalogue/records.h"
#include "reading/card_page.h"
#include "reading/jisx0213.h"
#include "reading/layout.h"
#include "reading/xhtml.h"
#include "text/cp932.h"

namespace {

// UTF-8 text as the library's Shift_JIS files hold it.
std::string sjis(const std::string& utf8) {
    std::string out;
    // decode sets len to the number of bytes it read, and the loop's step uses it after the body
    // has run. So i moves on by whole characters, three bytes for a kana and one for an ASCII
    // letter.
    size_t len;
    for (size_t i = 0; i < utf8.size(); i += len)
        cp932::encode(utf8::decode(utf8.data() + i, utf8.size() - i, len), out);
    return out;
}

TEST(Cards, NamesPersonComparesWholeNamesWithoutBlanks) {
    struct Case {
        const char* names;
        const char* person;
        bool named;
    } cases[] = {
        {"佐々木 直次郎", "佐々木 直次郎", true},
        {"西郷 隆盛、山田 済斎", "山田 済斎", true},
        {"西郷 隆盛、山田 済斎", "西郷 隆盛", true},
        {" 森 鴎外　、森 林太郎", "森 鴎外", true},
        {"森 鴎外、森 林太郎", "森", false},
        {"", "ポー エドガー・アラン", false},
        {"佐々木 直次郎", "ポー エドガー・アラン", false},
        {"日本経済新聞社", "日本経済新聞社 ", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_person(sjis(c.names).c_str(), sjis(c.person).c_str()), c.named) << c.names << " / " << c.person;
    // "、" is 0x81 0x41: an 'A' after another lead byte is no comma.
    EXPECT_FALSE(names_person("\x88\x81\x41", "\x88"));
    // A missing list of names is taken as one that names nobody.
    EXPECT_FALSE(names_person(nullptr, "x"));
}

// IDs of one to six digits are padded with zeros to six, so "530" and "000530" give the same ID.
// An empty one, a seventh digit or anything but digits gives an empty string, not a shortened or
// partly read number.
TEST(Cards, WorkIdsAndAddresses) {
    EXPECT_EQ(work_id("530"), "000530");
    EXPECT_EQ(work_id("000530"), "000530");
    EXPECT_EQ(work_id("0"), "000000");
    EXPECT_EQ(work_id(""), "");
    EXPECT_EQ(work_id("1234567"), "");
    EXPECT_EQ(work_id("53a"), "");
    EXPECT_EQ(work_id("-1"), "");
    // The folder keeps its leading zeros while the card's number loses them: 000094 and 000530
    // give cards/000094/card530.html. An ID of zeros alone keeps one of them, so the name is card0
    // and not a bare "card".
    EXPECT_EQ(card_url("https://x/", "000094", "000530"), "https://x/cards/000094/card530.html");
    EXPECT_EQ(card_url("https://x/", "000001", "000000"), "https://x/cards/000001/card0.html");
    // Null and an empty string both choose the default address. One given without its closing
    // slash gets it, as card_url puts "cards/" straight after the base.
    EXPECT_EQ(library_base(nullptr), "https://www.aozora.gr.jp/");
    EXPECT_EQ(library_base(""), "https://www.aozora.gr.jp/");
    EXPECT_EQ(library_base("http://127.0.0.1:8000"), "http://127.0.0.1:8000/");
}

// A table of the catalogue's shape from lines of UTF-8 text.
struct Table {
    // The constructor joins the lines with CR LF in the library's encoding and loads them at once.
    // Row r of data0 is thus line r of the list passed in, with the label line as row 0.
    std::string text;
    RecordTable table;
    explicit Table(const std::vector<std::string>& lines) {
        for (const std::string& l : lines) text += sjis(l) + "\r\n";
        load_records(text, table);
    }
};

TEST(Cards, TheCardIsInTheAuthorsFolder) {
    const std::string labels =
        "人物ID,著者名,作品ID,作品名,仮名遣い種別,翻訳者名等,入力者名,校正者名,状態,状態の開始日,底本名,"
        "出版社名,入力に使用した版,校正に使用した版";
    // The translator's row first, as in the library's list; a co-written
    // work where every row's person is named: the first row.
    Table t(
        {labels, "000095,\"佐々木 直次郎\",000530,\"黒猫\",新字新仮名,\"佐々木 直次郎\",a,b,公開,1999-02-04,c,d,e,f",
         "000094,\"ポー エドガー・アラン\",000530,\"黒猫\",新字新仮名,\"佐々木 直次郎\",a,b,公開,1999-02-04,c,d,e,f",
         "000879,\"作者 一\",000092,\"糸の話\",新字新仮名,,a,b,公開,1997-11-10,c,d,e,f",
         "001320,\"西郷 隆盛\",000700,\"遺訓\",旧字旧仮名,\"西郷 隆盛、山田 済斎\",a,b,公開,2000-01-01,c,d,e,f",
         "001334,\"山田 済斎\",000700,\"遺訓\",旧字旧仮名,\"西郷 隆盛、山田 済斎\",a,b,公開,2000-01-01,c,d,e,f"});
    const CardIndex cards(t.table, "http://h/");
    // Work 000530 has two rows. The person of row 1 is also in its translator column, so row 2,
    // the author's, decides the folder, and both rows must give the same address.
    const std::string black_cat = "http://h/cards/000094/card530.html";
    EXPECT_EQ(cards.url(t.table.data0[1]), black_cat);
    EXPECT_EQ(cards.url(t.table.data0[2]), black_cat);
    EXPECT_EQ(cards.url(t.table.data0[3]), "http://h/cards/000879/card92.html");
    // In rows 4 and 5 each person is among the names in the translator column, so no row stands
    // out as the author's. The first of them, 001320, then serves for both.
    EXPECT_EQ(cards.url(t.table.data0[4]), "http://h/cards/001320/card700.html");
    EXPECT_EQ(cards.url(t.table.data0[5]), "http://h/cards/001320/card700.html");
    EXPECT_EQ(cards.url(t.table.data0[0]), "");  // the label line
    // One look-up, by the same rule.
    EXPECT_EQ(find_card_row(t.table, "000530"), t.table.data0[2]);
    EXPECT_EQ(find_card_row(t.table, "000700"), t.table.data0[4]);
    EXPECT_EQ(find_card_row(t.table, "000092"), t.table.data0[3]);
    EXPECT_EQ(find_card_row(t.table, "000531"), nullptr);
    EXPECT_EQ(find_card_row(t.table, "作品ID"), nullptr);  // never the label line
}

// IDs as the catalogue might hold them by mistake: each is its own key,
// as written, and keeps its card row.
TEST(Cards, OddWorkIdsAreKeptApart) {
    // Thirty digits are more than a 64-bit integer holds, so an ID turned into a number would
    // overflow or fall together with another one.
    const std::string long_id = "123456789012345678901234567890";
    // The rows, counted from the label line as 0: "530" and "000530" (1, 2), an ID with a letter
    // (3), an empty one (4), none at all (5), zeros (6), the long ID without and with leading
    // zeros (7, 8), an empty person ID (9), then works with several rows: 000011 (10 to 13),
    // 000016 (14, 15) and 000019 (16, 17).
    Table t({"人物ID,著者名,作品ID", "000001,甲,530,題", "000002,乙,000530,題", "000003,丙,53a,題", "000004,丁,\"\",題",
             "000005,戊", "000006,己,0000,題", "000007,庚," + long_id + ",題", "000008,辛,00" + long_id + ",題",
             "\"\",壬,000009,題", "000010,翻訳者,000011,題,新字新仮名,翻訳者", "000012,訳者,000011,題,新字新仮名,訳者",
             "000013,著者,000011,題,新字新仮名,訳者", "000014,著者二,000011,題,新字新仮名,訳者",
             "000015,訳者,000016,題,新字新仮名,訳者", "000017,著者,000016,題,新字新仮名,訳者", "000018,著者,000019,題",
             "000020,著者二,000019,題"});
    const CardIndex cards(t.table, "b/");
    // Rows 1 and 2 both end in card530 but keep their own folders, since their IDs are different
    // keys as written; 7 and 8 do likewise. An empty or absent work ID gives no address, while an
    // empty person ID leaves an empty folder. In rows 10 to 13 the first two persons are
    // translators, so 000013 in row 12 wins, and the second author after it changes nothing. Rows
    // 16 and 17 have no translator column, so the first row is taken.
    const std::string expected[] = {"",
                                    "b/cards/000001/card530.html",
                                    "b/cards/000002/card530.html",
                                    "b/cards/000003/card53a.html",
                                    "",
                                    "",
                                    "b/cards/000006/card0.html",
                                    "b/cards/000007/card" + long_id + ".html",
                                    "b/cards/000008/card" + long_id + ".html",
                                    "b/cards//card9.html",
                                    "b/cards/000013/card11.html",
                                    "b/cards/000013/card11.html",
                                    "b/cards/000013/card11.html",
                                    "b/cards/000013/card11.html",
                                    "b/cards/000017/card16.html",
                                    "b/cards/000017/card16.html",
                                    "b/cards/000018/card19.html",
                                    "b/cards/000018/card19.html"};
    // The loop below reads expected by row number, so a different count has to stop the test here
    // before it runs past the array.
    ASSERT_EQ(t.table.n_num, 18);
    for (int32_t r = 0; r < t.table.n_num; ++r) EXPECT_EQ(cards.url(t.table.data0[r]), sjis(expected[r])) << r;
    EXPECT_EQ(cards.url(t.table.data0[t.table.n_num]), "");  // the empty slot after the last
    EXPECT_EQ(find_card_row(t.table, "000011"), t.table.data0[12]);
    // The ID is looked up as written: row 1 holds "530", and row 2 with "000530" is another key.
    EXPECT_EQ(find_card_row(t.table, "530"), t.table.data0[1]);
}

// A cell is written plane-row-cell, so 1-87-71 is plane 1, row 87, cell 71. A code point in the
// note is used even when a page and line follow it. No character comes from a plane other than 1
// or 2, a row above 94 or a surrogate, and "11-1-1" must not be read as 1-1-1 from its second
// digit.
TEST(Gaiji, NotesNameACellOrACodePoint) {
    struct Case {
        const char* note;
        const char* character;
    } cases[] = {
        {"※(「特のへん＋廴＋聿」、第3水準1-87-71)", "犍"},
        {"※(「目＋匡」、第3水準1-88-81)", "\xE7\x9C\xB6"},  // U+7736
        {"※(「ほげ」、第4水準2-1-1)", "\xF0\xA0\x82\x89"},  // U+20089, beyond the BMP
        {"※(「口＋世」、U+546D、123-4)", "\xE5\x91\xAD"},
        {"※(「か゚」、1-4-87)", "\xE3\x81\x8B\xE3\x82\x9A"},  // two code points
        {"※(「二の字点」、1-2-22)", "\xE3\x80\xBB"},
        {"※(「ほげ」、123-4)", ""},  // a page and a line: no cell
        {"※(「ほげ」、3-1-1)", ""},  // no third plane
        {"※(「ほげ」、1-95-1)", ""},
        {"※(「ほげ」、11-1-1)", ""},
        {"※(「ほげ」、U+D800)", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(noted_character(c.note), c.character) << c.note;
}

// A card page shaped as the library's: EUC-JP, the download table's rows.
std::string card_page(const std::string& rows, bool table = true) {
    // The first table is a decoy: its link has the label of the XHTML file but the table lacks the
    // "download" class. A reader that took the first matching label on the page would return
    // decoy.html.
    std::string page =
        "<html lang=\"ja\">\n<head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=euc-jp\">"
        "<title>x</title></head><body>\n<table summary=\"x\"><tr><td><a "
        "href=\"./files/decoy.html\">XHTML\xA5\xD5\xA5\xA1"
        "\xA5\xA4\xA5\xEB</a></td></tr></table>\n";
    // Without the table the rows are left out as well, so the decoy is then the one link on the
    // page.
    if (table)
        page +=
            "<table border=\"1\" summary=\"x\" class=\"download\">\n<tr>\n    <th class=\"download\">x</th>\n</tr>\n" +
            rows + "</table>\n";
    return page + "</body></html>\n";
}

std::string row(const std::string& label, const std::string& href) {
    // The label is in the first cell and the link in the third, so the reader has to carry the
    // label across the cells of a row. White space and an image surround the label, as it does not
    // fill its cell alone.
    return "<tr bgcolor=\"white\">\n    <td><img src=\"../images/f1.png\" alt=\"x\">\n        " + label +
           "\n    </td>\n    <td>zip</td>\n    <td><a href=\"" + href + "\">n</a></td>\n</tr>";
}

// The labels are written as EUC-JP bytes, the page's encoding, and must not go through sjis().
const std::string kXhtmlLabel = "XHTML\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB";
const std::string kRubyZipLabel =
    "\xA5\xC6\xA5\xAD\xA5\xB9\xA5\xC8\xA5\xD5\xA5\xA1\xA5\xA4\xA5\xEB(\xA5\xEB\xA5\xD3\xA4\xA2\xA4\xEA)";

TEST(CardPage, TheDownloadTablesLinks) {
    // The middle row's label belongs to none of the three links, so its file must not turn up in
    // any of them. With no row for the plain text archive, text_zip stays empty.
    CardFiles f = read_card_page(card_page(row(kRubyZipLabel, "./files/92_ruby_1.zip") +
                                           row("\xA5\xA8\xA5\xAD", "./files/92.ebk") +
                                           row(kXhtmlLabel, "./files/92_100.html?x=1&amp;y=2")));
    EXPECT_TRUE(f.download_table);
    // The href is an attribute value, so "&amp;" in it is read as "&" before the link is used.
    EXPECT_EQ(f.xhtml, "./files/92_100.html?x=1&y=2");
    EXPECT_EQ(f.ruby_zip, "./files/92_ruby_1.zip");
    EXPECT_EQ(f.text_zip, "");

    // A table with just its heading row still counts as found, which tells a work without files
    // from a page that is no card. The joined strings are empty only if all three links are.
    f = read_card_page(card_page(""));
    EXPECT_TRUE(f.download_table);
    EXPECT_EQ(f.xhtml + f.ruby_zip + f.text_zip, "");

    f = read_card_page(card_page(row(kXhtmlLabel, "./files/1.html"), false));
    EXPECT_FALSE(f.download_table);
    EXPECT_EQ(f.xhtml, "");
    EXPECT_FALSE(read_card_page("<html><body>Not Found</body></html>").download_table);
    EXPECT_FALSE(read_card_page("").download_table);
}

// A link is resolved against the card's folder and has to stay on the card's host and port, or the
// result is empty. The card lies two folders deep, so four "../" stop at the root. Port 80001
// begins with the digits of 8000, so comparing the start of the text would not be enough.
TEST(CardPage, LinksResolvedAgainstTheCard) {
    const std::string card = "http://127.0.0.1:8000/cards/000879/card92.html";
    struct Case {
        const char* href;
        const char* url;
    } cases[] = {
        {"./files/92_100.html", "http://127.0.0.1:8000/cards/000879/files/92_100.html"},
        {"files/a.html", "http://127.0.0.1:8000/cards/000879/files/a.html"},
        {"../000094/files/b.html", "http://127.0.0.1:8000/cards/000094/files/b.html"},
        {"../../../../c.html", "http://127.0.0.1:8000/c.html"},
        {"/cards/1/files/d.html", "http://127.0.0.1:8000/cards/1/files/d.html"},
        {"http://127.0.0.1:8000/cards/1/e.html", "http://127.0.0.1:8000/cards/1/e.html"},
        {"http://elsewhere/cards/1/e.html", ""},
        {"http://127.0.0.1:80001/x", ""},
        {"//elsewhere/x", ""},
        {"javascript:alert(1)", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(resolve_link(card, c.href), c.url) << c.href;
    // The name is what follows the last slash. It is empty if that part is empty, is ".." or has a
    // blank in it.
    EXPECT_EQ(file_name("./files/92_100.html"), "92_100.html");
    EXPECT_EQ(file_name("./files/a b.html"), "");
    EXPECT_EQ(file_name("./files/.."), "");
    EXPECT_EQ(file_name("./files/"), "");
}

// An XHTML file shaped as the library's, its text given in UTF-8.
std::string xhtml(const std::string& main_text, const std::string& credits = "底本：「本」<br />\r\n") {
    // main_text goes in as it stands, so callers pass anything beyond ASCII through sjis() first.
    // The credits are taken as UTF-8 and converted here; converting either of them twice would
    // garble it.
    return sjis(
               "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML "
               "1.1//EN\"\r\n"
               "    \"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\" "
               "xml:lang=\"ja\" >\r\n<head>\r\n\t<title>作者 題</title>\r\n\t<script type=\"text/javascript\" "
               "src=\"../../x.js\"></script>\r\n</head>\r\n<body>\r\n<div class=\"metadata\">\r\n<h1 class=\"title\">題"
               "</h1>\r\n<h2 class=\"author\">作者</h2>\r\n<br />\r\n</div>\r\n<div id=\"contents\" "
               "style=\"display:none\"></div><div class=\"main_text\">") +
           main_text +
           sjis("</div>\r\n<div class=\"bibliographical_information\">\r\n<hr />\r\n<br />\r\n" + credits +
                "</div>\r\n<div class=\"notation_notes\">\r\n<hr />\r\n●表記について<br />\r\n</div>\r\n"
                "<div id=\"card\">\r\n<hr />\r\n<a href=\"JavaScript:goLibCard();\">●図書カード</a></div></body>\r\n"
                "</html>\r\n");
}

// Records the reader's calls in order as one string: text as it is, ruby as [base|reading], a
// change of emphasis as {marks} and a line end as LF. One comparison then checks both what was
// sent and when.
struct Events : TextSink {
    std::string out;
    void text(std::string_view s) override { out.append(s); }
    void ruby(std::string_view base, std::string_view reading) override {
        out += "[" + std::string(base) + "|" + std::string(reading) + "]";
    }
    void emphasis(unsigned marks) override { out += "{" + std::to_string(marks) + "}"; }
    void line_end() override { out += "\n"; }
};

// Runs a whole file through read_xhtml into a PlainLayout and returns the UTF-8 text. The report
// is copied out only when the caller passes a place for it.
std::string plain(const std::string& file, bool ruby = true, XhtmlReport* report = nullptr) {
    std::string out;
    PlainLayout layout(out);
    ReadingChoices choices;
    choices.ruby = ruby;
    const XhtmlReport r = read_xhtml(file, choices, layout);
    if (report) *report = r;
    return out;
}

// The note in alt names the cell, from which the reader gets the character 犍. The string is UTF-8,
// so it has to be joined to the text inside sjis(), not after it.
const std::string kGaiji =
    "<img src=\"../../../gaiji/1-87/1-87-71.png\" alt=\"※(「特のへん＋廴＋聿」、第3水準1-87-71)\" class=\"gaiji\" />";

TEST(Xhtml, TheWorkAsText) {
    const std::string main_text = sjis(
        "<br />\r\n<div class=\"jisage_3\" style=\"margin-left: 3em\"><h4 class=\"naka-midashi\"><a "
        "class=\"midashi_anchor\" id=\"midashi10\">一</a></h4></div>\r\n<br />\r\n"
        "　春の<ruby><rb>小猫</rb><rp>（</rp><rt>こねこ</rt><rp>）</rp></ruby>は<ruby><rb>" +
        kGaiji + "山</rb><rp>（</rp><rt>けんざん</rt><rp>）</rp></ruby>と" + kGaiji +
        "を。<br />\r\nA &amp; B &lt;c&gt; &#x3042;&#12354;&unknown; <em class=\"sesame_dot\">点</em>"
        "<em class=\"underline_solid\">線</em><br />\r\n<div class=\"jisage_2\" style=\"margin-left: 2em\">"
        "二行の<br />\r\n字下げ<br />\r\n</div>\r\n<img src=\"x.png\" alt=\"挿絵\" class=\"illustration\" />"
        "<div class=\"chitsuki_1\">（大正）</div>\r\n");
    XhtmlReport report;
    // Line ends come from <br /> and from blocks, not from the CR LF of the source. jisage_3 puts
    // three full-width spaces before the heading, and jisage_2 puts two before each of its lines;
    // its last <br /> and the end of the block make one line end together. 0x3042 is 12354, so
    // both references give あ, while an unknown entity stays as written. The illustration leaves
    // nothing, and emphasis does not show in plain text.
    EXPECT_EQ(plain(xhtml(main_text), true, &report),
              "題\n作者\n\n\n"
              "　　　一\n\n"
              "　春の小猫《こねこ》は犍山《けんざん》と犍を。\n"
              "A & B <c> ああ&unknown; 点線\n"
              "　　二行の\n　　字下げ\n"
              "（大正）\n"
              "\n底本：「本」\n");
    EXPECT_TRUE(report.well_formed);
    EXPECT_TRUE(report.main_text);
    // Without ruby the readings go together with their brackets; the base text, gaiji included,
    // and the line ends stay the same.
    EXPECT_EQ(plain(xhtml(main_text), false),
              "題\n作者\n\n\n　　　一\n\n　春の小猫は犍山と犍を。\nA & B <c> ああ&unknown; 点線\n"
              "　　二行の\n　　字下げ\n（大正）\n\n底本：「本」\n");
}

TEST(Xhtml, EmphasisAndRubyAsEvents) {
    Events events;
    read_xhtml(xhtml(sjis("あ<em class=\"sesame_dot\">い<ruby><rb>字</rb><rp>（</rp><rt>じ</rt><rp>）</rp></ruby></em>"
                          "<em class=\"underline_solid\">う</em>え<br />\r\n")),
               ReadingChoices(), events);
    // Sesame dots arrive as 1, an underline as 2 and the end of either as 0. The ruby falls
    // between {1} and {0}, so it is emphasised too, and its reading comes without the <rp>
    // brackets, which are left to the layout.
    EXPECT_EQ(events.out, "題\n作者\n\nあ{1}い[字|じ]{0}{2}う{0}え\n\n底本：「本」\n");
}

TEST(Xhtml, AGaijiTheOutputCannotShowIsItsNote) {
    std::string out;
    PlainLayout layout(out);
    ReadingChoices choices;
    // 犍 lies above this limit and 山 below it. The note therefore takes the place of the one
    // character within the ruby base, and the reading still follows the whole base.
    choices.shows = [](char32_t cp) { return cp < 0x7000; };
    read_xhtml(xhtml(sjis("<ruby><rb>" + kGaiji + "山</rb><rp>（</rp><rt>けんざん</rt><rp>）</rp></ruby><br />")),
               choices, layout);
    EXPECT_NE(out.find("※(「特のへん＋廴＋聿」、第3水準1-87-71)山《けんざん》\n"), std::string::npos) << out;
}

// The two flags are independent: a file may be well formed without a main text, as the empty one
// is, or have a main text and be broken. The class has to be "main_text" itself, so "main" does
// not count. The last case gives its length because a NUL byte in it would otherwise end the
// string.
TEST(Xhtml, BrokenFilesAreReadAsFarAsTheyGo) {
    struct Case {
        const char* what;
        std::string file;
        bool well_formed;
        bool main_text;
    } cases[] = {
        {"whole", xhtml("a<br />"), true, true},
        {"cut short", xhtml("a<br />").substr(0, 600), false, true},
        {"an end tag that closes nothing", xhtml("a</span><br />"), false, true},
        {"tags closed out of order", xhtml("<em><ruby>a</em></ruby>"), false, true},
        {"a tag never ended", xhtml("a<br"), false, true},
        {"no main text", sjis("<html><body><div class=\"main\">a</div></body></html>"), true, false},
        {"nothing", "", true, false},
        {"bytes", std::string("\x81<\x00\xFF&#99999999;&#x;<ruby><rt>", 30), false, false},
    };
    for (const Case& c : cases) {
        XhtmlReport report;
        plain(c.file, true, &report);
        EXPECT_EQ(report.well_formed, c.well_formed) << c.what;
        EXPECT_EQ(report.main_text, c.main_text) << c.what;
    }
    XhtmlReport report;
    // The first 600 bytes reach into the main text, so the title and author must still come out.
    // They take 12 bytes in UTF-8: 3 and 6 for the characters and three line feeds.
    EXPECT_EQ(plain(xhtml("a<br />").substr(0, 600), true, &report).substr(0, 12), "題\n作者\n\n");
}

TEST(Layout, DisplayWidths) {
    EXPECT_EQ(display_width('a'), 1);
    EXPECT_EQ(display_width(0x3042), 2);   // あ
    EXPECT_EQ(display_width(0x3000), 2);   // the ideographic space
    EXPECT_EQ(display_width(0xFF21), 2);   // Ａ
    EXPECT_EQ(display_width(0xFF71), 1);   // ｱ
    EXPECT_EQ(display_width(0x309A), 0);   // the combining semi-voiced mark
    EXPECT_EQ(display_width(0x22AB8), 2);  // beyond the BMP
}

// Feeds the events to a ScreenLayout and returns what it wrote. Text is held until its row is
// complete, so events that do not finish with line_end() can leave the last row out. As events is
// a plain function pointer, the lambdas passed here cannot capture anything.
std::string screen(int columns, bool escapes, bool cp932, void (*events)(TextSink&), size_t* rows = nullptr) {
    std::string out;
    ScreenLayout layout(out, columns, escapes, cp932);
    events(layout);
    if (rows) *rows = layout.rows();
    return out;
}

TEST(Layout, RowsOfTheTerminalsWidth) {
    size_t rows;
    // Ten columns: five wide characters a row; the ruby group goes whole
    // to the next row.
    EXPECT_EQ(screen(
                  10, false, false,
                  [](TextSink& s) {
                      s.text("あいうえおかき");
                      // The group is 14 columns wide: 4 for the base, 6 for the reading and 2 for
                      // each bracket. It does not fit after かき, nor in one row of 10, so it starts
                      // a new row and runs over two, and "ab" begins another.
                      s.ruby("漢字", "かんじ");
                      s.text("ab");
                      s.line_end();
                      s.line_end();
                  },
                  &rows),
              "あいうえお\nかき\n漢字《かんじ》\nab\n\n");
    // あいうえお, かき, two for the group, "ab" and the empty line make six. The count includes the row
    // the terminal wraps by itself, for which the text has no line feed.
    EXPECT_EQ(rows, 6u);  // the group takes two rows
    // A group wider than a row has one of its own; a wide character never
    // straddles two; a combining mark stays with its character.
    EXPECT_EQ(screen(4, false, false,
                     [](TextSink& s) {
                         // "abc" leaves one of the four columns free and あ needs two, so あ moves
                         // to the next row and the free column stays empty.
                         s.text("abcあ");
                         s.ruby("漢", "かん");
                         s.text("か\xE3\x82\x9A");
                         s.line_end();
                     }),
              "abc\nあ\n漢《かん》\nか\xE3\x82\x9A\n");
    EXPECT_EQ(screen(5, false, false,
                     [](TextSink& s) {
                         // Here 3 + 2 columns fill the row of five exactly, so あ stays and い is
                         // the first to move.
                         s.text("abcあい");
                         s.line_end();
                     }),
              "abcあ\nい\n");
    // Emphasis as SGR, closed at each row's end and opened again.
    EXPECT_EQ(screen(3, true, false,
                     [](TextSink& s) {
                         s.text("a");
                         s.emphasis(kBold);
                         s.text("bcd");
                         // Going from bold to underline first resets with 0 and then sets 4, or
                         // the "e" would be bold as well. No row break falls here: "d", "e" and
                         // "f" fill the second row of three columns.
                         s.emphasis(kUnderline);
                         s.text("e");
                         s.emphasis(0);
                         s.text("f");
                         s.line_end();
                     }),
              "a\x1b[1m"
              "bc\x1b[0m\n\x1b[1m"
              "d\x1b[0m\x1b[4m"
              "e\x1b[0m"
              "f\n");
    // For a code page 932 terminal: its bytes, and "?" for what it lacks.
    EXPECT_EQ(screen(80, false, false, [](TextSink& s) { s.text("a"); }), "");
    EXPECT_EQ(screen(80, false, true,
                     [](TextSink& s) {
                         // The second character is four bytes of UTF-8 but gives a single "?", as
                         // the replacement is made by character and not by byte.
                         s.text("あ\xF0\xA2\xAA\xB8");
                         s.line_end();
                     }),
              "\x82\xA0?\n");
}

}  // namespace
