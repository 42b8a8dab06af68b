// The motor, lamp, front-end and sensor blocks against the virtual scanner, the bound of the
// motor wait on a test clock, and a scan stopped while the pump's bulk read waits for data.
#include "devicemodule/chip/tests/ChipBlocksFixture.h"
#include "devicemodule/chip/tests/ScriptedEngine.h"

#include "devicemodule/chip/ChipClock.h"
#include "devicemodule/chip/OSLayer.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using namespace chiptest;

class ChipBlocks : public ChipBlocksTest {
protected:
    // The test clock is dropped before the base teardown, so that closing the device does not run
    // on ticks that advance with every look.
    void TearDown() override
    {
        SetChipTickSource(nullptr);
        ChipBlocksTest::TearDown();
    }
    // Plugs a scanner running the scripted engine.
    ScriptedEngine* openScripted(uint32_t holdLimitMs = 300)
    {
        // The scanner takes ownership of the engine, so the returned pointer is good only while
        // the scanner keeps it. The open is checked with EXPECT because ASSERT cannot be used in a
        // function that returns a value. The log is cleared last, which leaves a test to count its
        // own requests without those of the open.
        sim::ScannerConfig config;
        config.holdLimitMs = holdLimitMs;
        m_scanner = std::make_shared<sim::VirtualScanner>(config);
        auto engine = std::make_unique<ScriptedEngine>();
        ScriptedEngine* raw = engine.get();
        m_scanner->setScanEngine(std::move(engine));
        platform::usb::PlugInVirtualDevice(m_scanner);
        EXPECT_EQ(m_ctrl->OpenDevice(m_path.c_str()), 1);
        m_scanner->clearRequestLog();
        return raw;
    }
    // Counts logged vendor control reads (request type 0xC0) with the given code. The index is
    // compared for 0x8E alone; for another code, such as 0x84, it is ignored and the argument may
    // be anything.
    size_t statusReads(uint16_t code, uint16_t index) const
    {
        size_t count = 0;
        for (const auto& r : m_scanner->requestLog())
            count += r.kind == sim::LoggedRequest::Kind::control && r.setup.bmRequestType == 0xC0 &&
                     r.setup.wValue == code && (code != 0x8E || r.setup.wIndex == index);
        return count;
    }
};

// A clock one tick further on at every look.
std::atomic<UInt32> gTicks{0};
// Time passes only by being looked at, so a wait of sixty seconds ends after some 3600 looks
// without sleeping through them. The count is not reset between tests: only differences between
// ticks mean anything.
UInt32 SteppingClock()
{
    return gTicks++;
}

// An arithmetic table: Ramp(252, 4000, -10) runs 4000, 3990 and so on down to 1490. The cast keeps
// the low 16 bits, so callers choose values that stay within 0 to 65535.
std::vector<UInt16> Ramp(int count, int first, int step)
{
    std::vector<UInt16> t(count);
    for (int i = 0; i < count; ++i)
        t[i] = UInt16(first + step * i);
    return t;
}

