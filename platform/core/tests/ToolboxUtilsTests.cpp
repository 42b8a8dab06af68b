/*
 * Checks bit access by offset from a pointer, where bit 0 is the 0x80 bit of the first byte, and
 * the split of a long into two signed 16-bit words.
 */
#include "platform/core/ToolboxUtils.h"

#include <gtest/gtest.h>

TEST(ToolboxUtils, BitNumberingStartsAtTheHighBitOfTheFirstByte)
{
    UInt8 bytes[3] = {0x80, 0x01, 0x00};
    EXPECT_TRUE(BitTst(bytes, 0));
    EXPECT_FALSE(BitTst(bytes, 7));
    EXPECT_TRUE(BitTst(bytes, 15));
    EXPECT_FALSE(BitTst(bytes, 8));
    BitSet(bytes, 16);
    EXPECT_EQ(bytes[2], 0x80);
    BitSet(bytes, 23);
    EXPECT_EQ(bytes[2], 0x81);
    BitClr(bytes, 0);
    EXPECT_EQ(bytes[0], 0x00);
    // Counting back from the pointer: bit -1 is the low bit of the byte before.
    BitSet(bytes + 1, -1);
    EXPECT_EQ(bytes[0], 0x01);
    // Bit -9 from bytes + 2 is bit 16 - 9 = 7 from the start, the one just set. Negative offsets
    // must round down to a byte, not toward zero.
    EXPECT_TRUE(BitTst(bytes + 2, -9));
    EXPECT_FALSE(BitTst(nullptr, 3));

    EXPECT_EQ(HiWord(0x12345678), 0x1234);
    EXPECT_EQ(LoWord(0x12345678), 0x5678);
    EXPECT_EQ(HiWord(SInt32(0xFFFE0001)), -2);
    EXPECT_EQ(LoWord(SInt32(0x0000FFFF)), -1);
}
