// The model scanner's preparation of a scan on the scripted device: the order of the device
// calls, the lamp's warm-up with its abort dialog, the gradation data of film scans, the second
// gamma of each channel, calibration when it is due, and every way the preparation fails.
#include "ScriptedDevice.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CImageBuffer.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"
#include "platform/events/EventsTestAPI.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using scripted::gDevice;
using Names = std::vector<std::string>;

class ModelScanner : public CLV102 {
public:
    void SetPreScan(bool preScan) { m_preScan = preScan ? 1 : 0; }
    const SScanInfo& Info() const { return m_scanInfo; }
};

struct CallbackLog {
    std::vector<short> steps;
    short abortAt = -1;
};

void Callback(short step, void* data, unsigned char* abort)
{
    auto* log = static_cast<CallbackLog*>(data);
    log->steps.push_back(step);
    if (step == log->abortAt)
        *abort = 1;
}

bool sDialogSeen = false;
void SleepWatchingTheDialog(UInt32 ticks)
{
    scripted::gTicks += ticks;
    sDialogSeen |= LWindow::FindWindowByID(kLampWaitDialog) != nullptr;
}

class ModelScannerTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        scripted::Fixture::SetUp();
        alerts_test::Reset();
        events_test::Reset();
        sDialogSeen = false;
        SetDeviceCallClockForTests(scripted::Ticks, SleepWatchingTheDialog);
        ASSERT_EQ(m_scanner.Initialize(), noErr);
        gDevice.calls.clear();
        gDevice.data = {1200, 50, 60000};
        m_scanner.SetScanCallbackProc(Callback, &m_log);
    }
    // A 400 dpi request as the source controller makes it: colour by default.
    void Request(UInt8 film = 0, SInt32 filmType = 0, SInt16 multi = 0, UInt8 scanType = kScanPixelRGB,
                 UInt8 depth = 24)
    {
        ASSERT_NE(m_flows.Change({film ? kFlowOrdinaryMatching : kFlowOrdinary, film, kFlowColor}), nullptr);
        SScanParam p;
        p.xResolution = p.yResolution = 400;
        p.area.SetRect(0, 0, 400, 50);
        p.scanPixelType = scanType;
        p.scanBitDepth = depth;
        p.outputPixelType = kScanPixelRGB;
        p.outputBitDepth = 24;
        p.dustRemoval = kVoraOff;
        p.filmUnit = film;
        p.filmType = filmType;
        p.extraFlag = multi;
        ASSERT_EQ(m_scanner.SetScanParam(&p, false, 0, 0), noErr);
    }
    static std::vector<uintptr_t> GammaChannels() { return gDevice.FirstArgs("SetSecondGamma"); }
    static UInt16 Entry(const std::vector<UInt8>& curve, size_t i) { return UInt16(curve[2 * i] | curve[2 * i + 1] << 8); }

    LEventDispatcher m_dispatcher;  // the source controller's part: the dialog's events go to it
    CScanFlow m_flows;
    ModelScanner m_scanner;
    CallbackLog m_log;
};

TEST_F(ModelScannerTest, FlatbedPreparationCallsTheDeviceInOrder)
{
    Request();
    gDevice.calibrationStatus = 2;  // the device asks for calibration
    EXPECT_EQ(m_scanner.PrepareScan(false), noErr);
    EXPECT_EQ(gDevice.Names(), (Names{"GetTPUMode", "SetTPUMode", "SetSecondGamma", "SetSecondGamma", "SetSecondGamma",
                                      "SetScanParameter", "GetCalibrationStatus", "DoCalibration", "GetDataStatus",
                                      "StartScan"}));
    EXPECT_EQ(GammaChannels(), (std::vector<uintptr_t>{1, 2, 3}));
    EXPECT_EQ(gDevice.Count("SetAGData"), 0u);
    // Kind 3 with the requested resolution.
    const scripted::Call& calibration = gDevice.calls[7];
    EXPECT_EQ(calibration.args, (std::vector<uintptr_t>{0, 3, 400}));
    EXPECT_EQ(m_log.steps, (std::vector<short>{0, 1, 5, 6, 7, 8, 9, 10}));
    ASSERT_EQ(gDevice.requests.size(), 1u);
    EXPECT_EQ(gDevice.requests[0].keepCarriage, 0);
    EXPECT_EQ(gDevice.requests[0].width, 3200);
    // The scan info holds what the device reported.
    EXPECT_EQ(m_scanner.Info().bytesPerLine, 1200u);
    EXPECT_DOUBLE_EQ(m_scanner.Info().height, 50);
    EXPECT_DOUBLE_EQ(m_scanner.Info().width, 400);
    EXPECT_TRUE(m_scanner.IsScanMode());
    EXPECT_TRUE(alerts_test::Shown().empty());
    EXPECT_FALSE(sDialogSeen);

    // Without the device asking, a scan calibrates only when every scan is to be calibrated.
    gDevice.calls.clear();
    gDevice.calibrationStatus = 0;
    EXPECT_EQ(m_scanner.PrepareScan(true), noErr);
    EXPECT_EQ(gDevice.Count("DoCalibration"), 0u);
}

