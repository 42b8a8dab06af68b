// The records the device scanner builds from the scan settings (light source, masking, scan
// request), the geometry it expects back, and the resolutions it asks for.
#include "ScriptedDevice.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanFlow.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The model scanner initialised on the scripted device, with its state in reach.
class RecordScanner : public CLV102 {
public:
    void SetPreScan(bool preScan) { m_preScan = preScan ? 1 : 0; }
    void SetCalibrateEveryScan(UInt8 on) { m_calibrateEveryScan = on; }
    void SetReserved(UInt8 value) { m_reserved = value; }
    void SetSilent(UInt8 value) { m_silentMode = value; }
    void SetFilm(UInt8 film, SInt32 type, UInt8 multi)
    {
        m_scanInfo.filmUnit = film;
        m_scanInfo.filmType = type;
        m_scanInfo.multiFlag = multi;
    }
    SScanInfo& Info() { return m_scanInfo; }
    void DeviceRequest(SCANPARAMETER& p) { CDevScanner::MakeScanParam(p); }
};

class DeviceRecordsTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        scripted::Fixture::SetUp();
        ASSERT_EQ(m_scanner.Initialize(), noErr);
        m_flows.Change({kFlowOrdinary, 0, kFlowColor});
    }
    // A colour request at dpi, the area in pixels at that resolution.
    void Request(float dpi, double left, double top, double width, double height)
    {
        SScanParam p;
        p.xResolution = p.yResolution = dpi;
        p.area.SetRect(left, top, left + width, top + height);
        p.scanPixelType = p.outputPixelType = kScanPixelRGB;
        p.scanBitDepth = p.outputBitDepth = 24;
        p.dustRemoval = kVoraOff;
        ASSERT_EQ(m_scanner.SetScanParam(&p, false, 0, 0), noErr);
    }

    CScanFlow m_flows;
    RecordScanner m_scanner;
};

TEST_F(DeviceRecordsTest, ScanRequestOfAFlatbedColourScan)
{
    Request(400, 100, 200, 800, 40);
    m_scanner.SetReserved(1);
    m_scanner.SetSilent(1);
    SCANPARAMETER p;
    m_scanner.DeviceRequest(p);
    const auto* b = reinterpret_cast<const UInt8*>(&p);
    EXPECT_EQ(p.xResolution, 400);
    EXPECT_EQ(p.yResolution, 400);
    EXPECT_EQ(p.left, 800);  // 100 pixels at 400 dpi in 3200 dpi units
    EXPECT_EQ(p.top, 1600);
    EXPECT_EQ(p.width, 6400);
    EXPECT_EQ(p.length, 320);
    const UInt8 expected[36 - 16] = {4, 0, 24, 1, 0, 0, 1, 255, 0, 2, 0, 0, 0, 0, 128, 1, 0, 1, 1, 0};
    for (int offset = 16; offset < 36; ++offset)
        EXPECT_EQ(b[offset], expected[offset - 16]) << "byte " << offset;
    EXPECT_EQ(b[12] | b[13] | b[14] | b[15], 0);

    // The model clears byte 33; silent mode needs its own flag.
    m_scanner.SetSilent(0);
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.keepCarriage, 0);
    EXPECT_EQ(p.options, 0);
    // Calibrating every scan loads no stored calibration.
    m_scanner.SetCalibrateEveryScan(1);
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.loadCalibration, 0);
}

TEST_F(DeviceRecordsTest, ScanRequestEndsAtTheEdgeOfTheGlassOrTheFilmHolder)
{
    Request(3200, 27000, 37000, 1000, 1000);
    SCANPARAMETER p;
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.left, 27000);
    EXPECT_EQ(p.width, 216);
    EXPECT_EQ(p.length, 440);

    // An origin past the edge leaves nothing, which the device refuses.
    Request(3200, 30000, 0, 100, 100);
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.width, 0);

    // On the film unit the film holder's area is the frame of reference.
    TRect<UInt32> holder(9500, 1000, 14000, 20000);
    m_scanner.SetFilmScanArea(holder);
    Request(3200, 4000, 100, 1000, 50);
    m_scanner.SetFilm(1, 0, 0);
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.left, 13500);
    EXPECT_EQ(p.top, 1100);
    EXPECT_EQ(p.width, 500);
    EXPECT_EQ(p.filmArea, 2);
    EXPECT_EQ(p.useGradation, 1);  // a final film scan
    EXPECT_EQ(p.loadCalibration, 1);
    m_scanner.SetFilm(1, 0, 1);
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.useGradation, 0);  // the infrared pass
    EXPECT_EQ(p.loadCalibration, 1);
    m_scanner.SetPreScan(true);
    m_scanner.SetCalibrateEveryScan(1);
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.loadCalibration, 0);
    EXPECT_EQ(p.useGradation, 0);
}

