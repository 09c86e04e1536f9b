// The program's allocations of a megabyte or more, the catalogue text
// above all, come from platform::large_block_alloc; everything else,
// and everything where the system has no large pages, from malloc.  Linked
// into the program alone: the tests and tools keep the library's allocator.
#include <cstdlib>
#include <new>

#include "platform/platform.h"

void* operator new(std::size_t n) {
    if (n >= platform::kLargeBlock)
        if (void* p = platform::large_block_alloc(n)) return p;
    for (;;) {
        if (void* p = std::malloc(n ? n : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* p) noexcept {
    if (p && !platform::large_block_free(p)) std::free(p);
}

void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
