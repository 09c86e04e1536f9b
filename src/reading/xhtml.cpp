/*
 * Turns the marked-up bytes into a flow of sink events, holding only a stack of open elements, the
 * state they put in force and the ruby being gathered. Each start tag that can have content is
 * pushed with what it changes; closing pops it and takes that back, whether its own end tag, an
 * outer one or the end of input closes it. Text reaches the sink only inside a recognised section
 * and outside skipped elements. Ruby is the exception to direct output: its base and reading are
 * buffered until the element closes, then sent as one event.
 */
#include "reading/xhtml.h"

#include <vector>

#include "reading/jisx0213.h"
#include "reading/markup.h"
#include "text/cp932.h"

namespace {

// Shift_JIS (as code page 932) text with its character references to
// UTF-8, line breaks of the file dropped: lines end where the markup says.
void append_text(std::string_view bytes, std::string& out) {
    decode_entities(
        bytes,
        [&](std::string_view s) {
            for (size_t i = 0; i < s.size();) {
                const unsigned char c = static_cast<unsigned char>(s[i]);
                // Only the first byte of a character is tested here, because a trail byte may also
                // be below 0x80; stepping by the decoded length keeps the loop on character
                // starts.
                if (c < 0x80) {
                    if (c != '\r' && c != '\n') out += static_cast<char>(c);
                    ++i;
                    continue;
                }
                size_t len;
                utf8::encode(cp932::decode(s.data() + i, s.size() - i, len), out);
                i += len;
            }
        },
        [&](char32_t cp) { utf8::encode(cp, out); });
}

// What the reader knows of each open element.
struct Open {
    std::string name;
    enum Section { none, metadata, main_text, credits } section = none;  // a part of the file that is shown
    bool block = false;                                                  // its content starts and ends lines
    bool skipped = false;                                                // never shown: rp, script, style
    bool ruby = false, reading = false;                                  // ruby, rt
    int indent = -1;                                                     // jisage_N: N
    unsigned marks = 0;                                                  // emphasis it adds
};

// The substring tests also accept longer names that end in "midashi", such as
// "dogyo-naka-midashi", inside the list or at its end.
bool heading_class(std::string_view classes) {
    return has_class(classes, "o-midashi") || has_class(classes, "naka-midashi") || has_class(classes, "ko-midashi") ||
           classes.find("midashi ") != std::string_view::npos ||
           (classes.size() > 7 && classes.substr(classes.size() - 7) == "midashi");
}

// N of a class jisage_N among `classes`, or -1.
int indentation(std::string_view classes) {
    const size_t at = classes.find("jisage_");
    // The match must start a class name, so "xjisage_2" gives -1.
    if (at == std::string_view::npos || (at > 0 && classes[at - 1] != ' ')) return -1;
    int n = 0;
    size_t p = at + 7, digits = 0;
    // Three digits at most keep n within 999, so it cannot overflow: "jisage_12" gives 12,
    // "jisage_1234" gives 123.
    while (p < classes.size() && classes[p] >= '0' && classes[p] <= '9' && digits < 3) {
        n = n * 10 + (classes[p++] - '0');
        ++digits;
    }
    return digits ? n : -1;
}

unsigned emphasis_of(std::string_view name, std::string_view classes) {
    if (name == "em") {
        // Matched as a substring, so a class such as "underline_solid" counts too; an em with
        // neither word is bold.
        if (classes.find("underline") != std::string_view::npos || classes.find("overline") != std::string_view::npos)
            return kUnderline;
        return kBold;
    }
    if (name == "strong" || name == "b" || has_class(classes, "futoji")) return kBold;
    return 0;
}

class Reader {
public:
    Reader(const ReadingChoices& choices, TextSink& sink) : choices_(choices), sink_(sink) {}

    XhtmlReport read(std::string_view bytes) {
        MarkupReader markup(bytes);
        Token token;
        for (markup.next(token); token.kind != Token::done; markup.next(token)) {
            switch (token.kind) {
                case Token::characters:
                    if (shown()) {
                        std::string text;
                        append_text(token.text, text);
                        add(text);
                    }
                    break;
                case Token::start:
                    start(token);
                    break;
                case Token::end:
                    end(token.name);
                    break;
                default:
                    break;
            }
        }
        // Checked before the unwinding below, which empties the stack and would hide the unclosed
        // elements.
        if (!open_.empty() || markup.broken()) report_.well_formed = false;
        while (!open_.empty()) close_top();
        if (line_open_) sink_.line_end();
        return report_;
    }

private:
    bool shown() const { return section_ != Open::none && skipping_ == 0; }

    // Text of the current line (or of the ruby being gathered).
    void add(std::string_view text) {
        if (text.empty()) return;
        // Ruby text opens no line yet; close_top does that when it sends the pair.
        if (in_ruby_) {
            (in_reading_ ? reading_ : base_).append(text);
            return;
        }
        begin_line();
        sink_.text(text);
    }

    // Called when there is something to write, so a block without text leaves no line. The
    // innermost indentation replaces the outer ones rather than adding to them: jisage_2 inside
    // jisage_4 gives two spaces, and jisage_0 gives none.
    void begin_line() {
        if (line_open_) return;
        line_open_ = true;
        int indent = -1;
        for (const Open& o : open_)
            if (o.indent >= 0) indent = o.indent;
        if (indent > 0) sink_.text(indentation_spaces(indent));
    }

    void end_line_if_open() {
        if (!line_open_) return;
        sink_.line_end();
        line_open_ = false;
    }

