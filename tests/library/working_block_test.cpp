// Working blocks over the scripted heap, which moves a block on every
// resize and refuses to resize a locked one.
#include "host_fixture.h"

#include "trend/working_block.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {

// Checks how trd_block_alloc, trd_block_resize and trd_block_free keep a handle slot and an
// address slot in step with the global heap. Each test drives the two slots below through these
// calls, then compares the return code, the slots, the block's bytes and the logged heap calls. A
// held block stays locked exactly once, so its address can be used until the next call on it. A
// null handle means no block is held; the address alone does not tell, because neither a failed
// allocation nor a free resets it.
class WorkingBlock : public HostTest {
protected:
    HGLOBAL handle = nullptr;
    void *address = nullptr;

    // The block's bytes as the address slot shows them.
    std::vector<unsigned char> content(size_t bytes) const
    {
        // Valid only while a block of at least this many bytes is held, since the address slot can
        // outlive its block.
        const auto *begin = static_cast<const unsigned char *>(address);
        return {begin, begin + bytes};
    }

    // A block of `bytes` holding 1, 2, 3, ..., and an empty call log.
    void hold_numbered_block(int32_t bytes)
    {
        // A failed assertion here leaves only this helper, not the test that called it.
        ASSERT_EQ(trd_block_alloc(handle, address, bytes), 1);
        std::iota(static_cast<unsigned char *>(address),
                  static_cast<unsigned char *>(address) + bytes, static_cast<unsigned char>(1));
        // Drops the setup's own GlobalAlloc and GlobalLock, so that tests can compare the whole
        // log with the calls they cause.
        host.calls.clear();
    }

    std::vector<unsigned char> numbered(size_t bytes) const
    {
        std::vector<unsigned char> expected(bytes);
        std::iota(expected.begin(), expected.end(), static_cast<unsigned char>(1));
        return expected;
    }

    void TearDown() override
    {
        // Covers tests that end with a block held; after a test that already freed it, the null
        // handle makes this a call without effect.
        trd_block_free(handle);
        HostTest::TearDown();
    }
};

TEST_F(WorkingBlock, AllocLocksAMovableZeroFilledBlock)
{
    EXPECT_EQ(trd_block_alloc(handle, address, 96), 1);
    ASSERT_NE(handle, nullptr);
    host.name_pointer(handle, "block");
    // 66 is GMEM_MOVEABLE (2) plus GMEM_ZEROINIT (64). A movable block has no usable address until
    // it is locked, hence the second call.
    EXPECT_EQ(host.call_texts(),
              (std::vector<std::string>{"GlobalAlloc(66, 96)", "GlobalLock(block)"}));
    EXPECT_EQ(address, host.block(handle)->bytes.get());
    EXPECT_EQ(host.block(handle)->lock_count, 1);
    EXPECT_EQ(content(96), std::vector<unsigned char>(96, 0));
}

// The heap may hand out the freed block's memory again, so the calls are
// checked by their handles and the fresh block by its zeros.
TEST_F(WorkingBlock, AllocOnAHeldBlockFreesItAndGivesAFreshOne)
{
    hold_numbered_block(16);
    const HGLOBAL old_block = handle;

    EXPECT_EQ(trd_block_alloc(handle, address, 32), 1);
    EXPECT_EQ(host.operations(), (std::vector<std::string>{"GlobalUnlock", "GlobalFree",
                                                           "GlobalAlloc", "GlobalLock"}));
    ASSERT_EQ(host.calls.size(), 4u);
    EXPECT_EQ(host.calls[0].pointer(0), old_block);
    EXPECT_EQ(host.calls[1].pointer(0), old_block);
    EXPECT_EQ(host.text(host.calls[2]), "GlobalAlloc(66, 32)");
    EXPECT_EQ(host.calls[3].pointer(0), handle);
    // One live block shows that the old one was released and not merely replaced in the slot.
    EXPECT_EQ(host.live_blocks(), 1u);
    EXPECT_EQ(content(32), std::vector<unsigned char>(32, 0));
}

