// The resampler against a direct model of its arithmetic: each destination sample worked out
// from the coverage of its source pixels and lines (reduction) or from its position between
// two of them (enlargement), with the divisors and their folding; then the handshake, the
// tables, the errors and the sizes at the accumulators' limits.
#include "framework/image/kImgZoom.h"

#include <gtest/gtest.h>

#include "testsupport/ThreadSetting.h"

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace zoom_tests {

struct Image {
    uint32_t width, height, channels;
    bool wide;  // 16-bit samples
    std::vector<uint32_t> samples;
    uint32_t At(uint32_t x, uint32_t y, uint32_t c) const { return samples[(size_t(y) * width + x) * channels + c]; }
};

uint32_t Channels(uint32_t format) { return (format == 24 || format == 48) ? 3 : 1; }
bool Wide(uint32_t format) { return format == 16 || format == 48; }

Image RandomImage(uint32_t w, uint32_t h, uint32_t format, uint32_t seed)
{
    Image image{w, h, Channels(format), Wide(format), {}};
    std::mt19937 gen(seed);
    std::uniform_int_distribution<uint32_t> dist(0, image.wide ? 65535 : 255);
    image.samples.resize(size_t(w) * h * image.channels);
    for (auto& s : image.samples)
        s = dist(gen);
    return image;
}

// The weights of one axis for destination index i: (source index, weight) pairs, and the axis
// divisor: the exact overlap of [iS, (i+1)S) with each source unit [sD, (s+1)D) when reducing;
// the two neighbours of position i (S-1)/(D-1) in 1/65536 when enlarging.
struct Axis {
    std::vector<std::vector<std::pair<uint32_t, uint64_t>>> weights;
    uint64_t divisor;
};

Axis MakeAxis(uint32_t S, uint32_t D)
{
    Axis axis{std::vector<std::vector<std::pair<uint32_t, uint64_t>>>(D), 1};
    for (uint64_t i = 0; i < D; ++i) {
        auto& w = axis.weights[i];
        if (D == S) {
            w.push_back({uint32_t(i), 1});
        } else if (D < S) {
            axis.divisor = S;
            for (uint64_t s = 0; s < S; ++s) {
                const uint64_t lo = std::max(s * D, i * S), hi = std::min((s + 1) * D, (i + 1) * S);
                if (hi > lo)
                    w.push_back({uint32_t(s), hi - lo});
            }
        } else {
            axis.divisor = 65536;
            if (S == 1) {
                w.push_back({0, 65536});
                continue;
            }
            const uint64_t t = i * (S - 1), q = t / (D - 1), r = t % (D - 1);
            const uint64_t f = r * 65536 / (D - 1);
            w.push_back({uint32_t(q), 65536 - f});
            if (f)
                w.push_back({uint32_t(q + 1), f});
        }
    }
    return axis;
}

Image Reference(const Image& src, uint32_t dw, uint32_t dh)
{
    const Axis ax = MakeAxis(src.width, dw), ay = MakeAxis(src.height, dh);
    const uint64_t limit = src.wide ? 65536 : 16777216;
    const bool folded = ax.divisor * ay.divisor <= limit;
    Image out{dw, dh, src.channels, src.wide, std::vector<uint32_t>(size_t(dw) * dh * src.channels)};
    for (uint32_t y = 0; y < dh; ++y)
        for (uint32_t x = 0; x < dw; ++x)
            for (uint32_t c = 0; c < src.channels; ++c) {
                uint64_t total = 0;
                for (auto [sy, wy] : ay.weights[y]) {
                    uint64_t row = 0;
                    for (auto [sx, wx] : ax.weights[x])
                        row += wx * src.At(sx, sy, c);
                    total += wy * (folded ? row : row / ax.divisor);
                }
                out.samples[(size_t(y) * dw + x) * src.channels + c] =
                    uint32_t(total / (folded ? ax.divisor * ay.divisor : ay.divisor));
            }
    return out;
}

std::vector<uint8_t> Pack(const Image& image, uint32_t row)
{
    const size_t n = size_t(image.width) * image.channels;
    std::vector<uint8_t> bytes(n * (image.wide ? 2 : 1));
    for (size_t i = 0; i < n; ++i) {
        const uint32_t v = image.samples[row * n + i];
        if (image.wide) {
            const uint16_t s = uint16_t(v);
            std::memcpy(&bytes[2 * i], &s, 2);
        } else {
            bytes[i] = uint8_t(v);
        }
    }
    return bytes;
}

std::vector<uint32_t> Unpack(const std::vector<uint8_t>& bytes, bool wide)
{
    std::vector<uint32_t> v(bytes.size() / (wide ? 2 : 1));
    for (size_t i = 0; i < v.size(); ++i) {
        if (wide) {
            uint16_t s;
            std::memcpy(&s, &bytes[2 * i], 2);
            v[i] = s;
        } else {
            v[i] = bytes[i];
        }
    }
    return v;
}

// Streams the image through the resampler by the calling order.
Image Stream(const Image& src, uint32_t dw, uint32_t dh, uint32_t format)
{
    kZoomInfo* z = nullptr;
    EXPECT_EQ(kImg_ZoomOpen(&z, dw, dh, src.width, src.height, format), kZoomNoError);
    Image out{dw, dh, src.channels, src.wide, {}};
    std::vector<uint8_t> line(size_t(dw) * src.channels * (src.wide ? 2 : 1));
    for (uint32_t y = 0; y < src.height && z; ++y) {
        int32_t ready = -1;
        EXPECT_EQ(kImg_ZoomSend(z, Pack(src, y).data(), &ready), kZoomNoError);
        while (ready > 0) {
            EXPECT_EQ(kImg_ZoomRead(z, line.data(), &ready), kZoomNoError);
            auto v = Unpack(line, src.wide);
            out.samples.insert(out.samples.end(), v.begin(), v.end());
        }
    }
    kImg_ZoomClose(&z);
    EXPECT_EQ(z, nullptr);
    return out;
}

struct Case {
    uint32_t sw, sh, dw, dh;
};

class ZoomModelTest : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ZoomModelTest, EveryShapeMatchesTheModelBitForBit)
{
    const uint32_t format = GetParam();
    const Case cases[] = {
        {1000, 4, 750, 3},  // 4/3 per pixel with partial weights
        {1001, 5, 400, 2},  // up to four source pixels a pixel, the last ones at the line's end
        {31, 3, 30, 3},     // two at most
        {10, 10, 3, 3},     // more than two whole units per pixel
        {7, 9, 7, 9},       // equal sizes pass through
        {3, 2, 8, 5},       // enlarging both
        {2, 2, 5, 5},
        {1, 1, 4, 3},       // one source pixel and line
        {17, 40, 16, 7},    // reducing by little and by much
        {9, 3, 4, 11},      // one axis shrinks, the other grows
        {5, 13, 12, 2},
        {64, 64, 63, 65},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sw << "x" << c.sh << " -> " << c.dw << "x" << c.dh);
        const Image src = RandomImage(c.sw, c.sh, format, c.sw * 131 + c.dh);
        const Image expected = Reference(src, c.dw, c.dh);
        const Image got = Stream(src, c.dw, c.dh, format);
        ASSERT_EQ(got.samples.size(), expected.samples.size());
        EXPECT_EQ(got.samples, expected.samples);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, ZoomModelTest, ::testing::Values(8u, 16u, 24u, 48u));

