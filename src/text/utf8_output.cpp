#include "text/utf8_output.h"

#include "text/cp932.h"

size_t Utf8Output::convert(const char* in, size_t n, std::string& out) {
    using namespace cp932::to_utf8;
    // Written in place: no byte gives more than three (a half-width
    // katakana, a mark), nor does the held lead byte's pair; and room for
    // the bytes a word or an entry writes past its end.
    const size_t from = out.size();
    out.resize(from + 3 * (n + 1) + 8);
    char* at = &out[from];
    const char* s = in;
    const char* const end = in + n;
    size_t marks = 0;
    if (holding_ && s < end) {
        holding_ = false;
        const uint32_t entry = pair(static_cast<unsigned char>(held_), static_cast<unsigned char>(*s));
        if (entry) {
            at = put(at, entry);
            ++s;
        } else {
            at = put(at, kMark);
            ++marks;
        }
    }
    at = cp932_to_utf8(s, end, at, marks);
    if (s < end) {  // its trail byte comes with the next piece
        held_ = *s;
        holding_ = true;
    }
    out.resize(static_cast<size_t>(at - out.data()));
    return marks;
}

size_t Utf8Output::finish(std::string& out) {
    if (!holding_) return 0;
    holding_ = false;
    utf8::encode(cp932::kNone, out);
    return 1;
}

std::unique_ptr<platform::TextConverter> outgoing_converter(platform::Encoding to) {
    if (to == platform::Encoding::utf8) return std::make_unique<Utf8Output>();
    return platform::output_converter(to);
}