TEST_F(DeviceRecordsTest, ResolutionZeroIsSentAs67)
{
    Request(400, 0, 0, 100, 100);
    m_scanner.Info().xResolution = 0;
    m_scanner.Info().yResolution = 0;
    SCANPARAMETER p;
    m_scanner.MakeScanParam(p);
    EXPECT_EQ(p.xResolution, 67);
    EXPECT_EQ(p.yResolution, 67);
}

TEST_F(DeviceRecordsTest, LightSourceRecordKeepsTheConnectedByteAndSetsTheFilmKind)
{
    struct Case {
        UInt8 film;
        SInt32 type;
        UInt8 multi;
        bool preScan;
        UInt8 filmByte, infrared, kind;
    };
    const Case cases[] = {
        {0, 0, 0, false, 0, 0, 0}, {1, 0, 0, false, 1, 0, 1}, {1, 1, 0, false, 1, 0, 0},
        {1, 2, 0, false, 1, 0, 5}, {1, 3, 0, false, 1, 0, 4}, {1, 7, 0, false, 1, 0, 0},
        {1, 2, 0, true, 1, 0, 1},  {1, 4, 0, true, 1, 0, 0},  {1, 0, 1, false, 1, 1, 1},
    };
    for (const Case& c : cases) {
        m_scanner.SetFilm(c.film, c.type, c.multi);
        m_scanner.SetPreScan(c.preScan);
        tagTPUParameter light;
        std::memset(&light, 0xAA, sizeof light);
        m_scanner.MakeTPUParam(light);
        const auto* b = reinterpret_cast<const UInt8*>(&light);
        EXPECT_EQ(b[0], 0xAA);
        EXPECT_EQ(light.film, c.filmByte);
        EXPECT_EQ(light.infrared, c.infrared);
        EXPECT_EQ(light.filmKind, c.kind) << "film type " << c.type << (c.preScan ? " preview" : "");
        for (int offset : {1, 2, 4, 6, 7, 9, 10, 11, 12})
            EXPECT_EQ(b[offset], 0) << offset;
    }
}

TEST_F(DeviceRecordsTest, MaskingTableAveragesForTheInfraredPassAndElseCopiesTheDownloadTable)
{
    unsigned short table[27];
    m_scanner.MakeMaskParam(table);
    for (unsigned short v : table)
        EXPECT_EQ(v, 0);
    unsigned short download[27];
    for (int i = 0; i < 27; ++i)
        download[i] = UInt16(100 + i);
    m_scanner.SetDownloadMasking(download);
    m_scanner.MakeMaskParam(table);
    EXPECT_EQ(std::memcmp(table, download, sizeof table), 0);
    m_scanner.SetFilm(1, 0, 1);
    m_scanner.MakeMaskParam(table);
    for (int i = 0; i < 27; ++i) {
        const bool diagonalBlock = i % 9 < 3;
        EXPECT_EQ(table[i], diagonalBlock ? 2730 : 0) << i;
    }
}

TEST_F(DeviceRecordsTest, ScanInfoIsWhatTheDeviceWillDeliver)
{
    Request(400, 0, 0, 801, 41);
    SScanInfo info;
    m_scanner.GetScanInfo(&info);
    EXPECT_DOUBLE_EQ(info.width, 801);
    EXPECT_DOUBLE_EQ(info.height, 41);
    EXPECT_EQ(info.bytesPerLine, 2403u);
    EXPECT_EQ(m_scanner.GetBandFilter(), nullptr);
    // At 3200 dpi the geometry query opens the band filter only to close it again.
    Request(3200, 0, 0, 64, 16);
    m_scanner.GetScanInfo(&info);
    EXPECT_EQ(info.bytesPerLine, 192u);
    EXPECT_EQ(m_scanner.GetBandFilter(), nullptr);
}