// Streams the image through the resampler in bands of the given heights (the last repeated).
Image Banded(const Image& src, uint32_t dw, uint32_t dh, uint32_t format, const std::vector<uint32_t>& heights)
{
    kZoomInfo* z = nullptr;
    EXPECT_EQ(kImg_ZoomOpen(&z, dw, dh, src.width, src.height, format), kZoomNoError);
    Image out{dw, dh, src.channels, src.wide, {}};
    const size_t inRow = size_t(src.width) * src.channels * (src.wide ? 2 : 1);
    const size_t outRow = size_t(dw) * src.channels * (src.wide ? 2 : 1);
    for (uint32_t y = 0, k = 0; y < src.height && z; ++k) {
        const uint32_t rows = std::min(heights[std::min<size_t>(k, heights.size() - 1)], src.height - y);
        std::vector<uint8_t> band;
        for (uint32_t r = 0; r < rows; ++r) {
            const std::vector<uint8_t> line = Pack(src, y + r);
            band.insert(band.end(), line.begin(), line.end());
        }
        const uint32_t expected = kImg_ZoomLinesFrom(z, rows);
        // A row of room more than the lines take, written nowhere.
        std::vector<uint8_t> lines((size_t(expected) + 1) * outRow, 0xEE);
        uint32_t produced = 0;
        EXPECT_EQ(kImg_ZoomBand(z, band.data(), uint32_t(inRow), rows, lines.data(), uint32_t(outRow), expected,
                                &produced),
                  kZoomNoError);
        EXPECT_EQ(produced, expected);
        EXPECT_TRUE(std::all_of(lines.end() - ptrdiff_t(outRow), lines.end(), [](uint8_t b) { return b == 0xEE; }));
        lines.resize(size_t(produced) * outRow);
        const auto v = Unpack(lines, src.wide);
        out.samples.insert(out.samples.end(), v.begin(), v.end());
        y += rows;
    }
    kImg_ZoomClose(&z);
    return out;
}

