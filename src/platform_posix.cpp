// POSIX systems: resources are linked into the executable by the build
// (see resource_table.h), colours are ANSI escape sequences on a terminal.
#include "platform.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <unistd.h>

#include "resource_table.h"

namespace platform {

Resource find_resource(const char* type, const char* name) {
    for (const ResourceEntry* e = velmora_resources; e->type; ++e)
        if (strcasecmp(e->type, type) == 0 && strcasecmp(e->name, name) == 0)
            return {e->begin, static_cast<size_t>(e->end - e->begin)};
    return {nullptr, 0};
}

void init_stdio() { signal(SIGPIPE, SIG_IGN); }

bool is_terminal(FILE* f) { return isatty(fileno(f)) == 1; }

const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len) {
    return memmem(hay, hay_len, needle, needle_len);
}

Colour stdout_colour() {
    const char* no_colour = getenv("NO_COLOR");
    const char* term = getenv("TERM");
    if (!is_terminal(stdout) || (no_colour && *no_colour) || (term && strcmp(term, "dumb") == 0))
        return Colour::none;
    return Colour::ansi;
}

// Standard output stays open: the runtime closes it at exit, after the
// last flush.
ConsoleHandle console_open() { return nullptr; }
void console_set_attribute(ConsoleHandle, uint16_t) {}
void console_close(ConsoleHandle) {}

}  // namespace platform
