// The source controller's notifications reaching the client through the whole path: our Data
// Source Manager, Sollary's DS_Entry, the framework's protocol manager and operation handlers,
// with a test double of the source controller in the test framework (IopTestDouble.cpp).
#include "framework/twain/CIop.h"
#include "framework/twain/tests/NotifyTestScript.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Bundles found by identifier stay known to the process: one root per program.
const fs::path& Root()
{
    // The root is a static declared before the path, because the lambda that fills the path uses
    // it. Both are set up on the first call and the copies then serve all the tests.
    static testsupport::TempRoot root;
    static const fs::path path = [] {
        const fs::path sources = root.root() / "Library/Image Capture/TWAIN Data Sources";
        const fs::path frameworks = root.root() / "Library/Frameworks";
        fs::create_directories(sources);
        fs::create_directories(frameworks);
        fs::copy(SOLLARY_BUNDLE, sources / "Sollary.ds", fs::copy_options::recursive);
        // The framework is installed as Korvex.framework, whatever the name of the directory it is
        // copied from.
        fs::copy(KORVEX_STATES_FRAMEWORK, frameworks / "Korvex.framework",
                 fs::copy_options::recursive);
        return root.root();
    }();
    return path;
}

// The callback is a plain function with no context of its own, so what it sees is kept in globals.
std::vector<TW_UINT16> sCallbackMessages;
int32_t sCallbackMessagesSeenBy = 0;

TW_UINT16 ClientCallback(pTW_IDENTITY origin, pTW_IDENTITY, TW_UINT32 DG, TW_UINT16 DAT,
                         TW_UINT16 MSG, TW_MEMREF)
{
    EXPECT_EQ(DG, DG_CONTROL);
    EXPECT_EQ(DAT, DAT_NULL);
    // Counts the messages that name the source as their origin. A test compares this with the
    // number of messages received.
    if (origin && TwString(origin->ProductName) == "Velmora 5710K")
        ++sCallbackMessagesSeenBy;
    sCallbackMessages.push_back(MSG);
    return TWRC_SUCCESS;
}

struct Progress {
    UInt32 done, total;
};
std::vector<Progress> sProgress;
// The pointers are kept as they came, so a test can check that the very address raised reaches the
// procedure.
std::vector<void*> sCancelChecks;
std::vector<EventRecord*> sDefaultEvents;

void ProgressProc(UInt32 done, UInt32 total) { sProgress.push_back({done, total}); }
void CheckCancelProc(void* command) { sCancelChecks.push_back(command); }
void DefaultEventProc(EventRecord* event) { sDefaultEvents.push_back(event); }

// Runs each test with the manager and the source open, in state 4, and closes both afterwards. The
// helpers wrap the calls a client would make.
class NotificationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root();
        // The records are globals and would still hold the previous test's messages.
        sCallbackMessages.clear();
        sCallbackMessagesSeenBy = 0;
        sProgress.clear();
        sCancelChecks.clear();
        sDefaultEvents.clear();
        SetTwString(m_app.ProductName, "Notification Test");
        m_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
        m_app.ProtocolMinor = TWON_PROTOCOLMINOR;
        m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
        // The manager has to be open before a source can be opened through it.
        ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr),
                  TWRC_SUCCESS);
        SetTwString(m_source.ProductName, "Velmora 5710K");
        ASSERT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source),
                  TWRC_SUCCESS);
    }
    void TearDown() override
    {
        // The source closes from state 4 only; an enabled one is disabled first.
        TW_USERINTERFACE ui{};
        // The result is not checked, because a test that never enabled the source has nothing to
        // disable.
        Source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        // Closing runs in the reverse order of opening: the source first, then the manager.
        EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source),
                  TWRC_SUCCESS);
        EXPECT_EQ(DSM_Entry(&m_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr),
                  TWRC_SUCCESS);
    }

    TW_UINT16 Source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data)
    {
        return DSM_Entry(&m_app, &m_source, DG, DAT, MSG, data);
    }
    // Must come before the source is enabled if the callback is to receive the messages raised
    // during that call. A failed ASSERT here leaves this helper only, and the test itself goes on.
    void RegisterCallback()
    {
        TW_CALLBACK callback{};
        callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&ClientCallback);
        ASSERT_EQ(Source(DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback),
                  TWRC_SUCCESS);
    }
    void EnableWithoutInterface()
    {
        TW_USERINTERFACE ui{};
        // Without the interface the enable itself leads to the transfer-ready and close messages,
        // with no user action.
        ui.ShowUI = 0;
        ASSERT_EQ(Source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    }
    // One event call: the result and the message handed out.
    std::pair<TW_UINT16, TW_UINT16> Poll(EventRecord* event)
    {
        TW_EVENT twEvent{};
        twEvent.pEvent = event;
        // A value that is no expected message, so a source that leaves the field unwritten fails
        // the comparison with MSG_NULL.
        twEvent.TWMessage = 0xEEEE;
        const TW_UINT16 rc = Source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &twEvent);
        return {rc, twEvent.TWMessage};
    }
    // The script is passed by reference because the controller double writes stateAfter into it
    // during the call.
    std::pair<TW_UINT16, TW_UINT16> Raise(NotifyTestScript& script)
    {
        EventRecord event = ScriptEvent(script);
        return Poll(&event);
    }

    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
};