TEST(ZoomBands, StripsOnSeveralThreadsMatchTheModelBitForBit)
{
    // Wide enough for strips; every pairing of the axes; bands of one line, a few and many.
    const testsupport::ThreadSetting threads(5);
    struct Wide {
        uint32_t format;
        Case size;
    };
    const Wide cases[] = {
        {24, {3500, 12, 2801, 7}},    // reducing both
        {48, {2800, 6, 3001, 13}},    // enlarging both, the strips cut at source pixels
        {24, {2800, 5, 2800, 5}},     // equal sizes
        {48, {1400, 11, 4100, 6}},    // wider, shorter
        {8, {9001, 4, 8500, 9}},      // grey: narrower, taller
        {16, {8200, 9, 12000, 9}},
    };
    for (const auto& c : cases) {
        const Image src = RandomImage(c.size.sw, c.size.sh, c.format, c.size.sw + c.size.dh);
        const Image expected = Reference(src, c.size.dw, c.size.dh);
        for (const std::vector<uint32_t>& heights :
             {std::vector<uint32_t>{1}, std::vector<uint32_t>{3, 2, 1, 4}, std::vector<uint32_t>{64}}) {
            SCOPED_TRACE(::testing::Message() << c.format << ": " << c.size.sw << "x" << c.size.sh << " -> "
                                              << c.size.dw << "x" << c.size.dh << ", bands of " << heights[0]);
            ASSERT_EQ(Banded(src, c.size.dw, c.size.dh, c.format, heights).samples, expected.samples);
        }
    }
}

TEST(ZoomBands, ABandedResamplerTakesNoSingleLinesAndCountsItsLines)
{
    const testsupport::ThreadSetting threads(4);
    const Image src = RandomImage(4000, 10, 24, 7);
    kZoomInfo* z = nullptr;
    ASSERT_EQ(kImg_ZoomOpen(&z, 3000, 4, 4000, 10, 24), kZoomNoError);
    EXPECT_EQ(kImg_ZoomLinesFrom(z, 10), 4u);
    EXPECT_EQ(kImg_ZoomLinesFrom(z, 3), 1u);  // 2.5 source lines a destination line
    const std::vector<uint8_t> line = Pack(src, 0);
    std::vector<uint8_t> out(3000 * 3 * 4);
    uint32_t produced = 0;
    // Room for fewer lines than the band makes.
    EXPECT_EQ(kImg_ZoomBand(z, line.data(), 12000, 1, out.data(), 9000, 0, &produced), kZoomNoError);
    std::vector<uint8_t> two = Pack(src, 1);
    two.insert(two.end(), line.begin(), line.end());
    EXPECT_EQ(kImg_ZoomBand(z, two.data(), 12000, 2, out.data(), 9000, 0, &produced), kZoomBadArgument);
    int32_t ready = 0;
    EXPECT_EQ(kImg_ZoomSend(z, line.data(), &ready), kZoomOutOfTurn);
    kImg_ZoomClose(&z);
}

