// The manager's condition code as an outside application reads it: per application, set by
// every operation the manager answers, readable from state 2 on.
#include "ManagerFixture.h"

#include <functional>

namespace {

using twaintest::ManagerTest;

// One line of a scripted session: an operation, the return code it must give and the condition it
// must leave behind.
struct Step {
    const char* what;
    std::function<TW_UINT16()> call;
    TW_UINT16 rc;
    TW_UINT16 condition; // the manager's status right after
};

// Adds a table-driven runner and two short forms of Call. The records the steps use are members,
// so they live on from one step to the next.
class ManagerConditionTest : public ManagerTest {
protected:
    // Runs the steps in order against one manager, so each starts in the state the previous one
    // left. Reading the condition resets it, so a step's code cannot be left over from the step
    // before. The checks do not stop the run; the trace names the step that failed.
    void Run(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            EXPECT_EQ(step.call(), step.rc);
            EXPECT_EQ(ManagerCondition(), step.condition);
        }
    }
    // A null destination addresses the manager itself.
    TW_UINT16 Manager(TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
    {
        return Call(nullptr, DG_CONTROL, DAT, MSG, data);
    }
    // Goes to the source last opened through OpenSource, so that step has to come first.
    TW_UINT16 Source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, TW_MEMREF data)
    {
        return Call(&m_source, DG, DAT, MSG, data);
    }
    // Receives the identities from the enumeration and also carries the unknown name for the open
    // that must fail. Its contents are not checked.
    TW_IDENTITY m_scratch{};
    TW_USERINTERFACE m_ui{0, 0, nullptr};
    TW_PENDINGXFERS m_pending{};
};

// Takes one application from state 2 up to state 6 and back down. Steps that merely return
// TWRC_SUCCESS call nothing; their purpose is the status read that Run makes afterwards.
TEST_F(ManagerConditionTest, EveryOperationTheManagerAnswersSetsTheCondition)
{
    Install({"TestSource"});
    // The manager is opened and closed by steps here and not by OpenManager, so m_managerOpen
    // stays false until the closing step sets it.
    Run({
        // State 2: the manager answers its status before MSG_OPENDSM.
        {"status in state 2", [&] { return TWRC_SUCCESS; }, TWRC_SUCCESS, TWCC_SUCCESS},
        {"enumerate in state 2", [&] { return Manager(DAT_IDENTITY, MSG_GETFIRST, &m_scratch); },
         TWRC_FAILURE, TWCC_SEQERROR},
        {"status read clears it", [&] { return TWRC_SUCCESS; }, TWRC_SUCCESS, TWCC_SUCCESS},
        {"close before open", [&] { return Manager(DAT_PARENT, MSG_CLOSEDSM, nullptr); },
         TWRC_FAILURE, TWCC_SEQERROR},
        {"open the manager", [&] { return Manager(DAT_PARENT, MSG_OPENDSM, nullptr); },
         TWRC_SUCCESS, TWCC_SUCCESS},
        // State 3.
        {"open unknown source",
         [&] {
             SetTwString(m_scratch.ProductName, "No Such Source");
             return Manager(DAT_IDENTITY, MSG_OPENDS, &m_scratch);
         },
         TWRC_FAILURE, TWCC_NODS},
        {"enumerate", [&] { return Manager(DAT_IDENTITY, MSG_GETFIRST, &m_scratch); },
         TWRC_SUCCESS, TWCC_SUCCESS},
        {"status with no record", [&] { return Manager(DAT_STATUS, MSG_GET, nullptr); },
         TWRC_FAILURE, TWCC_BADVALUE},
        {"open the source", [&] { return OpenSource("Velmora Test Source"); }, TWRC_SUCCESS,
         TWCC_SUCCESS},
        {"open it twice",
         [&] {
             // A record of its own keeps the refused open from touching m_source, which the later
             // steps send to.
             TW_IDENTITY again{};
             SetTwString(again.ProductName, "Velmora Test Source");
             return Manager(DAT_IDENTITY, MSG_OPENDS, &again);
         },
         TWRC_FAILURE, TWCC_MAXCONNECTIONS},
        // State 4: the source answers; enabling it raises notifications nobody registered for,
        // which fail inside the source's own call and stay with the source.
        {"enable", [&] { return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui); },
         TWRC_SUCCESS, TWCC_SUCCESS},
        // State 6: the source refuses to close, and stays open in its state.
        {"close in state 6", [&] { return Manager(DAT_IDENTITY, MSG_CLOSEDS, &m_source); },
         TWRC_FAILURE, TWCC_SEQERROR},
        {"still in state 6",
         [&] { return Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending); },
         TWRC_SUCCESS, TWCC_SUCCESS},
        {"disable", [&] { return Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui); },
         TWRC_SUCCESS, TWCC_SUCCESS},
        {"close in state 4",
         [&] {
             const TW_UINT16 rc = Manager(DAT_IDENTITY, MSG_CLOSEDS, &m_source);
             // The flag follows the actual answer: if the close is refused, TearDown tries again.
             m_sourceOpen = rc != TWRC_SUCCESS;
             return rc;
         },
         TWRC_SUCCESS, TWCC_SUCCESS},
        {"closed source", [&] { return Manager(DAT_IDENTITY, MSG_CLOSEDS, &m_source); },
         TWRC_FAILURE, TWCC_BADDEST},
        {"close the manager",
         [&] {
             const TW_UINT16 rc = Manager(DAT_PARENT, MSG_CLOSEDSM, nullptr);
             // Set to true only when the close failed, which leaves the manager for TearDown to
             // close.
             m_managerOpen = rc != TWRC_SUCCESS;
             return rc;
         },
         TWRC_SUCCESS, TWCC_SUCCESS},
        {"state 2 again", [&] { return Manager(DAT_IDENTITY, MSG_GETFIRST, &m_scratch); },
         TWRC_FAILURE, TWCC_SEQERROR},
    });
}

