// The chip operation set CGenesys843 on the virtual scanner: whole scans of the chart through
// shading, gamma, scan parameters, line reads and cancel; the connected flag after a stuck
// motor or an unplugged device; the bounded waits; the scan-state file.
#include "devicemodule/chip/tests/ChipApiFixture.h"

#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

using chiptest::ChipApiTest;
using chiptest::SteppingTicks;

constexpr UInt32 kChartFlags = kScanFlagNoStartStop | kScanFlagLineDifference | kScanFlagShading |
                               kScanFlagGamma | kScanFlagForward | kScanFlagGoHome;

// A scan of the chart's tilted lines, 9 inches down and 6 across.
sUniScanParam ChartBlock(UInt16 dpi, UInt16 width, UInt32 lines, UInt8 colorMode, UInt8 channel, UInt8 bits,
                         UInt32 flags = kChartFlags)
{
    sUniScanParam p{};
    p.left = 19200;
    p.width = width;
    p.top = 28800;
    p.lines = lines;
    p.xResolution = dpi;
    p.yResolution = dpi;
    p.colorMode = colorMode;
    p.channel = channel;
    p.bitsPerSample = bits;
    p.linePeriodMs = 2.0;
    for (int i = 0; i < 3; ++i)
        p.channelTimesMs[i] = 2.0;
    p.flags = flags;
    return p;
}

// Three shading planes: every pixel at value, the white target in the last entry.
std::vector<UInt16> Planes(UInt16 value, UInt16 target)
{
    std::vector<UInt16> planes(3 * kShadingPlanePixels, value);
    for (int c = 0; c < 3; ++c)
        planes[size_t(c + 1) * kShadingPlanePixels - 1] = target;
    return planes;
}

std::vector<UInt8> IdentityGamma()
{
    std::vector<UInt8> tables(3 * kGammaTableBytes);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < kGammaTableBytes; ++i)
            tables[size_t(c) * kGammaTableBytes + i] = UInt8(i >> 8);
    return tables;
}

class OperationSet : public ChipApiTest {
protected:
    void TearDown() override
    {
        delete m_chip;
        ChipApiTest::TearDown();
    }
    // Found and brought up through the operation set, lamp on, front end at its defaults.
    void linkAndBringUp(sim::ScannerConfig config = {})
    {
        plugEngine(config);
        m_chip = new CGenesys843;
        ASSERT_EQ(m_chip->CheckScannerLinked(m_path.data()), 1);
        m_chip->InitiateAsic();
        m_chip->SwitchLampPower(0, 1);
        ASSERT_EQ(m_chip->SetDefaultGainOffset(), 1);
        ASSERT_EQ(m_chip->Connected(), 1);
    }
    std::filesystem::path markFile() const
    {
        std::string prefs;
        EXPECT_EQ(platform::files::FolderPath(kOnSystemDisk, kPreferencesFolderType, true, prefs), noErr);
        return std::filesystem::path(prefs) / CGenesys843::kScanStateFolder / CGenesys843::kScanStateFile;
    }
    void writeMarkFile() const
    {
        std::filesystem::create_directories(markFile().parent_path());
        std::ofstream(markFile(), std::ios::binary) << "\x01\x02\x03\x04";
    }

    // Back to a fresh start inside one test: chip object, chip API and scanner gone.
    void restart()
    {
        delete m_chip;
        m_chip = nullptr;
        GL_ClearOffAsic();
        Reset();
        USBIF_CloseScanner();
        platform::usb::UnplugAllVirtualDevices();
    }

    CGenesys843* m_chip = nullptr;
};

// ---- Whole scans ------------------------------------------------------------------------

struct ChartCase {
    const char* name;
    UInt16 dpi;
    UInt16 width;
    UInt8 colorMode;
    UInt8 channel;
    UInt8 bits;
    bool infrared;
};

class ChartThroughOperationSet : public OperationSet, public ::testing::WithParamInterface<ChartCase> {};