TEST_F(ChipBlocks, ScanSlopeTablesAndTheirStepCounts)
{
    openCtrl();
    m_ctrl->m_BackStepCode = 0x21;
    std::vector<UInt16> t = Ramp(252, 4000, -10);
    // The step count registers hold the length in units of four entries, 252 / 4 = 63, while the
    // back step code goes to 0x22 and 0x23 unchanged.
    ASSERT_EQ(m_ctrl->WriteScanSlopeTable(t.data(), 252, 0, 0), 1);
    EXPECT_EQ(sramWords(0x4000, 252), t);
    EXPECT_EQ(sramWords(0x4800, 252), t);
    EXPECT_EQ(sramWords(0x5000, 252), t) << "252 entries go to table 3 as they are";
    EXPECT_EQ(reg(0x21), 63);
    EXPECT_EQ(reg(0x24), 63);
    EXPECT_EQ(reg(0x22), 0x21);
    EXPECT_EQ(reg(0x23), 0x21);
    EXPECT_EQ(reg(0x69), 63);
    EXPECT_EQ(m_ctrl->m_Table3Count, 252);

    // One entry too many for table 3, so it is resampled to 252 with both ends kept: the last
    // entry is t[252] = 4000 - 2520 = 1480. Entry 100 falls at 100.398, giving 4000 - 1003.98,
    // rounded to 2996.
    t = Ramp(253, 4000, -10);
    ASSERT_EQ(m_ctrl->WriteScanSlopeTable(t.data(), 253, 0, 0), 1);
    const std::vector<uint16_t> third = sramWords(0x5000, 252);
    EXPECT_EQ(third[0], 4000);
    EXPECT_EQ(third[251], 4000 - 2520);
    EXPECT_EQ(third[100], 2996);  // at 100 × 252 / 251 = 100.398
    EXPECT_EQ(reg(0x69), 63);
    EXPECT_EQ(reg(0x21), 63);

    // full: 1020 entries to table 1, tables 2 left alone.
    std::vector<UInt16> full = Ramp(1020, 3000, -1);
    // Register 0x24 still holds 63 from the calls above; clearing it first is what makes the later
    // 0 show that the full form leaves it alone.
    ASSERT_EQ(m_ctrl->WriteRegister(0x24, 0), 1);
    // With the last argument 1, 1020 entries are read from the pointer although the count says 40,
    // so the buffer must be that long. The count still sets the step register: 40 / 4 = 10.
    ASSERT_EQ(m_ctrl->WriteScanSlopeTable(full.data(), 40, 0, 1), 1);
    EXPECT_EQ(sramWords(0x4000, 1020), full);
    EXPECT_EQ(reg(0x21), 10);
    EXPECT_EQ(reg(0x24), 0);
}

TEST_F(ChipBlocks, ScanCurveTableLengthsAndEnds)
{
    openCtrl();
    std::vector<double> curve = {1.0 / 500, 1.0 / 800, 1.0 / 1200, 1.0 / 2000, 1.0 / 3000};
    m_ctrl->m_pScanCurve = curve.data();
    m_ctrl->m_ScanCurveCount = int(curve.size());
    m_ctrl->m_StepTimeUs = 0.5;
    // A speed becomes a period by 1 / (speed × step time): 1 / (1000 × 0.5 µs) = 2000 counts, the
    // first entry expected below.
    m_ctrl->m_ScanTopSpeed = 1000;  // 2000 counts
    std::vector<UInt16> t = Ramp(40, 2000, -20);
    // The length is the step count rounded up to a multiple of four and held to 252: 7 gives 8, 2
    // gives 4, 300 gives 252, and 100 stays. Register 0x69 then takes a quarter of it.
    struct Case { int steps; int length; } cases[] = {{7, 8}, {2, 4}, {300, 252}, {100, 100}};
    for (const Case& c : cases) {
        m_ctrl->m_ScanCurveSteps = c.steps;
        ASSERT_EQ(m_ctrl->WriteScanSlopeTable(t.data(), 40, 1, 0), 1);
        EXPECT_EQ(m_ctrl->m_Table3Count, c.length) << c.steps;
        EXPECT_EQ(reg(0x69), c.length / 4);
        const std::vector<uint16_t> third = sramWords(0x5000, c.length);
        EXPECT_EQ(third.front(), 2000);
        EXPECT_EQ(third.back(), t.back());
        // Sorted when read from the back means that the table, read forward, never rises; equal
        // neighbours are allowed.
        EXPECT_TRUE(std::is_sorted(third.rbegin(), third.rend())) << "the periods fall";
    }
}

