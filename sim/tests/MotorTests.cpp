// Motors, home sensors and homing of the virtual scanner's engine, on a clock the test moves:
// runs stepped from the motor tables the driver writes, ramps that cover distance, step units,
// what the motor's torque lets a table ask, home sensors and the end of the bed.
#include "sim/tests/EngineSetup.h"

#include <gtest/gtest.h>

#include <cmath>

using simtest::EngineRig;
using simtest::Positions;
using simtest::SpeedRamp;
using simtest::TableSeconds;

namespace {

constexpr int64_t kPerStep = sim::kPositionsPerStep;

// Table 4 with a gentle ramp from 100 to 1000 full steps a second at the step unit of 0x68.
std::vector<uint16_t> FastTable(EngineRig& rig, int unit, int entries = 120)
{
    const uint8_t code = unit == 1 ? 0 : unit == 2 ? 1 : unit == 4 ? 2 : 3;
    rig.write({0x68, uint8_t(code << 6)});
    const std::vector<uint16_t> table = SpeedRamp(entries, 100, 1000, unit);
    rig.writeTable(sim::MotorTable::fast, table);
    return table;
}

TEST(EngineMotors, ARunIsItsRampsAndItsFeedAtTheTablesSpeeds)
{
    EngineRig rig;
    const std::vector<uint16_t> table = FastTable(rig, 2);
    rig.fastRun(2000, false);
    // Up the table, the feed at its last speed, down the table again.
    const double seconds = 2 * TableSeconds(table) + 2000 * table.back() * 0.375e-6;
    rig.clock = seconds * 0.5;
    EXPECT_TRUE(rig.moving());
    EXPECT_GT(rig.carriage(), 0);
    rig.clock = seconds - 1e-4;
    EXPECT_TRUE(rig.moving());
    rig.clock = seconds + 1e-6;
    EXPECT_FALSE(rig.moving());
    EXPECT_EQ(rig.carriage(), (2 * 120 + 2000) * kPerStep / 2);
    EXPECT_FALSE(rig.engine->lastRunStalled());
}

TEST(EngineMotors, TheStepUnitSetsWhatAMicrostepMoves)
{
    for (int unit : {1, 2, 4, 8}) {
        EngineRig rig;
        FastTable(rig, unit);
        rig.fastRun(1000, false);
        rig.clock = 100;
        EXPECT_EQ(rig.carriage(), (2 * 120 + 1000) * kPerStep / unit) << unit;
    }
}

TEST(EngineMotors, BackwardRunStopsWhenTheSelectedHomeSensorComesOn)
{
    EngineRig rig;
    const std::vector<uint16_t> table = FastTable(rig, 2);
    rig.engine->setCarriagePosition(Positions(2.0));
    EXPECT_FALSE(rig.atHome());
    rig.fastRun(160000, true);  // the bring-up's long way back: far more than the way home
    rig.clock = 1.0;
    EXPECT_TRUE(rig.moving());
    EXPECT_LT(rig.carriage(), Positions(2.0));
    // 2 inches are 6400 microsteps at unit 2: up the ramp, then at 1000 full steps a second.
    const double home = TableSeconds(table) + (6400 - 120) * table.back() * 0.375e-6;
    rig.clock = home + 1e-3;
    EXPECT_FALSE(rig.moving());
    EXPECT_TRUE(rig.atHome());
    EXPECT_EQ(rig.carriage(), 0);
}

TEST(EngineMotors, WithoutItsSensorSelectedABackwardRunLastsItsWholeFeed)
{
    EngineRig rig;  // no film adapter: the adapter's sensor never comes on
    const std::vector<uint16_t> table = FastTable(rig, 2);
    rig.engine->setCarriagePosition(Positions(0.5));
    rig.fastRun(8000, true, /*carriageSensor=*/false);
    const double seconds = 2 * TableSeconds(table) + 8000 * table.back() * 0.375e-6;
    rig.clock = seconds * 0.9;
    EXPECT_EQ(rig.carriage(), 0);  // resting against the stop
    EXPECT_TRUE(rig.moving());
    EXPECT_FALSE(rig.atHome());
    rig.clock = seconds + 1e-6;
    EXPECT_FALSE(rig.moving());
}

TEST(EngineMotors, DirectionIsBit2Of02XorBit3Of09)
{
    struct Case {
        bool backwardBit, reverseBit;
        int sign;
    };
    for (const Case& c : {Case{false, false, 1}, Case{true, false, -1}, Case{false, true, -1}, Case{true, true, 1}}) {
        EngineRig rig;
        rig.engine->setCarriagePosition(Positions(3.0));
        rig.run(1000, c.backwardBit, c.reverseBit);  // no table: 1000 full steps at the unit of 0x67 (1)
        rig.clock = 10;
        EXPECT_FALSE(rig.moving());
        EXPECT_EQ(rig.carriage(), Positions(3.0) + c.sign * 1000 * kPerStep) << c.backwardBit << c.reverseBit;
    }
}

TEST(EngineMotors, ForwardTravelStopsAtTheEndOfTheBedButTheRunTakesItsTime)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(sim::DeviceEngine::kCarriageTravel - Positions(0.5));
    rig.run(4000, false);  // 2.5 inches
    rig.clock = 2.0;
    EXPECT_EQ(rig.carriage(), sim::DeviceEngine::kCarriageTravel);
    EXPECT_TRUE(rig.moving());
    rig.clock = simtest::FeedSeconds(4000) + 1e-6;
    EXPECT_FALSE(rig.moving());
}

