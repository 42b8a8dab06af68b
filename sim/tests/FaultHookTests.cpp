// The carriage faults the scanner's set-up checks for, set on the scanner and seen through the
// registers: a locked carriage (the driver's lock test: 1000 steps out, 300 back, still home?)
// and a carriage resting away from home when the driver starts.
#include "sim/tests/EngineSetup.h"

#include <gtest/gtest.h>

using simtest::EngineRig;

namespace {

TEST(CarriageFaults, TheLockTestSeesALockedCarriageStayAtHome)
{
    for (bool locked : {false, true}) {
        EngineRig rig;
        rig.scanner.setCarriageLocked(locked);
        rig.write({0x6C, 0x80});  // the carriage's home sensor
        ASSERT_TRUE(rig.atHome());
        rig.run(1000, false);
        rig.clock += 2;
        ASSERT_FALSE(rig.moving());
        rig.run(300, true);
        rig.clock += 2;
        ASSERT_FALSE(rig.moving());
        EXPECT_EQ(rig.atHome(), locked) << locked;
        EXPECT_EQ(rig.carriage(), locked ? 0 : 700 * sim::kPositionsPerStep);
    }
}

TEST(CarriageFaults, ACarriageAwayFromHomeComesHomeUnlessLocked)
{
    for (bool locked : {false, true}) {
        EngineRig rig;
        rig.scanner.setCarriageAwayFromHome(30000);
        rig.scanner.setCarriageLocked(locked);
        rig.write({0x6C, 0x80});
        EXPECT_FALSE(rig.atHome());
        rig.r.out(0x8C, {0x00, 0x00, 0x02}, 0x1A);  // one-motor homing, limit 131072 steps
        rig.clock += 200;
        EXPECT_EQ(rig.r.usbReg(0x1C), 0x00) << locked;  // the homing is over either way
        EXPECT_FALSE(rig.moving());
        EXPECT_EQ(rig.atHome(), !locked);
        EXPECT_EQ(rig.carriage(), locked ? 30000 : 0);
    }
}

} // namespace
