// The multi-scan object's pieces on an enabled source: its two attachments silent while the
// mode is off, the answers they give while it is on, the whole-area scan's bounds, the
// progress text, and the image buffer it refuses before reading.
#include "MultiScanFixture.h"

#include "framework/engine/CScanThread.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using namespace multitest;

constexpr UInt32 kEdge = 0xFFFFFFFF;

class MultiPartsTest : public MultiScanTest {
protected:
    void SetUp() override
    {
        MultiScanTest::SetUp();
        ASSERT_EQ(SetOne(ICAP_PIXELTYPE, TWTY_UINT16, TWPT_RGB), TWRC_SUCCESS);
        ASSERT_EQ(SetOne(0x8414, TWTY_BOOL, 0), TWRC_SUCCESS);
        ASSERT_EQ(EnableWithoutUI(), TWRC_SUCCESS);
    }
};

// Every hook, of the controller and of the scan thread, with a record the mode would write:
// with the mode off, each goes to its host and the record stays as it was.
TEST_F(MultiPartsTest, WithTheModeOffEveryHookGoesToItsHostUntouched)
{
    CScanThread* thread = Scanner()->GetScanThread();
    ASSERT_NE(thread, nullptr);
    for (MessageT hook = 10000; hook <= 10016; ++hook) {
        std::array<UInt8, 64> record;
        record.fill(0xA5);
        const auto before = record;
        EXPECT_TRUE(m_iop->ExecuteAttachments(hook, record.data())) << hook;
        EXPECT_EQ(record, before) << hook;
    }
    for (MessageT hook = 10001; hook <= 10006; ++hook) {
        std::vector<UInt8> band(64, 0x5A);
        SScanHookParam record{};
        record.lines = 8;
        record.rowBytes = 8;
        record.buffer = band.data();
        SScanHookParam before = record;
        EXPECT_TRUE(thread->ExecuteAttachments(hook, &record)) << hook;
        EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << hook;
        EXPECT_EQ(band, std::vector<UInt8>(64, 0x5A)) << hook;
    }
    EXPECT_EQ(TemporaryFiles(), std::vector<std::string>{});
}

// While an area of three is handed: window 203 in place of the controller's, and the
// transfers pending this one included.
TEST_F(MultiPartsTest, WithTheModeOnTheControllersAnswersAreTheRuns)
{
    ProbeMode& mode = Mode();
    for (int i = 0; i < 3; ++i) {
        TRect<double> r;
        r.SetRect(10, 10, 50, 50);
        mode.mAreas.AddItem(SPoly(r));
    }
    mode.mCurrentNum = 1;
    mode.SetMultiMode(kMultiStarted | kMultiScanned | kMultiSlantCorrected | kMultiTransferring, true);
    CCapMgr::SetCapValue(0x8414, 1, TWTY_BOOL);

    UInt16 window = 200;
    EXPECT_FALSE(m_iop->ExecuteAttachments(kHookProgressWindowID, &window));
    EXPECT_EQ(window, 203);
    UInt16 pending = 0;
    EXPECT_FALSE(m_iop->ExecuteAttachments(kHookPendingGet, &pending));
    EXPECT_EQ(pending, 3);
    EXPECT_EQ(m_iop->GetProgressWindowID(), 203);
    CCapMgr::SetCapValue(0x8414, 0, TWTY_BOOL);
    EXPECT_EQ(m_iop->GetProgressWindowID(), 200);
}