TEST_F(ChipBlocks, FastTablesAndTheDecelerationTable)
{
    openCtrl();
    m_ctrl->m_StepTimeUs = 0.5;
    UInt16 table[] = {5000, 4000, 3000, 2000};  // ends at 1000 steps a second
    ASSERT_EQ(m_ctrl->WriteFastSlopeTable(table, 4, 0), 1);
    EXPECT_EQ(sramWords(0x5800, 4), std::vector<uint16_t>(table, table + 4));
    EXPECT_EQ(reg(0x6A), 1);

    // The curve starts at 2000 steps a second, above the 1000 at which the table ends, so no part
    // of it can be used. The four entries then fill places 248 to 251, and the places before them
    // repeat the first, 5000.
    std::vector<double> fast(300);
    for (int i = 0; i < 300; ++i)
        fast[i] = 2000 + 10.0 * i;
    m_ctrl->m_pFastCurve = fast.data();
    m_ctrl->m_FastCurveCount = 300;
    ASSERT_EQ(m_ctrl->WriteFastSlopeTable(table, 4, 1), 1);
    std::vector<uint16_t> decel = sramWords(0x6000, 252);
    EXPECT_EQ(decel[0], 5000) << "slower than the curve: the table right-aligned";
    EXPECT_EQ(decel[247], 5000);
    EXPECT_EQ(decel[249], 4000);
    EXPECT_EQ(decel[251], 2000);
    EXPECT_EQ(reg(0x5F), 63);

    // Now the curve runs from 100 to 3090 and passes both the base speed 500 and the end speed
    // 1000. The deceleration table can be taken from it: 1 / (500 × 0.5 µs) = 4000 counts at the
    // start, about 2000 at the end.
    for (int i = 0; i < 300; ++i)
        fast[i] = 100 + 10.0 * i;
    m_ctrl->m_FastBaseSpeed = 500;
    ASSERT_EQ(m_ctrl->WriteFastSlopeTable(table, 4, 1), 1);
    decel = sramWords(0x6000, 252);
    EXPECT_EQ(decel[0], 4000) << "the base speed";
    EXPECT_NEAR(decel[251], 2000, 1) << "the table's end speed";
    EXPECT_TRUE(std::is_sorted(decel.rbegin(), decel.rend()));
}

TEST_F(ChipBlocks, Z1Z2FeedAndMotorBits)
{
    openCtrl();
    UInt16 slope[] = {100, 200, 300};
    // The sum 100 + 200 + 300 and the last entry are kept in members, and SetZ1Z2Value works from
    // them later. It must therefore come after this call.
    ASSERT_EQ(m_ctrl->SetZ1Z2Sum(slope, 3), 1);
    EXPECT_EQ(m_ctrl->m_SlopeSum, 600u);
    EXPECT_EQ(m_ctrl->m_SlopeLast, 300);
    m_scanner->clearRequestLog();
    EXPECT_EQ(m_ctrl->SetZ1Z2Value(), 0) << "no line period";
    EXPECT_TRUE(m_scanner->requestLog().empty());
    m_ctrl->m_LinePeriod = 1000;
    ASSERT_EQ(m_ctrl->WriteRegister(0x22, 3), 1);
    // The feed count is held in 24 bits over three registers, high byte first, so the F above them
    // is dropped and 10 steps remain.
    ASSERT_EQ(m_ctrl->SetFeedSteps(0xF00000A), 1);
    EXPECT_EQ(reg(0x3D) << 16 | reg(0x3E) << 8 | reg(0x3F), 0x0000A);
    // Both values are remainders by the line period of 1000. The first uses the count in 0x22 less
    // one: 600 + 300 × 2 = 1200, leaving 200. The second uses the feed steps less one: 600 + 300 ×
    // 9 = 3300, leaving 300.
    ASSERT_EQ(m_ctrl->SetZ1Z2Value(), 1);
    EXPECT_EQ(reg(0x60) << 16 | reg(0x61) << 8 | reg(0x62), 200);  // 600 + 300 × 2
    EXPECT_EQ(reg(0x63) << 16 | reg(0x64) << 8 | reg(0x65), 300);  // 600 + 300 × 9
    ASSERT_EQ(m_ctrl->WriteRegister(0x1F, 5), 1);
    // With the fast move slope on, the second value takes its count from 0x1F in place of the feed
    // steps: 5 - 1 = 4, so 1800 leaves 800.
    ASSERT_EQ(m_ctrl->EnableFastMoveSlope(1), 1);
    ASSERT_EQ(m_ctrl->SetZ1Z2Value(), 1);
    EXPECT_EQ(reg(0x63) << 16 | reg(0x64) << 8 | reg(0x65), 800);  // 600 + 300 × 4
    // The count less one is not held at zero: 600 - 300 = 300.
    ASSERT_EQ(m_ctrl->WriteRegister(0x22, 0), 1);
    ASSERT_EQ(m_ctrl->SetZ1Z2Value(), 1);
    EXPECT_EQ(reg(0x60) << 16 | reg(0x61) << 8 | reg(0x62), 300) << "a count of 0: one step less";

    // Bit 3 is set beforehand to show that the motor calls change their own bits and keep the rest
    // of register 0x02. Direction 0 sets bit 2 and direction 1 clears it; a start (0) sets bits 7
    // and 6, and a stop (1) clears bit 6 but leaves bit 7.
    ASSERT_EQ(m_ctrl->WriteRegister(0x02, 0x08), 1);
    ASSERT_EQ(m_ctrl->SetMotorDirect(0), 1);
    EXPECT_EQ(reg(0x02), 0x0C);
    ASSERT_EQ(m_ctrl->SetMotorDirect(1) && m_ctrl->EnableAutoGoHome(1) && m_ctrl->EnableLongCurve(1), 1);
    EXPECT_EQ(reg(0x02), 0x29);
    ASSERT_EQ(m_ctrl->Set_Start_Stop(0), 1);
    EXPECT_EQ(reg(0x02), 0xE9);
    ASSERT_EQ(m_ctrl->Set_Start_Stop(1), 1);
    EXPECT_EQ(reg(0x02), 0xA9);
    ASSERT_EQ(m_ctrl->SetMotorPowerBit(1), 1);
    EXPECT_EQ(reg(0x02) & 0x10, 0x10);
    // While power is held, switching it off answers success yet sends nothing, and the member goes
    // on saying that the motor has power.
    m_ctrl->m_bHoldPower = true;
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->SetMotorPowerBit(0), 1);
    EXPECT_TRUE(m_scanner->requestLog().empty()) << "power held: nothing changes";
    EXPECT_TRUE(m_ctrl->m_bMotorPower);
    ASSERT_EQ(m_ctrl->SetMotorOnOff(0), 1);
    EXPECT_EQ(reg(0x0F), 0xFF);

    ASSERT_EQ(m_ctrl->WriteRegister(0x1E, 0xA0), 1);
    // Only the low four bits of 0x15 fit the field; the high half of the register, 0xA, is kept.
    ASSERT_EQ(m_ctrl->SetDummyLine(0x15), 1);
    EXPECT_EQ(reg(0x1E), 0xA5);
}

