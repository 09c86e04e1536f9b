#include "dialogue.h"

#include "messages.h"
#include "search.h"

namespace {
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
}  // namespace

bool KeywordReader::next(std::string& keyword) {
    int c;
    do c = getc(in_);
    while (c != EOF && is_space(c));
    if (c == EOF) return false;
    keyword.clear();
    do {
        keyword.push_back(static_cast<char>(c));
        c = getc(in_);
    } while (c != EOF && !is_space(c));
    return true;
}

bool is_end(const std::string& keyword) {
    return keyword.size() == 3 && (keyword[0] | 0x20) == 'e' && (keyword[1] | 0x20) == 'n' &&
           (keyword[2] | 0x20) == 'd';
}

void run_dialogue(KeywordReader& reader, const RecordTable& table, CConsole& cnsl, Output& console,
                  Output* transcript) {
    console.write(msg::kFirstPrompt);
    std::string LineStr;
    for (;;) {
        console.flush();  // the prompt is on the screen before the wait
        if (!reader.next(LineStr)) return;
        if (transcript) {
            transcript->write(LineStr);
            transcript->write("\n");
        }
        if (is_end(LineStr)) return;
        search_and_report(table, LineStr, cnsl, console, transcript);
        console.write(msg::kSecondPrompt);
    }
}