TEST(EngineMotors, ATableThatAsksMoreThanTheMotorCanGiveLosesItsSteps)
{
    // From 500 to 8000 full steps a second in one step: the motor stalls there, the chip steps
    // on to the end of the feed, and the carriage stays where it lost its steps.
    EngineRig rig;
    rig.write({0x68, 0x00});
    rig.writeTable(sim::MotorTable::fast, {5333, 5333, 333, 333});
    rig.engine->setCarriagePosition(Positions(1.0));
    rig.fastRun(4000, true);
    rig.clock = 100;
    EXPECT_FALSE(rig.moving());
    EXPECT_TRUE(rig.engine->lastRunStalled());
    EXPECT_EQ(rig.carriage(), Positions(1.0) - 2 * kPerStep);  // the two steps it could take
    EXPECT_FALSE(rig.atHome());

    // Starting faster than the motor starts from standstill stalls at once.
    rig.writeTable(sim::MotorTable::fast, SpeedRamp(8, 3000, 3000, 1));
    rig.fastRun(100, false);
    rig.clock = 200;
    EXPECT_TRUE(rig.engine->lastRunStalled());
    EXPECT_EQ(rig.carriage(), Positions(1.0) - 2 * kPerStep);

    // A ramp it can follow takes it home.
    FastTable(rig, 1);
    rig.fastRun(40000, true);
    rig.clock = 300;
    EXPECT_FALSE(rig.engine->lastRunStalled());
    EXPECT_TRUE(rig.atHome());
}

TEST(EngineMotors, LessCurrentLetsATableAskLess)
{
    // From 1000 to 2280 full steps a second at unit 1, the squared speed 600000 more each step:
    // 300000 steps a second squared, within full current's torque, beyond 40 % of it.
    for (int vref : {0, 3}) {
        EngineRig rig;
        rig.write({0x68, 0x00, 0x80, uint8_t(vref << 4)});  // bits 5-4: the fast tables' current
        rig.writeTable(sim::MotorTable::fast, {2667, 2108, 1798, 1594, 1446, 1333, 1243, 1170});
        rig.fastRun(100, false);
        rig.clock = 10;
        EXPECT_EQ(rig.engine->lastRunStalled(), vref == 3) << vref;
    }
}

TEST(Motion, ATimerQuantisedRampNearTopSpeedIsFollowed)
{
    // 40000 full steps a second squared from 7000 to 9000 full steps a second, in whole ticks of
    // 0.375 us: periods repeat and then drop by a tick, a jump that alone would ask 270000 where
    // the torque gives 150000. The rotor rides over it; a real jump of that size still stalls.
    sim::MotorRun ramp;
    ramp.startMoving(7000);
    std::vector<uint16_t> entries;
    for (double u = 7000.0 * 7000.0; u <= 9000.0 * 9000.0; u += 80000)
        entries.push_back(uint16_t(std::lround(1e6 / (std::sqrt(u) * 0.375))));
    ramp.add(sim::TableStretch(entries, 0.375e-6, 1, 1.0));
    EXPECT_FALSE(ramp.stalls());

    sim::MotorRun jump;
    jump.startMoving(7000);
    jump.add(sim::TableStretch({381, 381, 381, 381, 296, 296, 296, 296}, 0.375e-6, 1, 1.0));  // 7000, then 9000
    EXPECT_TRUE(jump.stalls());
    EXPECT_EQ(jump.stallStep(), 4u);
}

