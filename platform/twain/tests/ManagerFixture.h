// The manager as an application sees it: an identity with the manager open, a source opened
// through it, both closed again at the end of the test.
#pragma once

#include "TestSourcesRoot.h"

#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace twaintest {

// The two flags record what is open and steer TearDown. A test that closes the source or the
// manager through Call must clear the flag itself.
class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTwString(m_app.ProductName, "DSM Test");
        m_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
        m_app.ProtocolMinor = TWON_PROTOCOLMINOR;
        m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
    }
    // The source is closed before the manager, which would otherwise refuse. The answer to
    // MSG_CLOSEDS is not checked, but a source left open makes the manager's close fail.
    void TearDown() override
    {
        if (m_sourceOpen)
            Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        if (m_managerOpen) {
            EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
        }
    }

    void Install(std::initializer_list<const char*> names)
    {
        twaintest::InstallSources(m_root, TWAIN_TEST_SOURCES_DIR, names);
    }
    TW_UINT16 Call(pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
    {
        return DSM_Entry(&m_app, dest, DG, DAT, MSG, data);
    }
    // ASSERT leaves just this function, so a test runs on after a failure here. The flag is set
    // last and stays false in that case.
    void OpenManager()
    {
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
        ASSERT_NE(m_app.Id, 0u);
        m_managerOpen = true;
    }
    // Reading resets the code, so a second call in a row gives TWCC_SUCCESS. The 0xFFFF start
    // value exposes a status that was not written.
    TW_UINT16 ManagerCondition()
    {
        TW_STATUS status{0xFFFF, 0};
        EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    // The source is looked up by product name alone, the rest of the record being blank. A failed
    // open also clears m_sourceOpen.
    TW_UINT16 OpenSource(const char* name)
    {
        m_source = TW_IDENTITY{};
        SetTwString(m_source.ProductName, name);
        const TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source);
        m_sourceOpen = rc == TWRC_SUCCESS;
        return rc;
    }
    // Follows the enumeration until it stops answering TWRC_SUCCESS. Any ending but TWRC_ENDOFLIST
    // fails the test, and the names found so far are still returned.
    std::vector<std::string> List()
    {
        std::vector<std::string> names;
        TW_IDENTITY identity{};
        TW_UINT16 rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
        while (rc == TWRC_SUCCESS) {
            names.push_back(TwString(identity.ProductName));
            rc = Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
        }
        EXPECT_EQ(rc, TWRC_ENDOFLIST);
        return names;
    }

    testsupport::TempRoot m_root;
    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
    bool m_managerOpen = false;
    bool m_sourceOpen = false;
};

} // namespace twaintest
