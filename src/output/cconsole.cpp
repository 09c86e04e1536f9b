/*
 * Sends colour changes through the text's own Output, so both keep their order.
 */
#include "output/cconsole.h"

CConsole::CConsole(Output& out, platform::ConsoleHandle handle) : out_(out), hConsole(handle) {}

CConsole::~CConsole() {
    out_.flush();
    platform::console_close(hConsole);
}

// H_RED on L_WHITE is 12 + 7 * 16 = 0x7C.
void CConsole::SetColor(WORD fg, WORD bg) { out_.colour(static_cast<uint16_t>(fg + bg * 16), hConsole); }
