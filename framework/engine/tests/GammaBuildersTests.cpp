// The power-law builders: threshold levels for a display gamma and lookup tables.
#include "framework/engine/CCommonRoutine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TEST(GammaThresholdTest, LevelsThreeToElevenAreReshaped)
{
    STHRESHOLD_DATA data = {{10, 20, 0, 64, 128, 255, 1, 96, 200, 30, 254, 40}};
    // Level 1 becomes 255 x (1 / 255) ^ (1 / 1.8) = 11.74, so the expected 11 tells truncation
    // from rounding; 0 and 255 map to themselves.
    Create_GammaThreshold(data, 1.8);
    // 255 x (v / 255) ^ (1 / 1.8), truncated; values 1, 2 and 12 as they were.
    const uint8_t expected[12] = {10, 20, 0, 118, 173, 255, 11, 148, 222, 77, 254, 40};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(data.values[i], expected[i]) << "value " << i + 1;
    STHRESHOLD_DATA same = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}};
    Create_GammaThreshold(same, 1.0);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(same.values[i], i + 1);
}

TEST(GammaTableTest, IdentityEndsAndTruncation)
{
    // The fill lies above every identity value, so an entry left unwritten fails the comparison.
    std::vector<uint16_t> table(256, 0xAAAA);
    EXPECT_EQ(Create_GammaTable(table.data(), 256, 256, 1.0), 0);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(table[i], i);

    EXPECT_EQ(Create_GammaTable(table.data(), 256, 65536, 1.0 / 1.8), 0);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[255], 65535);
    // (128 / 255) ^ 1.8 x 65535 = 18953.9..., truncated.
    EXPECT_EQ(table[128], 18953);

    std::vector<uint16_t> full(65536);
    EXPECT_EQ(Create_GammaTable(full.data(), 65536, 65536, 1.8), 0);
    EXPECT_EQ(full[0], 0);
    EXPECT_EQ(full[65535], 65535);
    EXPECT_EQ(full[32768], uint16_t(std::trunc(std::pow(32768.0 / 65535.0, 1.0 / 1.8) * 65535.0)));
    // Neighbours may be equal: towards the top the curve rises by only about 1 / 1.8 per entry, so
    // some of them share a truncated value.
    for (int i = 1; i < 65536; ++i)
        ASSERT_LE(full[i - 1], full[i]);

    // Only width entries are written.
    std::vector<uint16_t> part(16, 0xBBBB);
    // Entry 7 is the last of eight, and (7 / 7) to any power is 1, so it reaches 255 whatever the
    // gamma.
    Create_GammaTable(part.data(), 8, 256, 2.2);
    EXPECT_EQ(part[7], 255);
    EXPECT_EQ(part[8], 0xBBBB);
}

TEST(GammaTableTest, AViolatedPreconditionWritesNothing)
{
    std::vector<uint16_t> table(4, 7);
    // Success also returns 0, so only the untouched 7s show that the call was refused.
    EXPECT_EQ(Create_GammaTable(table.data(), 1, 256, 1.0), 0);
    EXPECT_EQ(Create_GammaTable(table.data(), 4, 256, 11.0), 0);
    EXPECT_EQ(Create_GammaTable(nullptr, 4, 256, 1.0), 0);
    EXPECT_EQ(table, std::vector<uint16_t>(4, 7));
}

} // namespace
