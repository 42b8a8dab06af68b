// Motors, home sensors and homing of the virtual scanner's engine, on a clock the test moves.
#include "sim/tests/EngineSetup.h"

#include <gtest/gtest.h>

using simtest::EngineRig;

namespace {

TEST(EngineMotors, BackwardRunStopsWhenTheSelectedHomeSensorComesOn)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(30000);
    EXPECT_FALSE(rig.atHome());
    rig.run(160000, true);  // the bring-up's long way back
    EXPECT_TRUE(rig.moving());
    rig.clock = 0.5;
    EXPECT_TRUE(rig.moving());
    EXPECT_EQ(rig.carriage(), 10000);
    rig.clock = 0.76;
    EXPECT_FALSE(rig.moving());
    EXPECT_TRUE(rig.atHome());
    EXPECT_EQ(rig.carriage(), 0);
}

TEST(EngineMotors, WithoutItsSensorSelectedABackwardRunLastsItsWholeFeed)
{
    EngineRig rig;  // no film adapter: the adapter's sensor never comes on
    rig.engine->setCarriagePosition(8000);
    rig.run(80000, true, false, /*carriageSensor=*/false);
    rig.clock = 1.0;
    EXPECT_EQ(rig.carriage(), 0);  // resting against the stop
    EXPECT_TRUE(rig.moving());
    EXPECT_FALSE(rig.atHome());
    rig.clock = 2.01;
    EXPECT_FALSE(rig.moving());
}

TEST(EngineMotors, DirectionIsBit2Of02XorBit3Of09)
{
    struct Case {
        bool backwardBit, reverseBit;
        int64_t expected;
    };
    for (const Case& c : {Case{false, false, 24000}, Case{true, false, 16000}, Case{false, true, 16000},
                          Case{true, true, 24000}}) {
        EngineRig rig;
        rig.engine->setCarriagePosition(20000);
        rig.run(4000, c.backwardBit, c.reverseBit);
        rig.clock = 1.0;
        EXPECT_FALSE(rig.moving());
        EXPECT_EQ(rig.carriage(), c.expected) << c.backwardBit << c.reverseBit;
    }
}

TEST(EngineMotors, ForwardTravelStopsAtTheEndOfTheBed)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(50000);
    rig.run(80000, false);
    rig.clock = 0.26;
    EXPECT_FALSE(rig.moving());
    EXPECT_EQ(rig.carriage(), sim::DeviceEngine::kCarriageTravel);
}

TEST(EngineMotors, AccelerationTablesLengthenARun)
{
    EngineRig rig;
    rig.write({0x21, 250, 0x6A, 250});  // 1000 + 1000 steps at half speed: 0.1 s more
    rig.engine->setCarriagePosition(0);
    rig.run(4000, false);
    rig.clock = 0.12;
    EXPECT_TRUE(rig.moving());
    rig.clock = 0.21;
    EXPECT_FALSE(rig.moving());
    EXPECT_EQ(rig.carriage(), 4000);
}

TEST(EngineHoming, OneMotorHomingEndsAtZeroOrAtItsStepLimit)
{
    EngineRig rig;
    rig.write({0x6C, 0x80});
    rig.engine->setCarriagePosition(30000);
    rig.r.out(0x8C, {0x00, 0x00, 0x01}, 0x1A);  // limit 65536 steps
    EXPECT_EQ(rig.r.usbReg(0x1C) & 0x01, 0x01);
    EXPECT_TRUE(rig.moving());
    rig.clock = 0.5;
    EXPECT_EQ(rig.r.usbReg(0x1C) & 0x01, 0x01);
    rig.clock = 1.01;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), 0);
    EXPECT_TRUE(rig.atHome());

    // A limit short of home stops there; 0x1B stops at once.
    rig.engine->setCarriagePosition(30000);
    rig.r.out(0x8C, {0x10, 0x27, 0x00}, 0x1A);  // 10000 steps
    rig.clock = 3.0;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), 20000);
    rig.r.out(0x8C, {0x00, 0x00, 0x01}, 0x1A);
    rig.clock = 3.5;
    rig.r.out(0x8C, {0x01}, 0x1B);
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), 5000);
    EXPECT_FALSE(rig.moving());
}

TEST(EngineHoming, TwoMotorHomingBringsCarriageAndAdapterHome)
{
    EngineRig rig(true, /*filmAdapter=*/true);
    rig.engine->setCarriagePosition(30000);
    rig.engine->setAdapterPosition(9000);
    rig.r.out(0x8C, {0x00, 0x00, 0x00, 0x00}, 0x1D);
    rig.clock = 0.31;
    EXPECT_EQ(rig.adapter(), 0);
    EXPECT_EQ(rig.r.usbReg(0x1F) & 0x01, 0x01);  // the carriage still goes
    rig.write({0x6C, 0x00});                     // the adapter's sensor
    EXPECT_TRUE(rig.atHome());
    rig.clock = 1.01;
    EXPECT_EQ(rig.r.usbReg(0x1F), 0x00);
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_EQ(rig.carriage(), 0);
    EXPECT_FALSE(rig.moving());

    rig.engine->setCarriagePosition(30000);
    rig.r.out(0x8C, {0x00, 0x00, 0x00, 0x00}, 0x1D);
    rig.clock = 1.51;
    rig.r.out(0x8C, {0x01}, 0x1E);
    EXPECT_EQ(rig.r.usbReg(0x1F), 0x00);
    EXPECT_EQ(rig.carriage(), 15000);
}

TEST(EngineFaults, StuckMotorNeverReachesHomeNorStops)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(30000);
    rig.scanner.withEngine([](sim::ScanEngine& e) { static_cast<sim::DeviceEngine&>(e).setStuckMotor(true); });
    rig.run(160000, true);
    rig.clock = 1000;
    EXPECT_TRUE(rig.moving());
    EXPECT_FALSE(rig.atHome());
    EXPECT_EQ(rig.carriage(), 30000);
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
    rig.engine->setCarriagePosition(30000);
    rig.engine->setCarriageLocked(true);
    rig.run(80000, true);
    rig.clock = 1.0;
    EXPECT_TRUE(rig.moving());  // no home sensor ends it
    rig.clock = 2.01;
    EXPECT_FALSE(rig.moving());
    EXPECT_FALSE(rig.atHome());
    EXPECT_EQ(rig.carriage(), 30000);

    rig.r.out(0x8C, {0x00, 0x00, 0x00}, 0x1A);  // no limit: ends after twice the travel
    rig.clock = 5.0;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x01);
    rig.clock = 6.1;
    EXPECT_EQ(rig.r.usbReg(0x1C), 0x00);
    EXPECT_FALSE(rig.atHome());
}

TEST(EngineMotors, PowerCycleBringsTheMotorsBackToRest)
{
    EngineRig rig;
    rig.engine->setCarriagePosition(30000);
    rig.run(80000, true);
    rig.scanner.powerCycle();
    rig.scanner.setConfiguration(1);
    rig.write({0x6C, 0x80});
    EXPECT_FALSE(rig.moving());
    EXPECT_TRUE(rig.atHome());
}

} // namespace