TEST_F(ModelScannerTest, SecondGammaIsTheScannersTableOrTheLinearCurve)
{
    std::vector<UInt16> r(65536), g(65536), b(65536);
    for (UInt32 i = 0; i < 65536; ++i) {
        r[i] = UInt16(65535 - i);
        g[i] = UInt16(i / 2);
        b[i] = UInt16(0x1234);
    }
    Request();
    // No tables set: a linear curve, never what the device kept from an earlier scan.
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    ASSERT_EQ(gDevice.gammas.size(), 3u);
    for (const auto& curve : gDevice.gammas) {
        ASSERT_EQ(curve.size(), 131072u);
        EXPECT_EQ(Entry(curve, 0), 0);
        EXPECT_EQ(Entry(curve, 300), 300);
        EXPECT_EQ(Entry(curve, 65535), 65535);
    }
    gDevice.gammas.clear();
    m_scanner.SetDownload2ndGamma(r.data(), g.data(), b.data());
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    ASSERT_EQ(gDevice.gammas.size(), 3u);
    EXPECT_EQ(Entry(gDevice.gammas[0], 1), 65534);
    EXPECT_EQ(gDevice.gammas[0][2], 0xFE);  // little-endian entries
    EXPECT_EQ(Entry(gDevice.gammas[1], 1000), 500);
    EXPECT_EQ(Entry(gDevice.gammas[2], 7), 0x1234);

    // The infrared pass scans with linear curves.
    gDevice.gammas.clear();
    Request(1, 0, 1);
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    ASSERT_EQ(gDevice.gammas.size(), 3u);
    EXPECT_EQ(Entry(gDevice.gammas[0], 1), 1);

    // A black-and-white device scan sends the green table alone, as channel 0.
    gDevice.calls.clear();
    gDevice.gammas.clear();
    Request(0, 0, 0, kScanPixelBlackWhite, 1);
    m_scanner.PrepareScan(false);
    EXPECT_EQ(GammaChannels(), (std::vector<uintptr_t>{0}));
    EXPECT_EQ(Entry(gDevice.gammas[0], 1000), 500);
}

TEST_F(ModelScannerTest, FinalFilmScanSendsGradationDataThatIsNeverAllZero)
{
    Request(1, 0, 0);
    gDevice.calibrationStatus = 2;
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    // A final film scan calibrates inside the device: no calibration status is asked.
    EXPECT_EQ(gDevice.Count("GetCalibrationStatus"), 0u);
    EXPECT_EQ(gDevice.Count("DoCalibration"), 0u);
    EXPECT_EQ(gDevice.Names()[2], "SetAGData");
    EXPECT_EQ(m_log.steps, (std::vector<short>{0, 1, 2, 5, 6, 9, 10}));
    ASSERT_EQ(gDevice.agSet.size(), 1u);
    // Nothing measured or set yet: the device's own defaults.
    EXPECT_EQ(gDevice.agSet[0].words[kAgExposureGainR], 4096);
    EXPECT_EQ(gDevice.agSet[0].words[kAgExposureGainB], 4096);
    EXPECT_EQ(gDevice.agSet[0].words[1], 65535);
    EXPECT_EQ(gDevice.requests.back().useGradation, 1);

    // After a film preview the device's measurement is sent.
    m_scanner.SetPreScan(true);
    gDevice.agUsed.words[kAgExposureGainR] = gDevice.agUsed.words[kAgExposureGainG] = 5000;
    gDevice.agUsed.words[kAgExposureGainB] = 6000;
    m_scanner.FinishScan();
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    EXPECT_EQ(gDevice.agSet.back().words[kAgExposureGainB], 6000);

    // A record set for the scan wins.
    tagsAgData set = gDevice.agUsed;
    set.words[kAgExposureGainB] = 7000;
    m_scanner.SetDownloadAGData(&set);
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    EXPECT_EQ(gDevice.agSet.back().words[kAgExposureGainB], 7000);
}

TEST_F(ModelScannerTest, InfraredPassSkipsGradationAndCalibratesOnlyWhenTheDeviceAsks)
{
    Request(1, 0, 1);
    gDevice.calibrationStatus = 0;
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    EXPECT_EQ(gDevice.Count("SetAGData"), 0u);
    EXPECT_EQ(gDevice.Count("GetCalibrationStatus"), 1u);
    EXPECT_EQ(gDevice.Count("DoCalibration"), 0u);
    EXPECT_EQ(gDevice.tpuSet.back().infrared, 1);
    gDevice.calibrationStatus = 2;
    ASSERT_EQ(m_scanner.PrepareScan(false), noErr);
    ASSERT_EQ(gDevice.Count("DoCalibration"), 1u);
    EXPECT_EQ(gDevice.calls[gDevice.calls.size() - 3].args[0], 2u);  // the infrared light source
}

