// The basic scan and the automatic area detection on the scripted device: the device calls of a
// basic image and the steps the callback hears, a calibration asked for, the lamp's warm-up, a
// cancel from the callback, the device's failures, and the flatbed check under its abort dialog.
#include "ScriptedDevice.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CThread.h"
#include "framework/engine/FlatbedCheck.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LPane.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The framework's resource file (dialog 208, STR# 17062) is made current by ScannerObjectTests.cpp.
using scripted::gDevice;
using Names = std::vector<std::string>;
using Steps = std::vector<short>;

class BasicScanner : public CLV102 {
public:
    bool HasScanCallback() const { return m_scanCallback != nullptr; }
    const SScanInfo& Info() const { return m_scanInfo; }
};

struct StepLog {
    Steps steps;
    short abortAt = -1;
};

void LogStep(short step, void* data, unsigned char* abort)
{
    auto* log = static_cast<StepLog*>(data);
    log->steps.push_back(step);
    if (step == log->abortAt)
        *abort = 1;
}

// The check's strip of this scanner at 67 dpi: 10 cm across, 39 x 79 pixels.
constexpr UInt32 kStripLeft = 263, kStripWidth = 39, kStripHeight = 79;

// Grey levels of a strip, row by row: the holder's key (dark, grey, dark at its borders 15 and
// 42) or an even print.
unsigned char HolderRow(UInt32 row) { return row < 15 ? 8 : row < 42 ? 30 : 8; }
unsigned char PrintRow(UInt32) { return 120; }

class BasicScanTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        scripted::Fixture::SetUp();
        alerts_test::Reset();
        events_test::Reset();
        CThread::SetMainThreadID(0);
        ASSERT_EQ(m_scanner.Initialize(), noErr);
        ASSERT_NE(m_flows.Change({kFlowNoUI, 0, kFlowGray8}), nullptr);
        gDevice.calls.clear();
        gDevice.data = {kStripWidth, kStripHeight, kStripWidth * kStripHeight};
    }
    SInt16 Strip(std::vector<unsigned char>& buffer, unsigned char corrected = 0, EColorMode mode = kColorModeGray8)
    {
        const UInt32 bytes = mode == kColorModeGray8 ? 1 : 3;
        buffer.assign(size_t(kStripWidth) * kStripHeight * bytes, 0);
        const TRect<UInt32> area(kStripLeft, 0, kStripLeft + kStripWidth, kStripHeight);
        return m_scanner.GetBasicImage(buffer.data(), area, 67, corrected, mode);
    }
    // The device's lines: each row of the strip at one level.
    static void FillRows(unsigned char (*level)(UInt32))
    {
        gDevice.readScan = [level](unsigned char* buffer, UInt32 length) {
            for (UInt32 i = 0; i < length; ++i)
                buffer[i] = level(i / kStripWidth);
        };
    }

    LEventDispatcher m_dispatcher;  // the dialog's events go to it
    CScanFlow m_flows;
    BasicScanner m_scanner;
    StepLog m_log;
};

TEST_F(BasicScanTest, BasicImageIsOneBandOfAScanPreparedStepByStep)
{
    m_scanner.SetScanCallbackProc(LogStep, &m_log);
    std::vector<unsigned char> strip;
    ASSERT_EQ(Strip(strip), noErr);
    EXPECT_EQ(gDevice.Names(), (Names{"GetTPUMode", "SetTPUMode", "SetSecondGamma", "SetSecondGamma",
                                      "SetSecondGamma", "SetScanParameter", "GetCalibrationStatus", "GetDataStatus",
                                      "StartScan", "ReadScan", "StopScan"}));
    EXPECT_EQ(m_log.steps, (Steps{0, 1, 5, 6, 7, 9, 10}));
    // Linear curves on the grey channels.
    ASSERT_EQ(gDevice.gammas.size(), 3u);
    EXPECT_EQ(gDevice.gammas[0][2 * 300], 300 & 0xFF);
    EXPECT_EQ(gDevice.gammas[0][2 * 300 + 1], 300 >> 8);
    // The strip at 67 dpi in grey, in basic pixels from the glass's corner.
    ASSERT_EQ(gDevice.requests.size(), 1u);
    const tagScanParameter& r = gDevice.requests[0];
    EXPECT_EQ(r.xResolution, 67);
    EXPECT_EQ(r.yResolution, 67);
    EXPECT_EQ(r.left, 12561);
    EXPECT_EQ(r.top, 0);
    // 39 x 79 pixels: 1862.7 and 3773.1 units, each rounded up a unit so that the device
    // delivers the whole pixels (1862 units are 38.98 pixels at 67 dpi).
    EXPECT_EQ(r.width, 1863);
    EXPECT_EQ(r.length, 3774);
    EXPECT_EQ(r.colorMode, 2);
    EXPECT_EQ(r.bitsPerPixel, 8);
    EXPECT_EQ(r.loadCalibration, 1);
    EXPECT_EQ(gDevice.calls[9].args, (std::vector<uintptr_t>{kStripWidth * kStripHeight}));
    for (size_t i = 0; i < strip.size(); ++i)
        ASSERT_EQ(strip[i], UInt8(i)) << i;
    EXPECT_EQ(m_scanner.GetScanError(), noErr);
    EXPECT_FALSE(m_scanner.IsScanMode());
    EXPECT_FALSE(m_scanner.HasScanCallback()) << "finishing drops the callback";
    EXPECT_EQ(m_scanner.Info().filmUnit, 0);
}

