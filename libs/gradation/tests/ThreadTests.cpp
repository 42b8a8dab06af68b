// The level statistics and tables of a frame split over threads are those of one thread, and
// the order statistics are those of sorting every inner sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "TestFrame.h"
#include "testsupport/ThreadSetting.h"

namespace {

TestFrame GrainyFrame()
{
    TestFrame frame(1400, 420);
    std::mt19937 random(3);
    std::normal_distribution<double> grain(0.0, 3000.0);
    for (uint32_t y = 0; y < frame.height(); ++y)
        for (uint32_t x = 0; x < frame.width(); ++x) {
            auto level = [&](double v) { return uint16_t(std::clamp(v + grain(random), 0.0, 65535.0)); };
            frame.Set(x, y, level(30000 + 8 * x), level(20000 + 40 * y), level(12000 + 5 * x + 10 * y));
        }
    return frame;
}

MinMax Measure(const TestFrame& frame, bool negative, unsigned threads)
{
    const testsupport::ThreadSetting setting(threads);
    const IMAGE_INFO info = frame.Info(negative);
    MinMax m{};
    for (int c = 0; c < 3; ++c)
        m.dwBase[c] = negative ? 40000 : kAgNoBase;
    EXPECT_EQ(CalcMinMax(frame.data(), &info, &m), 0);
    return m;
}

} // namespace

TEST(WexlowThreads, StatisticsAndTablesAreTheSingleThreadedOnes)
{
    const TestFrame frame = GrainyFrame();
    for (bool negative : {false, true}) {
        const MinMax one = Measure(frame, negative, 1), many = Measure(frame, negative, 6);
        EXPECT_EQ(std::memcmp(&one, &many, sizeof one), 0) << negative;
        AgResult a, b;
        {
            const testsupport::ThreadSetting setting(1);
            a = RunAg(frame, negative, FreshAgData(), 0, 100, 30000, 20000, 8000);
        }
        {
            const testsupport::ThreadSetting setting(6);
            b = RunAg(frame, negative, FreshAgData(), 0, 100, 30000, 20000, 8000);
        }
        EXPECT_EQ(std::memcmp(&a.ag, &b.ag, sizeof a.ag), 0);
        EXPECT_TRUE(std::memcmp(a.scan.data(), b.scan.data(), a.scan.size() * sizeof(RGBSET)) == 0);
        EXPECT_TRUE(std::memcmp(a.preview.data(), b.preview.data(),
                                a.preview.size() * sizeof(RGBSET)) == 0);
    }

    // The positive frame's extremes and k-th values, from every inner sample sorted: the inner
    // area leaves 5 % of the width and height on each side, k is 0.1 % of the whole frame.
    const MinMax m = Measure(frame, false, 6);
    const uint32_t k = uint32_t(frame.width() * frame.height() * 0.001);
    for (int c = 0; c < 3; ++c) {
        std::vector<uint16_t> all;
        for (uint32_t y = 21; y < 420 - 21; ++y)
            for (uint32_t x = 70; x < 1400 - 70; ++x)
                all.push_back(frame.Get(x, y, c));
        std::sort(all.begin(), all.end());
        EXPECT_EQ(m.dwMin[c], all.front());
        EXPECT_EQ(m.dwLow[c], all[k - 1] == all.front() ? all.front() + 1u : all[k - 1]);
        EXPECT_EQ(m.dwHigh[c], all[all.size() - k]);
        EXPECT_EQ(m.dwMax[c], all.back());
    }
}
