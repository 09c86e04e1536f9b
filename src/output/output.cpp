#include "output/output.h"

#include <algorithm>
#include <cstring>

#include "text/utf8_output.h"

Output::Output(FILE* f, platform::Colour colour, bool immediate, std::unique_ptr<platform::TextConverter> converter,
               std::unique_ptr<platform::TextSink> sink)
    : file_(sink ? nullptr : f),
      mem_(nullptr),
      colour_(colour),
      immediate_(immediate),
      block_(kBlock),
      buf_(new char[2 * block_]),
      converter_(std::move(converter)),
      utf8_(dynamic_cast<const Utf8Output*>(converter_.get())),
      sink_(std::move(sink)) {
    // A block goes to the file in one write, not copied once more into the
    // stream's own small buffer and cut at its edges.
    if (file_ && !immediate_) setvbuf(file_, nullptr, _IONBF, 0);
}

Output::Output(std::string* mem, platform::Colour colour, std::unique_ptr<platform::TextConverter> converter)
    : file_(nullptr),
      mem_(mem),
      colour_(colour),
      immediate_(false),
      block_(kMemoryBlock),
      buf_(new char[2 * block_]),
      converter_(std::move(converter)),
      utf8_(dynamic_cast<const Utf8Output*>(converter_.get())) {}

Output::~Output() {
    end_text();
    flush();
}

void Output::raw_in_blocks(const char* s, size_t n) {
    while (n) {
        const size_t take = std::min(n, 2 * block_ - used_);
        memcpy(buf_.get() + used_, s, take);
        used_ += take;
        s += take;
        n -= take;
        if (used_ >= block_) hand_on(false);
    }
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

namespace {
// "00", "01", ... "99": two digits a division.
struct DigitPairs {
    char text[200];
    constexpr DigitPairs() : text() {
        for (int i = 0; i < 100; ++i) {
            text[2 * i] = static_cast<char>('0' + i / 10);
            text[2 * i + 1] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr DigitPairs kDigitPairs;
}  // namespace

char* put_decimal(char* at, long n) {
    unsigned long u = n < 0 ? 0ul - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    if (n < 0) *at++ = '-';
    int digits = 1;
    for (unsigned long rest = u; rest >= 10; rest /= 10) ++digits;
    char* const end = at + digits;
    at = end;
    for (; u >= 10; u /= 100) {
        at -= 2;
        memcpy(at, kDigitPairs.text + 2 * (u % 100), 2);
    }
    if (at > end - digits) *--at = static_cast<char>('0' + u);
    return end;
}

void Output::number(long n) {
    if (diverted_) return diverted_->number(n);
    char digits[24];
    raw(digits, static_cast<size_t>(put_decimal(digits, n) - digits));
}

Output* Output::direct() {
    if (diverted_) return diverted_->direct();
    return immediate_ || show_controls_ || colour_ != platform::Colour::none ? nullptr : this;
}

char* Output::utf8_room(size_t n) {
    if (!utf8_ || n > block_) return nullptr;
    if (used_) {
        convert(used_);
        used_ = 0;
    }
    if (utf8_->holding()) return nullptr;
    // Sized once for a block and the hit that ends it: each step of growth
    // would copy, and take and fill memory that is fresh to the process.
    if (converted_.size() < converted_used_ + n)
        converted_.resize(std::max({converted_used_ + n, 2 * converted_.size(), block_ + block_ / 8}));
    return &converted_[converted_used_];
}

void Output::convert(size_t n) {
    if (!n) return;
    converted_.resize(converted_used_);
    converter_->convert(buf_.get(), n, converted_);
    converted_used_ = converted_.size();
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

void Output::hand_on(bool whole) {
    if (!used_ && !converted_used_) return;
    // A file takes whole pages at offsets of whole pages with the least
    // work from the system (it has whole pages to fill, not parts to
    // merge), and a block is many pages: so, but for a flush, what goes
    // to a file ends where a block of it ends, the rest waiting for the
    // next, in the buffer or, once converted, in converted_.
    const bool in_blocks = !whole && file_ && !sink_ && !immediate_;
    size_t n = used_;  // of the buffer
    if (in_blocks && !converter_) n -= (written_ + used_) % block_;
    const char* text = buf_.get();
    size_t size = n;
    if (converter_) {
        convert(n);
        text = converted_.data();
        size = converted_used_;
        if (in_blocks) size -= (written_ + size) % block_;
    }
    if (mem_) {
        mem_->append(text, size);
    } else if (sink_ && !error_) {
        error_ = sink_->write(text, size);
    } else if (file_ && !error_) {
        error_ = platform::write_all(file_, text, size);
    }
    written_ += size;
    if (converter_) {
        converted_used_ -= size;
        memmove(&converted_[0], converted_.data() + size, converted_used_);
    }
    used_ -= n;
    memmove(buf_.get(), buf_.get() + n, used_);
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
    std::string last;
    converter_->finish(last);
    converter_.reset();  // what finish gave is the last text, written as it is
    utf8_ = nullptr;
    raw(last.data(), last.size());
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