TEST_F(ModelScannerTest, LampWarmUpRetriesUnderTheAbortDialog)
{
    Request();
    gDevice.Queue("SetTPUMode", {kDeviceWarmingUp, kDeviceWarmingUp, kDeviceMotorMoving, 0});
    EXPECT_EQ(m_scanner.PrepareScan(false), noErr);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 4u);
    EXPECT_TRUE(sDialogSeen);
    EXPECT_EQ(LWindow::FindWindowByID(kLampWaitDialog), nullptr);
    EXPECT_EQ(gDevice.Count("StartScan"), 1u);
}

TEST_F(ModelScannerTest, EscapeInTheWarmUpDialogCancelsQuietly)
{
    Request();
    for (int i = 0; i < 10; ++i)
        gDevice.Queue("SetTPUMode", {kDeviceWarmingUp});
    events_test::PostKeyDown(kEscapeCharCode, 0x35);
    EXPECT_EQ(m_scanner.PrepareScan(false), userCanceledErr);
    EXPECT_EQ(m_scanner.GetScanError(), userCanceledErr);
    EXPECT_GE(gDevice.Count("SetTPUMode"), 2u);
    EXPECT_LE(gDevice.Count("SetTPUMode"), 6u);  // the dialog's own events come first
    EXPECT_EQ(gDevice.Count("SetScanParameter"), 0u);
    EXPECT_EQ(gDevice.Count("StopScan"), 1u);
    EXPECT_FALSE(m_scanner.IsScanMode());
    EXPECT_TRUE(alerts_test::Shown().empty());
    EXPECT_EQ(LWindow::FindWindowByID(kLampWaitDialog), nullptr);
}

TEST_F(ModelScannerTest, LampStillWarmingAfterTenMinutesFailsTheScan)
{
    Request();
    for (int i = 0; i < 1300; ++i)
        gDevice.Queue("SetTPUMode", {kDeviceWarmingUp});
    EXPECT_EQ(m_scanner.PrepareScan(false), kDeviceWarmingUp);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 1201u);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
}

TEST_F(ModelScannerTest, FailuresAreShownRecordedAndStopTheDevice)
{
    // Film asked for without the film adapter.
    gDevice.tpu.unitAttached = 0;
    Request(1, 0, 0);
    EXPECT_EQ(m_scanner.PrepareScan(false), -20024);
    EXPECT_EQ(m_scanner.GetScanError(), -20024);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 0u);
    EXPECT_EQ(alerts_test::Shown().size(), 1u);

    // A rejected request.
    gDevice.tpu.unitAttached = 1;
    gDevice.calls.clear();
    Request();
    gDevice.Queue("SetScanParameter", {kDeviceBadParameter});
    EXPECT_EQ(m_scanner.PrepareScan(false), kDeviceBadParameter);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
    EXPECT_EQ(alerts_test::Shown().size(), 2u);

    // Cancelled from the scan callback after the request was sent.
    gDevice.calls.clear();
    m_log.abortAt = kPrepareRequest;
    m_scanner.SetScanCallbackProc(Callback, &m_log);
    EXPECT_EQ(m_scanner.PrepareScan(false), userCanceledErr);
    EXPECT_EQ(gDevice.Count("GetCalibrationStatus"), 0u);
    EXPECT_EQ(alerts_test::Shown().size(), 2u);

    // A data status whose lines give no whole sample.
    gDevice.calls.clear();
    Request(0, 0, 0, kScanPixelGray, 4);
    EXPECT_EQ(m_scanner.PrepareScan(false), paramErr);
    EXPECT_EQ(gDevice.Names().back(), "StopScan");
}

TEST_F(ModelScannerTest, StartScanMakesTheBufferAndTheFirstReadStartsTheClock)
{
    Request();
    EXPECT_EQ(m_scanner.StartScan(), noErr);
    ASSERT_NE(m_scanner.GetImageBuffer(), nullptr);
    EXPECT_EQ(m_scanner.GetImageBuffer()->GetBytesPerLine(), 1200u);
    EXPECT_EQ(m_scanner.GetStartTrest(), 0u);
    std::vector<unsigned char> line(1200);
    scripted::gTicks = 5000;
    ASSERT_EQ(m_scanner.ContinueScan(1, line.data()), noErr);
    EXPECT_EQ(m_scanner.GetStartTrest(), 5000u);
    scripted::gTicks = 6000;
    ASSERT_EQ(m_scanner.ContinueScan(1, line.data()), noErr);
    EXPECT_EQ(m_scanner.GetStartTrest(), 5000u);
    EXPECT_EQ(m_scanner.StartScan(), noErr);
    EXPECT_EQ(m_scanner.GetStartTrest(), 0u);
    EXPECT_EQ(m_scanner.ExamineFilmRotate(nullptr), 3);
}

} // namespace