// The whole-area scan of a multi-crop: the frames' union with a margin of 6 pixels at 75 dpi,
// kept on the glass, at the scan's resolution.
TEST_F(MultiPartsTest, TheScanOfAMultiCropIsTheFramesUnionWithAMarginOnTheGlass)
{
    ProbeMode& mode = Mode();
    mode.mBaseResolution = 75;
    mode.mXResolution = mode.mYResolution = 150;
    TRect<UInt32> glass;
    UInt32 width = 0, height = 0;
    mode.mMultiCrop = 0;
    ASSERT_EQ(mode.GetMultiScanArea(glass, &width, &height), noErr);
    ASSERT_GT(glass.right, 1200u) << "the glass at 150 dpi";
    mode.mMultiCrop = 1;

    struct Case {
        const char* what;
        std::vector<std::array<double, 4>> frames;  // at 75 dpi
        std::array<UInt32, 4> expected;              // at 150 dpi; 0xFFFFFFFF: the glass's edge
    };
    const Case cases[] = {
        {"one frame", {{100, 100, 200, 150}}, {188, 188, 412, 312}},
        {"two frames", {{100, 100, 200, 150}, {300, 400, 350, 450}}, {188, 188, 712, 912}},
        {"at the corner", {{2, 3, 50, 60}}, {kEdge, kEdge, 112, 132}},
        {"past the far edges", {{500, 700, 100000, 100000}}, {988, 1388, kEdge, kEdge}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        mode.mAreas.RemoveAllItems();
        for (const auto& f : c.frames) {
            TRect<double> r;
            r.SetRect(f[0], f[1], f[2], f[3]);
            mode.mAreas.AddItem(SPoly(r));
        }
        TRect<UInt32> area;
        ASSERT_EQ(mode.GetMultiScanArea(area, &width, &height), noErr);
        // On the glass: at its edge to within the 75 dpi pixel the bounds are kept at.
        auto expect = [](UInt32 got, UInt32 wanted, UInt32 edge, bool far) {
            if (wanted != kEdge) {
                EXPECT_EQ(got, wanted);
            } else if (far) {
                EXPECT_LE(got, edge);
                EXPECT_GE(got + 2, edge);
            } else {
                EXPECT_EQ(got, edge);
            }
        };
        expect(area.left, c.expected[0], glass.left, false);
        expect(area.top, c.expected[1], glass.top, false);
        expect(area.right, c.expected[2], glass.right, true);
        expect(area.bottom, c.expected[3], glass.bottom, true);
        EXPECT_EQ(width, area.right - area.left);
        EXPECT_EQ(height, area.bottom - area.top);
    }
}

TEST_F(MultiPartsTest, AnAreaTooLargeForOneBlockIsRefusedBeforeAnythingIsRead)
{
    ProbeMode& mode = Mode();
    struct Case {
        UInt32 width, height;
    };
    for (const Case& c : {Case{0xFFFFFFFF, 1}, Case{100000, 100000}, Case{0x40000000, 2}}) {
        mode.mSpoolWidth = c.width;
        mode.mSpoolHeight = c.height;
        EXPECT_EQ(mode.GetFileImage(kMultiFileSpool), -20013) << c.width << " x " << c.height;
    }
    mode.mSpoolWidth = 10;
    mode.mSpoolHeight = 2;
    EXPECT_EQ(mode.GetFileImage(kMultiFileSpool), fnfErr) << "held, then no spool file to read";
}

TEST(MultiProgressText, TheFormatsNumbersAreFilledInAndTheTextStaysInItsString)
{
    struct Case {
        std::string format;
        std::vector<UInt32> values;
        std::string text;
    };
    const std::string longest(300, 'x');
    const Case cases[] = {
        {"%u images found: preparing image %u of %u...", {3, 1, 3}, "3 images found: preparing image 1 of 3..."},
        {"Preparing image %u of %u...", {4294967295u, 7}, "Preparing image 4294967295 of 7..."},
        {"%lu of %d (%i)", {7, 9, 2}, "7 of 9 (2)"},
        {"100%% done", {}, "100% done"},
        {"%s and %x and %n stay", {5}, "%s and %x and %n stay"},
        {"%u %u %u", {1}, "1 0 0"},
        {"ends with %", {}, "ends with %"},
        {longest.substr(0, 250) + "%u%u", {123456, 654321}, longest.substr(0, 250) + "12345"},
    };
    for (const Case& c : cases) {
        Str255 format = {UInt8(std::min<size_t>(c.format.size(), 255))};
        std::memcpy(format + 1, c.format.data(), format[0]);
        Str255 text;
        std::memset(text, 0xEE, sizeof text);
        CMultiMode::FormatProgressText(format, c.values.data(), int(c.values.size()), text);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]), c.text) << c.format;
    }
}

} // namespace
