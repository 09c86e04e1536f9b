// The floor of a session's start-up: a static program that holds the same
// catalogue archive as the program and does nothing but inflate its entry,
// with bare zlib in one call, into one buffer on large pages made ready
// beforehand, and exit.  session.py starts it exactly as it starts the
// program.
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <zlib.h>

#include "platform/resource_table.h"

namespace {

constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

uint32_t le(const unsigned char* p, int n) {
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | p[i];
    return v;
}

}  // namespace

int main() {
    const unsigned char* zip = velmora_resources[0].begin;
    const size_t zip_size = static_cast<size_t>(velmora_resources[0].end - zip);
    if (zip_size < 30 || le(zip, 4) != 0x04034B50u) return 2;
    const uint32_t packed = le(zip + 18, 4), size = le(zip + 22, 4);
    const size_t data_at = 30 + le(zip + 26, 2) + le(zip + 28, 2);
    if (data_at > zip_size || packed > zip_size - data_at) return 2;

    const uintptr_t capacity = (size + kLargePage - 1) / kLargePage * kLargePage;
    void* map = mmap(nullptr, capacity + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) return 2;
    unsigned char* out =
        reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(map) + kLargePage - 1) / kLargePage * kLargePage);
    madvise(out, capacity, MADV_HUGEPAGE);

    z_stream zs;
    memset(&zs, 0, sizeof zs);
    inflateInit2(&zs, -15);
    zs.next_in = const_cast<Bytef*>(zip + data_at);
    zs.avail_in = packed;
    zs.next_out = out;
    zs.avail_out = static_cast<uInt>(capacity);
    const int rc = inflate(&zs, Z_FINISH);
    const bool whole = rc == Z_STREAM_END && zs.total_out == size;
    inflateEnd(&zs);
    return whole ? 0 : 1;
}
