// The thin layer between the program and the system it runs on: where the
// embedded resources live, the console's colour attributes and the standard
// streams.  One implementation file per
// system (platform_posix.cpp, platform_win32.cpp); nothing else tests for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

struct Resource {
    const unsigned char* bytes;  // null when there is no such resource
    size_t size;
};

// The resource of the given type and name in the program's own executable;
// the name is compared without regard to ASCII letter case.
Resource find_resource(const char* type, const char* name);
// Gives the memory of a resource read once back to the system; it is read
// again from the executable if it is used again.
void release_resource(const Resource& res);

// Binary standard streams (the program writes its own CR LF), and a closed
// pipe reported as a write error instead of ending the process.
void init_stdio();

bool is_terminal(FILE* f);

// The first occurrence of needle in hay, or null (the C library's memmem
// where it has one).
const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len);

// A block of n bytes, zero-filled, for one of the program's few large
// allocations (the catalogue text, the record table), backed by large pages
// where the system offers them: filled one small page at a time, a fresh
// block costs a page fault per page, which on some machines (virtual ones
// above all) is most of the start-up time.  Null where there is no such
// memory; the caller then takes ordinary memory.
void* large_block_alloc(size_t n);
// Gives back a block from large_block_alloc; false when p is not one.
bool large_block_free(void* p);

// How colour changes reach the screen behind standard output.
enum class Colour {
    none,    // not a console, or colour turned off: text only
    ansi,    // a terminal that takes SGR escape sequences in the text
    native,  // a console with attributes set through its handle
};
Colour stdout_colour();

// Re-encodes a stream of text between the program's CP932 and what a
// terminal shows or sends.  A character cut between two calls is held back
// until its rest arrives, so text may be handed over in any pieces.
class TextConverter {
public:
    virtual ~TextConverter() = default;
    // Appends the converted text to `out`.  A byte sequence that has no
    // conversion becomes one replacement mark (U+FFFD on a UTF-8 terminal,
    // "?" towards CP932) per byte.  Returns how many marks were written.
    virtual size_t convert(const char* in, size_t n, std::string& out) = 0;
    // Ends the stream: a held-back partial character becomes marks.  The
    // converter is then ready for a new stream.
    virtual size_t finish(std::string& out) = 0;
};
// Null where the terminal takes CP932 as it is.
std::unique_ptr<TextConverter> terminal_output_converter();  // CP932 to the terminal's
std::unique_ptr<TextConverter> terminal_input_converter();   // the terminal's to CP932

using ConsoleHandle = void*;
ConsoleHandle console_open();                       // standard output's handle
void console_set_attribute(ConsoleHandle h, uint16_t attr);  // Colour::native
void console_close(ConsoleHandle h);

}  // namespace platform