TEST_F(ChipBlocks, StepUnitsHomeSensorFilmUnitPowerAndReferenceCurrents)
{
    openCtrl();
    // The unit is coded in the top two bits, 4 as 2 and 8 as 3, and the low six bits set here must
    // survive.
    ASSERT_EQ(m_ctrl->WriteRegister(0x67, 0x3F), 1);
    ASSERT_EQ(m_ctrl->SetTable1Steps(3), 1);
    EXPECT_EQ(reg(0x67), 0x7F) << "an odd unit is coded 1";
    EXPECT_EQ(m_ctrl->m_ScanStepUnit, 3);
    ASSERT_EQ(m_ctrl->SetTable1Steps(8), 1);
    EXPECT_EQ(reg(0x67), 0xFF);
    ASSERT_EQ(m_ctrl->SetTable2Steps(4), 1);
    EXPECT_EQ(reg(0x68) & 0xC0, 0x80);
    EXPECT_EQ(m_ctrl->m_FastStepUnit, 4);

    ASSERT_EQ(m_ctrl->SetFauMotorPowerBit(1), 1);
    // The film unit's power line is driven low to switch on: bit 4 of 0x6C is 0 for on and 1 for
    // off, with the same bit set in 0x6E.
    EXPECT_EQ(reg(0x6B) & 0x01, 0x01);
    EXPECT_EQ(reg(0x6C) & 0x10, 0);
    EXPECT_EQ(reg(0x6E) & 0x10, 0x10);
    m_ctrl->m_bFauMotorRun = true;
    // The 2 asked for is replaced by 8, the scan unit left by SetTable1Steps(8) above, and bits
    // 2-1 of 0xA9 take its code, 3. Reordering the calls changes this result.
    ASSERT_EQ(m_ctrl->SetTable2Steps(2), 1);
    EXPECT_EQ(m_ctrl->m_FastStepUnit, 8) << "the film unit runs at the scan unit";
    EXPECT_EQ(reg(0xA9) & 0x06, 0x06);
    ASSERT_EQ(m_ctrl->SetFauMotorPowerBit(0), 1);
    EXPECT_EQ(reg(0x6C) & 0x10, 0x10);
    m_ctrl->m_bStatusGpio8 = 1;
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->SetFauMotorPowerBit(1), 1);
    EXPECT_FALSE(m_ctrl->m_bFauMotorPower);
    EXPECT_TRUE(m_scanner->requestLog().empty());

    ASSERT_EQ(m_ctrl->WriteRegister(0xA9, 0xFF), 1);
    ASSERT_EQ(m_ctrl->SetFauMotorUnit(1), 1);
    EXPECT_EQ(reg(0xA9), 0xF9);
    // Unlike SetTable1Steps, which codes 3 as 1, an odd unit here gets code 0, the same as unit 1.
    ASSERT_EQ(m_ctrl->SetFauMotorUnit(3), 1);
    EXPECT_EQ(reg(0xA9), 0xF9);

    m_scanner->clearRequestLog();
    // The member holds the level of bit 7 in 0x6C, the opposite of the argument: asking for 1
    // leaves it at 0.
    ASSERT_EQ(m_ctrl->SwitchHomeSensor(1), 1);
    EXPECT_EQ(reg(0x6C) & 0x80, 0);
    EXPECT_EQ(reg(0x6E) & 0x80, 0x80);
    EXPECT_EQ(m_ctrl->m_HomeSensor, 0);
    EXPECT_EQ(writes(0x83).size(), 1u) << "both in one request";
    ASSERT_EQ(m_ctrl->SwitchHomeSensor(0), 1);
    EXPECT_EQ(reg(0x6C) & 0x80, 0x80);
    EXPECT_EQ(m_ctrl->m_HomeSensor, 1);

    ASSERT_EQ(m_ctrl->WriteRegister(0x80, 0x00), 1);
    // Four two-bit fields from the top down: 3, 1, 2, 0 is 11 01 10 00, or 0xD8. An argument of -1
    // leaves its field as it is. With the swap flag, the second and fourth change places, so 2 and
    // 1 land as 1 and 2 and give 0xDA.
    ASSERT_EQ(m_ctrl->SetMotorVref(3, 1, 2, 0), 1);
    EXPECT_EQ(reg(0x80), 0xD8);
    ASSERT_EQ(m_ctrl->SetMotorVref(-1, 2, -1, 1), 1);
    EXPECT_EQ(reg(0x80), 0xE9) << "only bits 5-4 and 1-0";
    m_ctrl->m_bSwapVref = true;
    ASSERT_EQ(m_ctrl->SetMotorVref(-1, 2, -1, 1), 1);
    EXPECT_EQ(reg(0x80), 0xDA);
}