TEST_P(ChartThroughOperationSet, ShadingGammaScanAndCancelGiveTheChart)
{
    const ChartCase c = GetParam();
    linkAndBringUp();
    writeMarkFile();
    const std::vector<UInt16> dark = Planes(100, 0), white = Planes(10000, 200);
    m_chip->DownLoadShadingData(0, 2000, const_cast<UInt16*>(dark.data()));
    m_chip->DownLoadShadingData(1, 2000, const_cast<UInt16*>(white.data()));
    std::vector<UInt8> gamma = IdentityGamma();
    m_chip->DownLoadGammaTable(gamma.data());
    ASSERT_EQ(m_chip->Connected(), 1);
    EXPECT_EQ(sramWords(0x0100, 256)[7], 7 * 256);

    const UInt32 lines = 120;
    sUniScanParam block = ChartBlock(c.dpi, c.width, lines, c.colorMode, c.channel, c.bits);
    UInt8 size = sizeof block;
    m_chip->SendScanParameter(&size, &block);
    ASSERT_EQ(m_chip->Connected(), 1);
    EXPECT_EQ(size, 84);
    beIrScan = c.infrared;

    const bool trueGray = c.colorMode == 1 && c.channel == 3;
    const UInt32 b = c.bits / 8;
    const UInt32 delivered = c.width * b * (trueGray ? 1 : 3);
    const sim::ScanFormat f = m_engine->scanFormat();
    ASSERT_EQ(f.pixels, UInt32(c.width + (c.width & 1)));
    std::vector<UInt8> image(size_t(lines) * delivered);
    // A block of lines in one call, then line by line.
    ASSERT_EQ(m_chip->ReadScanData(8, image.data(), 0), 1);
    for (UInt32 row = 8; row < lines; ++row)
        ASSERT_EQ(m_chip->ReadScanData(1, image.data() + size_t(row) * delivered, 0), 1) << row;

    auto sample = [&](UInt32 row, UInt32 p, int k) {
        const UInt32 v = sim::GlassSample(f, m_engine->sensorView(), m_engine->scanStartYInch(), row, p, k);
        return b == 1 ? v >> 8 : v;
    };
    int changes = 0;
    for (UInt32 row = 0; row < lines; ++row)
        for (UInt32 p = 0, previous = 0; p < c.width; ++p)
            for (int k = 0; k < (trueGray ? 1 : 3); ++k) {
                UInt32 want = sample(row, p, k);
                if (trueGray) {
                    const UInt32 r = sample(row, p, 0), g = sample(row, p, 1), bl = sample(row, p, 2);
                    want = c.infrared ? (r + g + bl) / 3 : (3 * r + 6 * g + bl) / 10;
                }
                const size_t at = size_t(row) * delivered + (size_t(p) * (trueGray ? 1 : 3) + k) * b;
                const UInt32 got = b == 1 ? image[at] : UInt32(image[at] | image[at + 1] << 8);
                ASSERT_EQ(got, want) << "row " << row << " pixel " << p << " channel " << k;
                if (k == 0) {
                    changes += p > 0 && got != previous;
                    previous = got;
                }
            }
    EXPECT_GT(changes, 0);

    m_chip->CancelScan();
    ASSERT_EQ(m_chip->Connected(), 1);
    EXPECT_EQ(inscan, 0);
    // The scan asked to go home after it.
    EXPECT_EQ(m_chip->WaitForMotorStill(10), 1);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
    EXPECT_EQ(gMotorPosition1, 0);
    EXPECT_EQ(beGoHome, 0);
    EXPECT_EQ(m_chip->GetAPIReturn(), 1);
    EXPECT_TRUE(std::filesystem::exists(markFile()));
}

