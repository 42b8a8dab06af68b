/*
 * Exercises the handle and pointer allocator: sizes, locking, purging, copying, and the error each
 * misuse reports. Most calls answer through MemError, which holds the result of the latest call,
 * so it is read right after the call under test. The allocation cap and the free-memory figure are
 * settings shared by the process, and the fixture resets both before and after each test. Several
 * tests also check that a failed call left the block's address, size or bytes unchanged.
 */
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Every test starts and ends with no cap and the default free-memory figure.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset()
    {
        // 0 lifts the cap and -1 returns to the default figure.
        MemTestSetAllocationLimit(0);
        MemTestSetFreeMem(-1);
    }
};

// Copies by size, so zero bytes are kept. The handle must have a block, because *h is read
// directly.
std::string contents(Handle h) { return std::string(*h, size_t(GetHandleSize(h))); }

TEST_F(MemoryTest, HandlesHoldTheirSizeAndClearedHandlesAreZero)
{
    Handle h = NewHandleClear(300);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(h), 300);
    EXPECT_EQ(std::vector<char>(*h, *h + 300), std::vector<char>(300, 0));
    DisposeHandle(h);
    EXPECT_EQ(MemError(), noErr);

    Handle zero = NewHandle(0);
    ASSERT_NE(zero, nullptr);
    EXPECT_NE(*zero, nullptr) << "a zero-length handle is not an empty handle";
    EXPECT_EQ(GetHandleSize(zero), 0);
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(zero);

    Handle empty = NewEmptyHandle();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(*empty, nullptr);
    EXPECT_EQ(GetHandleSize(empty), 0);
    // An empty handle and a zero-length one both report size 0; only the error code tells them
    // apart.
    EXPECT_EQ(MemError(), nilHandleErr);
    // Resizing gives an empty handle its first block.
    SetHandleSize(empty, 10);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetHandleSize(empty), 10);
    DisposeHandle(empty);
}

TEST_F(MemoryTest, PointersHoldTheirSizeAndNeverMove)
{
    Ptr p = NewPtrClear(64);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(GetPtrSize(p), 64);
    EXPECT_EQ(std::vector<char>(p, p + 64), std::vector<char>(64, 0));
    // Shrinking to 16 keeps the room for 64 bytes, so growing back to 64 works and 65 fails.
    SetPtrSize(p, 16);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(GetPtrSize(p), 16);
    SetPtrSize(p, 64);
    EXPECT_EQ(MemError(), noErr) << "a pointer grows back into the room it had";
    SetPtrSize(p, 65);
    EXPECT_EQ(MemError(), memFullErr) << "growing past its room would move it";
    EXPECT_EQ(GetPtrSize(p), 64);
    DisposePtr(p);
    EXPECT_EQ(MemError(), noErr);
    // Disposing of null is allowed and reports no error, unlike disposing of a stale pointer.
    DisposePtr(nullptr);
    EXPECT_EQ(MemError(), noErr);
}

