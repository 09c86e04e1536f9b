// The platform's large blocks: zero-filled and whole, given back once, and
// never confused with memory from elsewhere.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform.h"

namespace {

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
        if (!p) continue;  // a system without large pages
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
    for (int round = 0; round < 3 && !held.empty(); ++round) {
        EXPECT_TRUE(platform::large_block_free(held.back()));
        held.back() = platform::large_block_alloc(1);
        EXPECT_NE(held.back(), nullptr);
    }
    for (void* p : held) EXPECT_TRUE(platform::large_block_free(p));
}

}  // namespace
