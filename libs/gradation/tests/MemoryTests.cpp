/*
 * Makes chosen allocations inside the library fail and checks that the call falls back to identity
 * tables, keeps the record and releases what it had obtained. The counters in the test allocator
 * are global, so each test arms a failure just before a call and disarms it right after.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "FailingAlloc.h"
#include "TestFrame.h"

namespace {

TestFrame Frame()
{
    TestFrame frame(80, 60);
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 80; ++x)
            frame.Set(x, y, uint16_t(9000 + x * 200), uint16_t(5000 + y * 200), 7000);
    return frame;
}

// Allocation 1: the order-statistic buffers; allocation 2: the provisional negative table.
TEST(WexlowMemory, NoMemoryForBuffersGivesIdentityTables)
{
    const TestFrame frame = Frame();
    struct Case {
        bool negative;
        int failing;
    };
    for (Case c : {Case{false, 1}, Case{true, 1}, Case{true, 2}}) {
        const tagsAgData ag = FreshAgData();
        FailAllocation(c.failing);
        const AgResult r = RunAg(frame, c.negative, ag, 1);
        FailAllocation(0);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(IsIdentity(r.scan)) << c.negative << c.failing;
        EXPECT_TRUE(IsIdentity(r.preview)) << c.negative << c.failing;
        EXPECT_EQ(std::memcmp(&r.ag, &ag, sizeof ag), 0);
        // When the second allocation fails, the first block is already held and must be given back
        // on that way out as well.
        EXPECT_EQ(OutstandingBlocks(), 0);
    }
}

TEST(WexlowMemory, EverythingIsReleasedAfterACall)
{
    const TestFrame frame = Frame();
    for (bool negative : {false, true}) {
        const AgResult r = RunAg(frame, negative, FreshAgData(), 0, 100, 30000, 20000, 8000);
        EXPECT_EQ(r.status, 0);
        // Tables other than the identity prove that the call ran through, so the zero below is not
        // that of an early return.
        EXPECT_FALSE(IsIdentity(r.preview));
        EXPECT_EQ(OutstandingBlocks(), 0);
    }
    // A positive frame needs one block only: failing a second one changes nothing.
    FailAllocation(2);
    // The one allocation takes the countdown from 2 to 1, so it succeeds and the failure stays
    // pending until it is disarmed.
    const AgResult r = RunAg(frame, false, FreshAgData(), 0);
    FailAllocation(0);
    EXPECT_FALSE(IsIdentity(r.preview));
}

}  // namespace
