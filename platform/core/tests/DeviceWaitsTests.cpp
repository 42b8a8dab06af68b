// The driver's device waits: traced at full length whatever a test's speed-up, and the time a
// speed-up saves added up, so that a test can still time a run at full length.
#include "platform/core/DeviceWaits.h"
#include "platform/core/Trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLines;
void Catch(const char* line) { gLines.emplace_back(line); }

TEST(DeviceWaits, AreTracedInFullAndTheSpeedUpsSavingsAddUp)
{
    SetTraceCatcher(Catch);
    const double savedBefore = DeviceWaitMsSaved();

    // A program's waits: full length, nothing saved.
    EXPECT_EQ(StartDeviceWait(500), 1.0);
    EXPECT_EQ(DeviceWaitMsSaved(), savedBefore);

    // A test's: each shortened by the factor, the rest of it counted as saved.
    SetDeviceWaitSpeedUpForTests(100);
    EXPECT_EQ(StartDeviceWait(500), 100.0);
    EXPECT_EQ(StartDeviceWait(1000), 100.0);
    EXPECT_DOUBLE_EQ(DeviceWaitMsSaved() - savedBefore, 495.0 + 990.0);

    // Below 1 is no speed-up: a wait never grows.
    SetDeviceWaitSpeedUpForTests(0.25);
    EXPECT_EQ(StartDeviceWait(200), 1.0);
    EXPECT_DOUBLE_EQ(DeviceWaitMsSaved() - savedBefore, 1485.0);

    SetDeviceWaitSpeedUpForTests(1);
    SetTraceCatcher(nullptr);
    ASSERT_EQ(gLines.size(), 4u);
    for (const std::string& line : gLines)
        EXPECT_NE(line.find("AreTracedInFullAndTheSpeedUpsSavingsAddUp_Test::TestBody"), std::string::npos) << line;
    EXPECT_NE(gLines[1].find("device wait: 500 ms"), std::string::npos) << gLines[1];
    EXPECT_NE(gLines[2].find("device wait: 1000 ms"), std::string::npos) << gLines[2];
}

} // namespace
