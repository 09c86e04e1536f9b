#include "dialogue.h"

#include "messages.h"
#include "search.h"

namespace {
bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The keyword in CP932, or false (keyword unchanged) if any character of it
// has no CP932 form: a keyword with a guessed character would search and
// log something the user did not type.
bool to_cp932(platform::TextConverter& typed, std::string& keyword) {
    std::string cp932;
    size_t marks = typed.convert(keyword.data(), keyword.size(), cp932);
    marks += typed.finish(cp932);
    if (marks) return false;
    keyword.swap(cp932);
    return true;
}

void report_unconvertible(const std::string& keyword) {
    platform::write_typed_error("velmora: \"" + keyword +
                                "\" has a character that Shift-JIS (CP932) cannot hold; it is neither searched nor logged\n");
}
}  // namespace

int KeywordReader::get_typed() {
    while (typed_at_ == typed_.size()) {
        typed_.clear();
        typed_at_ = 0;
        if (ended_ || !console_->read(typed_)) {
            ended_ = true;  // the console is not asked again once it has ended
            return EOF;
        }
    }
    return static_cast<unsigned char>(typed_[typed_at_++]);
}

bool KeywordReader::next(std::string& keyword) {
    int c;
    do c = get();
    while (c != EOF && is_space(c));
    if (c == EOF) return false;
    keyword.clear();
    do {
        keyword.push_back(static_cast<char>(c));
        c = get();
    } while (c != EOF && !is_space(c));
    return true;
}

bool is_end(const std::string& keyword) {
    return keyword.size() == 3 && (keyword[0] | 0x20) == 'e' && (keyword[1] | 0x20) == 'n' &&
           (keyword[2] | 0x20) == 'd';
}

void run_dialogue(KeywordReader& reader, const RecordTable& table, CConsole& cnsl, Output& console,
                  Output* transcript, platform::TextConverter* typed) {
    console.write(msg::kFirstPrompt);
    std::string LineStr;
    for (;;) {
        console.flush();  // the prompt is on the screen before the wait
        // and the transcript on disk: an interrupt during the wait or the
        // next report leaves every report before it whole in log.txt.
        if (transcript) transcript->flush();
        if (!reader.next(LineStr)) return;
        if (typed && !to_cp932(*typed, LineStr)) {
            report_unconvertible(LineStr);
        } else {
            if (transcript) {
                transcript->write(LineStr);
                transcript->write("\n");
            }
            if (is_end(LineStr)) return;
            search_and_report(table, LineStr, cnsl, console, transcript);
        }
        console.write(msg::kSecondPrompt);
    }
}