// Two identities use the same manager in turn. The second calls DSM_Entry directly, because the
// fixture's Call sends as m_app.
TEST_F(ManagerConditionTest, OneApplicationNeverReadsOrClearsAnothersCondition)
{
    Install({"TestSource"});
    OpenManager();
    TW_IDENTITY other{};
    SetTwString(other.ProductName, "Other Application");
    other.ProtocolMajor = TWON_PROTOCOLMAJOR;
    // The counterpart of ManagerCondition for the second application. It starts from 0xFFFF, so a
    // status that was not written would be noticed, and reading resets the code here too.
    auto OtherStatus = [&] {
        TW_STATUS status{0xFFFF, 0};
        EXPECT_EQ(DSM_Entry(&other, nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status),
                  TWRC_SUCCESS);
        return status.ConditionCode;
    };

    // In state 2, the other application's failure is its own.
    TW_IDENTITY scratch{};
    // The other application has not opened the manager, though m_app has: the state is kept for
    // each application, and this one is still in state 2.
    EXPECT_EQ(DSM_Entry(&other, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &scratch),
              TWRC_FAILURE);
    // This failure falls between the other application's failure and its status read, so a single
    // shared code would show up as TWCC_NODS below.
    EXPECT_EQ(OpenSource("No Such Source"), TWRC_FAILURE);
    EXPECT_EQ(OtherStatus(), TWCC_SEQERROR);
    EXPECT_EQ(ManagerCondition(), TWCC_NODS);

    // Both open: each keeps its own.
    ASSERT_EQ(DSM_Entry(&other, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr),
              TWRC_SUCCESS);
    EXPECT_EQ(OpenSource("No Such Source"), TWRC_FAILURE);
    EXPECT_EQ(DSM_Entry(&other, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr),
              TWRC_FAILURE);
    // The first read returns m_app's code and resets it, and the second proves the reset. The
    // other application's code must survive both reads.
    EXPECT_EQ(ManagerCondition(), TWCC_NODS);
    EXPECT_EQ(ManagerCondition(), TWCC_SUCCESS);
    EXPECT_EQ(OtherStatus(), TWCC_SEQERROR);
    EXPECT_EQ(OtherStatus(), TWCC_SUCCESS);

    // A source another application holds is refused, and only the asker hears why.
    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);
    // The name is right and the source works. The open is refused because m_app holds it.
    TW_IDENTITY theirs{};
    SetTwString(theirs.ProductName, "Velmora Test Source");
    EXPECT_EQ(DSM_Entry(&other, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &theirs),
              TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_SUCCESS);
    EXPECT_EQ(OtherStatus(), TWCC_MAXCONNECTIONS);
    // Nor may it send to the source the first application opened.
    TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
    // m_source is a valid, open identity, but it was opened by m_app. The manager must look at who
    // is asking as well as at the destination's Id.
    EXPECT_EQ(DSM_Entry(&other, &m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap),
              TWRC_FAILURE);
    EXPECT_EQ(OtherStatus(), TWCC_BADDEST);
    EXPECT_EQ(ManagerCondition(), TWCC_SUCCESS);

    // The other application may close although a source is open, because that source is m_app's.
    EXPECT_EQ(DSM_Entry(&other, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr),
              TWRC_SUCCESS);
    // The status can still be read after the close, as the application is then back in state 2.
    EXPECT_EQ(OtherStatus(), TWCC_SUCCESS);
}

// The session runs to its end without reading the condition in between, so a code left by the
// undelivered notifications could reach the final check.
TEST_F(ManagerConditionTest, AFailedNotificationLeavesNoStaleConditionForTheApplication)
{
    Install({"TestSource"});
    OpenManager();
    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);
    // No callback registered: both notifications the enable raises fail to be delivered.
    ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &m_ui), TWRC_SUCCESS);
    // Enabling left an image ready, so the transfer is reset and the source disabled before it is
    // closed.
    ASSERT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &m_pending), TWRC_SUCCESS);
    ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &m_ui), TWRC_SUCCESS);
    EXPECT_EQ(Manager(DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    m_sourceOpen = false;
    EXPECT_EQ(ManagerCondition(), TWCC_SUCCESS);
}

} // namespace