INSTANTIATE_TEST_SUITE_P(
    Scans, ChartThroughOperationSet,
    ::testing::Values(ChartCase{"Colour8", 1600, 96, 0, 0, 8, false}, ChartCase{"OddWidth8", 1600, 101, 0, 0, 8, false},
                      ChartCase{"Colour16At3200", 3200, 96, 0, 0, 16, false},
                      ChartCase{"TrueGrey8OddWidth", 1600, 101, 1, 3, 8, false},
                      ChartCase{"TrueGrey16Infrared", 1600, 96, 1, 3, 16, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OperationSet, OddWidthReadsOnePixelMoreThanItDelivers)
{
    linkAndBringUp();
    sUniScanParam block = ChartBlock(1600, 101, 4, 0, 0, 8, kChartFlags & ~kScanFlagGoHome);
    UInt8 size = 84;
    m_chip->SendScanParameter(&size, &block);
    ASSERT_EQ(m_chip->Connected(), 1);
    EXPECT_EQ(g_LinePixel, 1);
    std::vector<UInt8> image(4 * 303 + 16, 0xEE);
    ASSERT_EQ(m_chip->ReadScanData(4, image.data(), 0), 1);
    EXPECT_EQ(image[4 * 303], 0xEE);  // nothing past the delivered lines
    EXPECT_EQ(m_engine->scanFormat().pixels, 102u);
    m_chip->CancelScan();
    EXPECT_EQ(m_chip->Connected(), 1);
}

TEST_F(OperationSet, StationaryLineIsReadStraightFromTheDevice)
{
    linkAndBringUp();
    sUniScanParam block = ChartBlock(1600, 96, 1, 0, 0, 8, kScanFlagStationary | kScanFlagForward);
    UInt8 size = 84;
    m_chip->SendScanParameter(&size, &block);
    ASSERT_EQ(m_chip->Connected(), 1);
    EXPECT_EQ(ScanObj.m_bDirectLineRead, 1u);
    EXPECT_EQ(scan_Y_scale, 0.0);
    EXPECT_FALSE(ScanObj.m_bHoldPower);
    EXPECT_FALSE(reg(0x6B) & 0x80);
    m_scanner->clearRequestLog();
    std::vector<UInt8> line(96 * 3);
    EXPECT_EQ(m_chip->ReadScanData(1, line.data(), 0), 1);
    const auto bulk = bulkLengths(sim::LoggedRequest::Kind::bulkIn);
    ASSERT_FALSE(bulk.empty());
    EXPECT_GE(bulk.front(), 96u * 3);
    m_chip->CancelScan();
    EXPECT_EQ(m_chip->Connected(), 1);
    EXPECT_FALSE(reg(0x01) & 0x01);
    // A second cancel finds no scan open and leaves the chip alone.
    m_scanner->clearRequestLog();
    m_chip->CancelScan();
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(m_chip->Connected(), 1);
}

// ---- The scan data path's own checks -------------------------------------------------------

TEST_F(OperationSet, ShadingTableBlocksAndGains)
{
    linkAndBringUp();
    std::vector<UInt16> dark = Planes(0, 0), white = Planes(0, 32);  // target 32 * 256 = 8192
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 100; ++i) {
            dark[size_t(c) * kShadingPlanePixels + i] = UInt16(10 * c + i);
            white[size_t(c) * kShadingPlanePixels + i] = UInt16(10 * c + i + 8192);
        }
    white[5] = dark[5];     // no difference: counted as 1, the gain limited
    white[6] = 0;           // nothing seen: gain one
    white[7] = UInt16(dark[7] + 16384);  // half
    m_chip->DownLoadShadingData(0, 100, dark.data());
    m_chip->DownLoadShadingData(1, 100, white.data());
    ASSERT_EQ(m_chip->Connected(), 1);
    const std::vector<uint16_t> words = dramWords(0, 512);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(words[i], 0) << i;
    auto pixelAt = [](int p) { return p < 40 ? 12 + 6 * p : 256 + 6 * (p - 40); };
    for (int p = 0; p < 82; ++p)
        for (int c = 0; c < 3; ++c) {
            const int at = pixelAt(p) + 2 * c;
            EXPECT_EQ(words[at], 10 * c + p) << p;
            const uint16_t gain = (c == 0 && p == 5) ? 65535 : (c == 0 && p == 6) ? 8192 : (c == 0 && p == 7) ? 4096 : 8192;
            EXPECT_EQ(words[at + 1], gain) << p << " " << c;
        }
    for (int i = 252; i < 256; ++i)
        EXPECT_EQ(words[i], 0) << i;
    for (int i = 508; i < 512; ++i)
        EXPECT_EQ(words[i], 0) << i;
    EXPECT_FALSE(reg(0x01) & 0x02);

    // 40 pixels fill the first block: 256 words sent.
    m_scanner->clearRequestLog();
    m_chip->DownLoadShadingData(1, 40, white.data());
    const auto out = bulkLengths(sim::LoggedRequest::Kind::bulkOut);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], 512u);
}

