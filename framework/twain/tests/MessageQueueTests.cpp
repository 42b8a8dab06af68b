// The pending messages: first in, first out, one taken per event call, and bounded.
#include "framework/twain/TPM.h"

#include <gtest/gtest.h>

namespace {

TEST(TwMessageQueueTest, OldestFirstAndBounded)
{
    TwMessageQueue queue;
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Take(), kNoTwMessage);
    queue.Post(MSG_XFERREADY);
    queue.Post(MSG_CLOSEDSREQ);
    EXPECT_EQ(queue.Front(), MSG_XFERREADY);
    EXPECT_TRUE(queue.Contains(MSG_CLOSEDSREQ));
    EXPECT_EQ(queue.Take(), MSG_XFERREADY);
    EXPECT_TRUE(queue.Contains(MSG_CLOSEDSREQ)) << "the close request still waits";
    EXPECT_EQ(queue.Take(), MSG_CLOSEDSREQ);
    EXPECT_FALSE(queue.Contains(MSG_CLOSEDSREQ));
    EXPECT_EQ(queue.Take(), kNoTwMessage);

    // Far more than a connection leaves unread: the oldest give way, the order holds.
    for (TW_UINT16 i = 0; i < 40; ++i)
        queue.Post(TW_UINT16(0x100 + i));
    TW_UINT16 expected = 0x100 + 40 - 16;
    while (!queue.IsEmpty())
        EXPECT_EQ(queue.Take(), expected++);
    EXPECT_EQ(expected, 0x100 + 40);
    queue.Post(MSG_XFERREADY);
    queue.Clear();
    EXPECT_EQ(queue.Front(), kNoTwMessage);
}

} // namespace
