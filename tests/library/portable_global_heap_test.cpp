// The library's own global heap, used where the system has none, alone and
// under the working blocks.
#include "host/windows_services.h"
#include "trend/working_block.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// GMEM_MOVEABLE makes the allocation return a handle, not an address, so the tests go through
// GlobalLock to reach the bytes.
constexpr uint32_t new_block_flags = GMEM_MOVEABLE | GMEM_ZEROINIT;
// 2147483648, one past the largest int32_t. The cast comes before the addition, which would
// overflow in int.
constexpr size_t too_large = static_cast<size_t>(INT32_MAX) + 1;

// Returns a copy, so the result can still be compared after the block is unlocked or freed.
std::vector<unsigned char> bytes_at(const void *address, size_t count)
{
    const auto *begin = static_cast<const unsigned char *>(address);
    return {begin, begin + count};
}

// Eight letters without a terminating zero, so the size is exactly 8.
const std::vector<unsigned char> abc{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};

// A block of 8 bytes "abcdefgh", unlocked.
HGLOBAL lettered_block()
{
    HGLOBAL block = GlobalAlloc(new_block_flags, abc.size());
    std::memcpy(GlobalLock(block), abc.data(), abc.size());
    // Given back unlocked, because a locked block refuses to be resized.
    GlobalUnlock(block);
    return block;
}

TEST(PortableGlobalHeap, AllocGivesAZeroFilledBlock)
{
    HGLOBAL block = GlobalAlloc(new_block_flags, 4096);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(bytes_at(GlobalLock(block), 4096), std::vector<unsigned char>(4096, 0));
    // GlobalUnlock returns 0 once no lock is left, and GlobalFree returns null on success.
    EXPECT_EQ(GlobalUnlock(block), 0);
    EXPECT_EQ(GlobalFree(block), nullptr);
}

TEST(PortableGlobalHeap, LocksNestAndKeepTheAddress)
{
    HGLOBAL block = GlobalAlloc(new_block_flags, 8);
    void *first = GlobalLock(block);
    EXPECT_EQ(GlobalLock(block), first);
    // Two locks need two unlocks: the first leaves a count of one and so returns nonzero.
    EXPECT_NE(GlobalUnlock(block), 0) << "still locked once";
    EXPECT_EQ(GlobalUnlock(block), 0);
    GlobalFree(block);
}

// Shrinking drops the tail for good: growing again gives zeros there.
TEST(PortableGlobalHeap, ResizeKeepsLeadingBytesAndZeroFillsGrowth)
{
    HGLOBAL block = lettered_block();
    // The tests go on with the returned handle, since a resize may hand back another one.
    // GMEM_ZEROINIT is what makes the added bytes zero.
    HGLOBAL grown = GlobalReAlloc(block, 64, GMEM_ZEROINIT);
    ASSERT_NE(grown, nullptr);
    std::vector<unsigned char> expected = abc;
    expected.resize(64, 0);
    EXPECT_EQ(bytes_at(GlobalLock(grown), 64), expected);
    GlobalUnlock(grown);

    // Cuts off 'd' to 'h'. If the old bytes stayed in the buffer, growing back to 8 would bring
    // them up again.
    HGLOBAL shrunk = GlobalReAlloc(grown, 3, GMEM_ZEROINIT);
    ASSERT_NE(shrunk, nullptr);
    HGLOBAL regrown = GlobalReAlloc(shrunk, 8, GMEM_ZEROINIT);
    ASSERT_NE(regrown, nullptr);
    EXPECT_EQ(bytes_at(GlobalLock(regrown), 8),
              (std::vector<unsigned char>{'a', 'b', 'c', 0, 0, 0, 0, 0}));
    GlobalUnlock(regrown);
    GlobalFree(regrown);
}

TEST(PortableGlobalHeap, RefusedResizeKeepsTheBlock)
{
    HGLOBAL block = lettered_block();
    EXPECT_EQ(GlobalReAlloc(block, too_large, GMEM_ZEROINIT), nullptr) << "too large";
    void *address = GlobalLock(block);
    EXPECT_EQ(GlobalReAlloc(block, 64, GMEM_ZEROINIT), nullptr) << "locked, so it must not move";
    // This second lock must give the same address after the refusal, which is why two unlocks
    // follow before the free.
    EXPECT_EQ(GlobalLock(block), address);
    EXPECT_EQ(bytes_at(address, abc.size()), abc);
    GlobalUnlock(block);
    GlobalUnlock(block);
    GlobalFree(block);
}

TEST(PortableGlobalHeap, RefusesABlockTooLargeForAWorkingBlock)
{
    EXPECT_EQ(GlobalAlloc(new_block_flags, too_large), nullptr);
}

TEST(PortableGlobalHeap, EmptyBlockHasAnAddressAndCanGrow)
{
    HGLOBAL block = GlobalAlloc(new_block_flags, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_NE(GlobalLock(block), nullptr);
    GlobalUnlock(block);
    // Growing from size 0 has no bytes to keep, so all 16 must be zero.
    HGLOBAL grown = GlobalReAlloc(block, 16, GMEM_ZEROINIT);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(bytes_at(GlobalLock(grown), 16), std::vector<unsigned char>(16, 0));
    GlobalUnlock(grown);
    GlobalFree(grown);
}

TEST(PortableGlobalHeap, CarriesTheWorkingBlocks)
{
    HGLOBAL handle = nullptr;
    void *address = nullptr;
    // The block comes back locked, with its address ready for use. The resize takes both variables
    // and updates them, so the bytes are read through `address` afterwards and not through a saved
    // copy. Freeing sets the handle to null.
    ASSERT_EQ(trd_block_alloc(handle, address, 8), 1);
    std::memcpy(address, abc.data(), abc.size());
    ASSERT_EQ(trd_block_resize(handle, address, 32), 1);
    std::vector<unsigned char> expected = abc;
    expected.resize(32, 0);
    EXPECT_EQ(bytes_at(address, 32), expected);
    EXPECT_EQ(trd_block_free(handle), 1);
    EXPECT_EQ(handle, nullptr);
}

} // namespace
