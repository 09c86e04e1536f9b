// The platform's large blocks: zero-filled and whole, on a large-page
// boundary and backed by large pages where the kernel gives them, given back
// once, never confused with memory from elsewhere, and taken by tables from
// half a megabyte on.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace {

// Built for Linux (the compiler says so), the allocator maps anonymous
// memory, which fails only when memory or its few slots run out: there a
// block must be had.  Elsewhere null is an answer: no large pages.
#ifdef __linux__
constexpr bool kBlocksExpected = true;
#else
constexpr bool kBlocksExpected = false;
#endif

// The transparent huge page of x86-64 (and of arm64 with 4 KB pages).
constexpr uintptr_t kLargePage = uintptr_t(2) << 20;

bool all_zero(const unsigned char* p, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

TEST(LargeBlocks, ZeroFilledWritableAndGivenBackOnce) {
    const size_t sizes[] = {1, 4096, size_t(1) << 20, size_t(2) << 20, (size_t(2) << 20) + 1, 3020283};
    for (size_t n : sizes) {
        SCOPED_TRACE(n);
        auto* p = static_cast<unsigned char*>(platform::large_block_alloc(n));
        if (!p) {
            EXPECT_FALSE(kBlocksExpected) << "no block";
            continue;
        }
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % kLargePage, 0u);
        EXPECT_TRUE(all_zero(p, n));
        memset(p, 0xA5, n);
        EXPECT_TRUE(platform::large_block_free(p));
        EXPECT_FALSE(platform::large_block_free(p));
    }
}

// A size near the top of the address space must not wrap round to a small block.
TEST(LargeBlocks, SizesBeyondMemoryGetNone) {
    for (size_t n : {SIZE_MAX, SIZE_MAX - (size_t(2) << 20), SIZE_MAX / 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(platform::large_block_alloc(n), nullptr);
    }
}

TEST(LargeBlocks, OtherMemoryIsNotABlock) {
    auto* block = static_cast<unsigned char*>(platform::large_block_alloc(size_t(5) << 20));
    EXPECT_TRUE(block || !kBlocksExpected);
    void* heap = malloc(64);
    struct Case {
        const char* what;
        void* p;
    } cases[] = {
        {"null", nullptr},
        {"malloc", heap},
        {"inside a block", block ? block + 4096 : nullptr},
        {"inside a block, on a large-page boundary", block ? block + (size_t(2) << 20) : nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(platform::large_block_free(c.p));
    }
    free(heap);
    if (block) {
        EXPECT_TRUE(platform::large_block_free(block));
    }
}

// However many blocks are asked for, those given back make room again.
TEST(LargeBlocks, BlocksGivenBackAreTakenAgain) {
    std::vector<void*> held;
    for (void* p; held.size() < 64 && (p = platform::large_block_alloc(1));) held.push_back(p);
    EXPECT_TRUE(!held.empty() || !kBlocksExpected);
    for (int round = 0; round < 3 && !held.empty(); ++round) {
        EXPECT_TRUE(platform::large_block_free(held.back()));
        held.back() = platform::large_block_alloc(1);
        EXPECT_NE(held.back(), nullptr);
    }
    for (void* p : held) EXPECT_TRUE(platform::large_block_free(p));
}

// A table takes a large block from half a megabyte on and ordinary memory
// below, and keeps its values through growth from one to the other.
TEST(LargeBlocks, TablesFromHalfAMegabyteTakeOne) {
    constexpr size_t kHalf = platform::kLargeBlock / 2 / sizeof(uint32_t);
    const struct {
        size_t values;
        bool block;
    } cases[] = {{1, false}, {kHalf - 1, false}, {kHalf, kBlocksExpected}, {3 * kHalf, kBlocksExpected}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        std::vector<uint32_t, platform::TableAllocator<uint32_t>> table;
        table.reserve(c.values);
        for (uint32_t i = 0; i < c.values; ++i) table.push_back(i);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(table.data()) % kLargePage == 0, c.block);
        table.push_back(7);  // grows past what was reserved
        EXPECT_EQ(table[c.values - 1], c.values - 1);
        EXPECT_EQ(table.back(), 7u);
    }
}

// The line of /sys/kernel/mm/transparent_hugepage/enabled, the mode in
// brackets: "always [madvise] never".  Empty where the kernel has none.
std::string huge_page_mode() {
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string line;
    std::getline(in, line);
    return line;
}

// What /proc/self/smaps reports as AnonHugePages, in bytes, for the mapping
// that holds p; -1 where no mapping holds it.
long long anon_huge_bytes(const void* p) {
    FILE* f = fopen("/proc/self/smaps", "r");
    if (!f) return -1;
    const uintptr_t at = reinterpret_cast<uintptr_t>(p);
    char line[512];
    bool inside = false;
    long long bytes = -1;
    unsigned long long from, to, kb;
    while (fgets(line, sizeof line, f)) {
        if (sscanf(line, "%llx-%llx ", &from, &to) == 2)
            inside = from <= at && at < to;
        else if (inside && sscanf(line, "AnonHugePages: %llu kB", &kb) == 1)
            bytes = static_cast<long long>(kb * 1024);
    }
    fclose(f);
    return bytes;
}

// A kernel that offers transparent huge pages (whether always or asked by
// madvise) backs a block with them once it is touched; one that cannot
// assemble a large page may fall back for some, so one is enough.
TEST(LargeBlocks, BackedByLargePagesWhereTheKernelGivesThem) {
    const std::string mode = huge_page_mode();
    if (!kBlocksExpected || mode.empty() || mode.find("[never]") != std::string::npos)
        GTEST_SKIP() << "no transparent huge pages: \"" << mode << "\"";
    const size_t n = 3 * kLargePage;
    auto* p = static_cast<unsigned char*>(platform::large_block_alloc(n));
    ASSERT_NE(p, nullptr);
    memset(p, 0x5A, n);
    const long long huge = anon_huge_bytes(p);
    EXPECT_GE(huge, static_cast<long long>(kLargePage)) << "in a kernel whose mode is \"" << mode << "\"";
    EXPECT_TRUE(platform::large_block_free(p));
}

}  // namespace
