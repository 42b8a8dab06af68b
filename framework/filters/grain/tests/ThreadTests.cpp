// Rows split over threads give the bytes one thread gives, in every pixel format, with the
// shipped parameters and with a wide custom shape whose reach crosses every part boundary.
#include <gtest/gtest.h>

#include "framework/filters/grain/tests/GrainTestSupport.h"
#include "testsupport/ThreadSetting.h"

using namespace grain_test;

namespace {

RunResult RunWith(unsigned threads, const std::vector<uint8_t>& file, const Image& img,
                  const Request& q)
{
    const testsupport::ThreadSetting setting(threads);
    return RunJob(file, img, q);
}

} // namespace

TEST(GrainThreads, SplitRowsGiveTheSingleThreadedBytes)
{
    Block wide;
    wide.rows[0].seep10 = 80;   // the largest shapes: a reach of 16 across part boundaries
    wide.rows[0].hist10 = 160;
    const std::vector<uint8_t> files[2] = {InstalledFile(), File(wide)};
    ASSERT_FALSE(files[0].empty());
    for (const auto& [channels, bits] : {std::pair<uint16_t, uint16_t>{1, 8}, {1, 16}, {3, 8}, {3, 16}})
        for (const std::vector<uint8_t>& file : files) {
            // Four parts of about 1,100 columns.
            const Image img = RandomImage(4500, 40, channels, bits, 11 + channels + bits);
            Request q;
            q.level = 2;
            const RunResult one = RunWith(1, file, img, q);
            const RunResult many = RunWith(6, file, img, q);
            ASSERT_EQ(one.initError, 0);
            ASSERT_EQ(one.lineError, 0);
            ASSERT_EQ(many.lineError, 0);
            EXPECT_NE(one.out, img);  // the filter changed something
            EXPECT_TRUE(one.out == many.out) << channels << " x " << bits;
        }
}