TEST(EngineMotors, AScanRunsItsFastMoveThenStartsAgainUpTable1)
{
    // The lines start where the fast move, the stop and the scan table's ramp leave the carriage.
    EngineRig rig;
    rig.warmLamps();
    const std::vector<uint16_t> fast = FastTable(rig, 2);
    rig.write({0x67, 0x80});  // table 1 at unit 4
    const std::vector<uint16_t> scan = SpeedRamp(64, 50, 400, 4);
    rig.writeTable(sim::MotorTable::scanUp, scan);
    simtest::ScanSetup setup;
    setup.lines = 4;
    setup.feed = 3000;
    setup.apply(rig);
    rig.write({0x02, 0x08, 0x0F, 0xFF});  // again, with the fast move
    rig.clock += 100;
    EXPECT_FALSE(rig.moving());
    const int64_t expected = (2 * 120 + 3000) * kPerStep / 2 + 64 * kPerStep / 4;
    EXPECT_NEAR(rig.engine->scanStartYInch(), double(expected) / sim::kPositionsPerInch, 1e-9);
    EXPECT_FALSE(rig.engine->lastRunStalled());
}

TEST(EngineMotors, AScanStartedAwayFromHomeFeedsFromWhereTheCarriageStands)
{
    // The feed counts from where the carriage stands, so a scan started 2 inches out lands as
    // far past that place as one started at home lands past home.
    double startedAtHome = 0;
    for (const double from : {0.0, 2.0}) {
        EngineRig rig;
        rig.warmLamps();
        FastTable(rig, 2);
        rig.write({0x67, 0x80});  // table 1 at unit 4
        rig.writeTable(sim::MotorTable::scanUp, SpeedRamp(64, 50, 400, 4));
        rig.engine->setCarriagePosition(Positions(from));
        simtest::ScanSetup setup;
        setup.lines = 4;
        setup.feed = 3000;
        setup.apply(rig);
        rig.write({0x02, 0x08, 0x0F, 0xFF});  // again, with the fast move
        rig.clock += 100;
        EXPECT_FALSE(rig.moving());
        EXPECT_FALSE(rig.engine->lastRunStalled());
        if (from == 0)
            startedAtHome = rig.engine->scanStartYInch();
        else
            EXPECT_NEAR(rig.engine->scanStartYInch(), startedAtHome + from, 1e-9);
    }
}

TEST(EngineMotors, AScanWithTheMotorPhasesOffReadsWhereTheCarriageStands)
{
    // The driver's one-line lamp and level checks: the chip steps through feed and lines with
    // no current in the carriage motor, which stays put however often they run; with the phases
    // on the same scan travels.
    for (const bool phases : {false, true}) {
        EngineRig rig;
        rig.warmLamps();
        rig.engine->setCarriagePosition(4000);
        simtest::ScanSetup setup;
        setup.lines = 1;
        setup.feed = 1;
        for (int scan = 0; scan < 3; ++scan) {
            setup.apply(rig);
            if (!phases)
                rig.write({0x6B, 0x00, 0x0F, 0xFF});
            rig.clock += 10;
            EXPECT_FALSE(rig.moving());
        }
        if (phases)
            EXPECT_GT(rig.engine->carriagePosition(), 4000);
        else
            EXPECT_EQ(rig.engine->carriagePosition(), 4000);
        EXPECT_FALSE(rig.engine->lastRunStalled());
    }
}

TEST(EngineHoming, OneMotorHomingMovesFastThenCreepsToTheSensor)
{
    EngineRig rig;
    const std::vector<uint16_t> fast = FastTable(rig, 2);
    rig.write({0x67, 0x00, 0x6C, 0x80});
    rig.writeTable(sim::MotorTable::scanUp, SpeedRamp(4, 300, 450, 1));
    // The fast move stops short of home (the driver's estimate of the way); the creep ends it.
    rig.engine->setCarriagePosition(Positions(2.0));
    rig.write({0x02, 0x08});
    rig.write24(0x3D, 6000);  // with the ramps 1.95 inches at unit 2
    rig.r.out(0x8C, {0xFF, 0xFF, 0xFF}, 0x1A);
    EXPECT_EQ(rig.r.usbReg(0x1C) & 0x01, 0x01);
    EXPECT_TRUE(rig.moving());
    rig.clock = 2 * TableSeconds(fast) + 6000 * fast.back() * 0.375e-6 + 0.01;
    EXPECT_EQ(rig.r.usbReg(0x1C) & 0x01, 0x01);
    EXPECT_EQ(rig.carriage(), Positions(2.0) - (2 * 120 + 6000) * kPerStep / 2 - 3 * kPerStep);
    rig.clock = 60;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), 0);
    EXPECT_TRUE(rig.atHome());

    // A limit short of home stops there; 0x1B stops at once.
    rig.engine->setCarriagePosition(Positions(2.0));
    rig.write({0x02, 0x00});
    rig.r.out(0x8C, {0xE8, 0x03, 0x00}, 0x1A);  // 1000 steps of the creep
    rig.clock = 200;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), Positions(2.0) - 1000 * kPerStep);
    rig.r.out(0x8C, {0x00, 0x00, 0x01}, 0x1A);
    rig.clock = 201;
    rig.r.out(0x8C, {0x01}, 0x1B);
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_FALSE(rig.moving());
    EXPECT_GT(rig.carriage(), 0);
}

