// The console's colours.  The text itself goes through an Output; this
// class only changes the attributes of what is written after each call.
#pragma once

#include <cstdint>

#include "output/output.h"
#include "platform/platform.h"

typedef uint16_t WORD;

// 4-bit console colour numbers: bit 0 blue, 1 green, 2 red, 3 intensity.
enum : WORD {
    L_BLACK = 0,
    L_WHITE = 7,
    H_RED = 12,
    H_PURPLE = 13,
    H_YELLOW = 14,
    H_WHITE = 15,
};

class CConsole {
public:
    // Takes the console behind `out` (the standard output handle); tests
    // pass a null handle and an Output of their own.
    explicit CConsole(Output& out, platform::ConsoleHandle handle = platform::console_open());
    // Flushes `out` before the handle is released, so nothing written is lost.
    ~CConsole();
    CConsole(const CConsole&) = delete;
    CConsole& operator=(const CConsole&) = delete;

    void SetColor(WORD fg, WORD bg);

private:
    Output& out_;
    platform::ConsoleHandle hConsole;
};
