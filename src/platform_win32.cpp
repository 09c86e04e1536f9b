// Windows: resources come from the executable's own resource section and
// colours are console attributes set through the standard output handle.
#include "platform.h"

#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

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
// text alone, or ANSI sequences when colour is asked for all the same.
Colour stdout_colour(ColourChoice choice) {
    if (choice == ColourChoice::never) return Colour::none;
    DWORD mode;
    if (GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode)) return Colour::native;
    return choice == ColourChoice::always ? Colour::ansi : Colour::none;
}

// The console shows code page 932 text as it is: nothing to convert.
Encoding terminal_encoding() { return Encoding::cp932; }
std::unique_ptr<TextConverter> output_converter(Encoding) { return nullptr; }
std::unique_ptr<TextConverter> input_converter(Encoding) { return nullptr; }

// The command line as the system holds it, in UTF-16, so nothing is lost
// to the ANSI code page on the way; each argument as UTF-8, which holds
// any of it.
std::vector<std::string> arguments(int, char**) {
    std::vector<std::string> args;
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return args;
    for (int i = 1; i < count; ++i) {
        const int n = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string arg(n > 0 ? n - 1 : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &arg[0], n, nullptr, nullptr);
        args.push_back(std::move(arg));
    }
    LocalFree(wide);
    return args;
}
Encoding argument_encoding() { return Encoding::utf8; }

ConsoleHandle console_open() { return GetStdHandle(STD_OUTPUT_HANDLE); }

void console_set_attribute(ConsoleHandle h, uint16_t attr) { SetConsoleTextAttribute(h, attr); }

void console_close(ConsoleHandle h) {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
}

}  // namespace platform
