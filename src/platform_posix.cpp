// POSIX systems: resources are linked into the executable by the build
// (see resource_table.h), colours are ANSI escape sequences on a terminal,
// and a terminal speaks UTF-8, so its text goes through iconv.
#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iconv.h>
#include <strings.h>
#include <sys/mman.h>
#include <unistd.h>

#include "resource_table.h"

namespace platform {

Resource find_resource(const char* type, const char* name) {
    for (const ResourceEntry* e = velmora_resources; e->type; ++e)
        if (strcasecmp(e->type, type) == 0 && strcasecmp(e->name, name) == 0)
            return {e->begin, static_cast<size_t>(e->end - e->begin)};
    return {nullptr, 0};
}

// Only the pages the resource fills alone: the executable's file holds them.
void release_resource(const Resource& res) {
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const uintptr_t from = (reinterpret_cast<uintptr_t>(res.bytes) + page - 1) / page * page;
    const uintptr_t to = (reinterpret_cast<uintptr_t>(res.bytes) + res.size) / page * page;
    if (res.bytes && to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

void init_stdio() {
    signal(SIGPIPE, SIG_IGN);
    // A standard stream the program was started without is held by a
    // read-only /dev/null, so that log.txt can never take its descriptor and
    // receive the console's text; writing to it still fails as on a closed one.
    for (int fd = 0; fd <= 2; ++fd)
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            int held = open("/dev/null", O_RDONLY);
            if (held >= 0 && held != fd) close(held);
        }
}

bool is_terminal(FILE* f) { return isatty(fileno(f)) == 1; }

const void* find_bytes(const void* hay, size_t hay_len, const void* needle, size_t needle_len) {
    return memmem(hay, hay_len, needle, needle_len);
}

namespace {
// The transparent huge page of x86-64 (and of arm64 with 4 KB pages).
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;
struct LargeBlock {
    void* at;
    size_t size;
};
LargeBlock large_blocks[8];  // the program holds two or three at a time
}  // namespace

void* large_block_alloc(size_t n) {
    LargeBlock* slot = std::find_if(std::begin(large_blocks), std::end(large_blocks),
                                    [](const LargeBlock& b) { return !b.at; });
    if (slot == std::end(large_blocks) || n > SIZE_MAX - 2 * kLargePage) return nullptr;
    // Whole large pages: a large page is resident whole, however little of
    // it is used, but its one fault replaces hundreds.
    const uintptr_t size = (n + kLargePage - 1) / kLargePage * kLargePage;
    // One large page more than needed, so that a start on a large-page
    // boundary can be cut out of it.
    void* map = mmap(nullptr, size + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return nullptr;
    const uintptr_t raw = reinterpret_cast<uintptr_t>(map);
    const uintptr_t at = (raw + kLargePage - 1) / kLargePage * kLargePage;
    if (at > raw) munmap(map, at - raw);
    munmap(reinterpret_cast<void*>(at + size), raw + kLargePage - at);
    madvise(reinterpret_cast<void*>(at), size, MADV_HUGEPAGE);  // fails harmlessly without them
    *slot = {reinterpret_cast<void*>(at), size};
    return slot->at;
}

bool large_block_free(void* p) {
    if (reinterpret_cast<uintptr_t>(p) % kLargePage) return false;
    for (LargeBlock& b : large_blocks) {
        if (b.at && b.at == p) {
            munmap(b.at, b.size);
            b = {nullptr, 0};
            return true;
        }
    }
    return false;
}

Colour stdout_colour() {
    const char* no_colour = getenv("NO_COLOR");
    const char* term = getenv("TERM");
    if (!is_terminal(stdout) || (no_colour && *no_colour) || (term && strcmp(term, "dumb") == 0))
        return Colour::none;
    return Colour::ansi;
}

namespace {

class IconvConverter : public TextConverter {
public:
    IconvConverter(iconv_t cd, const char* mark) : cd_(cd), mark_(mark) {}
    ~IconvConverter() override { iconv_close(cd_); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    size_t convert(const char* in, size_t n, std::string& out) override {
        if (held_.empty()) return run(in, n, out);
        // Complete the held-back character with the new bytes first.
        held_.append(in, n);
        std::string text;
        text.swap(held_);
        return run(text.data(), text.size(), out);
    }

    size_t finish(std::string& out) override {
        size_t marks = held_.size();
        for (size_t i = 0; i < marks; ++i) out += mark_;
        held_.clear();
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return marks;
    }

private:
    size_t run(const char* in, size_t n, std::string& out) {
        size_t marks = 0;
        char* src = const_cast<char*>(in);
        char chunk[4096];
        while (n > 0) {
            char* dst = chunk;
            size_t room = sizeof chunk;
            size_t r = iconv(cd_, &src, &n, &dst, &room);
            int err = r == static_cast<size_t>(-1) ? errno : 0;
            out.append(chunk, dst - chunk);
            if (err == 0 || err == E2BIG) continue;
            if (err == EINVAL) {  // a character cut at the end: wait for its rest
                held_.assign(src, n);
                break;
            }
            out += mark_;  // EILSEQ: no such character; step over one byte
            ++marks;
            ++src;
            --n;
        }
        return marks;
    }

    iconv_t cd_;
    const char* mark_;
    std::string held_;
};

std::unique_ptr<TextConverter> open_converter(const char* to, const char* from, const char* mark) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;  // no such conversion here: bytes as they are
    return std::make_unique<IconvConverter>(cd, mark);
}

}  // namespace

std::unique_ptr<TextConverter> terminal_output_converter() {
    return open_converter("UTF-8", "CP932", "\xEF\xBF\xBD");
}

std::unique_ptr<TextConverter> terminal_input_converter() { return open_converter("CP932", "UTF-8", "?"); }

// Standard output stays open: the runtime closes it at exit, after the
// last flush.
ConsoleHandle console_open() { return nullptr; }
void console_set_attribute(ConsoleHandle, uint16_t) {}
void console_close(ConsoleHandle) {}

}  // namespace platform
