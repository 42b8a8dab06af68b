// The chip API on the virtual scanner: bring-up from any start position, the status
// questions, lamps and front end, motor runs and the four ways home.
#include "devicemodule/chip/tests/ChipApiFixture.h"

#include <algorithm>
#include <cstring>

namespace {

using chiptest::ChipApiTest;
using chiptest::SteppingTicks;

// ---- Bring-up --------------------------------------------------------------------------

struct StartCase {
    bool filmAdapter;
    int64_t carriage;
    int64_t adapter;
};

class BringUp : public ChipApiTest, public ::testing::WithParamInterface<StartCase> {};

// The carriage must end at 0 from every start. An adapter position is driven to 0 only when the
// configuration has the film adapter; otherwise the engine's adapter stays where it was put, 10000
// in one of the cases.
TEST_P(BringUp, HomesAdapterAndCarriageAndPowersBothMotors)
{
    const StartCase s = GetParam();
    bringUp(s.filmAdapter, s.carriage, s.adapter);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
    EXPECT_EQ(m_engine->adapterPosition(), s.filmAdapter ? 0 : s.adapter);
    // The flag reads 1 when the film adapter is absent, and the film motor is then left without
    // power.
    EXPECT_EQ(ScanObj.m_bStatusGpio8, s.filmAdapter ? 0u : 1u);
    EXPECT_TRUE(ScanObj.m_bMotorPower);
    EXPECT_EQ(ScanObj.m_bFauMotorPower, s.filmAdapter);
    EXPECT_TRUE(reg(0x02) & 0x10);
    // This bit works inverted: it is clear when the film motor has power and set when it has none.
    EXPECT_EQ((reg(0x6C) & 0x10) == 0, s.filmAdapter);
    EXPECT_EQ(gMotorPosition1, 0);
    EXPECT_EQ(gMotorPosition2, 0);
    // The fast-backward record is back to its curve and steps after the runs home.
    int curve = 0, steps = 0;
    GetSlopeData(-1, &curve, &steps);
    EXPECT_EQ(curve, 9);
    EXPECT_EQ(steps, 800);
    EXPECT_EQ(reg(0x06), 0x10);
    EXPECT_EQ(ScanObj.m_BackStepCode, ScanObj.m_RegShadow[0x22].value);
}

INSTANTIATE_TEST_SUITE_P(Starts, BringUp,
                         ::testing::Values(StartCase{true, 0, 0}, StartCase{true, 30000, 0},
                                           StartCase{true, 0, 15000}, StartCase{true, 59000, 19500},
                                           StartCase{false, 42000, 10000}, StartCase{false, 60000, 0}));

TEST_F(ChipApiTest, BringUpWithBothMotorsHomeRunsNoMotor)
{
    sim::ScannerConfig config;
    config.filmAdapter = true;
    plugEngine(config);
    ASSERT_EQ(GL_CheckScannerLinked(m_path.data()), 1);
    // The fixture's bringUp clears the log after GL_InitiateAsic, so the steps are done by hand
    // here to keep the bring-up's own requests in the log. The homing runs would show up as writes
    // to register 0x0F.
    m_scanner->clearRequestLog();
    GL_InitiateAsic();
    ASSERT_EQ(Uapi_Ret, 1);
    EXPECT_TRUE(written(0x0F).empty());
    EXPECT_TRUE(ScanObj.m_bMotorPower && ScanObj.m_bFauMotorPower);
}

TEST_F(ChipApiTest, BringUpRunsOnceUntilClearedOffAndNeedsTheScanner)
{
    plugEngine();
    // Without a bound scanner the call leaves Be_Init at 0, so a later call can still do the whole
    // bring-up.
    GL_InitiateAsic();  // not found or bound yet
    EXPECT_EQ(Be_Init, 0);
    EXPECT_EQ(requests(), 0u);

    ASSERT_EQ(GL_CheckScannerLinked(m_path.data()), 1);
    GL_InitiateAsic();
    ASSERT_EQ(Uapi_Ret, 1);
    EXPECT_EQ(Be_Init, 1);
    m_scanner->clearRequestLog();
    // With Be_Init at 1 the second call returns without a single request, which is why a repeat
    // needs GL_ClearOffAsic first.
    GL_InitiateAsic();
    EXPECT_EQ(requests(), 0u);

    GL_ClearOffAsic();
    EXPECT_EQ(Be_Init, 0);
    // Clearing off drops bit 0 of the driver status together with Be_Init.
    EXPECT_EQ(api_wDrvStatus & 1, 0);
    GL_InitiateAsic();
    EXPECT_EQ(Be_Init, 1);
    EXPECT_EQ(Uapi_Ret, 1);
    EXPECT_GT(requests(), 0u);
}

TEST_F(ChipApiTest, BringUpWaitsForAGoHomeStillRunning)
{
    // A slow device: the chip's two-motor return home takes a while in wall time.
    bringUp(true, 0, 0, 2);
    // Both motors have power after this bring-up, so the run moves the carriage and the adapter
    // away from home and gives the two-motor return something to do.
    GL_AutoRunMotor(0.2, 8000);
    waitStill();
    ASSERT_GT(m_engine->carriagePosition(), 0);
    GL_StartAutoGoHome(0.01);
    ASSERT_EQ(Uapi_Ret, 1);
    ASSERT_NE(std::find(usbWrites().begin(), usbWrites().end(), 0x1D), usbWrites().end());
    // This resets Be_Init while the return is still under way; otherwise GL_InitiateAsic would
    // return at once and the wait would not be exercised.
    GL_ClearOffAsic();
    m_scanner->clearRequestLog();
    GL_InitiateAsic();
    ASSERT_EQ(Uapi_Ret, 1);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
    EXPECT_EQ(m_engine->adapterPosition(), 0);
    // The return was still running when the bring-up began, and nothing was written until it
    // had ended.
    const auto log = m_scanner->requestLog();
    // Log positions of the last poll that found the chip busy and of the first register write.
    // Starting at -1 makes both checks below fail if either kind of request is absent: no poll
    // fails the first, no write fails the second.
    long lastBusy = -1, firstWrite = -1;
    for (size_t i = 0; i < log.size(); ++i) {
        const auto& r = log[i];
        if (r.kind != sim::LoggedRequest::Kind::control)
            continue;
        // A read of USB-controller register 0x1F, whose bit 0 is set while the return is running.
        if (r.setup.bmRequestType == 0xC0 && r.setup.wValue == 0x8E && r.setup.wIndex == 0x1F && !r.data.empty() &&
            (r.data[0] & 1))
            lastBusy = long(i);
        // Two bytes or more make a (register, value) write. A single byte only selects a register
        // for reading and may come before the wait is over.
        if (firstWrite < 0 && r.setup.bmRequestType == 0x40 && r.setup.wValue == 0x83 && r.data.size() >= 2)
            firstWrite = long(i);
    }
    EXPECT_GE(lastBusy, 0);
    EXPECT_LT(lastBusy, firstWrite);
}

TEST_F(ChipApiTest, BringUpGivesUpOnAGoHomeThatNeverEnds)
{
    bringUp(true);
    GL_AutoRunMotor(0.2, 8000);
    waitStill();
    // The motor sticks only after the run out has ended, so the return is started properly and
    // then never finishes.
    m_engine->setStuckMotor(true);
    GL_StartAutoGoHome(0.01);
    ASSERT_EQ(Uapi_Ret, 1);
    GL_ClearOffAsic();
    // Each look at this clock moves it on by one tick, so the bounded wait runs out after a
    // limited number of polls instead of taking real time.
    SetChipTickSource(SteppingTicks);
    m_scanner->clearRequestLog();
    GL_InitiateAsic();
    EXPECT_EQ(Uapi_Ret, 0);
    EXPECT_TRUE(written(0x01).empty());  // nothing written before the wait gave up
    // The flag is set even though the bring-up failed, so Uapi_Ret and not Be_Init tells whether
    // the chip is usable.
    EXPECT_EQ(Be_Init, 1);
}

TEST_F(ChipApiTest, BringUpMotorWaitIsBounded)
{
    plugEngine();
    // A start away from home forces a homing run, which the stuck motor then keeps from ending.
    m_engine->setCarriagePosition(30000);
    m_engine->setStuckMotor(true);
    ASSERT_EQ(GL_CheckScannerLinked(m_path.data()), 1);
    SetChipTickSource(SteppingTicks);
    GL_InitiateAsic();
    EXPECT_EQ(Uapi_Ret, 0);
    int curve = 0, steps = 0;
    // The homing runs borrow the fast-backward record, and it has to be put back on the failing
    // path too, or later runs would use the homing values.
    GetSlopeData(-1, &curve, &steps);
    EXPECT_EQ(curve, 9);
    EXPECT_EQ(steps, 800);
}

// ---- Status questions ------------------------------------------------------------------

TEST_F(ChipApiTest, WithoutReturnStatusEveryQuestionAnswersWithoutTheChip)
{
    bringUp();
    Uapi_Ret = 0;
    // A pressed button makes the check meaningful: an answer of 0 below cannot have come from the
    // chip.
    m_scanner->setButtonsPressed(0x1);
    EXPECT_EQ(GL_GetMotorStatus(), 0);
    // The sensor question answers 1, at home, when the return status is 0, while the others answer
    // 0.
    EXPECT_EQ(GL_GetHomeSensorStatus(), 1);
    EXPECT_EQ(GL_GetLampStatus(0), 0);
    EXPECT_EQ(GL_GetButtonStatus(), 0);
    EXPECT_EQ(GL_GetWatchDogStatus(), 0);
    EXPECT_EQ(GL_GetDeviceStatus(1), 0);
    EXPECT_EQ(GL_GetReturnStatus(), 0);
    SAsicProperty p{};
    UInt8 size = 0;
    GL_GetAsicProperty(&size, &p);
    EXPECT_EQ(size, 0);
    // bringUp has emptied the log, so the count covers just the questions above.
    EXPECT_EQ(requests(), 0u);
}

TEST_F(ChipApiTest, MotorAndHomeSensor)
{
    bringUp();
    EXPECT_EQ(GL_GetHomeSensorStatus(), 1);
    EXPECT_EQ(GL_GetMotorStatus(), 0);
    GL_SetMotorPhase(1, 0);
    GL_AutoRunMotor(0.2, 8000);
    ASSERT_EQ(Uapi_Ret, 1);
    // The position is counted from the requested distance as soon as the run is started, before
    // the carriage has arrived. The engine's position is in its own units, so it is only compared
    // with 0.
    EXPECT_EQ(gMotorPosition1, 8000);
    waitStill();
    EXPECT_GT(m_engine->carriagePosition(), 0);
    EXPECT_EQ(GL_GetHomeSensorStatus(), 0);
    EXPECT_EQ(GL_GetMotorPosition(), 8000u);

    // A motor that never gets anywhere keeps reporting a run.
    m_engine->setStuckMotor(true);
    GL_AutoRunMotor(0.2, 800);
    EXPECT_EQ(GL_GetMotorStatus(), 1);
    EXPECT_EQ(GL_GetHomeSensorStatus(), 0);
    EXPECT_EQ(Uapi_Ret, 1);
}

TEST_F(ChipApiTest, SeenAtHomeZeroesTheSelectedMotorsPosition)
{
    bringUp(true);
    // Both motors are at home, so these made-up positions are wrong on purpose and any zeroing
    // becomes visible.
    gMotorPosition1 = 1234;
    gMotorPosition2 = 567;
    // Selector 1 stands for the second motor's sensor and 0 for the carriage's. A question that
    // finds the selected motor at home clears that motor's position and leaves the other alone.
    ASSERT_EQ(GL_SelectHomeSensor(1), 1);
    EXPECT_EQ(GL_GetHomeSensorStatus(), 1);
    EXPECT_EQ(gMotorPosition1, 1234);
    EXPECT_EQ(gMotorPosition2, 0);
    ASSERT_EQ(GL_SelectHomeSensor(0), 1);
    // The motor question clears the position in the same way as the sensor question does.
    EXPECT_EQ(GL_GetMotorStatus(), 0);
    EXPECT_EQ(gMotorPosition1, 0);
}

TEST_F(ChipApiTest, LampStatusFollowsTheLampPath)
{
    bringUp();
    GL_SwitchLampPower(0, 1);
    ASSERT_EQ(Uapi_Ret, 1);
    EXPECT_EQ(gLampStatus, 1);
    EXPECT_EQ(GL_GetLampStatus(0), 1);
    EXPECT_EQ(GL_GetLampStatus(2), 0);
    m_scanner->clearRequestLog();
    // A stale value is planted to show that asking about a path that is not selected resets
    // gLampStatus to 0 without reading the status register.
    gLampStatus = 1;
    EXPECT_EQ(GL_GetLampStatus(1), 0);  // the reflective path is selected
    EXPECT_EQ(gLampStatus, 0);
    EXPECT_EQ(selects(UsbScan::kRegStatus), 0u);

    GL_SwitchLampPower(1, 1);
    EXPECT_EQ(GL_GetLampStatus(1), 1);
    EXPECT_EQ(GL_GetLampStatus(0), 0);
    GL_SwitchLampPower(1, 0);
    EXPECT_EQ(GL_GetLampStatus(1), 0);
    EXPECT_EQ(gLampStatus, 0);

    GL_SwitchLampPower(2, 1);
    EXPECT_EQ(beIrScan, 1);
    EXPECT_EQ(GL_GetLampStatus(2), 1);
    // Bit 0x40 of register 0x6C goes with the infrared lamp: path 2 sets it and switching to path
    // 0 clears it again.
    EXPECT_TRUE(reg(0x6C) & 0x40);
    GL_SwitchLampPower(0, 1);  // the infrared state stays as its own request set it
    EXPECT_EQ(beIrScan, 1);
    EXPECT_EQ(GL_GetLampStatus(2), 0);
    EXPECT_FALSE(reg(0x6C) & 0x40);
    GL_SwitchLampPower(2, 0);
    EXPECT_EQ(beIrScan, 0);
}

TEST_F(ChipApiTest, ButtonsAdapterWatchdogAndChipProperty)
{
    bringUp(true);
    EXPECT_EQ(GL_GetButtonStatus(), 0);
    // The pressed buttons come back as a bit mask, so 0x9 is two buttons held together.
    m_scanner->setButtonsPressed(0x4);
    EXPECT_EQ(GL_GetButtonStatus(), 4);
    m_scanner->setButtonsPressed(0x9);
    EXPECT_EQ(GL_GetButtonStatus(), 9);

    EXPECT_EQ(GL_GetDeviceStatus(1), 0);
    EXPECT_EQ(GL_GetDeviceStatus(2), 0);
    m_scanner->setFilmAdapter(false);
    EXPECT_EQ(GL_GetDeviceStatus(1), 1);
    // The adapter question also refreshes this flag, on which power for the film motor depends.
    EXPECT_EQ(ScanObj.m_bStatusGpio8, 1u);

    EXPECT_EQ(GL_GetWatchDogStatus(), 0);
    m_scanner->loseRegisters();
    EXPECT_EQ(GL_GetWatchDogStatus(), 1);
    // A loss of registers is reported once; the next question answers 0 again.
    EXPECT_EQ(GL_GetWatchDogStatus(), 0);

    SAsicProperty p{};
    UInt8 size = 0;
    GL_GetAsicProperty(&size, &p);
    EXPECT_EQ(size, 28);
    // Ten bytes are compared, the seven letters and the three zero bytes after them, so the
    // padding of the name is checked as well.
    EXPECT_EQ(std::memcmp(p.name, "VozEdiz\0\0\0", 10), 0);
    EXPECT_EQ(p.vendorId, 0x3A5C);
    EXPECT_EQ(p.productId, 0x5710);
    EXPECT_EQ(p.connection, 2);
    EXPECT_EQ(p.constant, 137);
    EXPECT_EQ(p.constants[0], 149796u);
    EXPECT_EQ(p.constants[1], 149796u);
    EXPECT_EQ(p.capabilities, 0xFFE00000u);

    // With the device gone the question still fills the structure, but both ids become 1.
    m_scanner->unplug();
    GL_GetAsicProperty(&size, &p);
    EXPECT_EQ(p.vendorId, 1);
    EXPECT_EQ(p.productId, 1);
}

TEST_F(ChipApiTest, ChipPropertyOnAFullSpeedConnection)
{
    sim::ScannerConfig config;
    config.usb11 = true;
    plugEngine(config);
    ASSERT_EQ(GL_CheckScannerLinked(m_path.data()), 1);
    SAsicProperty p{};
    UInt8 size = 0;
    GL_GetAsicProperty(&size, &p);
    // The connection field is 1 at full speed, against 2 on the fixture's default connection.
    EXPECT_EQ(p.connection, 1);
    EXPECT_EQ(ScanObj.m_ConnectionType, 1);
}

TEST_F(ChipApiTest, BindingByDevicePropertyRestoresTheReturnStatus)
{
    plugEngine();
    ASSERT_EQ(GL_CheckScannerLinked(m_path.data()), 1);
    // Stands for an earlier failure. Binding by property must set the status to 1 again, or the
    // bring-up that follows would not report success.
    Uapi_Ret = 0;
    SDeviceProperty property{};
    property.handle = reinterpret_cast<uintptr_t>(gScannerHandle);
    UInt8 size = 0;
    EXPECT_EQ(GL_LogDeviceProperty(&size, &property), 1);
    EXPECT_EQ(size, 40);
    EXPECT_EQ(Uapi_Ret, 1);
    // The caller's structure is kept byte for byte in gDeviceProperty.
    EXPECT_EQ(std::memcmp(gDeviceProperty, &property, sizeof property), 0);
    GL_InitiateAsic();
    EXPECT_EQ(Uapi_Ret, 1);
}

// ---- Lamp, power and front end --------------------------------------------------------

struct TimeoutCase {
    UInt16 timeout;
    // Low four bits of register 0x03, so at most 15.
    UInt8 count;
    // Bits 4 and 5 of register 0x05, the power of two by which the count is multiplied.
    UInt8 code;
};

class LampTimeout : public ChipApiTest, public ::testing::WithParamInterface<TimeoutCase> {};

TEST_P(LampTimeout, CountAndMultiplier)
{
    const TimeoutCase t = GetParam();
    bringUp();
    // The lamp is lit first so that the checks on bit 0x10 show that setting a timeout does not
    // put it out.
    GL_SwitchLampPower(0, 1);
    m_scanner->clearRequestLog();
    GL_SetLampTimeout(t.timeout);
    ASSERT_EQ(Uapi_Ret, 1);
    const std::vector<uint8_t> r03 = written(0x03);
    // A timeout of 0 takes one write, which clears bit 0x80 and so turns the timeout off.
    if (t.timeout == 0) {
        ASSERT_EQ(r03.size(), 1u);
        EXPECT_FALSE(r03[0] & 0x80);
        EXPECT_TRUE(r03[0] & 0x10);  // the lamp stays lit
        return;
    }
    // Two writes are expected: the first carries the count, the second the same count with bits
    // 0x80 and 0x10 set. The mask 0x9F leaves bits 5 and 6 out of the comparison.
    ASSERT_EQ(r03.size(), 2u);
    EXPECT_EQ(r03[0] & 0x0F, t.count);
    EXPECT_EQ(r03[1] & 0x9F, 0x90 | t.count);
    EXPECT_EQ((reg(0x05) >> 4) & 3, t.code);
}

// The smallest multiplier that fits is chosen and the division rounds down: 31 / 2 gives 15 with
// code 1, and 45 / 4 gives 11 with code 2. Beyond 60 the count is held at 15, so 200 gives the
// same setting as 60.
INSTANTIATE_TEST_SUITE_P(Timeouts, LampTimeout,
                         ::testing::Values(TimeoutCase{0, 0, 0}, TimeoutCase{15, 15, 0}, TimeoutCase{16, 8, 1},
                                           TimeoutCase{31, 15, 1}, TimeoutCase{45, 11, 2},
                                           TimeoutCase{60, 15, 2}, TimeoutCase{200, 15, 2}));

TEST_F(ChipApiTest, LampDutySensorPowerAndFrontEnd)
{
    bringUp();
    EXPECT_EQ(GL_SetLampLuminanceEx(500), 1);
    EXPECT_EQ(reg(0x0A), 0x10);
    // The duty is limited to 400 and the second register pair takes what is left of 400: a request
    // of 500 gives 400 and 0, one of 150 gives 150 and 250.
    EXPECT_EQ(reg(0x98) << 8 | reg(0x99), 400);
    EXPECT_EQ(reg(0x9A) << 8 | reg(0x9B), 0);
    EXPECT_EQ(GL_SetLampLuminanceEx(150), 1);
    EXPECT_EQ(reg(0x98) << 8 | reg(0x99), 150);
    EXPECT_EQ(reg(0x9A) << 8 | reg(0x9B), 250);

    // Power is taken off first so that the first switch-on is a real change. The second finds the
    // bit already set and writes nothing, hence a single write of 0x6C.
    GL_SwitchCCDPower(0);
    m_scanner->clearRequestLog();
    GL_SwitchCCDPower(1);
    GL_SwitchCCDPower(1);
    EXPECT_EQ(written(0x6C).size(), 1u);
    EXPECT_TRUE(reg(0x6C) & 0x20);
    EXPECT_TRUE(reg(0x6E) & 0x20);

    short offsets[3] = {-5, 300, 7};
    GL_SetAspOffset(offsets);
    // An offset loses its sign and keeps its low eight bits: -5 becomes 5, and 300 becomes 300 -
    // 256 = 44.
    EXPECT_EQ(ScanObj.m_AfeOffset[0], 5);
    EXPECT_EQ(ScanObj.m_AfeOffset[1], 44);
    EXPECT_EQ(ScanObj.m_AfeOffset[2], 7);
    UInt8 gains[3] = {10, 20, 30};
    GL_SetAspGainCode(gains);
    EXPECT_EQ(ScanObj.m_AfeGain[2], 30);

    // A write the chip does not take ends the sequence and the return status.
    m_scanner->dropControlWrites(100);
    EXPECT_EQ(GL_SetLampLuminanceEx(100), 0);
    EXPECT_EQ(Uapi_Ret, 0);
}

// ---- Motor runs and go-home ------------------------------------------------------------

TEST_F(ChipApiTest, RunsTrackPositions)
{
    bringUp();
    GL_SetMotorPhase(1, 0);
    // Already home: nothing runs, and the position is known again.
    gMotorPosition1 = 500;
    m_scanner->clearRequestLog();
    GL_AutoRunMotor(1.0, -160000);
    EXPECT_EQ(gMotorPosition1, 0);
    EXPECT_TRUE(written(0x0F).empty());

    GL_AutoRunMotor(0.2, 8000);
    waitStill();
    const int64_t out = m_engine->carriagePosition();
    ASSERT_GT(out, 0);

    // Coded forward with the scan direction reversed: back toward home, positions unchanged.
    GL_AutoRunMotor(-0.2, -800);
    waitStill();
    ASSERT_EQ(Uapi_Ret, 1);
    EXPECT_EQ(gMotorPosition1, 8000);
    EXPECT_LT(m_engine->carriagePosition(), out);
    // Both direction bits are clear and m_bForward is 1 although the carriage moves toward home,
    // so these alone do not tell which way it travels.
    EXPECT_FALSE(reg(0x02) & 0x04);
    EXPECT_FALSE(reg(0x09) & 0x08);
    EXPECT_EQ(ScanObj.m_bForward, 1u);

    // The distance is counted before the run is known to have worked: here its table cannot
    // be built.
    const SlopeRecord forward = api_SD_F_Rec;
    // The saved vref, unit, steps and pps are passed back in, so it is the first two arguments
    // that make the table impossible to build.
    GL_SetSlowMoveSlopeData(1, 0, forward.vref, forward.unit, forward.steps, forward.pps);
    m_scanner->clearRequestLog();
    GL_AutoRunMotor(0.2, 800);
    // The record is a global that ResetChipApiState does not restore, so it is put back before the
    // checks.
    api_SD_F_Rec = forward;
    EXPECT_EQ(Uapi_Ret, 0);
    EXPECT_EQ(gMotorPosition1, 8800);
    EXPECT_TRUE(written(0x0F).empty());
}

TEST_F(ChipApiTest, RegisterPacksGoOutAsOneRequest)
{
    bringUp();
    // Counts the 0x83 requests that carry every listed register, so a result of 1 means the
    // registers travelled together in one request.
    auto requestsWith = [&](std::initializer_list<uint8_t> regs) {
        size_t count = 0;
        for (const auto& r : writes(0x83)) {
            bool all = r.data.size() >= 2;
            for (uint8_t reg : regs) {
                bool found = false;
                // Registers stand at even offsets and their values at odd ones. Stepping by two
                // keeps a value that equals a register number from being taken for one.
                for (size_t i = 0; i + 1 < r.data.size(); i += 2)
                    found = found || r.data[i] == reg;
                all = all && found;
            }
            count += all;
        }
        return count;
    };
    GL_SwitchMotorPhase(1);
    EXPECT_EQ(requestsWith({0x6B, 0x01}), 1u);
    EXPECT_TRUE(reg(0x6B) & 0x80);
    EXPECT_TRUE(reg(0x01) & 0x40);
    GL_SwitchMotorPhase(0);
    EXPECT_FALSE(reg(0x6B) & 0x80);
    EXPECT_FALSE(reg(0x01) & 0x40);

    m_scanner->clearRequestLog();
    GL_AutoRunMotor(0.2, 8000);
    EXPECT_EQ(requestsWith({0x02, 0x3D, 0x3E, 0x3F}), 1u);
    // Deferring must be off again after the run; left on, later register writes would collect in
    // the list instead of going out.
    EXPECT_EQ(ScanObj.m_bDeferred, 0u);
    waitStill();
}

struct HomeWay {
    const char* name;
    bool filmAdapter;
    bool knownModel;
    bool carriageOnly;
    // Length of the run out. With one motor on the known model, 16000 is brought back by the
    // chip's own return and 3000 without it.
    int distance;
    int homingRegister;  // USB-controller register that starts the chip's own return, or 0
};

class GoHome : public ChipApiTest, public ::testing::WithParamInterface<HomeWay> {};

TEST_P(GoHome, BringsThePoweredMotorsHome)
{
    const HomeWay w = GetParam();
    bringUp(w.filmAdapter);
    if (w.carriageOnly) {
        ASSERT_EQ(GL_SetMotorPhase(1, 0), 1);
    }
    GL_AutoRunMotor(0.2, w.distance);
    waitStill();
    ASSERT_GT(m_engine->carriagePosition(), 0);
    if (w.filmAdapter && !w.carriageOnly) {
        ASSERT_GT(m_engine->adapterPosition(), 0);
    }
    // Set only now so that the flag affects the return alone and not the bring-up or the run out.
    ScanObj.m_bKnownModel = w.knownModel;
    m_scanner->clearRequestLog();
    GL_StartAutoGoHome(0.01);
    ASSERT_EQ(Uapi_Ret, 1);
    waitStill();
    EXPECT_EQ(m_engine->carriagePosition(), 0);
    EXPECT_EQ(m_engine->adapterPosition(), 0);
    EXPECT_EQ(gMotorPosition1, 0);
    EXPECT_EQ(gMotorPosition2, 0);
    EXPECT_EQ(BackHome, 0);
    const std::vector<uint16_t> usb = usbWrites();
    const bool homing = std::find(usb.begin(), usb.end(), 0x1A) != usb.end() ||
                        std::find(usb.begin(), usb.end(), 0x1D) != usb.end();
    // A case that names a register must have written it; a case with 0 must have written neither
    // of the two that start the chip's own return.
    if (w.homingRegister)
        EXPECT_NE(std::find(usb.begin(), usb.end(), w.homingRegister), usb.end());
    else
        EXPECT_FALSE(homing);
    // ResetChipApiState leaves this flag alone, so the test sets it back itself.
    ScanObj.m_bKnownModel = 1;

    // Home already: a return changes nothing; 0.0 only switches the motors off.
    m_scanner->clearRequestLog();
    GL_StartAutoGoHome(0.01);
    EXPECT_TRUE(written(0x0F).empty());
    GL_StartAutoGoHome(0.0);
    EXPECT_FALSE(ScanObj.m_bMotorPower);
    EXPECT_FALSE(ScanObj.m_bFauMotorPower);
    EXPECT_FALSE(reg(0x02) & 0x10);
}

INSTANTIATE_TEST_SUITE_P(Ways, GoHome,
                         ::testing::Values(HomeWay{"TwoMotorsByTheChip", true, true, false, 8000, 0x1D},
                                           HomeWay{"TwoMotorsOneByOne", true, false, false, 8000, 0},
                                           HomeWay{"OneMotorByTheChip", false, true, true, 16000, 0x1A},
                                           HomeWay{"OneMotorShortRun", false, true, true, 3000, 0},
                                           HomeWay{"OneMotorUnknownModel", false, false, true, 16000, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChipApiTest, OneMotorReturnTablePadsTheGoHomeCurve)
{
    bringUp();
    ASSERT_EQ(GL_SetMotorPhase(1, 0), 1);
    GL_AutoRunMotor(0.2, 16000);
    waitStill();
    // The known model's curve of four speeds: one block of four entries.
    GL_StartAutoGoHome(0.01);
    waitStill();
    // 0x4000 is the first of the motor slope tables in SRAM.
    const std::vector<uint16_t> four = sramWords(0x4000, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(four[i], ScanObj.StepPeriod(ScanObj.m_pFastCurve[i], 4)) << i;
    // Register 0x21 holds the table length in blocks of four entries: four speeds give 1, and
    // five, padded to eight, give 2.
    EXPECT_EQ(reg(0x21), 1);

    // The pointer is about to refer to a local array, so the old curve and count are kept and
    // restored before the test returns; otherwise the chip object would hold a dangling pointer.
    double* saved = ScanObj.m_pFastCurve;
    const SInt32 savedCount = ScanObj.m_FastCurveCount;
    double five[5] = {200, 250, 300, 350, 400};
    ScanObj.m_pFastCurve = five;
    ScanObj.m_FastCurveCount = 5;
    // The first return left the carriage at home, where a return runs nothing, so it has to be
    // driven out again.
    GL_AutoRunMotor(0.2, 16000);
    waitStill();
    GL_StartAutoGoHome(0.01);
    waitStill();
    ScanObj.m_pFastCurve = saved;
    ScanObj.m_FastCurveCount = savedCount;
    const std::vector<uint16_t> eight = sramWords(0x4000, 8);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(eight[i], ScanObj.StepPeriod(five[i], 4)) << i;
    // The table is filled up to a whole block by repeating the last period: entries 5 to 7 equal
    // entry 4.
    EXPECT_EQ(eight[5], eight[4]);
    EXPECT_EQ(eight[6], eight[4]);
    EXPECT_EQ(eight[7], eight[4]);
    EXPECT_EQ(reg(0x21), 2);
    EXPECT_EQ(m_engine->carriagePosition(), 0);
}

TEST_F(ChipApiTest, SelfTestReadsTheStatusTheOtherWayUntilHome)
{
    bringUp();
    GL_SetMotorSelfTest(0, 3, 4, 7480);
    ASSERT_EQ(Uapi_Ret, 1);
    EXPECT_EQ(ReadEX, 1);
    EXPECT_EQ(reg(0x06), 0x10);
    EXPECT_EQ(reg(0x80), 0xFF);
    // Finding the carriage at home, the sensor question itself sets ReadEX back to 0, so the
    // status is read the usual way from then on.
    EXPECT_EQ(GL_GetHomeSensorStatus(), 1);
    EXPECT_EQ(ReadEX, 0);
    GL_SetMotorSelfTest(1, 1, 4, 74800);
    EXPECT_EQ(reg(0x06), 0x16);
}

}  // namespace
