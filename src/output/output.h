// Buffered text output as the program writes it: every LF goes out as
// CR LF (the text-mode convention of the program's console and transcript,
// kept the same on every system), colour changes travel in the right place
// among the text, and write errors are remembered rather than ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

class Utf8Output;

class Output {
public:
    // Writes to f, which the caller opened in binary mode.  An immediate
    // output (a terminal) reaches the screen at each line end and before
    // each colour change; any other is written in large blocks.  With a
    // converter, the text is re-encoded on its way out (a terminal that does
    // not show CP932); without one the bytes go out as written.  With a
    // sink (a console that takes text through calls of its own), the text
    // goes there instead of to f; a sink takes the text as it is written
    // (CP932, or UTF-8 where it was made for that), so no converter then.
    Output(FILE* f, platform::Colour colour, bool immediate,
           std::unique_ptr<platform::TextConverter> converter = nullptr,
           std::unique_ptr<platform::TextSink> sink = nullptr);
    // Collects into *mem: for tests and benchmarks.
    explicit Output(std::string* mem, platform::Colour colour = platform::Colour::none,
                    std::unique_ptr<platform::TextConverter> converter = nullptr);
    ~Output();
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    void write(const char* s, size_t n);
    void write(std::string_view s) { write(s.data(), s.size()); }
    // Text known to hold no line feed, such as a catalogue value: appended
    // without the search for line ends that costs more than the copy.  An
    // immediate output takes it through write, which flushes at a CR.
    void piece(const char* s, size_t n) {
        if (diverted_)
            diverted_->piece(s, n);
        else if (immediate_)
            write(s, n);
        else
            raw(s, n);
    }
    void number(long n);

    // Writing straight into the buffer, for a layout that makes a whole hit
    // at a time.  The output its bytes land in unchanged (but for a
    // converter's re-encoding, which comes after the buffer), or null where
    // they would not: a terminal, colours, shown control characters.
    Output* direct();
    // Room for n bytes at the buffer's end, or null when n is more than a
    // block; `took` then says how many of them were written.
    char* room(size_t n) {
        if (n > block_) return nullptr;
        if (n > 2 * block_ - used_) hand_on(false);
        return buf_.get() + used_;
    }
    void took(size_t n) {
        used_ += n;
        if (used_ >= block_) hand_on(false);
    }
    // The same for a layout that writes its text in UTF-8 already, where
    // the output converts to UTF-8 with the program's own table: room for n
    // bytes once all before them is converted, or null (an output that
    // converts otherwise or not at all, or a character cut before them).
    char* utf8_room(size_t n);
    bool converts_to_utf8() const { return utf8_; }
    void took_utf8(size_t n) {
        converted_used_ += n;
        if (converted_used_ >= block_) hand_on(false);
    }
    std::string_view line_end() const { return line_end_; }
    // Whether text from outside written here in the screen's layout shows
    // its control characters rather than obeying them: so on a terminal,
    // which a catalogue's escape sequences would drive.
    void show_controls() { show_controls_ = true; }
    bool shows_controls() const { return show_controls_; }
    // From now on each LF goes out as it is: the line end of formats read
    // by programs that take LF alone (JSON Lines, TSV), the same on every
    // system.
    void plain_line_feeds() { line_end_ = "\n"; }
    // Until called again with null, all that is written goes to `to`
    // instead, colour changes in its way: a report through a pager, or
    // measured in memory first.
    void divert(Output* to) { diverted_ = to; }

    // The attribute word of the console: foreground in bits 0-3, background
    // in bits 4-7.  `handle` serves Colour::native.
    void colour(uint16_t attr, platform::ConsoleHandle handle);

    // Hands the buffered text to the file; false once any write has failed.
    bool flush();
    // Flushes and closes the file; false if anything written was lost.
    bool close();
    bool failed() const { return error_ != 0; }
    int error() const { return error_; }  // errno of the first failure

private:
    // Text is gathered in a buffer of twice a block, handed on once it
    // holds a block: a piece shorter than a block is one copy.
    // A file's block; memory, which takes text at no cost, a small one.
    static constexpr size_t kBlock = 1 << 16, kMemoryBlock = 1 << 12;
    void raw(const char* s, size_t n) {
        if (n <= 2 * block_ - used_) {
            memcpy(buf_.get() + used_, s, n);
            used_ += n;
            if (used_ >= block_) hand_on(false);
        } else {
            raw_in_blocks(s, n);
        }
    }
    void raw_in_blocks(const char* s, size_t n);
    // Hands the buffer's text on, converted if need be: all of it when
    // `whole`; else as much as makes up whole blocks of the file, the rest
    // moved to the buffer's start (or kept converted).
    void hand_on(bool whole);
    void spill() { hand_on(true); }
    void convert(size_t n);  // the buffer's first n bytes into converted_
    void end_text();

    FILE* file_;
    std::string* mem_;
    platform::Colour colour_;
    bool immediate_;
    bool show_controls_ = false;
    int error_ = 0;
    Output* diverted_ = nullptr;
    std::string_view line_end_ = "\r\n";
    size_t block_;
    std::unique_ptr<char[]> buf_;
    size_t used_ = 0;
    uint64_t written_ = 0;  // bytes handed on
    std::unique_ptr<platform::TextConverter> converter_;
    const Utf8Output* utf8_;  // the converter, where it is the program's own to UTF-8
    // Converted text not yet handed on: the first converted_used_ bytes.
    // The string only grows, so that room made in it is not cleared again.
    std::string converted_;
    size_t converted_used_ = 0;
    std::unique_ptr<platform::TextSink> sink_;
};

// Writes n in decimal at `at`; returns the end.  By hand: a formatted print
// for each hit's number costs more than the hit.
char* put_decimal(char* at, long n);

// The escape sequence that shows a console attribute word on an ANSI
// terminal.  0x07, the console's ordinary colours, is the terminal's reset.
std::string ansi_sequence(uint16_t attr);
