/*
 * Turns the library's Shift_JIS notation into calls on a TextSink. The bytes are cut into lines,
 * the block between the first two hyphen rules is dropped, and the other lines go as UTF-8 through
 * one Line object. Line collects plain text in pending_ and hands it on when a ruby group or the
 * line's end comes, so the sink gets text and ruby in source order. The per-line state is reset at
 * the end of each read, which lets the same object serve the whole text.
 */
#include "reading/aozora_text.h"

#include <string>

#include "reading/jisx0213.h"
#include "text/cp932.h"

namespace {

// UTF-8 bytes, so they can be compared only with a line that utf8_of has converted. A match can't
// begin inside another character, because a lead byte never looks like a continuation byte.
constexpr std::string_view kNoteOpen = "\xEF\xBC\xBB\xEF\xBC\x83";            // ［＃
constexpr std::string_view kNoteClose = "\xEF\xBC\xBD";                       // ］
constexpr std::string_view kGaijiMark = "\xE2\x80\xBB";                       // ※
constexpr std::string_view kRubyOpen = "\xE3\x80\x8A";                        // 《
constexpr std::string_view kRubyClose = "\xE3\x80\x8B";                       // 》
constexpr std::string_view kRubyStart = "\xEF\xBD\x9C";                       // ｜
constexpr std::string_view kIndent = "\xE5\xAD\x97\xE4\xB8\x8B\xE3\x81\x92";  // 字下げ

std::string utf8_of(std::string_view sjis) {
    std::string out;
    for (size_t i = 0; i < sjis.size();) {
        size_t len;
        utf8::encode(cp932::decode(sjis.data() + i, sjis.size() - i, len), out);
        // Progress rests on decode setting len to at least one byte for each character.
        i += len;
    }
    return out;
}

// Kanji, and the marks that go with them in a ruby's base (々, 〆, ヶ).
bool kanji(char32_t cp) {
    return (cp >= 0x4E00 && cp <= 0x9FFF) || (cp >= 0x3400 && cp <= 0x4DBF) || (cp >= 0x20000 && cp <= 0x3FFFF) ||
           (cp >= 0xF900 && cp <= 0xFAFF) || cp == 0x3005 || cp == 0x3006 || cp == 0x30F6;
}

// N of a note "Ｎ字下げ" (digits full-width or not), or -1.
int indentation(std::string_view note) {
    // The note must end in 字下げ and hold only digits before it: "２字下げ" gives 2, while "ここから２字下げ"
    // fails at its first character and gives -1.
    if (note.size() < kIndent.size() || note.substr(note.size() - kIndent.size()) != kIndent) return -1;
    int n = 0, digits = 0;
    for (size_t i = 0; i < note.size() - kIndent.size();) {
        size_t len;
        const char32_t cp = utf8::decode(note.data() + i, note.size() - i, len);
        const int d = cp >= '0' && cp <= '9'         ? static_cast<int>(cp - '0')
                      : cp >= 0xFF10 && cp <= 0xFF19 ? static_cast<int>(cp - 0xFF10)
                                                     : -1;
        // At most three digits, so n stays within 999 and can't overflow.
        if (d < 0 || ++digits > 3) return -1;
        n = n * 10 + d;
        i += len;
    }
    return digits ? n : -1;
}

class Line {
public:
    Line(const ReadingChoices& choices, TextSink& sink) : choices_(choices), sink_(sink) {}

    void read(std::string_view line) {
        size_t at = 0;
        int indent = -1;
        bool noted = false;
        // Each branch that recognises a mark consumes it whole and continues. A ※［＃, or a 《,
        // without its closing mark falls through to the end of the loop, where its first character
        // is copied as plain text.
        while (at < line.size()) {
            if (line.compare(at, kNoteOpen.size(), kNoteOpen) == 0) {
                const size_t close = line.find(kNoteClose, at);
                if (close == std::string_view::npos) break;  // a note never closed: the rest of the line
                const std::string_view note = line.substr(at + kNoteOpen.size(), close - at - kNoteOpen.size());
                // Only a note ahead of the text sets the indentation, and the first valid one
                // wins. After a ruby has emptied pending_ a later note may still set indent, but
                // start ignores it because started_ is already true.
                if (pending_.empty() && indent < 0) indent = indentation(note);
                noted = true;
                at = close + kNoteClose.size();
                continue;
            }
            if (line.compare(at, kGaijiMark.size(), kGaijiMark) == 0 &&
                line.compare(at + kGaijiMark.size(), kNoteOpen.size(), kNoteOpen) == 0) {
                // The note after ※ is consumed together with it here; otherwise the next turn
                // would drop it as an ordinary note and the character would be lost.
                const size_t close = line.find(kNoteClose, at);
                if (close != std::string_view::npos) {
                    const std::string_view note = line.substr(at, close + kNoteClose.size() - at);
                    std::string character = noted_character(note);
                    size_t len;
                    // shows may be unset, hence the test before the call. A refused character is
                    // cleared, so the note itself is kept as written, ※ and brackets included. For
                    // a character of two code points only the first is asked about.
                    if (!character.empty() && choices_.shows &&
                        !choices_.shows(utf8::decode(character.data(), character.size(), len)))
                        character.clear();
                    pending_ += character.empty() ? std::string(note) : character;
                    at = close + kNoteClose.size();
                    continue;
                }
            }
            if (line.compare(at, kRubyStart.size(), kRubyStart) == 0) {
                // An offset into pending_, which only grows until the next ruby takes its base. A
                // second ｜ before that ruby replaces the first.
                base_start_ = pending_.size();
                at += kRubyStart.size();
                continue;
            }
            if (line.compare(at, kRubyOpen.size(), kRubyOpen) == 0) {
                const size_t close = line.find(kRubyClose, at);
                if (close != std::string_view::npos) {
                    ruby(line.substr(at + kRubyOpen.size(), close - at - kRubyOpen.size()), indent);
                    at = close + kRubyClose.size();
                    continue;
                }
            }
            size_t len;
            utf8::decode(line.data() + at, line.size() - at, len);
            pending_.append(line.substr(at, len));
            at += len;
        }
        flush(indent);
        // A line of notes alone goes with them; an empty line stays.
        if (started_ || !noted) sink_.line_end();
        // pending_ is already empty after the flush, so these two are all that is left to reset.
        started_ = false;
        base_start_ = npos;
    }

private:
    static constexpr size_t npos = std::string::npos;