TEST(EngineHoming, TwoMotorHomingBringsCarriageAndAdapterHome)
{
    EngineRig rig(true, /*filmAdapter=*/true);
    rig.engine->setCarriagePosition(Positions(3.0));
    rig.engine->setAdapterPosition(Positions(1.0));
    rig.r.out(0x8C, {0x00, 0x00, 0x00, 0x00}, 0x1D);  // no table: the creep at 1000 full steps a second
    rig.clock = 1.0 / 0.625 + 0.01;                    // an inch
    EXPECT_EQ(rig.adapter(), 0);
    EXPECT_EQ(rig.r.usbReg(0x1F) & 0x01, 0x01);  // the carriage still goes
    rig.write({0x6C, 0x00});                     // the adapter's sensor
    EXPECT_TRUE(rig.atHome());
    rig.clock = 3.0 / 0.625 + 0.01;
    EXPECT_EQ(rig.r.usbReg(0x1F), 0x00);
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), 0);
    EXPECT_FALSE(rig.moving());

    rig.engine->setCarriagePosition(Positions(3.0));
    rig.r.out(0x8C, {0x00, 0x00, 0x00, 0x00}, 0x1D);
    rig.clock += 1.0 / 0.625;
    rig.r.out(0x8C, {0x01}, 0x1E);
    EXPECT_EQ(rig.r.usbReg(0x1F), 0x00);
    EXPECT_NEAR(double(rig.carriage()), double(Positions(2.0)), 8);
}

TEST(EngineFaults, StuckMotorNeverReachesHomeNorStops)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(Positions(2.0));
    rig.scanner.withEngine([](sim::ScanEngine& e) { static_cast<sim::DeviceEngine&>(e).setStuckMotor(true); });
    rig.run(160000, true);
    rig.clock = 1000;
    EXPECT_TRUE(rig.moving());
    EXPECT_FALSE(rig.atHome());
    EXPECT_EQ(rig.carriage(), Positions(2.0));
    // Homing never ends either, until the host stops it.
    rig.r.out(0x8C, {0x00, 0x00, 0x01}, 0x1A);
    rig.clock = 2000;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x01);
    rig.r.out(0x8C, {0x01}, 0x1B);
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
}

TEST(EngineFaults, LockedCarriageTakesItsTimeButStaysPut)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(Positions(2.0));
    rig.engine->setCarriageLocked(true);
    rig.run(8000, true);
    rig.clock = simtest::FeedSeconds(8000) * 0.9;
    EXPECT_TRUE(rig.moving());  // no home sensor ends it
    rig.clock = simtest::FeedSeconds(8000) + 1e-3;
    EXPECT_FALSE(rig.moving());
    EXPECT_FALSE(rig.atHome());
    EXPECT_EQ(rig.carriage(), Positions(2.0));

    // Homing without a limit ends after twice the travel: 25 inches at 1000 full steps a second.
    rig.r.out(0x8C, {0x00, 0x00, 0x00}, 0x1A);
    const double start = rig.clock;
    rig.clock = start + 39;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x01);
    rig.clock = start + 41;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_FALSE(rig.atHome());
}

TEST(EngineMotors, PowerCycleBringsTheMotorsBackToRest)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(Positions(2.0));
    rig.run(80000, true);
    rig.scanner.powerCycle();
    rig.scanner.setConfiguration(1);
    rig.write({0x6C, 0x80});
    EXPECT_FALSE(rig.moving());
    EXPECT_TRUE(rig.atHome());
}

} // namespace