TEST_F(BasicScanTest, CorrectedScanCalibratesOnItsThreadAtTheRequestedResolution)
{
    gDevice.data = {3 * kStripWidth, kStripHeight, 3 * kStripWidth * kStripHeight};
    m_scanner.SetScanCallbackProc(LogStep, &m_log);
    std::vector<unsigned char> strip;
    ASSERT_EQ(Strip(strip, 1, kColorModeColor24), noErr);
    ASSERT_EQ(gDevice.Count("DoCalibration"), 1u);
    for (const scripted::Call& c : gDevice.calls) {
        if (c.name == "DoCalibration") {
            EXPECT_EQ(c.args, (std::vector<uintptr_t>{0, 3, 67}));
        }
    }
    EXPECT_EQ(m_log.steps, (Steps{0, 1, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(gDevice.requests.size(), 1u);
    EXPECT_EQ(gDevice.requests[0].colorMode, 4);
    EXPECT_EQ(gDevice.requests[0].bitsPerPixel, 24);
    EXPECT_EQ(gDevice.requests[0].loadCalibration, 0) << "calibrated for this scan";

    // The device asking for calibration calibrates an uncorrected scan too.
    gDevice.calls.clear();
    gDevice.calibrationStatus = 1;
    ASSERT_EQ(Strip(strip, 0, kColorModeColor24), noErr);
    EXPECT_EQ(gDevice.Count("DoCalibration"), 1u);
}

TEST_F(BasicScanTest, CallbackAbortingAtStepFiveStopsTheDeviceAndCancels)
{
    m_log.abortAt = kPrepareGamma;
    m_scanner.SetScanCallbackProc(LogStep, &m_log);
    std::vector<unsigned char> strip;
    EXPECT_EQ(Strip(strip), userCanceledErr);
    EXPECT_EQ(m_scanner.GetScanError(), userCanceledErr);
    EXPECT_EQ(m_log.steps, (Steps{0, 1, 5}));
    EXPECT_EQ(gDevice.Names(), (Names{"GetTPUMode", "SetTPUMode", "SetSecondGamma", "SetSecondGamma",
                                      "SetSecondGamma", "StopScan"}));
    EXPECT_FALSE(m_scanner.IsScanMode());
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(BasicScanTest, LampWarmUpReportsEachRetryAsStepOne)
{
    gDevice.Queue("SetTPUMode", {kDeviceWarmingUp, kDeviceWarmingUp, 0});
    m_scanner.SetScanCallbackProc(LogStep, &m_log);
    std::vector<unsigned char> strip;
    ASSERT_EQ(Strip(strip), noErr);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 3u);
    EXPECT_EQ(m_log.steps, (Steps{0, 1, 1, 1, 5, 6, 7, 9, 10}));

    // The callback may stop the wait.
    gDevice.calls.clear();
    m_log = StepLog{};
    m_log.abortAt = kPrepareLightSet;
    for (int i = 0; i < 5; ++i)
        gDevice.Queue("SetTPUMode", {kDeviceWarmingUp});
    m_scanner.SetScanCallbackProc(LogStep, &m_log);
    EXPECT_EQ(Strip(strip), userCanceledErr);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 2u);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
}

TEST_F(BasicScanTest, FailuresFinishTheScanAndNothingIsReadPastTheBuffer)
{
    std::vector<unsigned char> strip;
    // A device step that fails: its status, the scan finished, no alert of its own.
    gDevice.Queue("GetDataStatus", {kDeviceFailure});
    EXPECT_EQ(Strip(strip), kDeviceFailure);
    EXPECT_EQ(m_scanner.GetScanError(), kDeviceFailure);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_EQ(gDevice.Count("ReadScan"), 0u);
    EXPECT_TRUE(alerts_test::Shown().empty());

    // A read that fails stops the device as well.
    gDevice.calls.clear();
    gDevice.data = {kStripWidth, kStripHeight, kStripWidth * kStripHeight};
    gDevice.Queue("ReadScan", {kDeviceFailure});
    EXPECT_EQ(Strip(strip), kDeviceFailure);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_FALSE(m_scanner.IsScanMode());
}

TEST_F(BasicScanTest, DeviceLinesOfAnotherSizeAreFittedToTheArea)
{
    std::vector<unsigned char> strip;
    // Longer lines than the area's: each row keeps its first 39 pixels, nothing is overrun.
    gDevice.data = {kStripWidth + 2, kStripHeight, (kStripWidth + 2) * kStripHeight};
    ASSERT_EQ(Strip(strip), noErr);
    for (UInt32 row = 0; row < kStripHeight; ++row)
        for (UInt32 x = 0; x < kStripWidth; ++x)
            ASSERT_EQ(strip[row * kStripWidth + x], UInt8(row * (kStripWidth + 2) + x)) << row << " " << x;

    // What the device makes of the strip at 67 dpi, 38 x 78: the rows start where they should,
    // the missing pixel and line repeat their neighbours.
    gDevice.bytesRead = 0;
    gDevice.data = {kStripWidth - 1, kStripHeight - 1, (kStripWidth - 1) * (kStripHeight - 1)};
    ASSERT_EQ(Strip(strip), noErr);
    for (UInt32 row = 0; row < kStripHeight; ++row) {
        const UInt32 from = std::min(row, kStripHeight - 2);
        for (UInt32 x = 0; x < kStripWidth; ++x)
            ASSERT_EQ(strip[row * kStripWidth + x], UInt8(from * (kStripWidth - 1) + std::min(x, kStripWidth - 2)))
                << row << " " << x;
    }
    EXPECT_EQ(gDevice.Count("ReadScan"), 2u);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
}

// What the dialog showed while the strip was being read.
std::string sDialogText;
bool sDialogVisible = false;

void LookAtTheDialog()
{
    sDialogVisible = false;
    sDialogText.clear();
    if (LWindow* dialog = LWindow::FindWindowByID(208)) {
        sDialogVisible = dialog->IsVisible();
        if (LPane* text = dialog->FindPaneByID('auTo')) {
            Str255 descriptor;
            text->GetDescriptor(descriptor);
            sDialogText.assign(reinterpret_cast<const char*>(descriptor + 1), descriptor[0]);
        }
    }
}

TEST_F(BasicScanTest, FlatbedCheckFindsTheHolderUnderItsDialog)
{
    gDevice.readScan = [](unsigned char* buffer, UInt32 length) {
        LookAtTheDialog();
        for (UInt32 i = 0; i < length; ++i)
            buffer[i] = HolderRow(i / kStripWidth);
    };
    EXPECT_EQ(m_scanner.AutoDetectImage(), 2);
    Str255 item;
    GetIndString(item, 17062, 1);
    ASSERT_GT(item[0], 0) << "STR# 17062 item 1";
    EXPECT_EQ(sDialogText, std::string(reinterpret_cast<const char*>(item + 1), item[0]));
    EXPECT_TRUE(sDialogVisible);
    EXPECT_EQ(LWindow::FindWindowByID(208), nullptr);
    EXPECT_FALSE(m_scanner.HasScanCallback());
    ASSERT_EQ(gDevice.requests.size(), 1u);
    EXPECT_EQ(gDevice.requests[0].left, 12561);
    EXPECT_EQ(gDevice.requests[0].width, 1863);
    EXPECT_EQ(gDevice.requests[0].colorMode, 2);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");

    // An even print is no holder.
    FillRows(PrintRow);
    EXPECT_EQ(m_scanner.AutoDetectImage(), 1);
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(BasicScanTest, FlatbedCheckThatFailsOrIsCancelledDecidesNothing)
{
    FillRows(HolderRow);
    // A device failure is shown, and no answer given.
    gDevice.Queue("SetScanParameter", {kDeviceBadParameter});
    EXPECT_EQ(m_scanner.AutoDetectImage(), 0);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_EQ(LWindow::FindWindowByID(208), nullptr);
    EXPECT_FALSE(m_scanner.HasScanCallback()) << "no callback left pointing at the closed dialog";

    // Escape in the dialog stops it quietly.
    gDevice.calls.clear();
    events_test::PostKeyDown(kEscapeCharCode, 0x35);
    EXPECT_EQ(m_scanner.AutoDetectImage(), 0);
    EXPECT_EQ(m_scanner.GetScanError(), userCanceledErr);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(gDevice.Count("ReadScan"), 0u);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_EQ(LWindow::FindWindowByID(208), nullptr);

    // A failing read: the scan is stopped and the callback gone too.
    gDevice.calls.clear();
    gDevice.Queue("ReadScan", {kDeviceFailure});
    EXPECT_EQ(m_scanner.AutoDetectImage(), 0);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_FALSE(m_scanner.HasScanCallback());
    EXPECT_FALSE(m_scanner.IsScanMode());
}

TEST_F(BasicScanTest, ScannerOfAnotherNameUsesTheDefaultStrip)
{
    // A product code not in the table: model 11, the same strip and values as this scanner's.
    std::strcpy(gDevice.ability.modelName, "QZ-99999X");
    BasicScanner other;
    ASSERT_EQ(other.Initialize(), noErr);
    unsigned char name[256];
    other.GetDeviceName(name);
    EXPECT_EQ(GetDevType(reinterpret_cast<const char*>(name)), kDevTypeOther);
    gDevice.requests.clear();
    FillRows(HolderRow);
    EXPECT_EQ(other.AutoDetectImage(), 2);
    ASSERT_EQ(gDevice.requests.size(), 1u);
    EXPECT_EQ(gDevice.requests[0].left, 12561);
    EXPECT_EQ(gDevice.requests[0].width, 1863);
    EXPECT_EQ(gDevice.requests[0].length, 3774);
}

} // namespace