TEST_F(ChipBlocks, HomingGoesThroughTheUsbControllerRegisters)
{
    ScriptedEngine* engine = openScripted();
    // The step count travels low byte first, in three bytes for one motor and four for two; start
    // and stop differ by the index of the request.
    ASSERT_EQ(m_ctrl->StartOneMotorGoHome(0x012345), 1);
    ASSERT_EQ(m_ctrl->StartTwoMotorGoHome(0x01020304), 1);
    ASSERT_EQ(m_ctrl->StopOneMotorGoHome() && m_ctrl->StopTwoMotorGoHome(), 1);
    const auto sent = writes(0x8C);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_EQ(sent[0].setup.wIndex, 0x1A);
    EXPECT_EQ(sent[0].data, (std::vector<uint8_t>{0x45, 0x23, 0x01}));
    EXPECT_EQ(sent[1].setup.wIndex, 0x1D);
    EXPECT_EQ(sent[1].data, (std::vector<uint8_t>{0x04, 0x03, 0x02, 0x01}));
    EXPECT_EQ(sent[2].setup.wIndex, 0x1B);
    EXPECT_EQ(sent[3].setup.wIndex, 0x1E);
    engine->oneMotorHoming = 1;
    engine->twoMotorHoming = 3;
    UInt8 one = 0, two = 0;
    ASSERT_EQ(m_ctrl->CheckOneMotorGoHomeStatus(&one) && m_ctrl->CheckTwoMotorGoHomeStatus(&two), 1);
    EXPECT_EQ(one, 1);
    EXPECT_EQ(two, 3);
}

