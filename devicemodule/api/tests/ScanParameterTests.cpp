// The scan request: which requests the flatbed procedure accepts, and the scan it derives. The
// scan is derived before the dummy-line lookup, whose answer decides the call's result.

#include "devicemodule/api/tests/ProcedureFixture.h"

#include <cstring>

namespace apitest {
namespace {

struct CheckCase {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits and
    // underscores, as googletest demands.
    const char* name;
    tagScanParameter request;
    bool accepted;
};

// Changes filmArea and nothing else; the length in the request stays as given. The request is
// taken by value, so the caller's copy is untouched.
tagScanParameter WithLength(tagScanParameter r, UInt8 film)
{
    r.filmArea = film;
    return r;
}

// Positions and sizes are in 1/3200 inch whatever the resolution. The edge cases come in pairs
// around a limit: left 26216 plus width 1000 ends at 27216 and passes, while left 26217 ends at
// 27217 and fails. With film the bottom limit drops from 37440 to 33504. The last cases vary the
// sample count, which takes the lines after doubling for 6400.
const CheckCase kCheckCases[] = {
    {"Preview67", Request(67, 67, 0, 0, 27216, 37440), true},
    {"Each200", Request(200, 200, 0, 0, 100, 100), true},
    {"Each400", Request(400, 400, 0, 0, 100, 100), true},
    {"Each800", Request(800, 800, 0, 0, 100, 100), true},
    {"Each1600", Request(1600, 1600, 0, 0, 100, 100), true},
    {"Each3200", Request(3200, 3200, 0, 0, 100, 100), true},
    {"Double6400", Request(3200, 6400, 0, 0, 100, 100), true},
    {"UnlistedPair300", Request(300, 300, 0, 0, 100, 100), false},
    {"Mismatched800x400", Request(800, 400, 0, 0, 100, 100), false},
    {"Swapped6400x3200", Request(6400, 3200, 0, 0, 100, 100), false},
    {"ZeroWidth", Request(400, 400, 0, 0, 0, 100), false},
    {"ZeroLength", Request(400, 400, 0, 0, 100, 0), false},
    {"RightEdgeAtLimit", Request(400, 400, 27216 - 1000, 0, 1000, 100), true},
    {"RightEdgeOneOver", Request(400, 400, 27216 - 999, 0, 1000, 100), false},
    {"BottomAtLimit", Request(400, 400, 0, 37440 - 500, 100, 500), true},
    {"BottomOneOver", Request(400, 400, 0, 37440 - 499, 100, 500), false},
    {"FilmBottomAtLimit", WithLength(Request(400, 400, 0, 33504 - 500, 100, 500), 1), true},
    {"FilmBottomOneOver", WithLength(Request(400, 400, 0, 33504 - 499, 100, 500), 1), false},
    // 27216 x 74880 = 2,037,934,080 samples: over the 0x55555555 bound.
    {"FullBed6400", Request(3200, 6400, 0, 0, 27216, 37440), false},
    // 27216 x 37440 = 1,018,967,040: under the bound at 24 bits, over it doubled for 48.
    {"FullBed3200At24", Request(3200, 3200, 0, 0, 27216, 37440, 24), true},
    {"FullBed3200At48", Request(3200, 3200, 0, 0, 27216, 37440, 48), false},
    // 27216 x 52602 = 1,431,616,032 is the largest product under 1,431,655,765 at this width.
    {"AtTheBound", Request(3200, 6400, 0, 0, 27216, 26301), true},
    {"OneLineOverTheBound", Request(3200, 6400, 0, 0, 27216, 26302), false},
};

class CheckParameterTest : public ProcedureTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CheckParameterTest, AcceptsOnlyKnownResolutionsInsideTheBedAndTheByteBound)
{
    ProbeBook scan;
    // A copy, because checkParameter takes a pointer to a request it could change and GetParam
    // gives a const reference.
    tagScanParameter r = GetParam().request;
    EXPECT_EQ(scan.checkParameter(&r), GetParam().accepted ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Requests, CheckParameterTest, ::testing::ValuesIn(kCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProcedureTest, SetScanParameterDerivesTheScanFromTheRequest)
{
    CBookScan::m_ViewLeft = 700;
    CBookScan::m_ViewTop = 1500;
    ProbeBook scan;
    // At 1600 dpi two request units make one pixel, so width 3200 gives 1600 pixels and length
    // 6400 gives 3200 lines. The position is not scaled: the view offsets are added to it, 700 +
    // 100 = 800 and 1500 + 200 = 1700.
    tagScanParameter r = Request(1600, 1600, 100, 200, 3200, 6400, 48);
    r.options = 0x01;
    // The result is left unchecked because it hangs on the lookup's answer, which this test does
    // not set.
    scan.SetScanParameter(&r);
    const sUniScanParam& p = scan.m_ScanParam;
    EXPECT_EQ(p.xResolution, 1600);
    EXPECT_EQ(p.yResolution, 1600);
    EXPECT_EQ(p.width, 1600);
    EXPECT_EQ(p.lines, 3200u);
    EXPECT_EQ(p.left, 800);
    EXPECT_EQ(p.top, 1700);
    EXPECT_EQ(p.bitsPerSample, 16);
    EXPECT_EQ(p.colorMode, 0);
    EXPECT_EQ(scan.m_Quiet, 1u);
    const UInt32 set = kScanFlagLineDifference | kScanFlagShading | kScanFlagBit23 | kScanFlagForward;
    // Masked on purpose: flags outside the two lists may take any value without failing this test.
    EXPECT_EQ(p.flags & set, set);
    EXPECT_EQ(p.flags & (kScanFlagGoHome | kScanFlagStationary | kScanFlagKeepRegisters | kScanFlagGamma), 0u);
}

TEST_F(ProcedureTest, SampleDepthAndGammaFlagFollowBitsPerPixel)
{
    struct Case {
        UInt8 bits, depth;
        bool gamma;
    };
    // Only 16 and 48 bits give 16-bit samples; anything else here, even 1 bit, falls to 8. The
    // gamma flag goes with the 8-bit depth, as 16-bit tones are applied while the lines are read.
    for (Case c : {Case{8, 8, true}, Case{16, 16, false}, Case{24, 8, true}, Case{48, 16, false}, Case{1, 8, true}}) {
        ProbeBook scan;
        tagScanParameter r = Request(400, 400, 0, 0, 800, 800, c.bits);
        scan.SetScanParameter(&r);
        EXPECT_EQ(scan.m_ScanParam.bitsPerSample, c.depth) << int(c.bits);
        EXPECT_EQ((scan.m_ScanParam.flags & kScanFlagGamma) != 0, c.gamma) << int(c.bits);
    }
}

TEST_F(ProcedureTest, GreyIsTheOneChannelMode)
{
    ProbeBook scan;
    tagScanParameter grey = Request(400, 400, 0, 0, 800, 800, 8, 2);
    scan.SetScanParameter(&grey);
    EXPECT_EQ(scan.m_ScanParam.colorMode, 1);
    EXPECT_EQ(scan.m_ScanParam.channel, 3);
    // The same probe has just been set to grey, so these requests also show that colorMode goes
    // back to 0.
    for (UInt8 mode : {0, 4}) {
        tagScanParameter other = Request(400, 400, 0, 0, 800, 800, 24, mode);
        scan.SetScanParameter(&other);
        EXPECT_EQ(scan.m_ScanParam.colorMode, 0) << int(mode);
    }
}

TEST_F(ProcedureTest, PreviewRequestScansAt66WithSizesAt67)
{
    ProbeBook scan;
    // The line count is what tells the two resolutions apart: 3000 / 3200 x 66 would be 61.9 and
    // give 61 lines, while the width comes out as 20 either way. Fractions are cut off, not
    // rounded.
    tagScanParameter r = Request(67, 67, 0, 0, 1000, 3000);
    scan.SetScanParameter(&r);
    EXPECT_EQ(scan.m_ScanParam.xResolution, 66);
    EXPECT_EQ(scan.m_ScanParam.yResolution, 66);
    EXPECT_EQ(scan.m_ScanParam.width, 20);   // 1000 / 3200 x 67 = 20.9
    EXPECT_EQ(scan.m_ScanParam.lines, 62u);  // 3000 / 3200 x 67 = 62.8
}

TEST_F(ProcedureTest, DoubleDensityCountsTwiceTheLength)
{
    ProbeBook scan;
    // The whole bed length at 6400 dpi is 37440 x 2 = 74880 lines, more than 16 bits can hold, so
    // the line count must stay 32 bits wide. The narrow width keeps the request under the sample
    // bound.
    tagScanParameter r = Request(3200, 6400, 0, 0, 100, 37440, 8);
    scan.SetScanParameter(&r);
    EXPECT_EQ(scan.m_ScanParam.lines, 74880u);
}

TEST_F(ProcedureTest, FilmTopIsMeasuredOnTheFilm)
{
    // Set so that a wrong use would show: with film the view offset is not added, and top 5000
    // gives 5000 - 1260 = 3740.
    CBookScan::m_ViewTop = 1500;
    ProbeFilm film;
    struct Case {
        UInt16 top, expected;
    };
    // Tops before the film's start at 1260 are held at 0. Without that, 1259 - 1260 would wrap to
    // 65535 in a 16-bit field.
    for (Case c : {Case{1259, 0}, Case{1260, 0}, Case{1261, 1}, Case{5000, 3740}, Case{0, 0}}) {
        tagScanParameter r = Request(400, 400, 0, c.top, 800, 800, 24, 4, 1);
        film.SetScanParameter(&r);
        EXPECT_EQ(film.m_ScanParam.top, c.expected) << c.top;
    }
}

TEST_F(ProcedureTest, RejectedRequestKeepsTheScanAndIsWhatGetScanParameterReturns)
{
    ProbeBook scan;
    const sUniScanParam before = scan.m_ScanParam;
    // The unlisted 300 dpi pair gets the request refused, and the odd small numbers make it easy
    // to recognise when it is read back.
    tagScanParameter r = Request(300, 300, 1, 2, 3, 4);
    r.keepCarriage = 7;
    EXPECT_EQ(scan.SetScanParameter(&r), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceBadParameter);
    // The whole record is compared, so a refusal must come before any field of the scan is
    // written.
    EXPECT_EQ(std::memcmp(&before, &scan.m_ScanParam, sizeof before), 0);
    tagScanParameter back{};
    EXPECT_EQ(scan.GetScanParameter(&back), 1);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(ProcedureTest, RefusedDummyLineLookupFailsTheRequest)
{
    // The request itself is one that checkParameter accepts, so the failure can only come from the
    // lookup. It ends with the same status as a bad request.
    State().dummyOk = 0;
    ProbeBook scan;
    tagScanParameter r = Request(400, 400, 0, 0, 800, 800);
    EXPECT_EQ(scan.SetScanParameter(&r), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceBadParameter);
}

TEST_F(ProcedureTest, ResetScannerParameterCoversTheWholeBed)
{
    ProbeBook scan;
    // Mixed flags show that the reset edits them rather than starting from zero: gamma and
    // stationary must go, while bit 30 must survive.
    scan.m_ScanParam.flags = kScanFlagGamma | kScanFlagStationary | kScanFlagBit30;
    scan.m_ScanParam.speed = 4;
    EXPECT_EQ(scan.ResetScannerParameter(nullptr), 1);
    const sUniScanParam& p = scan.m_ScanParam;
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.top, 0);
    // At 3200 dpi one request unit is one pixel, so the bed's size appears here unscaled.
    EXPECT_EQ(p.width, 27216);
    EXPECT_EQ(p.lines, 37440u);
    EXPECT_EQ(p.xResolution, 3200);
    EXPECT_EQ(p.yResolution, 3200);
    EXPECT_EQ(p.bitsPerSample, 8);
    EXPECT_EQ(p.speed, 0);
    // An exact comparison, unlike the masked one for SetScanParameter: a flag left over or added
    // fails the test.
    EXPECT_EQ(p.flags, kScanFlagBit30 | kScanFlagLineDifference | kScanFlagGoHome | kScanFlagShading |
                           kScanFlagBit23 | kScanFlagForward);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(scan.m_AfeOffset[c], 128);
        EXPECT_EQ(scan.m_GainCode[c], 0x4B);
    }
}

TEST_F(ProcedureTest, DataStatusCountsBytesOfTheRequestedPixels)
{
    struct Case {
        UInt8 bits;
        UInt32 bytesPerPixel;
    };
    for (Case c : {Case{8, 1}, Case{16, 2}, Case{24, 3}, Case{48, 6}}) {
        ProbeBook scan;
        tagScanParameter r = Request(800, 800, 0, 0, 4000, 2000, c.bits);
        scan.SetScanParameter(&r);
        tagsDataStatus status{};
        EXPECT_EQ(scan.GetDataStatus(&status), 1);
        // 4000 / 3200 x 800 is 1000 pixels and 2000 / 3200 x 800 is 500 lines. At 24 bits that
        // makes 3000 bytes a line and 1,500,000 in all.
        EXPECT_EQ(status.bytesPerLine, 1000 * c.bytesPerPixel) << int(c.bits);
        EXPECT_EQ(status.lines, 500u);
        EXPECT_EQ(status.totalBytes, 500 * 1000 * c.bytesPerPixel);
    }
}

} // namespace
} // namespace apitest