TEST_F(MemoryTest, BadBlocksAnswerErrorsNotCrashes)
{
    // h and p keep their old values after disposal, so the cases below can pass them as stale
    // arguments.
    Handle h = NewHandle(8);
    DisposeHandle(h);
    Ptr p = NewPtr(8);
    DisposePtr(p);
    Ptr foreignBlock = nullptr;
    Handle foreign = &foreignBlock;  // a master pointer this allocator never made
    char stackBytes[8] = {};

    struct Case {
        const char* what;
        // A plain function pointer, which a lambda without captures converts to; each case
        // therefore carries its handle and pointer as data.
        void (*call)(Handle, Ptr);
        Handle handle;
        Ptr ptr;
        OSErr expected;
    };
    // Three kinds of bad argument have three answers: memWZErr for a block already disposed of,
    // memAdrErr for an address the allocator never gave out, nilHandleErr for null.
    const Case cases[] = {
        {"dispose disposed handle", [](Handle h, Ptr) { DisposeHandle(h); }, h, nullptr, memWZErr},
        {"size of disposed handle", [](Handle h, Ptr) { (void)GetHandleSize(h); }, h, nullptr, memWZErr},
        {"resize disposed handle", [](Handle h, Ptr) { SetHandleSize(h, 100); }, h, nullptr, memWZErr},
        {"lock disposed handle", [](Handle h, Ptr) { HLock(h); }, h, nullptr, memWZErr},
        {"dispose foreign handle", [](Handle h, Ptr) { DisposeHandle(h); }, foreign, nullptr, memAdrErr},
        {"size of foreign handle", [](Handle h, Ptr) { (void)GetHandleSize(h); }, foreign, nullptr, memAdrErr},
        {"resize foreign handle", [](Handle h, Ptr) { SetHandleSize(h, 4); }, foreign, nullptr, memAdrErr},
        {"state of nil handle", [](Handle h, Ptr) { (void)HGetState(h); }, nullptr, nullptr, nilHandleErr},
        {"size of nil handle", [](Handle h, Ptr) { (void)GetHandleSize(h); }, nullptr, nullptr, nilHandleErr},
        {"lock nil handle", [](Handle h, Ptr) { HLock(h); }, nullptr, nullptr, nilHandleErr},
        {"dispose disposed pointer", [](Handle, Ptr p) { DisposePtr(p); }, nullptr, p, memWZErr},
        {"size of disposed pointer", [](Handle, Ptr p) { (void)GetPtrSize(p); }, nullptr, p, memWZErr},
        {"dispose foreign pointer", [](Handle, Ptr p) { DisposePtr(p); }, nullptr, stackBytes, memAdrErr},
        {"resize foreign pointer", [](Handle, Ptr p) { SetPtrSize(p, 2); }, nullptr, stackBytes, memAdrErr},
        {"recover from foreign pointer", [](Handle, Ptr p) { (void)RecoverHandle(p); }, nullptr, stackBytes, memAdrErr},
        {"recover from nil", [](Handle, Ptr p) { (void)RecoverHandle(p); }, nullptr, nullptr, nilHandleErr},
    };
    for (const Case& c : cases) {
        // One call per check, as the next call would overwrite the error.
        c.call(c.handle, c.ptr);
        EXPECT_EQ(MemError(), c.expected) << c.what;
    }
    EXPECT_FALSE(IsValidHandle(h));
    EXPECT_FALSE(IsValidHandle(foreign));
    EXPECT_EQ(foreignBlock, nullptr) << "a foreign master pointer is never written";
}

TEST_F(MemoryTest, DisposedHandleIsNotHandedOutAgainAtOnce)
{
    Handle h = NewHandle(4);
    DisposeHandle(h);
    Handle next = NewHandle(4);
    EXPECT_NE(next, h);
    // A deliberate second disposal: had the slot been reused for next, this would free the wrong
    // block.
    DisposeHandle(h);
    EXPECT_EQ(MemError(), memWZErr);
    EXPECT_TRUE(IsValidHandle(next)) << "the stale handle must not dispose of its successor";
    DisposeHandle(next);
}

TEST_F(MemoryTest, LockedHandleNeverMoves)
{
    Handle h = NewHandle(100);
    std::memset(*h, 'a', 100);
    HLock(h);
    // The block's address while locked; every resize below must leave it unchanged.
    Ptr where = *h;
    EXPECT_EQ(HGetState(h) & (1 << kHandleLockedBit), 1 << kHandleLockedBit);

    SetHandleSize(h, 50);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, where);
    SetHandleSize(h, 100);
    EXPECT_EQ(MemError(), noErr) << "grows back in place";
    EXPECT_EQ(*h, where);
    // 1 << 20 is 1,048,576 bytes, far beyond the block's room of 100, so it could only grow by
    // moving. The failure must keep the old size and bytes.
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(*h, where);
    EXPECT_EQ(GetHandleSize(h), 100);
    EXPECT_EQ(contents(h), std::string(100, 'a'));

    // Each of these three would move or drop the block, so the lock refuses them; EmptyHandle
    // reports memPurErr where the others report memLockedErr.
    MoveHHi(h);
    EXPECT_EQ(MemError(), memLockedErr);
    ReallocateHandle(h, 10);
    EXPECT_EQ(MemError(), memLockedErr);
    EmptyHandle(h);
    EXPECT_EQ(MemError(), memPurErr);
    EXPECT_EQ(*h, where);

    // Once unlocked, the same resize may move the block, so the old address is no longer compared.
    HUnlock(h);
    SetHandleSize(h, 1 << 20);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(std::string(*h, 100), std::string(100, 'a')) << "contents survive a move";
    DisposeHandle(h);
}