TEST_F(ChipBlocks, WaitMotorStopGivesUpAfterSixtySecondsOfClock)
{
    ScriptedEngine* engine = openScripted();
    SetChipTickSource(SteppingClock);
    // With nothing moving the wait succeeds, which shows that the failures below come from the
    // engine's state and not from the clock.
    ASSERT_EQ(m_ctrl->WaitMotorStop(), 1);

    // 60000 ms are 3601.4 ticks: the wait gives up at the first look past them.
    engine->motorMoving = true;
    m_scanner->clearRequestLog();
    EXPECT_EQ(m_ctrl->WaitMotorStop(), 0);
    const size_t looks = statusReads(0x84, 0);
    EXPECT_GE(looks, 3602u);
    EXPECT_LE(looks, 3604u);

    // Homing still running: the wait fails there, before the motor status.
    engine->motorMoving = false;
    // Homing is asked about first, and it uses up the whole wait: hence no read of 0x84 at all.
    engine->twoMotorHoming = 1;
    m_scanner->clearRequestLog();
    EXPECT_EQ(m_ctrl->WaitMotorStop(), 0);
    EXPECT_EQ(statusReads(0x84, 0), 0u);
    EXPECT_GE(statusReads(0x8E, 0x1F), 3602u);

    // An unknown model skips the homing status.
    m_ctrl->m_bKnownModel = 0;
    m_scanner->clearRequestLog();
    EXPECT_EQ(m_ctrl->WaitMotorStop(), 1);
    EXPECT_EQ(statusReads(0x8E, 0x1F), 0u);
}

TEST_F(ChipBlocks, LampSwitchesAndTimerMultiplier)
{
    openCtrl();
    // Bit 7 is the timer bit that makes the switch write the register twice; 0x05 further down has
    // it clear and is written once. The lamp is bit 4 and the XP lamp bit 5, each added without
    // disturbing the others.
    ASSERT_EQ(m_ctrl->WriteRegister(0x03, 0x85), 1);
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->SetLampOnOff(1), 1);
    EXPECT_EQ(pairWritesOf(0x03), 2u) << "with the timer bit set, twice";
    EXPECT_EQ(reg(0x03), 0x95);
    EXPECT_TRUE(m_scanner->lampOn());
    EXPECT_EQ(m_ctrl->LampState(), 1);
    ASSERT_EQ(m_ctrl->SetLampOnOff(0), 1);
    EXPECT_EQ(reg(0x03), 0x85);
    EXPECT_EQ(m_ctrl->LampState(), 0);
    ASSERT_EQ(m_ctrl->WriteRegister(0x03, 0x05), 1);
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->SetLampOnOff(1), 1);
    EXPECT_EQ(pairWritesOf(0x03), 1u);
    EXPECT_EQ(reg(0x03), 0x15);
    ASSERT_EQ(m_ctrl->SetXPLampOnOff(1), 1);
    EXPECT_EQ(reg(0x03), 0x35);
    EXPECT_EQ(m_ctrl->EnableLampWatchDog(1), 0);

    ASSERT_EQ(m_ctrl->WriteRegister(0x1C, 0xF8), 1);
    // The code is the power of two, 8 being 3; a multiplier outside 2 to 32 or between the powers
    // gets 0. The member keeps the number asked for even then, and the upper five bits of 0x1C
    // stay.
    struct Case { UInt8 n; UInt8 code; } cases[] = {{2, 1}, {4, 2}, {8, 3}, {16, 4}, {32, 5}, {3, 0}, {1, 0}};
    for (const Case& c : cases) {
        ASSERT_EQ(m_ctrl->SetPeriodTime(c.n), 1);
        EXPECT_EQ(reg(0x1C), 0xF8 | c.code) << int(c.n);
        EXPECT_EQ(m_ctrl->m_LampPeriod, c.n);
    }
}