    // Writes the indentation once, just before the line's first piece, so a line that shows
    // nothing gets no stray spaces. An indent of 0 or -1 writes none.
    void start(int indent) {
        if (started_) return;
        started_ = true;
        if (indent > 0) sink_.text(indentation_spaces(indent));
    }

    void flush(int indent) {
        // Returning before start matters: a line of notes alone must leave started_ false, or read
        // would end it as a visible line.
        if (pending_.empty()) return;
        start(indent);
        sink_.text(pending_);
        pending_.clear();
    }

    // Where the run of kanji that ends the text so far starts.
    size_t kanji_run() const {
        // Steps back a character at a time by skipping continuation bytes (10xxxxxx) to the lead
        // byte. For "これは漢字", 15 bytes, from goes 15, 12, 9 and stops at は, so the base is the last
        // six bytes. Text that doesn't end in kanji gives its full size, which ruby takes as no
        // base.
        size_t from = pending_.size();
        while (from > 0) {
            size_t start = from - 1;
            while (start > 0 && (static_cast<unsigned char>(pending_[start]) & 0xC0) == 0x80) --start;
            size_t len;
            if (!kanji(utf8::decode(pending_.data() + start, from - start, len))) break;
            from = start;
        }
        return from;
    }

    // The reading of the base before it: from ｜, else the kanji run
    // that ends the text so far.
    void ruby(std::string_view reading, int indent) {
        const size_t from = base_start_ != npos ? base_start_ : kanji_run();
        if (from >= pending_.size()) {
            pending_ += kRubyOpen;  // no base: the marks as they stand
            pending_.append(reading);
            pending_ += kRubyClose;
            return;
        }
        // Copied before the resize, which cuts these bytes out of pending_.
        const std::string base = pending_.substr(from);
        pending_.resize(from);
        // The text before the base must reach the sink first. When there is none, flush does
        // nothing, and the start that follows still writes the indentation for a line that opens
        // with ruby.
        flush(indent);
        start(indent);
        if (choices_.ruby)
            sink_.ruby(base, reading);
        else
            sink_.text(base);
        base_start_ = npos;
    }

    const ReadingChoices& choices_;
    TextSink& sink_;
    std::string pending_;
    size_t base_start_ = npos;  // where ｜ put the next ruby's base
    bool started_ = false;
};

// Ten hyphens or more and nothing else, tested on the undecoded line.
bool rule(std::string_view line) { return line.size() >= 10 && line.find_first_not_of('-') == std::string_view::npos; }

}  // namespace

void read_aozora_text(std::string_view sjis, const ReadingChoices& choices, TextSink& sink) {
    Line reader(choices, sink);
    bool explanation = false;  // between the two rules of hyphens that explain the notation
    bool explained = false;
    for (size_t at = 0; at < sjis.size();) {
        // Searching raw Shift_JIS for LF is sound because a trail byte is never below 0x40. A
        // final LF adds no extra empty line, since at then equals the size and the loop ends.
        size_t end = sjis.find('\n', at);
        if (end == std::string_view::npos) end = sjis.size();
        std::string_view line = sjis.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        at = end + 1;
        // The first rule sets explanation, the second clears it and sets explained. Any later row
        // of hyphens is then read as ordinary text.
        if (!explained && rule(line)) {
            explanation = !explanation;
            explained = !explanation;
            continue;
        }
        if (explanation) continue;
        reader.read(utf8_of(line));
    }
}