TEST_F(OperationSet, ShadingOutsideItsBuffersFailsTheCall)
{
    for (int bad = 0; bad < 2; ++bad) {
        linkAndBringUp();
        std::vector<UInt16> white = Planes(5000, bad == 0 ? 2048 : 200);
        m_scanner->clearRequestLog();
        m_chip->DownLoadShadingData(1, bad == 0 ? 100 : kShadingPlanePixels + 1, white.data());
        EXPECT_EQ(m_chip->Connected(), 0) << bad;
        EXPECT_TRUE(bulkLengths(sim::LoggedRequest::Kind::bulkOut).empty()) << bad;
        restart();
    }
}

TEST_F(OperationSet, GammaCurvesBecomeThresholdTables)
{
    linkAndBringUp();
    std::vector<UInt8> tables = IdentityGamma();
    for (int i = 0; i < kGammaTableBytes; ++i)
        tables[kGammaTableBytes + i] = UInt8(std::min(255, i >> 7));
    m_chip->DownLoadGammaTable(tables.data());
    ASSERT_EQ(m_chip->Connected(), 1);
    const std::vector<uint16_t> red = sramWords(0x0000, 256), green = sramWords(0x0100, 256);
    for (int v = 1; v < 256; v += 17) {
        EXPECT_EQ(red[v], v * 256) << v;
        EXPECT_EQ(green[v], v * 128) << v;
    }
    // A curve that rises and falls has no threshold table: the download stops there.
    const std::vector<uint16_t> blueBefore = sramWords(0x0200, 256);
    tables[kGammaTableBytes + 40000] = 0;
    tables[2 * kGammaTableBytes + 5] = 200;
    m_chip->DownLoadGammaTable(tables.data());
    EXPECT_EQ(m_chip->Connected(), 0);
    EXPECT_EQ(sramWords(0x0200, 256), blueBefore);
}

TEST_F(OperationSet, ScanParametersAreKeptEvenWithoutTheChip)
{
    plugEngine();
    sUniScanParam block = ChartBlock(1600, 96, 77, 0, 0, 8);
    UInt8 size = 0;
    GL_SetScanParameter(&size, &block);  // not found yet
    EXPECT_EQ(size, 84);
    EXPECT_EQ(gRestScanLines, 77);
    EXPECT_EQ(std::memcmp(&gScanParam, &block, sizeof block), 0);
    EXPECT_EQ(inscan, 0);
    EXPECT_EQ(requests(), 0u);
}

TEST_F(OperationSet, ALineLongerThanTheLineBufferIsRefused)
{
    linkAndBringUp();
    m_scanner->clearRequestLog();
    // 28801 pixels of 16-bit colour are 172806 bytes.
    sUniScanParam block = ChartBlock(3200, 28801, 10, 0, 0, 16);
    UInt8 size = 84;
    m_chip->SendScanParameter(&size, &block);
    EXPECT_EQ(m_chip->Connected(), 0);
    EXPECT_EQ(inscan, 0);
    EXPECT_TRUE(written(0x0F).empty());
}

TEST_F(OperationSet, CancelCorrectsThePositionInTheDirectionTheScanRan)
{
    for (const bool forward : {true, false}) {
        linkAndBringUp();
        ASSERT_EQ(ScanObj.SetScanForward(forward), 1);
        inscan = 1;
        scan_Y_scale = 2.0;
        scan_forward_steps = 100;
        gMotorPosition1 = 10000;
        ASSERT_EQ(GL_CancelScan(), 1);
        // No line was counted: the set-up's lines forward, in the unit of the positions.
        EXPECT_EQ(gMotorPosition1, forward ? 10200 : 9800);
        EXPECT_EQ(ScanObj.m_bForward, 1u);
        EXPECT_FALSE(reg(0x09) & 0x08);
        restart();
    }
}

// ---- The connected flag ------------------------------------------------------------------

enum class Fault { stuckMotor, unplugged };

class LostConnection : public OperationSet, public ::testing::WithParamInterface<Fault> {};

