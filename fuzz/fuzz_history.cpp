// The history reader over arbitrary file text: what it recalls is at most
// the lines asked for, none longer than the cap, none holding a control
// character a terminal would obey, never the same line twice in a row, and
// the count of lines the text held is right.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzzing.h"
#include "session/history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    // The first byte picks the caps, small enough that inputs reach them.
    const size_t most = size ? bytes[0] % 8 + 1 : 4;
    const size_t max_line = size ? bytes[0] / 8 + 1 : 16;
    size_t lines = 0;
    const std::vector<std::string> kept = recalled_lines(text, most, max_line, lines);
    size_t expected = 0;
    for (size_t at = 0; at < text.size(); ++expected) {
        const size_t lf = text.find('\n', at);
        at = lf == std::string::npos ? text.size() : lf + 1;
    }
    check(lines == expected);
    check(kept.size() <= most && kept.size() <= lines);
    for (size_t i = 0; i < kept.size(); ++i) {
        // \xHH makes a line up to four times as long as it was.
        check(kept[i].size() <= 4 * max_line && !kept[i].empty());
        for (unsigned char c : kept[i]) check(c >= 0x20 && c != 0x7F);
        if (i) check(kept[i] != kept[i - 1]);
    }
    return 0;
}
