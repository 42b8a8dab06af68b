/*
 * Checks the selector table behind Gestalt: the built-in answers, the error codes, and adding,
 * changing and deleting entries. The table outlives a single test, so the fixture resets it after
 * each one.
 */
#include "platform/core/Gestalt.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

namespace {

class GestaltTest : public ::testing::Test {
protected:
    void TearDown() override { GestaltTestReset(); }
};

TEST_F(GestaltTest, SystemAnswers)
{
    SInt32 value = 0;
    ASSERT_EQ(Gestalt('sysv', &value), noErr);
    EXPECT_GE(value, 0x1040) << "a 10.4-or-later system";
    ASSERT_EQ(Gestalt('cmtc', &value), noErr);
    EXPECT_GT(value, 0x25F) << "ColorSync with 48-bit matching";
    ASSERT_EQ(Gestalt('sys2', &value), noErr);
    EXPECT_EQ(value, 4);
    ASSERT_EQ(Gestalt('ram ', &value), noErr);
    EXPECT_GT(value, 0);
}

TEST_F(GestaltTest, UnknownAndChangedSelectors)
{
    // 77 is a marker: a failed lookup must leave the caller's variable as it was.
    SInt32 value = 77;
    EXPECT_EQ(Gestalt('zzzz', &value), gestaltUndefSelectorErr);
    EXPECT_EQ(value, 77);
    EXPECT_EQ(Gestalt('sysv', nullptr), paramErr);

    EXPECT_EQ(ReplaceGestaltValue('zzzz', 1), gestaltUndefSelectorErr);
    EXPECT_EQ(NewGestaltValue('zzzz', 5), noErr);
    // The refused duplicate must not replace the 5 stored before, which the next lookup confirms.
    EXPECT_EQ(NewGestaltValue('zzzz', 6), gestaltDupSelectorErr);
    EXPECT_EQ(Gestalt('zzzz', &value), noErr);
    EXPECT_EQ(value, 5);
    // Unlike NewGestaltValue, this call accepts a selector that already exists.
    EXPECT_EQ(SetGestaltValue('sysv', 0x1028), noErr);
    EXPECT_EQ(Gestalt('sysv', &value), noErr);
    EXPECT_EQ(value, 0x1028);
    EXPECT_EQ(DeleteGestaltValue('zzzz'), noErr);
    EXPECT_EQ(DeleteGestaltValue('zzzz'), gestaltUndefSelectorErr);

    // The reset must bring back a built-in value that was overridden.
    GestaltTestReset();
    EXPECT_EQ(Gestalt('sysv', &value), noErr);
    EXPECT_EQ(value, kGestaltSystemVersionValue);
}

}  // namespace
