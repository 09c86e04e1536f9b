// The program's own texts, as the Shift-JIS (code page 932) bytes it writes.
#pragma once

#include <cstdio>
#include <string>

namespace msg {

// A message line as it is to be written, whatever the text it quotes held
// (an argument, an archive entry's name): control characters as \xHH, so
// that it stays one line.
inline std::string one_line(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c >= 0x20 && c != 0x7F) {
            out += static_cast<char>(c);
        } else {
            char hex[5];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// A diagnostic as the program writes it to standard error: its name, the
// text, a line feed.  Every diagnostic goes through here, and whatever it
// quotes from outside (a path, an address, a keyword, a server's words)
// reaches the terminal with its control characters shown, never obeyed.
inline std::string error_line(const std::string& text) { return "velmora: " + one_line(text) + "\n"; }
inline void error(const std::string& text) { fputs(error_line(text).c_str(), stderr); }

// "読み込み中・・・\r"; the loading message; its carriage return leaves the cursor on the line
constexpr char kLoading[] =
    "\x93\xC7\x82\xDD\x8D\x9E\x82\xDD\x92\x86\x81"
    "E\x81"
    "E\x81"
    "E\r";
// "                \r"; as wide as the loading message: it erases it
constexpr char kBlanking[] = "                \r";
// "キーワードを入力してください\n"
constexpr char kFirstPrompt[] =
    "\x83L\x81[\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\n";
// "キーワードを入力してください( end で終了  )\n"
constexpr char kSecondPrompt[] =
    "\x83L\x81[\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2( end "
    "\x82\xC5\x8FI\x97\xB9  )\n";
// " 件見つかりました。\n"; after the hit count
constexpr char kFound[] =
    " \x8C\x8F\x8C\xA9\x82\xC2\x82\xA9\x82\xE8\x82\xDC\x82\xB5\x82\xBD\x81"
    "B\n";
// "【"
constexpr char kOpen[] = "\x81y";
// "】"
constexpr char kClose[] = "\x81z";

}  // namespace msg