TEST_F(MemoryTest, StateRoundTripsAndLockHi)
{
    Handle h = NewHandle(10);
    HLockHi(h);
    EXPECT_EQ(MemError(), noErr);
    // Saved while only the lock is expected to be set. Restoring it later must also clear the
    // purgeable and resource bits set in between, not just lock the handle again.
    SInt8 locked = HGetState(h);
    EXPECT_TRUE(locked & (1 << kHandleLockedBit));
    HUnlock(h);
    HPurge(h);
    HSetRBit(h);
    SInt8 state = HGetState(h);
    EXPECT_FALSE(state & (1 << kHandleLockedBit));
    EXPECT_TRUE(state & (1 << kHandlePurgeableBit));
    EXPECT_TRUE(state & (1 << kHandleIsResourceBit));
    HSetState(h, locked);
    EXPECT_EQ(HGetState(h), locked);
    // MoveHHi needs the handle unlocked, and the restored state had locked it.
    HUnlock(h);
    MoveHHi(h);
    EXPECT_EQ(MemError(), noErr);
    DisposeHandle(h);
}

TEST_F(MemoryTest, EmptyReallocateAndRecover)
{
    Handle h = NewHandle(20);
    Ptr block = *h;
    EXPECT_EQ(RecoverHandle(block), h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(RecoverHandle(block + 1), nullptr) << "only the start of a block names it";

    EmptyHandle(h);
    EXPECT_EQ(MemError(), noErr);
    EXPECT_EQ(*h, nullptr);
    EXPECT_TRUE(IsValidHandle(h));
    // The handle itself is still valid, but there is no block to lock.
    HLock(h);
    EXPECT_EQ(MemError(), nilHandleErr);

    // This gives the same handle a new block of 30 bytes, and the lookup from block to handle must
    // follow it.
    ReallocateHandle(h, 30);
    EXPECT_EQ(MemError(), noErr);
    ASSERT_NE(*h, nullptr);
    EXPECT_EQ(GetHandleSize(h), 30);
    EXPECT_EQ(RecoverHandle(*h), h);
    DisposeHandle(h);
}

TEST_F(MemoryTest, CopiesBetweenHandlesAndPointers)
{
    const char text[] = "film scanner";
    Handle h = nullptr;
    ASSERT_EQ(PtrToHand(text, &h, 4), noErr);
    EXPECT_EQ(contents(h), "film");

    // Appends the 8 bytes " scanner" to the 4 already there, making 12.
    ASSERT_EQ(PtrAndHand(text + 4, h, 8), noErr);
    EXPECT_EQ(contents(h), "film scanner");

    // HandToHand replaces the variable it is given with the duplicate, so copy starts out as h and
    // h itself stays untouched.
    Handle copy = h;
    ASSERT_EQ(HandToHand(&copy), noErr);
    EXPECT_NE(copy, h);
    EXPECT_EQ(contents(copy), "film scanner");

    // Source and destination are one handle, so the 12 bytes must be read correctly even if
    // growing to 24 moves the block.
    ASSERT_EQ(HandAndHand(h, h), noErr) << "appending a handle to itself";
    EXPECT_EQ(contents(h), "film scannerfilm scanner");

    // The source pointer lies in the block being grown, and may go stale if that block moves.
    ASSERT_EQ(PtrAndHand(*h, h, 4), noErr) << "appending from inside its own block";
    EXPECT_EQ(contents(h), "film scannerfilm scannerfilm");

    // Replaces both contents and size: 12 bytes become the 7 of "scanner", which start at offset 5
    // of h.
    ASSERT_EQ(PtrToXHand(*h + 5, copy, 7), noErr);
    EXPECT_EQ(contents(copy), "scanner");

    // The refused call must leave h as it was, since h is disposed of just below.
    EXPECT_EQ(PtrToHand(text, &h, -1), paramErr);
    EXPECT_EQ(PtrAndHand(text, copy, -1), paramErr);
    DisposeHandle(h);
    // The stale handle is tried as the source here and as the destination next; copy must keep its
    // bytes.
    EXPECT_EQ(HandAndHand(h, copy), memWZErr);
    EXPECT_EQ(PtrAndHand(text, h, 2), memWZErr);
    EXPECT_EQ(contents(copy), "scanner");
    DisposeHandle(copy);

    char buffer[8] = "abcdefg";
    // The ranges overlap by three bytes. A naive forward copy would repeat the first letter and
    // give "aaaaafg".
    BlockMove(buffer, buffer + 1, 4);
    EXPECT_STREQ(buffer, "aabcdfg");
    // A null destination and a negative count must both do nothing.
    BlockMoveData(buffer, nullptr, 4);
    BlockMove(buffer, buffer, -3);
    BlockZero(buffer, 2);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_EQ(buffer[2], 'b');
}

TEST_F(MemoryTest, NegativeSizesAreErrors)
{
    EXPECT_EQ(NewHandle(-1), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(NewPtrClear(-5), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    Handle h = NewHandle(3);
    // A refused resize keeps the old size of 3.
    SetHandleSize(h, -1);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 3);
    DisposeHandle(h);
}

TEST_F(MemoryTest, AllocationLimitMakesAllocationsFail)
{
    // The cap is 1 MiB, so every 2 << 20 request below must fail while the small handle stays
    // intact.
    MemTestSetAllocationLimit(1 << 20);
    Handle h = NewHandle(1000);
    ASSERT_NE(h, nullptr);
    std::memset(*h, 'x', 1000);

    SetHandleSize(h, 2 << 20);
    EXPECT_EQ(MemError(), memFullErr);
    EXPECT_EQ(GetHandleSize(h), 1000);
    EXPECT_EQ(contents(h), std::string(1000, 'x'));

    EXPECT_EQ(NewPtr(2 << 20), nullptr);
    EXPECT_EQ(MemError(), memFullErr);
    OSErr result = noErr;
    // TempNewHandle also reports its error through the second argument.
    EXPECT_EQ(TempNewHandle(2 << 20, &result), nullptr);
    EXPECT_EQ(result, memFullErr);
    // Appending h to itself makes it 2000 bytes, so at most 1,048,576 - 2000 = 1,046,576 bytes can
    // still be free under the cap.
    EXPECT_EQ(HandAndHand(h, h), noErr);
    EXPECT_LE(FreeMem(), (1 << 20) - 2000);

    // With the cap lifted, the same 2 MiB request succeeds.
    MemTestSetAllocationLimit(0);
    Handle big = TempNewHandle(2 << 20, &result);
    EXPECT_NE(big, nullptr);
    EXPECT_EQ(result, noErr);
    DisposeHandle(big);
    DisposeHandle(h);
}

TEST_F(MemoryTest, PurgeableHandlesAreEmptiedToMakeRoom)
{
    // Two blocks of 40 KiB need 80 KiB, more than the 64 KiB cap, so the second fits only if the
    // first is given up.
    MemTestSetAllocationLimit(64 << 10);
    Handle cache = NewHandle(40 << 10);
    HPurge(cache);
    Handle kept = NewHandle(40 << 10);
    ASSERT_NE(kept, nullptr) << "the purgeable block made room";
    EXPECT_EQ(*cache, nullptr);
    // Purging takes the block but not the handle, which its owner must still dispose of.
    EXPECT_TRUE(IsValidHandle(cache));
    DisposeHandle(kept);
    DisposeHandle(cache);
}

TEST_F(MemoryTest, FreeMemoryFigureIsLargeAndSettable)
{
    EXPECT_GT(TempFreeMem(), 0x500000);
    EXPECT_GT(MaxBlock(), 0x500000);
    // Sets the figure to exactly 1 MiB, below the default's lower bound of 0x500000, so the change
    // is visible in both calls.
    MemTestSetFreeMem(0x100000);
    EXPECT_EQ(TempFreeMem(), 0x100000);
    EXPECT_EQ(FreeMem(), 0x100000);
    MemTestSetFreeMem(-1);
    EXPECT_GT(TempFreeMem(), 0x500000);
    MoreMasters();
    EXPECT_EQ(MemError(), noErr);
}

}  // namespace
