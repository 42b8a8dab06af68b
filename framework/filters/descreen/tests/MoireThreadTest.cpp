// Output rows spread over threads give the bytes one thread gives, for every reduction and
// pixel format, with bands tall enough for several parts each.
#include <gtest/gtest.h>

#include "framework/filters/descreen/tests/DescreenTestImages.h"
#include "testsupport/ThreadSetting.h"

using namespace moire;
using namespace moire::test;

TEST(MoireThreads, SplitRowsGiveTheSingleThreadedBytes)
{
    for (const auto& [channels, bits] : {std::pair<UInt16, UInt16>{1, 8}, {1, 16}, {3, 8}, {3, 16}})
        for (UInt16 reduce : {UInt16(1), UInt16(2), UInt16(4)}) {
            const TestImage img = MakeScene(channels, bits, 1200, 330, 800, channels + bits, 3);
            Output one, many;
            {
                const testsupport::ThreadSetting setting(1);
                one = RunBands(img, reduce, reduce, {200});
            }
            {
                const testsupport::ThreadSetting setting(6);
                many = RunBands(img, reduce, reduce, {200});
            }
            ASSERT_EQ(one.status, 0);
            ASSERT_EQ(many.status, 0);
            EXPECT_EQ(one.data, many.data) << channels << " x " << bits << ", reduce " << reduce;
        }
}
