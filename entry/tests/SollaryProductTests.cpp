// The staged Korvex through Sollary and the Data Source Manager: the framework loads and binds,
// and in a root where no scanner is plugged in the open-source operation fails cleanly with the
// source controller's one alert.
#include "SollaryTestRoot.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

namespace {

using namespace sollarytest;

TEST(SollaryProductTest, TheStagedFrameworkRefusesTheOpenWithoutAScanner)
{
    Root();
    InstallSollary();
    InstallFramework(KORVEX_FRAMEWORK);
    alerts_test::Reset();
    TW_IDENTITY app{};
    SetTwString(app.ProductName, "Product Test");
    app.ProtocolMajor = TWON_PROTOCOLMAJOR;
    app.ProtocolMinor = TWON_PROTOCOLMINOR;
    ASSERT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    TW_IDENTITY source{};
    SetTwString(source.ProductName, "Velmora 5710K");
    EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source),
              TWRC_FAILURE);
    EXPECT_EQ(alerts_test::Shown().size(), 1u) << "the framework loaded; its controller found no scanner";
    TW_STATUS status{};
    EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
    EXPECT_EQ(status.ConditionCode, TWCC_MAXCONNECTIONS);
    EXPECT_EQ(DSM_Entry(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
}

} // namespace
