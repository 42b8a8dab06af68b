// Finding and initialising the scanner, and choosing the light source, over the fake chip.

#include "devicemodule/api/tests/ProcedureFixture.h"
#include "devicemodule/chip/OSLayerTestHooks.h"

namespace apitest {
namespace {

// The recorded call list fixes the order: an old link is closed before the check for a scanner.
// InitializeDriver still answers 1 afterwards, with no scanner linked.
TEST_F(ProcedureTest, FindScannerRelinksAndReportsAMissingScanner)
{
    ProbeBook scan;
    char path[] = "/nowhere";
    EXPECT_EQ(scan.FindScannerEx(path), 1);
    EXPECT_EQ(State().calls, (std::vector<std::string>{"CloseScannerLinked", "CheckScannerLinked"}));
    State().linked = 0;
    EXPECT_EQ(scan.FindScannerEx(path), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNotFound);
    EXPECT_EQ(scan.InitializeDriver(), 1);
}

TEST_F(ProcedureTest, InitializeScannerMirrorsTheSenseBitAndTakesTheOriginFromTheMarkFile)
{
    // Two big-endian 16-bit values, left then top: 0x016E is 366 and 0x05AC is 1452, the origin
    // expected below.
    writeMarkFile({0x01, 0x6E, 0x05, 0xAC});
    struct Case {
        UInt8 sense, gpio, written;
    };
    // Bit 0x04 of register 0xA6 is copied into bit 0x40 of 0x6D, the other bits staying as read.
    // Sense 0x04 turns 0x81 into 0xC1. Sense 0xFB has every bit but that one, so 0xC3 becomes
    // 0x83.
    for (Case c : {Case{0x04, 0x81, 0xC1}, Case{0xFB, 0xC3, 0x83}}) {
        State().registers[0xA6] = c.sense;
        State().registers[0x6D] = c.gpio;
        State().connection = 2;
        ProbeBook scan;
        EXPECT_EQ(scan.InitializeScanner(), 1);
        EXPECT_EQ(State().written[0x6D], c.written);
        EXPECT_EQ(State().lampTimeout, 12);
        EXPECT_EQ(State().ccdPower.back(), 0);
        EXPECT_EQ(scan.PortType(), 2u);
        EXPECT_EQ(CBookScan::b_IsFindScanner, 1u);
        EXPECT_EQ(CBookScan::m_ViewLeft, 366);
        EXPECT_EQ(CBookScan::m_ViewTop, 1452);
        EXPECT_EQ(State().count("InitiateAsic"), 1);
        // With the mark known nothing moves: no lamp for the mark search, no wait.
        EXPECT_TRUE(State().lampSwitches.empty());
        EXPECT_EQ(StatusOf(scan), kDeviceOK);
        // A fresh chip state lets the next case count InitiateAsic and the lamp switches from
        // nothing.
        State() = FakeChipState{};
    }
}

// The lines live in a function static so that the sink lambda can reach them without capturing
// anything.
std::vector<std::string>& TraceLines()
{
    static std::vector<std::string> lines;
    return lines;
}

TEST_F(ProcedureTest, InitializeScannerTracesTheGpioRegisterBeforeAndAfter)
{
    writeMarkFile({0x01, 0x6E, 0x05, 0xAC});
    State().registers[0xA6] = 0x04;
    State().registers[0x6D] = 0x81;
    ProbeBook scan;
    // The vector outlives the test body, so a repeated run in the same process would otherwise
    // start with the old lines.
    TraceLines().clear();
    SetTraceSinkForTests([](const char* line) { TraceLines().push_back(line); });
    EXPECT_EQ(scan.InitializeScanner(), 1);
    SetTraceSinkForTests(nullptr);
    EXPECT_EQ(TraceLines(), (std::vector<std::string>{"io_data = 0x81\n", "io_data = 0xc1\n"}));
    scan.InitializeScanner();
    EXPECT_EQ(TraceLines().size(), 2u);  // discarded without a sink
}

TEST_F(ProcedureTest, InitializeScannerOnUsb11AndAfterAChipError)
{
    // Left 0x0400 is 1024 and top 0x06D6 is 1750, a position the mark search could give, so the
    // file is accepted.
    writeMarkFile({0x04, 0x00, 0x06, 0xD6});
    State().connection = 1;
    ProbeBook scan;
    EXPECT_EQ(scan.InitializeScanner(), 1);
    EXPECT_EQ(scan.PortType(), 1u);
    // From here the chip reports an error, and the same object that initialised a moment ago must
    // now answer 0.
    State().apiReturn = 0;
    EXPECT_EQ(scan.InitializeScanner(), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
}

// The out-of-range files miss by one: 0x06DF is 1759 where 366 + 174 * 8 = 1758 is the largest
// left, and 0x05AB is 1451 where 1452 is the smallest top. The last file holds a valid position,
// so only its sum can get it refused.
TEST_F(ProcedureTest, WithoutAUsableMarkFileTheMarkIsSearchedForAfterTheLockTest)
{
    // Missing, too short to hold a position, longer than the record (not the file we wrote), a
    // position the mark search cannot give (left past 366 + 174 * 8, top under 1452, all ones),
    // and a whole record whose sum beside it disagrees.
    const std::vector<std::vector<unsigned char>> files = {
        {},
        {0x01, 0x6E},
        {0x01, 0x6E, 0x05, 0xAC, 0x00},
        {0x06, 0xDF, 0x05, 0xAC},
        {0x01, 0x6E, 0x05, 0xAB},
        {0xFF, 0xFF, 0xFF, 0xFF},
        {0x01, 0x6E, 0x05, 0xAC},
    };
    for (size_t i = 0; i < files.size(); ++i) {
        // Round 0 writes nothing, so its empty entry stands for a missing file and not for an
        // empty one.
        if (i > 0)
            writeMarkFile(files[i]);
        // The temporary stream closes at the end of the statement, so the sum is on disk before
        // InitializeScanner runs.
        if (i + 1 == files.size())
            std::ofstream(markFile().string() + ".sum", std::ios::binary) << "\x01\x02\x03\x04";
        State() = FakeChipState{};
        ProbeBook scan;
        EXPECT_EQ(scan.InitializeScanner(), 0) << i;
        EXPECT_EQ(CBookScan::b_IsFindScanner, 0u);
        // A refused file must leave no part of itself in the origin, not even a left value that is
        // valid by itself, such as 366.
        EXPECT_EQ(CBookScan::m_ViewLeft, 1024);
        EXPECT_EQ(State().lampSwitches, std::vector<int>{1});  // lamp 0 on for the search
        // The fake chip's home sensor reports home whatever moves: the lock test sees it locked.
        EXPECT_EQ(StatusOf(scan), kDeviceCarriageLocked);
    }
    EXPECT_TRUE(std::filesystem::is_directory(markFile().parent_path()));
}

TEST_F(ProcedureTest, TerminateDriverClearsTheChipAndReportsItsError)
{
    ProbeBook scan;
    EXPECT_EQ(scan.TerminateDriver(), 1);
    // Counted before the second call, which is there only for the error path.
    EXPECT_EQ(State().count("ClearOffAsic"), 1);
    State().apiReturn = 0;
    EXPECT_EQ(scan.TerminateDriver(), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
}

// Builds the light records for SetTPUMode. A zeroed record means the flatbed; film() sets film
// and, on request, infrared.
class LightSourceTest : public ProcedureTest {
protected:
    tagTPUParameter flatbed() const { return tagTPUParameter{}; }
    tagTPUParameter film(UInt8 infrared = 0) const
    {
        tagTPUParameter p{};
        p.film = 1;
        p.infrared = infrared;
        p.filmKind = 5;
        return p;
    }
};

TEST_F(LightSourceTest, WatchdogSwitchesTheLampOnAgainAndAsksToWait)
{
    CBookScan::b_IsFindScanner = 1;
    CBookScan::m_bIsWarmup = 1;
    State().watchdog = 1;
    ProbeBook scan;
    tagTPUParameter p = flatbed();
    // The call answers 0 although the warm-up flag was set: a fired watchdog overrides it, and the
    // caller has to ask again.
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceWarmingUp);
    EXPECT_EQ(State().lampSwitches, std::vector<int>{1});
    EXPECT_EQ(State().luminance, 220);
    EXPECT_EQ(CBookScan::m_bIsWarmup, 0u);
    // The step stands at kWarmedUp while m_bIsWarmup is 0, so the two cannot be read as one flag.
    EXPECT_EQ(scan.m_WarmupState, CBookScan::kWarmedUp);
    EXPECT_EQ(scan.m_Scanning, 0u);
}

TEST_F(LightSourceTest, UnknownMarkIsSearchedOnceAfterFourCallsWithTheLampOn)
{
    ProbeBook scan;
    tagTPUParameter p = flatbed();
    int calls = 0;
    // The limit of 20 makes a search that never comes fail the count below instead of hanging the
    // test. Even the call that finds the mark answers 0 with the warming-up status, so a caller
    // needs one more.
    while (!CBookScan::b_IsFindScanner && calls < 20) {
        EXPECT_EQ(scan.SetTPUMode(&p), 0);
        EXPECT_EQ(StatusOf(scan), kDeviceWarmingUp);
        ++calls;
    }
    // One call switches lamp 0 on, four count, the sixth searches.
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(State().lampSwitches, std::vector<int>{1});
    EXPECT_EQ(scan.m_Scanning, 0u);
}

TEST_F(LightSourceTest, MovingMotorAsksAgainButKeepsTheRecord)
{
    CBookScan::b_IsFindScanner = 1;
    State().motorMoving = 1;
    ProbeBook scan;
    tagTPUParameter p = flatbed();
    // A value unlike the zeroed record, so finding it in m_LightSource shows that the request was
    // stored before the motor was checked.
    p.filmKind = 4;
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceMotorMoving);
    // Waiting for the motor leaves m_Scanning at 1, while the warm-up and missing-unit answers in
    // this fixture leave it 0.
    EXPECT_EQ(scan.m_Scanning, 1u);
    EXPECT_EQ(scan.m_LightSource.filmKind, 4);
    EXPECT_TRUE(State().ccdPower.empty());
}

TEST_F(LightSourceTest, WarmLampAnswersTheChipsVerdict)
{
    CBookScan::b_IsFindScanner = 1;
    CBookScan::m_bIsWarmup = 1;
    State().lampOn[0] = 1;
    ProbeBook scan;
    // An old error is planted so that the OK status can only come from this call.
    scan.m_Status = kDeviceBadGamma;
    tagTPUParameter p = flatbed();
    EXPECT_EQ(scan.SetTPUMode(&p), 1);
    EXPECT_EQ(StatusOf(scan), kDeviceOK);
    EXPECT_EQ(State().ccdPower, std::vector<int>{0});
    EXPECT_TRUE(State().lampSwitches.empty());
    State().apiReturn = 0;
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceFailure);
}

TEST_F(LightSourceTest, DarkLampIsSwitchedOnAtFullLuminanceAndWarmedUp)
{
    CBookScan::b_IsFindScanner = 1;
    // The flag claims a warm lamp, but the fake lamp is off. SetTPUMode has to ask the chip rather
    // than rely on the flag.
    CBookScan::m_bIsWarmup = 1;
    ProbeBook scan;
    scan.m_WarmupState = CBookScan::kWarmedUp;
    tagTPUParameter p = flatbed();
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(State().luminanceEx, 400);
    EXPECT_EQ(State().lampSwitches, std::vector<int>{1});
    EXPECT_EQ(CBookScan::m_bIsWarmup, 0u);
    EXPECT_NE(StatusOf(scan), kDeviceOK);  // the warm-up's verdict
}

TEST_F(LightSourceTest, FilmWithoutTheUnitIsRefused)
{
    CBookScan::b_IsFindScanner = 1;
    // The sense is inverted: 1 means no film unit, 0 means attached.
    State().deviceStatus1 = 1;
    ProbeFilm scan;
    EXPECT_EQ(scan.m_LampSelector, 1);
    EXPECT_EQ(scan.m_FilmFlag, 1u);
    tagTPUParameter p = film();
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoFilmUnit);
    EXPECT_EQ(scan.m_Scanning, 0u);
}