// At 67 dpi a pixel is 3200 / 67 basic pixels, not a whole number of them. The device takes
// (units / 3200 x 67) pixels; a whole number of pixels must come back whole, also when the
// geometry the device reported is asked about again, as the scan thread does after the start
// (and again: the stored answer is no new request to shrink).
TEST_F(DeviceRecordsTest, SixtySevenDpiKeepsItsWholePixels)
{
    const auto devicePixels = [](UInt16 units) { return UInt32(units / 3200.0 * 67); };
    struct Case {
        double width, height;
        UInt16 units, lengthUnits;
        UInt32 pixels, lines;
    };
    const Case cases[] = {
        {569, 782, 27177, 37350, 569, 782},      // the whole glass's width, the device's own answer
        {569.3, 782.78, 27190, 37386, 569, 782}, // a fraction stays truncated
        {569.5, 569.5, 27200, 27200, 569, 569},  // half a pixel: 569 on every round trip, not 568
        {134, 67, 6400, 3200, 134, 67},          // whole inches divide exactly
    };
    for (const Case& c : cases) {
        SScanParam p;
        p.xResolution = p.yResolution = 67;
        p.area.SetRect(0, 0, c.width, c.height);
        p.scanPixelType = p.outputPixelType = kScanPixelGray;
        p.scanBitDepth = p.outputBitDepth = 8;
        p.dustRemoval = kVoraOff;
        ASSERT_EQ(m_scanner.SetScanParam(&p, false, 0, 0), noErr);
        SCANPARAMETER request;
        m_scanner.MakeScanParam(request);
        EXPECT_EQ(request.width, c.units) << c.width;
        EXPECT_EQ(request.length, c.lengthUnits) << c.height;
        EXPECT_EQ(devicePixels(request.width), c.pixels) << c.width;
        EXPECT_EQ(devicePixels(request.length), c.lines) << c.height;
        for (int again = 0; again < 3; ++again) {
            SScanInfo info;
            m_scanner.GetScanInfo(&info);
            EXPECT_DOUBLE_EQ(info.width, c.pixels) << c.width << " asked " << again;
            EXPECT_DOUBLE_EQ(info.height, c.lines) << c.height << " asked " << again;
            EXPECT_EQ(info.bytesPerLine, c.pixels);
        }
    }
}

TEST_F(DeviceRecordsTest, PreviewResolutionsOfTheDeviceAndOfTheModel)
{
    struct Case {
        UInt32 asked;
        signed char kind;
        UInt8 fast, film;
        UInt32 device, model;
    };
    const Case cases[] = {
        {120, 0, 0, 0, 150, 200}, {75, 0, 0, 0, 75, 200},   {301, 0, 0, 0, 600, 400}, {67, 0, 0, 0, 75, 67},
        {500, 0, 0, 0, 600, 800}, {150, 0, 0, 1, 300, 200}, {250, 0, 0, 1, 300, 400}, {500, 0, 1, 0, 300, 400},
        {300, 0, 1, 0, 150, 200}, {200, 0, 1, 0, 150, 0},   {100, 0, 1, 0, 75, 0},    {100, 1, 0, 0, 300, 200},
    };
    for (const Case& c : cases) {
        m_scanner.SetFilm(c.film, 0, 0);
        UInt32 device = c.asked, model = c.asked;
        m_scanner.CDevScanner::GetPreScanDPI(device, c.kind, c.fast);
        m_scanner.GetPreScanDPI(model, c.kind, c.fast);
        EXPECT_EQ(device, c.device) << c.asked << " kind " << int(c.kind) << " fast " << int(c.fast);
        EXPECT_EQ(model, c.model) << c.asked << " kind " << int(c.kind) << " fast " << int(c.fast);
    }
    // Automatic kind: thumbnails of film are kind 1.
    m_scanner.SetFilm(1, 0, 0);
    m_scanner.SetThumbnailMode(1);
    UInt32 dpi = 800;
    m_scanner.GetPreScanDPI(dpi, -1, 0);
    EXPECT_EQ(dpi, 200u);
}

TEST_F(DeviceRecordsTest, ActualResolutionRisesForTheCorrectionsOnlyInFinalScans)
{
    struct Case {
        float dpi;
        UInt8 film;
        SInt16 descreen;
        SInt32 vora;
        UInt8 output;
        bool preScan;
        UInt32 x, y;
    };
    const Case cases[] = {
        {4800, 0, 0, kVoraOff, kScanPixelRGB, false, 3200, 6400},
        {4800, 0, 1, kVoraOff, kScanPixelRGB, false, 3200, 3200},
        {4800, 0, 0, 1, kScanPixelRGB, false, 3200, 3200},
        {150, 0, 1, kVoraOff, kScanPixelRGB, false, 400, 400},
        {150, 0, 1, kVoraOff, kScanPixelRGB, true, 200, 200},
        {150, 0, 1, kVoraOff, kScanPixelBlackWhite, false, 200, 200},
        {150, 1, 1, kVoraOff, kScanPixelRGB, false, 200, 200},
        {150, 1, 0, 1, kScanPixelRGB, false, 400, 400},
        {201, 0, 0, kVoraOff, kScanPixelRGB, false, 400, 400},
    };
    for (const Case& c : cases) {
        SScanParam p;
        p.xResolution = p.yResolution = c.dpi;
        p.filmUnit = c.film;
        p.descreen = c.descreen;
        p.dustRemoval = c.vora;
        p.outputPixelType = c.output;
        m_scanner.SetFilm(c.film, 0, 0);
        UInt32 x = 0, y = 0;
        m_scanner.GetActualResolution(p, x, y, c.preScan);
        EXPECT_EQ(x, c.x) << c.dpi << " film " << int(c.film);
        EXPECT_EQ(y, c.y) << c.dpi << " film " << int(c.film);
    }
}

} // namespace