TEST_P(LostConnection, DropsOnceAndSkipsEveryGuardedOperation)
{
    linkAndBringUp();
    writeMarkFile();
    SetChipTickSource(SteppingTicks);
    if (GetParam() == Fault::stuckMotor) {
        m_engine->setStuckMotor(true);
        // The run starts; its own wait finds the motor still running past the run's time, and
        // that fails the chip API.
        m_chip->AutoRunMotor(0.2, 8000);
    } else {
        m_scanner->unplug();
        EXPECT_EQ(m_chip->GetMotorStatus(), 0);
    }
    EXPECT_EQ(m_chip->Connected(), 0);
    EXPECT_EQ(m_chip->GetReturnStatus(), 0);

    m_scanner->clearRequestLog();
    UInt8 size = 84;
    sUniScanParam block = ChartBlock(1600, 96, 10, 0, 0, 8);
    std::vector<UInt8> line(96 * 3);
    m_chip->SwitchLampPower(0, 0);
    m_chip->SendScanParameter(&size, &block);
    EXPECT_EQ(m_chip->ReadScanData(1, line.data(), 0), 0);
    EXPECT_EQ(m_chip->GetMotorStatus(), 0);
    EXPECT_EQ(m_chip->GetHomeSensorStatus(), 1);
    EXPECT_EQ(m_chip->GetDeviceStatus(1), 1);
    EXPECT_EQ(m_chip->GetButtonStatus(), 0);
    EXPECT_EQ(m_chip->GetLampStatus(0), 0);
    EXPECT_EQ(m_chip->GetWatchDogStatus(), 0);
    EXPECT_EQ(m_chip->GetMotorPosition(), 0);
    EXPECT_EQ(m_chip->SelectHomeSensor(0), 0);
    EXPECT_EQ(m_chip->SetMotorPhase(1, 1), 0);
    UInt8 value = 0;
    EXPECT_EQ(m_chip->ReadRegister(0x41, &value), 0);
    m_chip->CancelScan();
    m_chip->InitiateAsic();
    EXPECT_EQ(requests(), 0u);
    EXPECT_EQ(m_chip->SetDefaultGainOffset(), 0);

    EXPECT_EQ(m_chip->GetAPIReturn(), 0);
    EXPECT_FALSE(std::filesystem::exists(markFile()));

    // Found again, the operations reach the chip again.
    m_scanner->plugBack();
    m_engine->setStuckMotor(false);
    SetChipTickSource(nullptr);
    ASSERT_EQ(m_chip->CheckScannerLinked(m_path.data()), 1);
    EXPECT_EQ(m_chip->Connected(), 1);
    EXPECT_EQ(m_chip->ReadRegister(0x41, &value), 1);
}

INSTANTIATE_TEST_SUITE_P(Faults, LostConnection, ::testing::Values(Fault::stuckMotor, Fault::unplugged),
                         [](const auto& info) { return info.param == Fault::stuckMotor ? "StuckMotor" : "Unplugged"; });

TEST_F(OperationSet, ScanStateFileIsKeptWhileConnectedAndItsFolderMade)
{
    plugEngine();
    CGenesys843 chip;
    std::filesystem::remove_all(markFile().parent_path());
    EXPECT_EQ(chip.GetAPIReturn(), 1);
    EXPECT_TRUE(std::filesystem::is_directory(markFile().parent_path()));
    writeMarkFile();
    EXPECT_EQ(chip.GetAPIReturn(), 1);
    EXPECT_TRUE(std::filesystem::exists(markFile()));
    // Nothing found or bound yet: the first guarded operation drops the flag.
    EXPECT_EQ(chip.GetMotorStatus(), 0);
    EXPECT_EQ(chip.Connected(), 0);
    EXPECT_EQ(chip.GetAPIReturn(), 0);
    EXPECT_FALSE(std::filesystem::exists(markFile()));
    EXPECT_EQ(chip.GetAPIReturn(), 0);  // already gone: nothing more to do
}

// ---- Waits, buttons, sensor power ------------------------------------------------------------