    // Recomputed from the whole stack, so closing a bold element inside another bold one changes
    // nothing and the sink is not called.
    void set_marks() {
        unsigned marks = 0;
        for (const Open& o : open_) marks |= o.marks;
        if (marks != marks_) {
            marks_ = marks;
            sink_.emphasis(marks);
        }
    }

    void gaiji(std::string_view attrs) {
        bool found;
        std::string note;
        append_text(attribute(attrs, "alt", found), note);
        std::string character = noted_character(note);
        // One character the output cannot show rejects the whole sequence, and the note is used
        // instead.
        if (!character.empty() && choices_.shows) {
            size_t len;
            for (size_t i = 0; i < character.size(); i += len)
                if (!choices_.shows(utf8::decode(character.data() + i, character.size() - i, len))) {
                    character.clear();
                    break;
                }
        }
        // A note holding markup is no note: the gaiji mark alone stands in.
        if (character.empty() && note.find('<') != std::string::npos) note = "\xE2\x80\xBB";  // ※
        add(character.empty() ? note : character);
    }

    void start(const Token& token) {
        bool found;
        const std::string_view classes = attribute(token.attrs, "class", found);
        const std::string_view name = token.name;
        const unsigned flags = element_flags(name);
        if (name == "img") {
            if (shown() && has_class(classes, "gaiji")) gaiji(token.attrs);
            return;
        }
        if (name == "br") {
            if (shown() && !in_ruby_) {
                // Opening the line first makes a br on an empty line produce an empty line;
                // without it a second br in a row would vanish.
                begin_line();
                end_line_if_open();
            }
            return;
        }
        // No end tag will come for these, so pushing them would leave them open and spoil the
        // nesting.
        if (token.closed || (flags & kVoidElement)) return;
        Open o;
        o.name = token.name;
        o.ruby = name == "ruby";
        o.reading = name == "rt";
        // A section is taken only when none is open, so a div nested in the main text cannot
        // switch it, and only the div that opened the section ends it.
        if (name == "div" && section_ == Open::none) {
            o.section = has_class(classes, "metadata")                      ? Open::metadata
                        : has_class(classes, "main_text")                   ? Open::main_text
                        : has_class(classes, "bibliographical_information") ? Open::credits
                                                                            : Open::none;
            if (o.section == Open::main_text) report_.main_text = true;
            if (o.section != Open::none) section_ = o.section;
        }
        o.skipped = flags & kSkippedElement;
        o.block = (flags & kBlockElement) || (!classes.empty() && heading_class(classes));
        o.indent = classes.empty() ? -1 : indentation(classes);
        o.marks = emphasis_of(name, classes);
        // Counted before the tests of shown() below, so a skipped element neither ends the line
        // nor starts a ruby.
        if (o.skipped) ++skipping_;
        if (shown() && o.block && !in_ruby_) end_line_if_open();
        if (o.ruby && shown() && !in_ruby_) {
            in_ruby_ = true;
            in_reading_ = false;
            base_.clear();
            reading_.clear();
        }
        if (o.reading && in_ruby_) in_reading_ = true;
        open_.push_back(std::move(o));
        // Must follow the push, since set_marks reads the stack. Inside ruby the text is still
        // buffered, and a change sent now would reach the sink ahead of the base it belongs to.
        if (shown() && open_.back().marks && !in_ruby_) set_marks();
    }

    void end(const std::string& name) {
        // Closes what the tag closes; a tag that closes nothing open is
        // dropped, and one that skips open elements closes them too.
        size_t k = open_.size();
        while (k > 0 && open_[k - 1].name != name) --k;
        // k is the match's position counted from 1. With div, p, em open, an end tag for p gives k
        // = 2 against a size of 3: the file is marked ill-formed, and em and p are closed.
        if (k == 0 || k != open_.size()) report_.well_formed = false;
        if (k == 0) return;
        while (open_.size() >= k) close_top();
    }

    void close_top() {
        const Open o = std::move(open_.back());
        // Taken before the pop alters the state: a skipped element still counts as hidden here, so
        // its closing does not end the line around it.
        const bool was_shown = shown();
        open_.pop_back();
        if (o.skipped) --skipping_;
        if (o.reading && in_ruby_) in_reading_ = false;
        // Sent before the marks and the line end below, so the ruby still falls under the emphasis
        // and on the line it was written in.
        if (o.ruby && in_ruby_) {
            in_ruby_ = false;
            if (!base_.empty() || !reading_.empty()) {
                begin_line();
                if (choices_.ruby && !reading_.empty())
                    sink_.ruby(base_, reading_);
                else
                    sink_.text(base_);
            }
        }
        if (o.marks && was_shown) set_marks();
        if (o.block && was_shown) end_line_if_open();
        if (o.section != Open::none) {
            end_line_if_open();
            section_ = Open::none;
        }
    }

    const ReadingChoices& choices_;
    TextSink& sink_;
    XhtmlReport report_;
    std::vector<Open> open_;
    Open::Section section_ = Open::none;
    // A count rather than a flag, since skipped elements can nest.
    int skipping_ = 0;
    bool line_open_ = false;
    // The marks last given to the sink; starting at 0, nothing is sent until some emphasis opens.
    unsigned marks_ = 0;
    bool in_ruby_ = false, in_reading_ = false;
    std::string base_, reading_;
};

}  // namespace

// Each space is three bytes, so 2 gives six; zero or a negative n gives an empty string.
std::string indentation_spaces(int n) {
    std::string spaces;
    for (int i = 0; i < n; ++i) spaces += "\xE3\x80\x80";
    return spaces;
}

// A new Reader for each call, because its state and report are not reset between reads.
XhtmlReport read_xhtml(std::string_view bytes, const ReadingChoices& choices, TextSink& sink) {
    return Reader(choices, sink).read(bytes);
}
