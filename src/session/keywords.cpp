#include "session/keywords.h"

#include "text/chars.h"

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
    while (c != EOF && ascii::is_space(c));
    if (c == EOF) return false;
    keyword.clear();
    do {
        keyword.push_back(static_cast<char>(c));
        c = get();
    } while (c != EOF && !ascii::is_space(c));
    return true;
}

bool KeywordReader::next_line(std::vector<std::string>& keywords) {
    keywords.clear();
    std::string keyword;
    for (;;) {
        const int c = get();
        if (c == EOF || ascii::is_space(c)) {
            if (!keyword.empty()) keywords.push_back(std::move(keyword));
            keyword.clear();
            if (c == EOF || (c == '\n' && !keywords.empty())) return !keywords.empty();
        } else {
            keyword.push_back(static_cast<char>(c));
        }
    }
}

bool is_end(const std::string& keyword) {
    return keyword.size() == 3 && (keyword[0] | 0x20) == 'e' && (keyword[1] | 0x20) == 'n' &&
           (keyword[2] | 0x20) == 'd';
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

KeywordReader argument_reader(const std::vector<std::string>& args) {
    return KeywordReader(nullptr, std::make_unique<ArgumentText>(args));
}
