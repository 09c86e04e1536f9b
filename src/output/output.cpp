#include "output/output.h"

#include <cstring>

namespace {
constexpr size_t kBlock = 1 << 16;
}

Output::Output(FILE* f, platform::Colour colour, bool immediate, std::unique_ptr<platform::TextConverter> converter,
               std::unique_ptr<platform::TextSink> sink)
    : file_(sink ? nullptr : f),
      mem_(nullptr),
      colour_(colour),
      immediate_(immediate),
      converter_(std::move(converter)),
      sink_(std::move(sink)) {
    buf_.reserve(kBlock * 2);
}

Output::Output(std::string* mem, platform::Colour colour, std::unique_ptr<platform::TextConverter> converter)
    : file_(nullptr), mem_(mem), colour_(colour), immediate_(false), converter_(std::move(converter)) {}

Output::~Output() {
    end_text();
    flush();
}

void Output::raw(const char* s, size_t n) {
    buf_.append(s, n);
    if (buf_.size() >= kBlock) spill();
}

void Output::write(const char* s, size_t n) {
    if (diverted_) return diverted_->write(s, n);
    const char* const begin = s;
    const char* const end = s + n;
    bool line_end = false;
    while (s < end) {
        const char* lf = static_cast<const char*>(memchr(s, '\n', end - s));
        if (!lf) {
            raw(s, end - s);
            break;
        }
        raw(s, lf - s);
        raw(line_end_.data(), line_end_.size());
        s = lf + 1;
        line_end = true;
    }
    if (immediate_ && (line_end || memchr(begin, '\r', n))) flush();
}

void Output::number(long n) {
    if (diverted_) return diverted_->number(n);
    char digits[24];
    int len = snprintf(digits, sizeof digits, "%ld", n);
    raw(digits, static_cast<size_t>(len));
}

void Output::colour(uint16_t attr, platform::ConsoleHandle handle) {
    if (diverted_) return diverted_->colour(attr, handle);
    switch (colour_) {
        case platform::Colour::none:
            break;
        case platform::Colour::ansi:
            write(ansi_sequence(attr));
            if (immediate_) flush();
            break;
        case platform::Colour::native:
            flush();
            platform::console_set_attribute(handle, attr);
            break;
    }
}

void Output::spill() {
    if (buf_.empty()) return;
    const std::string* text = &buf_;
    if (converter_) {
        converted_.clear();
        converter_->convert(buf_.data(), buf_.size(), converted_);
        text = &converted_;
    }
    if (mem_) {
        mem_->append(*text);
    } else if (sink_ && !error_) {
        error_ = sink_->write(text->data(), text->size());
    } else if (file_ && !error_) {
        if (fwrite(text->data(), 1, text->size(), file_) != text->size()) error_ = platform::write_error();
    }
    buf_.clear();
}

// A character left incomplete at the very end is shown as unconvertible.
void Output::end_text() {
    if (sink_) {
        spill();
        if (!error_) error_ = sink_->finish();
        sink_.reset();
    }
    if (!converter_) return;
    spill();
    converter_->finish(buf_);
    converter_.reset();  // what finish gave is the last text, written as it is
}

bool Output::flush() {
    spill();
    if (file_ && !error_ && fflush(file_) != 0) error_ = platform::write_error();
    return !error_;
}

bool Output::close() {
    end_text();
    flush();
    if (file_ && fclose(file_) != 0 && !error_) error_ = platform::write_error();
    file_ = nullptr;
    return !error_;
}

std::string ansi_sequence(uint16_t attr) {
    if (attr == 0x07) return "\x1b[0m";
    // The console numbers its colour bits blue, green, red; ANSI red, green, blue.
    auto ansi = [](unsigned c) { return (c & 2) | ((c & 1) << 2) | ((c & 4) >> 2); };
    unsigned fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
    std::string s = "\x1b[";
    s += std::to_string((fg & 8 ? 90 : 30) + ansi(fg & 7));
    s += ';';
    s += std::to_string((bg & 8 ? 100 : 40) + ansi(bg & 7));
    s += 'm';
    return s;
}
