/*
 * Checks that a call which cannot be carried out still returns 0, fills the tables it was given
 * with the identity and leaves the record as it was. The table-driven test starts from a frame
 * that works, spoils one input and runs it as positive and as negative. The plain tests cover a
 * black frame, null arguments and a missing mode byte. The last one is the opposite case: an image
 * at odd addresses must be processed and give the same result as the aligned one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "TestFrame.h"

namespace {

// A normal positive call, then one thing changed that the library cannot work with.
struct IdentityCase {
    const char* name;
    // The level scale is an argument of the call and not part of either structure, so it is handed
    // over separately for a case to change.
    std::function<void(IMAGE_INFO&, tagsAgData&, uint8_t& levelScale)> spoil;
};

TestFrame Frame()
{
    TestFrame frame(80, 60);
    for (uint32_t y = 0; y < 60; ++y)
        for (uint32_t x = 0; x < 80; ++x)
            frame.Set(x, y, uint16_t(1000 + x * 300), uint16_t(2000 + y * 400), 30000);
    return frame;
}

// Each entry leaves the other inputs valid. A width of 16 gives 16 x 60 = 960 pixels, and a
// thousandth of that truncates to no sample at all. A gain limit of 2047 is just under 0.5 on the
// scale where 4096 is 1.0. A left edge of 0xFFFFFFFF plus the width of 80 would wrap to 79 in 32
// bits, and the top edge plus 60 lines wraps likewise, so a check on the wrapped sum would accept
// them. Six bytes per line hold a single pixel.
const IdentityCase kCases[] = {
    {"FewerThanAThousandPixels", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwWidth = 16; }},
    {"LevelScaleZero", [](IMAGE_INFO&, tagsAgData&, uint8_t& s) { s = 0; }},
    {"DigitalGainZero", [](IMAGE_INFO&, tagsAgData& a, uint8_t&) { a.words[18] = 0; }},
    {"BlueDigitalGainZero", [](IMAGE_INFO&, tagsAgData& a, uint8_t&) { a.words[20] = 0; }},
    {"FrontEndGainZero", [](IMAGE_INFO&, tagsAgData& a, uint8_t&) { a.words[9] = 0; }},
    {"GainLimitBelowHalf", [](IMAGE_INFO&, tagsAgData& a, uint8_t&) { a.words[1] = 2047; }},
    {"ZeroWidth", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwWidth = 0; }},
    {"ZeroHeight", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwHeight = 0; }},
    {"HugeDimensions",
     [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwWidth = i.dwHeight = 0xFFFFFFFF; }},
    {"HugeHeight", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwHeight = 0x7FFFFFFF; }},
    {"AreaRightOfThirtyTwoBits", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwLeft = ~0u; }},
    {"AreaBelowThirtyTwoBits", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwTop = ~0u - 10; }},
    {"LinesShorterThanTheArea", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwBytesPerLine = 6; }},
    {"NoBytesPerLine", [](IMAGE_INFO& i, tagsAgData&, uint8_t&) { i.dwBytesPerLine = 0; }},
};

class WexlowIdentity : public testing::TestWithParam<IdentityCase> {};

TEST_P(WexlowIdentity, IdentityTablesAndTheRecordUnchanged)
{
    const TestFrame frame = Frame();
    for (bool negative : {false, true}) {
        IMAGE_INFO info = frame.Info(negative);
        tagsAgData ag = FreshAgData();
        uint8_t levelScale = 100;
        GetParam().spoil(info, ag, levelScale);
        // Copied after the spoiling, so that the comparison below shows only what the call itself
        // wrote.
        const tagsAgData before = ag;
        AgResult r;
        const uint8_t mode = 1;
        // DoAgFunc is called directly because RunAg takes a frame and not an IMAGE_INFO, which
        // leaves no way to pass the spoiled geometry.
        r.status = DoAgFunc(frame.data(), &info, &ag, r.scan.data(), r.preview.data(), nullptr, 0,
                            &mode, levelScale, 30000, 20000, 10000);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(IsIdentity(r.scan)) << negative;
        EXPECT_TRUE(IsIdentity(r.preview)) << negative;
        EXPECT_EQ(std::memcmp(&ag, &before, sizeof ag), 0) << negative;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WexlowIdentity, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WexlowIdentityPlain, BlackPositiveFrameHasNoHighLevel)
{
    TestFrame frame(80, 60);  // all 0: the common maximum becomes 20,000, the high level stays 0
    const tagsAgData ag = FreshAgData();
    const AgResult r = RunAg(frame, false, ag, 0);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(IsIdentity(r.scan));
    EXPECT_TRUE(IsIdentity(r.preview));
    // The missing high level shows only after the frame has been measured, so the record must not
    // receive new gains before that check.
    EXPECT_EQ(std::memcmp(&r.ag, &ag, sizeof ag), 0);
}

TEST(WexlowIdentityPlain, NullArgumentsAnswerCleanly)
{
    const TestFrame frame = Frame();
    const IMAGE_INFO info = frame.Info(false);
    tagsAgData ag = FreshAgData();
    const tagsAgData before = ag;
    std::vector<RGBSET> a(kAgTableEntries), b(kAgTableEntries);
    const uint8_t mode = 0;
    EXPECT_EQ(DoAgFunc(nullptr, &info, &ag, a.data(), b.data(), nullptr, 0, &mode, 100, 0, 0, 0), 0);
    EXPECT_TRUE(IsIdentity(a) && IsIdentity(b));
    EXPECT_EQ(DoAgFunc(frame.data(), nullptr, &ag, a.data(), b.data(), nullptr, 0, &mode, 100, 0,
                       0, 0), 0);
    EXPECT_TRUE(IsIdentity(a) && IsIdentity(b));
    EXPECT_EQ(DoAgFunc(frame.data(), &info, nullptr, a.data(), b.data(), nullptr, 0, &mode, 100, 0,
                       0, 0), 0);
    EXPECT_TRUE(IsIdentity(a) && IsIdentity(b));
    // One table missing: the other is still an identity table.
    std::fill(a.begin(), a.end(), RGBSET{1, 2, 3});
    // The filler put into the table above is not an identity, so the result checked next must come
    // from this call.
    EXPECT_EQ(DoAgFunc(frame.data(), &info, &ag, a.data(), nullptr, nullptr, 0, &mode, 100, 0, 0,
                       0), 0);
    EXPECT_TRUE(IsIdentity(a));
    // With neither table there is nothing to fill, yet the call must still return 0.
    EXPECT_EQ(DoAgFunc(frame.data(), &info, &ag, nullptr, nullptr, nullptr, 0, &mode, 100, 0, 0,
                       0), 0);
    // One comparison covers all five calls above, since they share this record.
    EXPECT_EQ(std::memcmp(&ag, &before, sizeof ag), 0);

    // No mode byte: one common gain, as with mode 0.
    tagsAgData common = FreshAgData(), none = FreshAgData();
    DoAgFunc(frame.data(), &info, &common, a.data(), b.data(), nullptr, 0, &mode, 100, 0, 0, 0);
    DoAgFunc(frame.data(), &info, &none, a.data(), b.data(), nullptr, 0, nullptr, 100, 0, 0, 0);
    EXPECT_EQ(std::memcmp(&common, &none, sizeof common), 0);
}

TEST(WexlowIdentityPlain, UnalignedImageAndOddLinesAreRead)
{
    // Bytes per line need not keep samples aligned; the call must still work.
    const TestFrame frame = Frame();
    std::vector<uint8_t> bytes(frame.height() * (frame.width() * 6 + 1) + 1);
    for (uint32_t y = 0; y < frame.height(); ++y)
        std::memcpy(&bytes[1 + y * (frame.width() * 6 + 1)],
                    reinterpret_cast<const uint8_t*>(frame.data()) + y * frame.width() * 6,
                    frame.width() * 6);
    IMAGE_INFO info = frame.Info(false);
    // The stride has to match the copied layout, or every line after the first would be read one
    // byte further off.
    info.dwBytesPerLine = frame.width() * 6 + 1;
    tagsAgData odd = FreshAgData(), even = FreshAgData();
    std::vector<RGBSET> a(kAgTableEntries), b(kAgTableEntries);
    const uint8_t mode = 1;
    DoAgFunc(reinterpret_cast<const uint16_t*>(bytes.data() + 1), &info, &odd, a.data(), b.data(),
             nullptr, 0, &mode, 100, 0, 0, 0);
    const AgResult r = RunAg(frame, false, even, 1);
    // RunAg returns its updated record in the result, so that one is compared and not the variable
    // passed in.
    EXPECT_EQ(std::memcmp(&odd, &r.ag, sizeof odd), 0);
    EXPECT_EQ(std::memcmp(b.data(), r.preview.data(), kAgTableBytes), 0);
}

}  // namespace
