// An application written in C handles the source's containers with the Memory Manager's C calls.
#include "CClient.h"
#include "TestSourcesRoot.h"

#include <gtest/gtest.h>

TEST(CClient, HandlesCapabilityContainersThroughTheMemoryManagersCNames)
{
    testsupport::TempRoot root;
    twaintest::InstallSources(root, TWAIN_TEST_SOURCES_DIR, {"TestSource"});
    char message[256] = "";
    EXPECT_EQ(RunCClient("Velmora Test Source", message, sizeof message), 1) << message;
}