TEST_F(ChipBlocks, FrontEndWritesAndReadsThroughItsPort)
{
    openCtrl();
    m_scanner->clearRequestLog();
    // The front end gets the low byte of each offset, 300 = 0x12C becoming 0x2C and -1 becoming
    // 0xFF, while the member keeps the full number.
    ASSERT_EQ(m_ctrl->SetAFEOffset(300, 0x81, -1), 1);
    EXPECT_EQ(m_scanner->frontEndRegister(0x20), 0x2C);
    EXPECT_EQ(m_scanner->frontEndRegister(0x21), 0x81);
    EXPECT_EQ(m_scanner->frontEndRegister(0x22), 0xFF);
    EXPECT_EQ(m_ctrl->m_AfeOffset[0], 300);
    EXPECT_EQ(writes(0x83).size(), 3u) << "one request per front-end write";
    ASSERT_EQ(m_ctrl->SetAFEGain(75, 80, 85), 1);
    EXPECT_EQ(m_scanner->frontEndRegister(0x28), 75);
    EXPECT_EQ(m_scanner->frontEndRegister(0x2A), 85);
    EXPECT_EQ(m_ctrl->m_AfeGain[1], 80);

    ASSERT_EQ(m_ctrl->WriteAFERegister(0x05, 0x1234, 0), 1);
    UInt16 value = 0;
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->ReadAFERegister(0x05, &value), 1);
    EXPECT_EQ(value, 0x1234);
    EXPECT_EQ(reg(0x50), 0x05);
    // Reads back the second gain, 80, through the port, so gains and plain registers share one
    // address space.
    ASSERT_EQ(m_ctrl->ReadAFERegister(0x29, &value), 1);
    EXPECT_EQ(value, 80);

    UInt8 modePairs[] = {0x01, 0x23, 0x02, 0x45};
    // A mode is a count of address and value pairs. Mode 0 has none and a null pointer, which is
    // valid and succeeds, whereas index 2, just past the table, fails.
    RegTable modes[] = {{0, nullptr}, {2, modePairs}};
    EXPECT_EQ(m_ctrl->SetAFEMode(0), 0) << "no modes selected";
    m_ctrl->SetAFEScanConfig(modes, 2);
    m_scanner->clearRequestLog();
    ASSERT_EQ(m_ctrl->SetAFEMode(0), 1);
    EXPECT_TRUE(m_scanner->requestLog().empty()) << "an empty mode sends nothing";
    ASSERT_EQ(m_ctrl->SetAFEMode(1), 1);
    EXPECT_EQ(m_scanner->frontEndRegister(0x01), 0x23);
    EXPECT_EQ(m_scanner->frontEndRegister(0x02), 0x45);
    EXPECT_EQ(m_ctrl->SetAFEMode(2), 0);
}

TEST_F(ChipBlocks, SensorExposureTimes)
{
    openCtrl();
    // Each time goes high byte first into two neighbouring registers from 0x10 on, the reverse of
    // the byte order of the homing steps.
    ASSERT_EQ(m_ctrl->SetCISExposureTime(0x1234, 0x5678, 0x9ABC), 1);
    const uint8_t expected[] = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(reg(uint8_t(0x10 + i)), expected[i]);
}

TEST_F(ChipBlocks, StoppingMidScanCancelsTheBulkReadTheDeviceHolds)
{
    // The device would hold the read for a minute: only the cancel ends it in time.
    ScriptedEngine* engine = openScripted(60000);
    engine->scanning = true;
    m_ctrl->m_RingSize = 64 * 1024;
    m_ctrl->m_Threshold = 16 * 1024;
    ASSERT_EQ(m_ctrl->Initiate(nullptr), 1);
    ASSERT_EQ(m_ctrl->ResetRing(1 << 20), 1);
    ASSERT_EQ(m_ctrl->OpenThread(), 1);
    // Stopping before the pump has asked for data could end it without a read to cancel, and the
    // test would then miss its case.
    while (engine->dataLooks.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    ASSERT_EQ(m_ctrl->StopScan(), 1);
    EXPECT_EQ(m_ctrl->m_hPumpTask, nullptr) << "the pump was joined";
    EXPECT_EQ(m_ctrl->m_bRun.load(), 0u);
    EXPECT_FALSE(writes(0x8D).empty());
    // The whole log is searched, since the number of bulk reads before the stop depends on thread
    // timing.
    bool aborted = false;
    for (const auto& r : m_scanner->requestLog())
        aborted |= r.kind == sim::LoggedRequest::Kind::bulkIn && r.result == sim::UsbResult::aborted;
    EXPECT_TRUE(aborted);
    UInt8 line[16];
    // After the stop a reader gets 0 at once instead of waiting for lines that will not come.
    EXPECT_EQ(m_ctrl->GetRawImageB(line, sizeof line), 0);
    // A timeout of 0 leaves no time for a join, so noErr confirms that the pump had already gone.
    EXPECT_EQ(StopThread(nullptr, 0), noErr) << "no task left";
    EXPECT_EQ(m_ctrl->Terminate(), 1);
}

} // namespace