TEST(ZoomTables, ReductionEntriesCoverTheSourceExactly)
{
    const struct {
        uint32_t dst, src;
    } cases[] = {{750, 1000}, {3, 10}, {1, 5}, {99, 100}};
    for (auto [D, S] : cases) {
        std::vector<uint32_t> t(4 * D + 4, 0xDEADBEEF);
        CalcReduceParam(t.data(), D, S);
        uint32_t nextFirstUnit = 0;
        for (uint32_t i = 0; i < D; ++i) {
            const uint32_t q = t[4 * i], first = t[4 * i + 1], m = t[4 * i + 2], last = t[4 * i + 3];
            EXPECT_EQ(first + m * D + last, S) << "entry " << i << " of " << S << " -> " << D;
            EXPECT_GE(first, 1u);
            EXPECT_LE(first, D);
            EXPECT_LT(last, D);
            EXPECT_EQ(q, nextFirstUnit);
            // The next pixel starts on the unit that carries this one's last partial weight.
            nextFirstUnit = q + m + 1;
        }
        EXPECT_EQ(t[4 * D], 0u);
        EXPECT_EQ(t[4 * D + 3], 0u);
    }
    // 1000 to 750: pixel 1 takes source 1 and 2 at two thirds each.
    std::vector<uint32_t> t(4 * 750 + 4);
    CalcReduceParam(t.data(), 750, 1000);
    EXPECT_EQ((std::vector<uint32_t>{t[4], t[5], t[6], t[7]}), (std::vector<uint32_t>{1, 500, 0, 500}));
    // 10 to 3: source 0 whole, 1 and 2 whole, then 3 with a third.
    CalcReduceParam(t.data(), 3, 10);
    EXPECT_EQ((std::vector<uint32_t>{t[0], t[1], t[2], t[3]}), (std::vector<uint32_t>{0, 3, 2, 1}));
}

TEST(ZoomTables, EnlargementGroupsAddUpAndPairsSumToScale)
{
    std::vector<uint32_t> t(4 * 5 + 4);
    ASSERT_EQ(CalcExpandParam(t.data(), 5, 2, 65536), kZoomNoError);
    const std::vector<uint32_t> expected = {0, 5, 65536, 0, 49152, 16384, 32768, 32768, 16384, 49152, 0, 65536};
    EXPECT_EQ(std::vector<uint32_t>(t.begin(), t.begin() + 12), expected);
    EXPECT_EQ(CalcExpandParam(t.data(), 2, 2, 65536), kZoomOutOfTurn);
    EXPECT_EQ(CalcExpandParam(t.data(), 2, 0, 65536), kZoomOutOfTurn);

    std::vector<uint32_t> big(4 * 1001 + 4);
    ASSERT_EQ(CalcExpandParam(big.data(), 1001, 97, 65536), kZoomNoError);
    const uint32_t* p = big.data();
    uint32_t total = 0;
    for (uint32_t s = 0; s < 97; ++s) {
        const uint32_t count = *p++;
        if (s == 0) {
            EXPECT_EQ(count, 0u);
        }
        for (uint32_t k = 0; k < count; ++k, p += 2)
            EXPECT_EQ(p[0] + p[1], 65536u);
        total += count;
    }
    EXPECT_EQ(total, 1001u);
}

