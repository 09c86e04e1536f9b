// The thin layer between the program and the system it runs on: where the
// embedded resources live, the console's colour attributes and the standard
// streams.  One implementation file per
// system (platform_posix.cpp, platform_win32.cpp); nothing else tests for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace platform {

struct Resource {
    const unsigned char* bytes;  // null when there is no such resource
    size_t size;
};

// The resource of the given type and name in the program's own executable;
// the name is compared without regard to ASCII letter case.
Resource find_resource(const char* type, const char* name);

// Binary standard streams (the program writes its own CR LF), and a closed
// pipe reported as a write error instead of ending the process.
void init_stdio();

bool is_terminal(FILE* f);

// The first occurrence of needle in hay, or null (the C library's memmem
// where it has one).
const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len);

// How colour changes reach the screen behind standard output.
enum class Colour {
    none,    // not a console, or colour turned off: text only
    ansi,    // a terminal that takes SGR escape sequences in the text
    native,  // a console with attributes set through its handle
};
Colour stdout_colour();

using ConsoleHandle = void*;
ConsoleHandle console_open();                       // standard output's handle
void console_set_attribute(ConsoleHandle h, uint16_t attr);  // Colour::native
void console_close(ConsoleHandle h);

}  // namespace platform
