// UTF-8 to CP932, for writing the tests' fixtures readably.
#pragma once

#include <gtest/gtest.h>
#include <string>

#include "text/cp932.h"

inline std::string sj(const std::string& utf8_text) {
    std::string out;
    for (size_t i = 0, len; i < utf8_text.size(); i += len) {
        const char32_t c = utf8::decode(utf8_text.data() + i, utf8_text.size() - i, len);
        EXPECT_TRUE(cp932::encode(c, out)) << utf8_text;
    }
    return out;
}