TEST(ZoomHandshake, TwoLinesToFiveBecomeReadyTogetherAndEndsAreExact)
{
    kZoomInfo* z = nullptr;
    ASSERT_EQ(kImg_ZoomOpen(&z, 3, 5, 3, 2, 8), kZoomNoError);
    const uint8_t first[3] = {10, 100, 250}, second[3] = {250, 0, 30};
    int32_t ready = -1;
    ASSERT_EQ(kImg_ZoomSend(z, first, &ready), kZoomNoError);
    EXPECT_EQ(ready, 0);
    uint8_t out[3] = {7, 7, 7};
    EXPECT_EQ(kImg_ZoomRead(z, out, &ready), kZoomOutOfTurn);
    ASSERT_EQ(kImg_ZoomSend(z, second, &ready), kZoomNoError);
    EXPECT_EQ(ready, 5);
    EXPECT_EQ(kImg_ZoomSend(z, second, &ready), kZoomOutOfTurn);  // lines still waiting
    std::vector<std::vector<uint8_t>> lines;
    while (ready > 0) {
        ASSERT_EQ(kImg_ZoomRead(z, out, &ready), kZoomNoError);
        lines.emplace_back(out, out + 3);
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines.front(), (std::vector<uint8_t>{10, 100, 250}));
    EXPECT_EQ(lines.back(), (std::vector<uint8_t>{250, 0, 30}));
    EXPECT_EQ(lines[2], (std::vector<uint8_t>{130, 50, 140}));

    // Every line delivered: 0, nothing written; every line sent: 769.
    uint8_t untouched[3] = {1, 2, 3};
    EXPECT_EQ(kImg_ZoomRead(z, untouched, &ready), kZoomNoError);
    EXPECT_EQ(ready, 0);
    EXPECT_EQ((std::vector<uint8_t>(untouched, untouched + 3)), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(kImg_ZoomSend(z, first, &ready), kZoomOutOfTurn);
    kImg_ZoomClose(&z);
    EXPECT_EQ(kImg_ZoomClose(&z), kZoomNoError);  // null accepted
}

TEST(ZoomHandshake, ArgumentsLimitsAndNullContexts)
{
    kZoomInfo* z = reinterpret_cast<kZoomInfo*>(1);
    EXPECT_EQ(kImg_ZoomOpen(&z, 0, 5, 3, 2, 8), kZoomBadArgument);
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(kImg_ZoomOpen(&z, 5, 5, 3, 0, 8), kZoomBadArgument);
    EXPECT_EQ(kImg_ZoomOpen(&z, 5, 5, 3, 2, 32), kZoomBadArgument);
    EXPECT_EQ(kImg_ZoomOpen(nullptr, 5, 5, 3, 2, 8), kZoomBadArgument);
    // A 16-bit line wider than 65,536 samples being reduced would overflow its sums.
    EXPECT_EQ(kImg_ZoomOpen(&z, 100, 1, 65537, 1, 48), kZoomTooLarge);
    EXPECT_EQ(z, nullptr);
    EXPECT_EQ(kImg_ZoomOpen(&z, 100, 1, 65536, 1, 48), kZoomNoError);
    kImg_ZoomClose(&z);
    EXPECT_EQ(kImg_ZoomOpen(&z, 100, 1, 16777217, 1, 8), kZoomTooLarge);
    int32_t ready = 0;
    uint8_t line[4] = {};
    EXPECT_EQ(kImg_ZoomSend(nullptr, line, &ready), kZoomOutOfTurn);
    EXPECT_EQ(kImg_ZoomRead(nullptr, line, &ready), kZoomOutOfTurn);
}

TEST(ZoomHandshake, Read2WritesIntoWiderPixels)
{
    kZoomInfo* z = nullptr;
    ASSERT_EQ(kImg_ZoomOpen(&z, 2, 1, 4, 1, 24), kZoomNoError);
    const uint8_t src[12] = {0, 10, 20, 100, 110, 120, 200, 210, 220, 50, 60, 70};
    int32_t ready = 0;
    ASSERT_EQ(kImg_ZoomSend(z, src, &ready), kZoomNoError);
    ASSERT_EQ(ready, 1);
    uint8_t xrgb[8];
    std::memset(xrgb, 0xEE, sizeof xrgb);
    ASSERT_EQ(kImg_ZoomRead2(z, xrgb + 1, 4, &ready), kZoomNoError);
    EXPECT_EQ((std::vector<uint8_t>(xrgb, xrgb + 8)), (std::vector<uint8_t>{0xEE, 50, 60, 70, 0xEE, 125, 135, 145}));
    kImg_ZoomClose(&z);
}

// Sums that outgrow 32 bits: a tall 16-bit reduction, and divisors whose product wraps 2^32 to
// a value that would look small enough to fold.
TEST(ZoomLimits, TallReductionsAverageExactly)
{
    const struct {
        uint32_t format, sw, dw, sh;
        uint32_t value;
    } cases[] = {
        {16, 1, 1, 100000, 65535},  // 65535 x 100000 needs 33 bits
        {48, 2, 1, 74880, 65535},
        {8, 2, 3, 65537, 200},      // 65536 x 65537 wraps to 65536
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sh);
        kZoomInfo* z = nullptr;
        ASSERT_EQ(kImg_ZoomOpen(&z, c.dw, 1, c.sw, c.sh, c.format), kZoomNoError);
        const uint32_t samples = c.sw * Channels(c.format);
        std::vector<uint16_t> wide(samples, uint16_t(c.value));
        std::vector<uint8_t> narrow(samples, uint8_t(c.value));
        const void* line = Wide(c.format) ? static_cast<const void*>(wide.data()) : narrow.data();
        int32_t ready = 0;
        for (uint32_t y = 0; y < c.sh; ++y) {
            ASSERT_EQ(kImg_ZoomSend(z, line, &ready), kZoomNoError);
            ASSERT_EQ(ready, y + 1 == c.sh ? 1 : 0);
        }
        const uint32_t out = c.dw * Channels(c.format);
        std::vector<uint16_t> got16(out);
        std::vector<uint8_t> got8(out);
        ASSERT_EQ(kImg_ZoomRead(z, Wide(c.format) ? static_cast<void*>(got16.data()) : got8.data(), &ready), kZoomNoError);
        for (uint32_t i = 0; i < out; ++i)
            EXPECT_EQ(Wide(c.format) ? got16[i] : got8[i], c.value);
        kImg_ZoomClose(&z);
    }
}

}  // namespace zoom_tests
