// The resolution the device scans at, the default resolutions, the crop sizes and the
// device-type resource.
#include "FrameworkResources.h"
#include "framework/engine/CScanner.h"

#include <gtest/gtest.h>

namespace {

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

struct Real {
    UInt32 x, y;
    bool operator==(const Real&) const = default;
};
Real RealScan(unsigned char film, bool scanTableOnly, UInt32 resolution, bool descreen, bool vora)
{
    Real r{0xDEAD, 0xDEAD};
    CScanner::GetRealScanRes(film, scanTableOnly, resolution, descreen, vora, r.x, r.y);
    return r;
}

TEST(ResolutionTablesTest, ActualScanResolution)
{
    const struct {
        unsigned char film;
        bool scanTableOnly;
        UInt32 requested;
        bool descreen, vora;
        Real expected;
    } cases[] = {
        // The scan table's steps are scanned as they are; anything between goes up a step.
        {0, false, 200, false, false, {200, 200}},
        {0, false, 400, false, false, {400, 400}},
        {0, false, 800, false, false, {800, 800}},
        {0, false, 1600, false, false, {1600, 1600}},
        {0, false, 3200, false, false, {3200, 3200}},
        {0, false, 201, false, false, {400, 400}},
        {0, false, 67, false, false, {67, 67}},
        {0, false, 68, false, false, {200, 200}},
        {1, false, 50, false, false, {200, 200}},  // the film unit has no 67 dpi row
        {0, false, 0, false, false, {67, 67}},
        // Above 3200 the open row scans 3200 x 6400; descreening or dust removal caps it.
        {0, false, 4800, false, false, {3200, 6400}},
        {0, false, 4800, true, false, {3200, 3200}},
        {0, false, 4800, false, true, {3200, 3200}},
        {1, false, 0xFFFFFFFF, false, false, {3200, 6400}},
        // Descreening needs twice the resolution at the low end.
        {0, false, 150, true, false, {400, 400}},
        {0, false, 800, true, false, {800, 800}},
        // On film the descreen table gives 0: the scan and dust tables decide.
        {1, false, 150, true, false, {200, 200}},
        {1, false, 150, true, true, {400, 400}},
        {1, false, 4800, true, false, {3200, 3200}},
        {0, false, 100, false, true, {400, 400}},
        // A pre-scan takes the scan table alone.
        {0, true, 150, true, true, {200, 200}},
        {0, true, 4800, true, true, {3200, 6400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RealScan(c.film, c.scanTableOnly, c.requested, c.descreen, c.vora), c.expected)
            << int(c.film) << " " << c.scanTableOnly << " " << c.requested << " " << c.descreen << c.vora;
}

TEST(ResolutionTablesTest, TableLookupsByLightPath)
{
    SInt32 x = -1, y = -1;
    CScanner::GetInputDescreenResolution(1, 300, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    CScanner::GetOutputDescreenResolution(0, 150, x, y);
    EXPECT_EQ(x, 200);
    CScanner::GetOutputDescreenResolution(1, 150, x, y);
    EXPECT_EQ(x, 0);
    CScanner::GetScanResolution(CScanner::sVoraIrResolutions, CScanner::sNumOfVoraIrResolutions, 1, 2400, x, y);
    EXPECT_EQ(x, 1600) << "the infrared channel stays at 1600";
    // No row for the light path: 0 and 0.
    const SResolutionRow flatbedOnly[] = {{1, -1, 600, 600}};
    x = y = 7;
    CScanner::GetScanResolution(flatbedOnly, 1, 1, 100, x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(CScanner::sTargetScanResolutions, CScanner::sScanResolutions);
    EXPECT_EQ(CScanner::sNumOfTargetScanResolutions, 7);
}

TEST(ResolutionTablesTest, DefaultResolutionsAndCropSizes)
{
    EXPECT_EQ(CScanner::GetDPI(0, 0), 67);
    EXPECT_EQ(CScanner::GetDPI(12, 0), 75);
    EXPECT_EQ(CScanner::GetDPI(22, 0), 12);
    EXPECT_EQ(CScanner::GetDPI(18, 0), 25);
    EXPECT_EQ(CScanner::GetDPI(18, 4), 19200);
    EXPECT_EQ(CScanner::GetDPI(18, 5), -1);
    EXPECT_EQ(CScanner::GetDPI(1, 1), -1);
    EXPECT_EQ(CScanner::GetDPI(3, -1), -1);
    EXPECT_EQ(CScanner::GetDPI(23, 0), -1);
    SInt32 count = -1;
    const SInt32* list = CScanner::GetDPIList(18, count);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(list[2], 6400);
    EXPECT_EQ(CScanner::GetDPIList(-1, count), nullptr);
    EXPECT_EQ(count, 0);

    const auto letter = CScanner::GetCropSize(1);
    EXPECT_EQ(letter.resolution, 300);
    EXPECT_EQ(letter.width, 2552);
    EXPECT_EQ(letter.height, 3508);
    const auto none = CScanner::GetCropSize(4);
    EXPECT_EQ(none.mode | none.resolution | none.width | none.height, 0);
}

TEST(ResolutionTablesTest, DeviceTypeFromTheFrameworkResource)
{
    EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeModel), 0x5710);
    EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeCCDSensor), 1);
    EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeSilentMode), 1);
    EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeNoFilmDustRemoval), 0);
    EXPECT_EQ(CScanner::GetDeviceType(EDeviceType(9)), 0);
    EXPECT_EQ(CScanner::GetDeviceType(EDeviceType(-1)), 0);

    // Without the framework's resource file in the chain the resource is missing.
    const SInt16 current = CurResFile();
    UseResFile(0);
    EXPECT_EQ(CScanner::GetDeviceType(kDeviceTypeCCDSensor), 0);
    UseResFile(current);
}

} // namespace
