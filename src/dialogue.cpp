#include "dialogue.h"

#include "messages.h"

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

// Well-formed UTF-8: no stray or missing continuation byte, no overlong
// form, surrogate or code point beyond U+10FFFF.
bool is_utf8(const std::string& text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const auto* const end = s + text.size();
    while (s < end) {
        const unsigned c = *s++;
        if (c < 0x80) continue;
        int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        if (more < 0 || end - s < more) return false;
        // The second byte's range, narrower after E0, ED, F0 and F4.
        const unsigned lo = c == 0xE0 ? 0xA0 : c == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = c == 0xED ? 0x9F : c == 0xF4 ? 0x8F : 0xBF;
        if (*s < lo || *s > hi) return false;
        while (more--)
            if ((*s++ & 0xC0) != 0x80) return false;
    }
    return true;
}

void report_unconvertible(const std::string& keyword, platform::Encoding encoding) {
    const char* why = encoding == platform::Encoding::utf8 && !is_utf8(keyword)
                          ? "\" is not UTF-8 text; it is neither searched nor logged\n"
                          : "\" has a character that Shift-JIS (CP932) cannot hold; it is neither searched nor logged\n";
    platform::write_typed_error("velmora: \"" + keyword + why);
}

// One keyword as typed: converted, logged, then searched unless it ends
// the run.  False when it does.
bool take_keyword(std::string& keyword, const Session& s) {
    if (s.typed.converter && !to_cp932(*s.typed.converter, keyword)) {
        report_unconvertible(keyword, s.typed.encoding);
        return true;
    }
    if (s.transcript) {
        s.transcript->write(keyword);
        s.transcript->write("\n");
    }
    if (is_end(keyword)) return false;
    Query query = s.shape;
    query.keywords.assign(1, keyword);
    search(s.table, query, s.report);
    return true;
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

void run_dialogue(KeywordReader& reader, const Session& session) {
    Output& console = session.console;
    console.write(msg::kFirstPrompt);
    std::string LineStr;
    for (;;) {
        console.flush();  // the prompt is on the screen before the wait
        // and the transcript on disk: an interrupt during the wait or the
        // next report leaves every report before it whole in log.txt.
        if (session.transcript) session.transcript->flush();
        if (!reader.next(LineStr) || !take_keyword(LineStr, session)) return;
        console.write(msg::kSecondPrompt);
    }
}

namespace {
// The arguments one after another, each ended by a blank, as if typed on
// one line: split as typed text is, so "夏目 漱石" is two keywords and a
// blank argument none.
class ArgumentText : public platform::TextSource {
public:
    explicit ArgumentText(const std::vector<std::string>& args) : args_(args) {}
    bool read(std::string& text) override {
        if (next_ == args_.size()) return false;
        text += args_[next_++];
        text += ' ';
        return true;
    }

private:
    const std::vector<std::string>& args_;
    size_t next_ = 0;
};
}  // namespace

void search_keywords(const std::vector<std::string>& args, const Session& session) {
    KeywordReader reader(nullptr, std::make_unique<ArgumentText>(args));
    std::string keyword;
    while (reader.next(keyword) && take_keyword(keyword, session)) {
    }
}
