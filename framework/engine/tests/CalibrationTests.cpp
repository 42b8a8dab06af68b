// Calibration and the light source on the scripted device: the calibration's arguments, the
// lamp wait, the light-source switch, the lamp's switch-off time, and calibration on a POSIX
// thread of its own while the main thread pumps events with the device reserved to it.
#include "HandOffProbes.h"
#include "ScriptedDevice.h"
#include "framework/engine/CLV102.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DeviceHandOff.h"
#include "framework/engine/ShowMessage.h"
#include "platform/alerts/AlertsTestAPI.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using scripted::gDevice;
using Names = std::vector<std::string>;

// Opens the protected scan settings, so a test can choose film unit, film type and infrared flag
// without going through a scan request.
class CalibrationScanner : public CLV102 {
public:
    void SetFilm(UInt8 film, SInt32 type, UInt8 multi)
    {
        m_scanInfo.filmUnit = film;
        m_scanInfo.filmType = type;
        m_scanInfo.multiFlag = multi;
    }
    const SScanInfo& Info() const { return m_scanInfo; }
};

class CalibrationTest : public scripted::Fixture {
protected:
    void SetUp() override
    {
        // The base set-up comes first, then the alert record is emptied, so the alert counts in
        // the tests start from zero.
        scripted::Fixture::SetUp();
        alerts_test::Reset();
    }
    CalibrationScanner m_scanner;
};

TEST_F(CalibrationTest, CalibrationArgumentsFollowTheLightPath)
{
    // Light is 2 only for film unit 1 with the multi flag set: unit 2 with the flag gives 1, and
    // unit 0 gives 0 either way. Scan flow asks for kind 2 and turns the given -1 into value 0;
    // prepare asks for kind 3 and passes 400 through.
    const struct {
        UInt8 film, multi;
        ECalibMode mode;
        SInt32 given;
        unsigned short light, kind, value;
    } cases[] = {
        {1, 1, kCalibModeScanFlow, -1, 2, 2, 0}, {1, 0, kCalibModeScanFlow, -1, 1, 2, 0},
        {0, 0, kCalibModeScanFlow, -1, 0, 2, 0}, {0, 1, kCalibModePrepare, 400, 0, 3, 400},
        {2, 1, kCalibModePrepare, 0, 1, 3, 0},
    };
    for (const auto& c : cases) {
        m_scanner.SetFilm(c.film, 0, c.multi);
        // No case expects 9, so an output that was left unwritten shows up.
        unsigned short light = 9, kind = 9, value = 9;
        m_scanner.GetDoCalibPram(c.mode, &light, &kind, &value, c.given);
        EXPECT_EQ(light, c.light);
        EXPECT_EQ(kind, c.kind);
        EXPECT_EQ(value, c.value);
    }
    unsigned short light = 0, kind = 7, value = 0;
    m_scanner.GetDoCalibPram(ECalibMode(5), &light, &kind, &value, -1);
    EXPECT_EQ(kind, 7);  // other modes leave the kind
}

TEST_F(CalibrationTest, CalibrationWaitsForTheLampThenCalibrates)
{
    // Three warming answers are queued and the fourth SetTPUMode succeeds, hence the four calls in
    // the list below.
    gDevice.Queue("SetTPUMode", {kDeviceWarmingUp, kDeviceWarmingUp, kDeviceWarmingUp});
    m_scanner.SetFilm(1, 0, 1);
    const UInt32 start = scripted::gTicks;
    EXPECT_EQ(m_scanner.DoCalibration(), noErr);
    EXPECT_EQ(gDevice.Names(), (Names{"GetTPUMode", "SetTPUMode", "SetTPUMode", "SetTPUMode", "SetTPUMode",
                                      "DoCalibration"}));
    // Three waits of 30 ticks each; the successful fourth try adds none.
    EXPECT_EQ(scripted::gTicks - start, 90u);
    EXPECT_EQ(gDevice.calls.back().args, (std::vector<uintptr_t>{2, 2, 0}));
    EXPECT_EQ(gDevice.tpuSet.back().infrared, 1);
}

