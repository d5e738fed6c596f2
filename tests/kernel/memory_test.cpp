// Global and local memory on the 16-bit handle table.
#include "win/kernel.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Exercises the life of memory handles: allocation, nested locks, lookup by address, resizing,
// freeing and reuse. Contents are reached through the pointer a lock returns, while size and lock
// count are asked of the handle. Local memory is then checked against the same rules.
TEST(GlobalMemory, AllocateLockAndFree) {
    HGLOBAL h = GlobalAlloc(GHND, 1000);
    ASSERT_NE(h, 0);
    EXPECT_EQ(GlobalSize(h), 1000u);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(p[i], 0) << i;
    }
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2);
    EXPECT_TRUE(GlobalUnlock(h));  // still locked once
    EXPECT_FALSE(GlobalUnlock(h)); // now unlocked
    // Any address inside the block finds its handle: offset 999 is the last byte, and 1000 is
    // already outside.
    EXPECT_EQ(GlobalHandle(p + 999), h);
    EXPECT_EQ(GlobalHandle(p + 1000), 0);
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h); // freeing twice reports the bad handle
}

TEST(GlobalMemory, ReAllocKeepsContentsAndZeroesTheGrowth) {
    // The first 40 bytes hold 0xAB; growing to 1064 must keep them and zero bytes 40 to 1063, so
    // both sides of the seam are checked.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 40);
    std::memset(GlobalLock(h), 0xAB, 40);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalReAlloc(h, 1064, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_EQ(GlobalSize(h), 1064u);
    EXPECT_EQ(p[39], 0xAB);
    EXPECT_EQ(p[40], 0);
    EXPECT_EQ(p[1063], 0);
    GlobalUnlock(h);
    // With GMEM_MODIFY only the flags change: the size of 0 is ignored, and the block still has
    // 1064 bytes below.
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
    EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDABLE, GMEM_DISCARDABLE);
    // A failed reallocation leaves the block alone.
    EXPECT_EQ(GlobalReAlloc(h, 0x7FFFFFFF, GMEM_MOVEABLE), 0);
    EXPECT_EQ(GlobalSize(h), 1064u);
    GlobalFree(h);
}

TEST(GlobalMemory, AbsurdSizesFailAndHandlesAreReused) {
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 0x7FFFFFFF), 0);
    // One byte above 64 MB is refused.
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 64u * 1024 * 1024 + 1), 0);
    // A size of 0 still gives a real handle that can be locked, and once freed its handle value is
    // the next one given out.
    HGLOBAL a = GlobalAlloc(GPTR, 0);
    ASSERT_NE(a, 0);
    EXPECT_NE(GlobalLock(a), nullptr);
    GlobalFree(a);
    HGLOBAL b = GlobalAlloc(GPTR, 8);
    EXPECT_EQ(a, b);
    GlobalFree(b);
    EXPECT_EQ(GlobalLock(0), nullptr);
}

TEST(LocalMemory, SharesTheRules) {
    HLOCAL h = LocalAlloc(LHND, 16);
    ASSERT_NE(h, 0);
    char* p = static_cast<char*>(LocalLock(h));
    EXPECT_EQ(p[15], 0);
    EXPECT_EQ(LocalHandle(p), h);
    EXPECT_EQ(LocalSize(h), 16);
    LocalUnlock(h);
    EXPECT_EQ(LocalReAlloc(h, 32, LMEM_MOVEABLE), h);
    EXPECT_EQ(LocalSize(h), 32);
    EXPECT_EQ(LocalFree(h), 0);
}

} // namespace