TEST_F(OperationSet, WaitsAreBoundedOnTheChipClock)
{
    linkAndBringUp();
    m_chip->AutoRunMotor(0.2, 8000);
    ASSERT_EQ(m_chip->WaitForMotorStill(10), 1);
    EXPECT_EQ(m_chip->GetMotorPosition(), 8000);

    // A motor that never stops: the wait ends once the run's own time (a short run: well under
    // the caller's 20 s) is over twice and a second, and the chip API has failed.
    m_engine->setStuckMotor(true);
    GL_AutoRunMotor(0.2, 800);
    SetChipTickSource(SteppingTicks);
    UInt32 start = chiptest::gSteppingTicks;
    EXPECT_EQ(m_chip->WaitForMotorStill(20), 0);
    EXPECT_LT(chiptest::gSteppingTicks - start, 5u * 60);
    EXPECT_EQ(m_chip->Connected(), 0);
    SetChipTickSource(nullptr);
    m_engine->setStuckMotor(false);
    ASSERT_EQ(m_chip->CheckScannerLinked(m_path.data()), 1);
    ASSERT_EQ(m_chip->WaitForMotorStill(10), 1);

    // A return home that never arrives (the carriage locked, the motor stepping on) ends once
    // the return's own time is over, before the 10 s of the wait: the chip API has failed (and
    // so its home sensor reads 1, as for every disconnected wait).
    m_engine->setCarriageLocked(true);
    m_chip->StartAutoGoHome(0.5);
    SetChipTickSource(SteppingTicks);
    start = chiptest::gSteppingTicks;
    m_chip->CheckHomeSensorState();
    EXPECT_LT(chiptest::gSteppingTicks - start, 10u * 60);
    EXPECT_EQ(m_chip->Connected(), 0);
    SetChipTickSource(nullptr);

    // Nothing pending: no wait at all.
    m_engine->setCarriageLocked(false);
    ASSERT_EQ(m_chip->CheckScannerLinked(m_path.data()), 1);
    m_chip->StartAutoGoHome(0.0);
    EXPECT_EQ(m_chip->CheckHomeSensorState(), 1);
}

TEST_F(OperationSet, ReturnHomePendingEndsOnceHomeIsSeen)
{
    linkAndBringUp();
    m_chip->AutoRunMotor(0.2, 8000);
    ASSERT_EQ(m_chip->WaitForMotorStill(10), 1);
    m_chip->StartAutoGoHome(0.01);
    EXPECT_EQ(m_chip->CheckHomeSensorState(), 1);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
    EXPECT_FALSE(ScanObj.m_bMotorPower);  // switched off once home

    // Disconnected, a request home is still noted and then ends at once: home reads 1.
    CGenesys843 lost;
    lost.GetMotorStatus();
    Uapi_Ret = 0;
    lost.GetMotorStatus();
    ASSERT_EQ(lost.Connected(), 0);
    lost.StartAutoGoHome(0.5);
    EXPECT_EQ(lost.CheckHomeSensorState(), 1);
}

TEST_F(OperationSet, DeviceStatusAsksTwiceWithoutAdapter)
{
    linkAndBringUp();
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(m_chip->GetDeviceStatus(1), 1);
    // The pause is counted in ticks of 16.66 ms, the first of which may come at once.
    EXPECT_GE(std::chrono::steady_clock::now() - begin, std::chrono::milliseconds(300 - 17));
    m_scanner->setFilmAdapter(true);
    EXPECT_EQ(m_chip->GetDeviceStatus(1), 0);
}

TEST_F(OperationSet, ButtonsAreReportedWhenTheyChange)
{
    linkAndBringUp();
    EXPECT_EQ(m_chip->GetButtonStatus(), 0);
    m_scanner->setButtonsPressed(0x2);
    EXPECT_EQ(m_chip->GetButtonStatus(), 2);
    EXPECT_EQ(m_chip->GetButtonStatus(), 0);  // still held
    m_scanner->setButtonsPressed(0x0);
    EXPECT_EQ(m_chip->GetButtonStatus(), 0);  // released: the new bits are none
    m_scanner->setButtonsPressed(0x2);
    EXPECT_EQ(m_chip->GetButtonStatus(), 2);
}

TEST_F(OperationSet, SensorSwitchOffGoesOutOnceUntilSwitchedOn)
{
    linkAndBringUp();
    m_chip->SwitchCCDPower(1);
    m_scanner->clearRequestLog();
    m_chip->SwitchCCDPower(0);
    EXPECT_EQ(written(0x6C).size(), 1u);
    // The chip's own test would pass a second switch-off on; the operation set does not.
    ScanObj.m_RegShadow[0x6C].value |= 0x20;
    m_chip->SwitchCCDPower(0);
    EXPECT_EQ(written(0x6C).size(), 1u);
    m_chip->SwitchCCDPower(1);
    ScanObj.m_RegShadow[0x6C].value &= ~0x20;
    m_chip->SwitchCCDPower(1);
    m_chip->SwitchCCDPower(0);
    EXPECT_EQ(written(0x6C).size(), 3u);
    EXPECT_EQ(m_chip->Connected(), 1);
}

}  // namespace
