// Windows: resources come from the executable's own resource section and
// colours are console attributes set through the standard output handle.
#include "platform.h"

#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace platform {

// FindResourceA compares names without regard to case itself.
Resource find_resource(const char* type, const char* name) {
    HRSRC found = FindResourceA(nullptr, name, type);
    if (!found) return {nullptr, 0};
    DWORD size = SizeofResource(nullptr, found);
    HGLOBAL loaded = LoadResource(nullptr, found);
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    if (!bytes) return {nullptr, 0};
    return {static_cast<const unsigned char*>(bytes), size};
}

// A resource stays mapped with the image.
void release_resource(const Resource&) {}

// Output writes its own CR LF, so standard output must not add another.
// Standard input stays in text mode: Ctrl-Z still ends the input there.
void init_stdio() { _setmode(_fileno(stdout), _O_BINARY); }

bool is_terminal(FILE* f) { return _isatty(_fileno(f)) != 0; }

const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len) {
    if (needle_len == 0) return hay;
    const auto* h = static_cast<const unsigned char*>(hay);
    const auto* n = static_cast<const unsigned char*>(needle);
    const unsigned char* const last = h + (hay_len >= needle_len ? hay_len - needle_len + 1 : 0);
    while (h < last) {
        const auto* first = static_cast<const unsigned char*>(memchr(h, n[0], last - h));
        if (!first) return nullptr;
        if (memcmp(first, n, needle_len) == 0) return first;
        h = first + 1;
    }
    return nullptr;
}

// Large pages need a privilege that a user rarely holds: ordinary memory.
void* large_block_alloc(size_t) { return nullptr; }
bool large_block_free(void*) { return false; }

// A console takes attributes through its handle; a file or a pipe gets the
// text alone.
Colour stdout_colour() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) ? Colour::native : Colour::none;
}

// The console shows code page 932 text as it is: nothing to convert.
std::unique_ptr<TextConverter> terminal_output_converter() { return nullptr; }
std::unique_ptr<TextConverter> terminal_input_converter() { return nullptr; }

ConsoleHandle console_open() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void console_set_attribute(ConsoleHandle h, uint16_t attr) { SetConsoleTextAttribute(h, attr); }

void console_close(ConsoleHandle h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace platform