TEST_F(WorkingBlock, FailedAllocLeavesNoBlockAndTheAddressAsItWas)
{
    // A recognisable non-null address, so that a failed allocation that cleared or overwrote the
    // slot would be noticed.
    int sentinel = 0;
    address = &sentinel;
    host.heap.fail_next_alloc = true;
    EXPECT_EQ(trd_block_alloc(handle, address, 8), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(address, &sentinel);
    EXPECT_EQ(host.call_texts(), (std::vector<std::string>{"GlobalAlloc(66, 8)"}));
}

TEST_F(WorkingBlock, FailedAllocStillFreesTheHeldBlock)
{
    hold_numbered_block(16);
    // Set only after the block is held, because the helper allocates too and would use up the
    // failure.
    host.heap.fail_next_alloc = true;
    EXPECT_EQ(trd_block_alloc(handle, address, 8), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(host.live_blocks(), 0u);
    // The held block goes before the new one is requested, so its content is lost even when the
    // request fails. Callers that need the old bytes must resize instead.
    EXPECT_EQ(host.operations(),
              (std::vector<std::string>{"GlobalUnlock", "GlobalFree", "GlobalAlloc"}));
}

// A negative size never reaches the heap, where it would read as a huge
// unsigned size; it fails like a refused allocation.
TEST_F(WorkingBlock, NegativeSizeAllocFailsWithoutAskingTheHeap)
{
    hold_numbered_block(16);
    EXPECT_EQ(trd_block_alloc(handle, address, -32), 0);
    EXPECT_EQ(handle, nullptr);
    EXPECT_EQ(host.live_blocks(), 0u);
    // The size check stops only the new allocation; the held block is still unlocked and freed
    // first.
    EXPECT_EQ(host.operations(), (std::vector<std::string>{"GlobalUnlock", "GlobalFree"}));
}

TEST_F(WorkingBlock, ResizeOfNoBlockIsAnAlloc)
{
    EXPECT_EQ(trd_block_resize(handle, address, 40), 1);
    host.name_pointer(handle, "block");
    EXPECT_EQ(host.call_texts(),
              (std::vector<std::string>{"GlobalAlloc(66, 40)", "GlobalLock(block)"}));
    EXPECT_EQ(content(40), std::vector<unsigned char>(40, 0));

    // Empties the slot again, so that the second resize also takes the allocation path, this time
    // with a refused request.
    trd_block_free(handle);
    host.heap.fail_next_alloc = true;
    EXPECT_EQ(trd_block_resize(handle, address, 40), 0);
    EXPECT_EQ(handle, nullptr);
}

// Growing keeps the bytes and gives zeros after them; shrinking keeps the
// leading bytes. The block is unlocked while it moves and relocked after.
TEST_F(WorkingBlock, ResizeKeepsTheLeadingBytesAndZeroFillsGrowth)
{
    struct Resize {
        int32_t from, to;
    };
    // Growing 8 to 24 must give 1 to 8 followed by 16 zeros; shrinking 16 to 4 must give 1 to 4.
    for (const Resize r : {Resize{8, 24}, Resize{16, 4}}) {
        hold_numbered_block(r.from);
        const HGLOBAL old_block = handle;
        host.name_pointer(old_block, "old");

        EXPECT_EQ(trd_block_resize(handle, address, r.to), 1);
        host.name_pointer(handle, "moved");
        // The 64 is GMEM_ZEROINIT, which clears only the bytes added by growth.
        EXPECT_EQ(host.call_texts(),
                  (std::vector<std::string>{"GlobalUnlock(old)",
                                            "GlobalReAlloc(old, " + std::to_string(r.to) + ", 64)",
                                            "GlobalLock(moved)"}));
        // The handle itself changes here, so copies of the handle or address taken before a resize
        // must not be used after it.
        ASSERT_NE(handle, old_block);
        EXPECT_EQ(address, host.block(handle)->bytes.get());
        EXPECT_EQ(host.block(handle)->size, static_cast<size_t>(r.to));
        EXPECT_EQ(host.block(handle)->lock_count, 1);
        // The smaller of the two sizes is what survives; the resize below pads with zeros when the
        // block grew.
        std::vector<unsigned char> expected = numbered(static_cast<size_t>(std::min(r.from, r.to)));
        expected.resize(static_cast<size_t>(r.to), 0);
        EXPECT_EQ(content(static_cast<size_t>(r.to)), expected);
        trd_block_free(handle);
    }
}

TEST_F(WorkingBlock, FailedResizeKeepsTheOldBlockLockedAndUnchanged)
{
    hold_numbered_block(16);
    const HGLOBAL old_block = handle;
    const void *old_address = address;
    host.name_pointer(old_block, "old");
    host.heap.fail_next_resize = true;

    EXPECT_EQ(trd_block_resize(handle, address, 64), 0);
    // The block has to be unlocked before the attempt, so a refusal must lock it again or the
    // caller's address would no longer be held in place.
    EXPECT_EQ(host.call_texts(),
              (std::vector<std::string>{"GlobalUnlock(old)", "GlobalReAlloc(old, 64, 64)",
                                        "GlobalLock(old)"}));
    EXPECT_EQ(handle, old_block);
    EXPECT_EQ(address, old_address);
    EXPECT_EQ(host.block(handle)->size, 16u);
    EXPECT_EQ(host.block(handle)->lock_count, 1);
    EXPECT_EQ(content(16), numbered(16));
}

TEST_F(WorkingBlock, NegativeSizeResizeFailsAndKeepsTheBlock)
{
    hold_numbered_block(16);
    const HGLOBAL old_block = handle;
    const void *old_address = address;
    EXPECT_EQ(trd_block_resize(handle, address, -1), 0);
    // Unlike the allocation, a resize to a negative size is refused before any heap call, so the
    // block is not even unlocked for a moment.
    EXPECT_TRUE(host.calls.empty());
    EXPECT_EQ(handle, old_block);
    EXPECT_EQ(address, old_address);
    EXPECT_EQ(host.block(handle)->lock_count, 1);
    EXPECT_EQ(content(16), numbered(16));
}

TEST_F(WorkingBlock, FreeUnlocksAndReleasesAndLeavesTheAddress)
{
    hold_numbered_block(16);
    host.name_pointer(handle, "block");
    const void *old_address = address;
    EXPECT_EQ(trd_block_free(handle), 1);
    EXPECT_EQ(host.call_texts(),
              (std::vector<std::string>{"GlobalUnlock(block)", "GlobalFree(block)"}));
    EXPECT_EQ(handle, nullptr);
    // The slot still shows the old address although the block is gone; only the null handle marks
    // it as freed.
    EXPECT_EQ(address, old_address);
    EXPECT_EQ(host.live_blocks(), 0u);
}

TEST_F(WorkingBlock, FreeOfNoBlockDoesNothing)
{
    // Freeing nothing reports success, so cleanup code can call it without checking the handle.
    EXPECT_EQ(trd_block_free(handle), 1);
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