TEST_F(CalibrationTest, LampStillWarmingAfterTenMinutesFailsWith164)
{
    // More answers than the wait can use up, so the lamp stays warming until the time limit ends
    // the loop.
    for (int i = 0; i < 1300; ++i)
        gDevice.Queue("SetTPUMode", {kDeviceWarmingUp});
    const UInt32 start = scripted::gTicks;
    EXPECT_EQ(m_scanner.DoCalibration(), kDeviceWarmingUp);
    // Ten minutes are 36000 ticks; at 30 ticks a wait that makes 1200 waits, plus the first try.
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 1201u);
    EXPECT_GE(scripted::gTicks - start, 36000u);
    EXPECT_EQ(gDevice.Count("DoCalibration"), 0u);
    // A failing calibration answers its status.
    gDevice = scripted::Device{};
    // The fresh device has dropped the 99 warming answers left over, so the lamp is ready and this
    // status comes from the calibration itself.
    gDevice.Queue("DoCalibration", {kDeviceNoLight});
    EXPECT_EQ(m_scanner.DoCalibration(), kDeviceNoLight);
}

TEST_F(CalibrationTest, LightSourceSwitchChecksTheFilmUnitAndNeverWaits)
{
    gDevice.tpu.unitAttached = 0;
    // Without an attached unit the switch to film is refused before the settings or the lamp
    // change.
    EXPECT_EQ(m_scanner.ChangeTheLamp(true, 2, 0), -20024);
    EXPECT_EQ(m_scanner.Info().filmUnit, 0);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 0u);

    gDevice.tpu.unitAttached = 1;
    // With 1 as the last argument the call succeeds but leaves both the film unit setting and the
    // lamp as they were.
    EXPECT_EQ(m_scanner.ChangeTheLamp(true, 2, 1), noErr);
    EXPECT_EQ(m_scanner.Info().filmUnit, 0);
    EXPECT_EQ(gDevice.Count("SetTPUMode"), 0u);

    // Sets the infrared flag beforehand, so the check below proves that the switch clears it.
    m_scanner.SetFilm(0, 0, 1);
    EXPECT_EQ(m_scanner.ChangeTheLamp(true, 2, 0), noErr);
    EXPECT_EQ(m_scanner.Info().filmUnit, 1);
    EXPECT_EQ(m_scanner.Info().multiFlag, 0);
    EXPECT_EQ(m_scanner.Info().filmType, 2);
    ASSERT_EQ(gDevice.tpuSet.size(), 1u);
    EXPECT_EQ(gDevice.tpuSet[0].film, 1);
    // Film type 2 goes to the device as film kind 5; the two numberings differ.
    EXPECT_EQ(gDevice.tpuSet[0].filmKind, 5);

    // A busy device is asked once.
    gDevice.calls.clear();
    gDevice.Queue("GetTPUMode", {kDeviceMotorMoving});
    EXPECT_EQ(m_scanner.ChangeTheLamp(false, 0, 0), kDeviceMotorMoving);
    EXPECT_EQ(gDevice.Names(), (Names{"GetTPUMode"}));
}

TEST_F(CalibrationTest, LampOffCountAndTestOperation)
{
    // The count -1 reaches the device as 255 in the last argument.
    EXPECT_EQ(m_scanner.SetLampOffCount(-1), noErr);
    EXPECT_EQ(gDevice.calls.back().args, (std::vector<uintptr_t>{32, 0, 1, 255}));
    gDevice.Queue("TestScanner", {kDeviceFailure});
    EXPECT_EQ(m_scanner.SetLampOffCount(15), kDeviceFailure);
    // One alert after two calls: the failure was shown, the successful call before it was not.
    EXPECT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(m_scanner.DoTestScanner(), noErr);
    EXPECT_EQ(gDevice.calls.back().args, (std::vector<uintptr_t>{4, 0, 0, 0}));
    gDevice.Queue("TestScanner", {kDeviceNoLight});
    EXPECT_EQ(m_scanner.DoTestScanner(), kDeviceNoLight);
}

TEST_F(CalibrationTest, ForcedCalibrationReusesTheBindingAndIgnoresTheCalibrationsResult)
{
    gDevice.Queue("DoCalibration", {kDeviceFailure});
    EXPECT_EQ(m_scanner.DoForcedCalibration(), noErr);
    // Neither FindScannerEx nor InitializeDriver appears, so the existing binding was used, and
    // the library is still loaded afterwards.
    EXPECT_EQ(gDevice.Names(), (Names{"GetTPUMode", "SetTPUMode", "DoCalibration"}));
    EXPECT_EQ(gLibraryLoaded, 1);
}