TEST_F(LightSourceTest, FilmUsesTheUnitLamp)
{
    CBookScan::b_IsFindScanner = 1;
    CBookScan::m_bIsWarmup = 1;
    // Only lamp 1 burns, so an answer of 1 without any switching shows that the film procedure
    // asked about its own lamp and not lamp 0.
    State().lampOn[1] = 1;
    ProbeFilm scan;
    EXPECT_EQ(scan.m_LampPWM, 400);
    EXPECT_EQ(scan.m_WhiteTarget[0], 240u);
    tagTPUParameter p = film();
    EXPECT_EQ(scan.SetTPUMode(&p), 1);
    EXPECT_TRUE(State().lampSwitches.empty());
}

TEST_F(LightSourceTest, InfraredNeedsTheUnitAndAStillOrHomedCarriage)
{
    ProbeInfrared scan;
    EXPECT_EQ(scan.m_LampSelector, 2);
    EXPECT_EQ(scan.m_WhiteTarget[2], 190u);
    EXPECT_EQ(scan.m_GainTarget, 120u);
    tagTPUParameter p = film(1);

    // The motor stays moving to the end of the test; only the home sensor and the unit change. The
    // last call therefore succeeds with a moving motor, because the carriage is at home.
    State().motorMoving = 1;
    State().atHome = 0;
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceMotorMoving);

    State().atHome = 1;  // moving, but at home: not a reason to wait
    State().deviceStatus1 = 1;
    EXPECT_EQ(scan.SetTPUMode(&p), 0);
    EXPECT_EQ(StatusOf(scan), kDeviceNoFilmUnit);

    State().deviceStatus1 = 0;
    EXPECT_EQ(scan.SetTPUMode(&p), 1);
    EXPECT_EQ(scan.m_LightSource.unitAttached, 1);
    // The entries fit ten times the lamp plus 1 for on: lamp 0 gives 1 and lamp 2 gives 21.
    EXPECT_EQ(State().lampSwitches, std::vector<int>{21});
    EXPECT_EQ(State().luminanceEx, 400);
    // No warm-up and no mark search for the infrared lamp.
    EXPECT_EQ(CBookScan::b_IsFindScanner, 0u);
}

} // namespace
} // namespace apitest
