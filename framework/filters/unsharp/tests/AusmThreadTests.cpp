// Centre rows spread over threads give the bytes one thread gives: the pre-filter with the
// circle mean, and the axis/diagonal form, in every pixel format, in bands of several parts by
// rows, and in bands of one and three rows (as the line chain sends them) by columns.
#include <gtest/gtest.h>

#include "framework/filters/unsharp/tests/AusmTestSupport.h"
#include "testsupport/ThreadSetting.h"

using namespace ausmtest;

TEST(AusmThreads, SplitRowsAndColumnsGiveTheSingleThreadedBytes)
{
    for (uint32_t bandRows : {200u, 1u, 3u})
    for (uint8_t variant : {uint8_t(0), uint8_t(1)}) {
        Block b;
        b.rows[0].seepOn = 1;
        b.rows[0].ausmVariant = variant;
        b.rows[0].ausmRadius10 = 30;
        const std::vector<uint8_t> file = File(b);
        for (const auto& [channels, bits] :
             {std::pair<uint8_t, uint8_t>{1, 8}, {1, 16}, {3, 8}, {3, 16}}) {
            const Image in = Scene(Info(bandRows == 200 ? 700 : 1300, bandRows == 200 ? 260 : 40, channels, bits, 600, 2),
                                  channels + bits);
            Image one(in.info), many(in.info);
            {
                const testsupport::ThreadSetting setting(1);
                ASSERT_EQ(RunJob(file, Request(), in, &one, bandRows), 0);
            }
            {
                const testsupport::ThreadSetting setting(6);
                ASSERT_EQ(RunJob(file, Request(), in, &many, bandRows), 0);
            }
            EXPECT_NE(one.Pixels(), in.Pixels());
            EXPECT_EQ(one.Pixels(), many.Pixels())
                << "variant " << int(variant) << ", " << int(channels) << " x " << int(bits) << ", bands of "
                << bandRows;
        }
    }
}