TEST_F(CalibrationTest, ScanFlowCalibrationRunsOnItsOwnThreadAndIsWaitedFor)
{
    std::thread::id calibratedOn;
    // Runs on whichever thread calibrates. The id is read only after DoCalibrationForScanFlow has
    // returned, so the wait for the thread also orders the two accesses.
    gDevice.onDoCalibration = [&] {
        calibratedOn = std::this_thread::get_id();
        // Long enough that a wait ending at the first free mutex would return before it.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    };
    SExeCalibParam param;
    param.light = 1;
    param.kind = 2;
    param.value = 800;
    EXPECT_EQ(m_scanner.DoCalibrationForScanFlow(param), noErr);
    ASSERT_EQ(gDevice.Count("DoCalibration"), 1u);
    EXPECT_EQ(gDevice.calls.back().args, (std::vector<uintptr_t>{1, 2, 800}));
    EXPECT_NE(calibratedOn, std::this_thread::get_id());
    // By the time the call returns, the phase has reached its end, the mutex is gone and the
    // device is no longer handed off.
    EXPECT_EQ(param.phase.load(), kCalibrationEnded);
    EXPECT_EQ(param.mutex, nullptr);
    EXPECT_FALSE(IsDeviceHandedOff());

    gDevice.Queue("DoCalibration", {kDeviceNoMark});
    // Uses the same record again, which works only because the first run left no mutex behind. The
    // device's status is both returned and kept as the scan error.
    EXPECT_EQ(m_scanner.DoCalibrationForScanFlow(param), kDeviceNoMark);
    EXPECT_EQ(m_scanner.GetScanError(), kDeviceNoMark);

    // A pending scan error stands, and the device is not asked.
    gDevice.calls.clear();
    // A different code from the one already stored, so the answer can only be the error set here.
    m_scanner.SetScanError(userCanceledErr);
    EXPECT_EQ(m_scanner.DoCalibrationForScanFlow(param), userCanceledErr);
    EXPECT_TRUE(gDevice.calls.empty());

    // Called directly on the test's thread: a null record is answered with null, and a record
    // nobody filled in gets -20005 as its result.
    EXPECT_EQ(CDevScanner::ExecuteCalibration(nullptr), nullptr);
    SExeCalibParam empty;
    CDevScanner::ExecuteCalibration(&empty);
    EXPECT_EQ(empty.result, -20005);
}

TEST_F(CalibrationTest, WhileTheMainThreadPumpsEventsNoOtherThreadReachesTheDevice)
{
    CThread::SetMainThreadID(0);
    auto* worker = new handoff::DeviceWorker;
    // The worker takes one turn before the calibration, so a count still at 1 afterwards means
    // that it was held back, not that it had never started.
    worker->Resume();
    CThread::Yield(worker);
    ASSERT_EQ(worker->turns, 1);

    // Long enough for the timer to fire many times; the check asks for more than 3, so a slow
    // machine does not upset it.
    gDevice.onDoCalibration = [] { std::this_thread::sleep_for(std::chrono::milliseconds(300)); };
    handoff::PumpRecord record;
    const size_t callsBefore = gDevice.calls.size();
    SExeCalibParam param;
    param.kind = 2;
    {
        // The inner block ends the timer before its record is read.
        handoff::StIdleTimer idle(0.005, &record);
        EXPECT_EQ(m_scanner.DoCalibrationForScanFlow(param), noErr);
    }
    EXPECT_GT(record.fired, 3) << "events were pumped while the calibration ran";
    // Equal counts mean that every firing during the calibration was refused.
    EXPECT_EQ(record.refused, record.fired);
    EXPECT_EQ(worker->turns, 1) << "the worker got no turn";
    // Only calls made since callsBefore count, which leaves out anything from the worker's first
    // turn.
    EXPECT_EQ(gDevice.Names().size() - callsBefore, 1u);
    EXPECT_EQ(gDevice.calls.back().name, "DoCalibration");

    // Afterwards the workers run again.
    CThread::Yield(worker);
    // The reservation ended with the calibration, so the same Yield that had to fail before now
    // gives a second turn.
    EXPECT_EQ(worker->turns, 2);
    CThread::CleanupThreads();
}

} // namespace
