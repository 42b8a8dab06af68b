// Sollary through the Data Source Manager without a usable framework: missing, or without its
// entry table. Each open alerts with STR# 16302 #3, fails, and leaves nothing behind, so the
// next open starts from the beginning.
#include "SollaryTestRoot.h"
#include "framework/twain/tests/KorvexTestProbe.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <sys/file.h>

namespace {

using namespace sollarytest;

class MissingFrameworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root();
        InstallSollary();
        alerts_test::Reset();
        SetTwString(m_app.ProductName, "Missing Framework Test");
        m_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
        m_app.ProtocolMinor = TWON_PROTOCOLMINOR;
        m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
        ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr),
                  TWRC_SUCCESS);
    }
    void TearDown() override
    {
        DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    }
    TW_UINT16 Open()
    {
        m_source = TW_IDENTITY{};
        SetTwString(m_source.ProductName, "Velmora 5710K");
        return DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source);
    }
    TW_UINT16 Condition()
    {
        TW_STATUS status{0xFFFF, 0};
        DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    void ExpectRefusedWithMissingFrameworkAlert(size_t alertsBefore)
    {
        EXPECT_EQ(Open(), TWRC_FAILURE);
        EXPECT_EQ(Condition(), TWCC_OPERATIONERROR) << "why the open failed, not a claim on the scanner";
        const auto shown = alerts_test::Shown();
        ASSERT_EQ(shown.size(), alertsBefore + 1);
        EXPECT_EQ(shown.back().alertType, kAlertStopAlert);
        EXPECT_EQ(shown.back().message, SollaryString(16302, 3));
        EXPECT_EQ(shown.back().explanation, "");
        // The guard is released: another process could claim the scanner.
        const int fd = open(LockPath().c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
        close(fd);
        EXPECT_FALSE(FrameworkLoaded());
    }

    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
};

TEST_F(MissingFrameworkTest, MissingThenSymbolLessThenUsableFramework)
{
    InstallFramework(nullptr);
    ExpectRefusedWithMissingFrameworkAlert(0);
    ExpectRefusedWithMissingFrameworkAlert(1);

    InstallFramework(KORVEX_NOSYMBOL_FRAMEWORK);
    ExpectRefusedWithMissingFrameworkAlert(2);
    ExpectRefusedWithMissingFrameworkAlert(3);

    // Nothing of the failed opens lingers: a usable framework in its place opens.
    InstallFramework(KORVEX_TEST_FRAMEWORK);
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    KorvexTestProbe probe;
    EXPECT_EQ(DSM_Entry(&m_app, &m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe),
              TWRC_SUCCESS);
    EXPECT_STREQ(probe.handler, "CapabilityGet");
    EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source),
              TWRC_SUCCESS);
    EXPECT_EQ(alerts_test::Shown().size(), 4u);
}

} // namespace