using Answer = std::pair<TW_UINT16, TW_UINT16>;
// Differs from TWRC_DSEVENT with MSG_NULL, which means that the driver took the event but has no
// message for the client.
const Answer kNothing{TWRC_NOTDSEVENT, MSG_NULL};

TEST_F(NotificationTest, CallbackClientGetsBothMessagesInOrder)
{
    RegisterCallback();
    EnableWithoutInterface();
    // Both messages have arrived before the first event call.
    EXPECT_EQ(sCallbackMessages, (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));
    EXPECT_EQ(sCallbackMessagesSeenBy, 2) << "sent with the source's identity";
    // Once: its event calls hand out nothing more.
    EXPECT_EQ(Poll(nullptr), kNothing);
    // Raised for its stateAfter alone, which lets the test read the state inside the framework.
    NotifyTestScript look{'NONE'};
    Raise(look);
    EXPECT_EQ(look.stateAfter, 6) << "enabled (5), then the transfer-ready";
}

TEST_F(NotificationTest, PollingClientGetsOneMessagePerEventCall)
{
    EnableWithoutInterface();
    EXPECT_TRUE(sCallbackMessages.empty());
    EventRecord click{};
    click.what = mouseDown;
    // A mouse click is not the driver's own event, yet the answer is TWRC_DSEVENT because a
    // message was waiting to be handed out.
    EXPECT_EQ(Poll(&click), Answer(TWRC_DSEVENT, MSG_XFERREADY));
    // The close request follows the last transfer: not while one is ready.
    EXPECT_EQ(Poll(nullptr), kNothing);
    // Resetting the pending transfers ends the one that was ready, which lets the held close
    // request through on the next event call.
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Source(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(Poll(nullptr), Answer(TWRC_DSEVENT, MSG_CLOSEDSREQ));
    EXPECT_EQ(Poll(&click), kNothing);
    EXPECT_EQ(Poll(nullptr), kNothing);

    // A transfer ready raised while the driver handles its own event puts the state at 6.
    NotifyTestScript scan{'SCAN'};
    // The message is handed out by the same event call that raised it.
    EXPECT_EQ(Raise(scan), Answer(TWRC_DSEVENT, MSG_XFERREADY));
    EXPECT_EQ(scan.stateAfter, 6);
    NotifyTestScript nothing{'NONE'};
    EXPECT_EQ(Raise(nothing), Answer(TWRC_DSEVENT, MSG_NULL)) << "the driver's event, no message";
}

TEST_F(NotificationTest, CloseWithAnExitRecordMovesTheStateWithoutCallback)
{
    RegisterCallback();
    struct Case {
        UInt8 xferRunning;
        SInt16 error;
        UInt8 multiSend;
        int32_t state;
        bool callback;
    };
    // The flags decide, not the error: -128 leads to state 4 without a flag and to 8 with
    // xferRunning. multiSend leads to 9. The last row goes from 9 back to 8, so the result does
    // not depend on the state left by the row before.
    const Case cases[] = {
        {0, -128, 0, 4, true}, // neither flag: the client is asked to close, by its callback
        {1, -128, 0, 8, false},
        {0, -108, 1, 9, false},
        {1, 0, 0, 8, false},
    };
    for (const Case& c : cases) {
        // Each row counts its own callbacks from zero.
        sCallbackMessages.clear();
        SExitDriverInfo exit{c.xferRunning, c.error, c.multiSend};
        NotifyTestScript close{'CLOS', &exit};
        // Without the callback the request waits for the event call.
        EXPECT_EQ(Raise(close), Answer(TWRC_DSEVENT, c.callback ? MSG_NULL : MSG_CLOSEDSREQ));
        EXPECT_EQ(close.stateAfter, c.state) << c.error;
        EXPECT_EQ(sCallbackMessages.size(), c.callback ? 1u : 0u) << c.error;
        // The request was delivered once, by either way, and must not come again.
        EXPECT_EQ(Poll(nullptr), kNothing);
    }
}

TEST_F(NotificationTest, PrivateProceduresAreTakenAndCalled)
{
    NotifyTestScript early{'PROG'};
    // The progress data is two 32-bit words, done and then total.
    UInt32 words[2] = {10, 100};
    early.data = words;
    Raise(early); // nobody registered: nothing happens
    EXPECT_TRUE(sProgress.empty());

    // The message number selects the procedure: 0x8001 progress, 0x8002 the cancel check, 0x8003
    // the default event. The procedure's address is itself the data pointer, not a pointer to a
    // record.
    EXPECT_EQ(Source(DG_CONTROL, 0x8001, 0x8001, reinterpret_cast<void*>(&ProgressProc)),
              TWRC_SUCCESS);
    EXPECT_EQ(Source(DG_CONTROL, 0x8001, 0x8002, reinterpret_cast<void*>(&CheckCancelProc)),
              TWRC_SUCCESS);
    EXPECT_EQ(Source(DG_CONTROL, 0x8001, 0x8003, reinterpret_cast<void*>(&DefaultEventProc)),
              TWRC_SUCCESS);

    // Changed from 10, so a value left over from the early notification could not pass for this
    // one.
    words[0] = 40;
    NotifyTestScript progress{'PROG', words};
    EXPECT_EQ(Raise(progress), Answer(TWRC_DSEVENT, MSG_NULL));
    int command = 0;
    NotifyTestScript cancel{'CNCL', &command};
    Raise(cancel);
    EventRecord unclaimed{};
    unclaimed.what = keyDown;
    NotifyTestScript event{'DEVT', &unclaimed};
    Raise(event);
    ASSERT_EQ(sProgress.size(), 1u);
    EXPECT_EQ(sProgress[0].done, 40u);
    EXPECT_EQ(sProgress[0].total, 100u);
    EXPECT_EQ(sCancelChecks, std::vector<void*>{&command});
    EXPECT_EQ(sDefaultEvents, std::vector<EventRecord*>{&unclaimed});

    // A null procedure unregisters; the answer is success in any state.
    EXPECT_EQ(Source(DG_CONTROL, 0x8001, 0x8001, nullptr), TWRC_SUCCESS);
    // The same script is raised again, and the count staying at 1 shows that the procedure is
    // gone.
    Raise(progress);
    EXPECT_EQ(sProgress.size(), 1u);
    // Enabling leaves state 4, so the next unregistration is tried in a later state.
    EnableWithoutInterface();
    EXPECT_EQ(Source(DG_CONTROL, 0x8001, 0x8002, nullptr), TWRC_SUCCESS);
    Raise(cancel);
    EXPECT_EQ(sCancelChecks.size(), 1u);
}

} // namespace
