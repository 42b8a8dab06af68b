/*
 * Drives the data source manager through DSM_Entry against small source bundles installed in a
 * temporary root. The tests cover listing and opening sources, broken ones included, as well as
 * notifications, a memory transfer and calls made out of order. Each installs its bundles before
 * opening the manager, mostly through the fixture, whose TearDown closes whatever its two flags
 * say is still open. A test that closes something itself must therefore clear the matching flag.
 * Failures are checked in pairs: the return code first, then the manager's condition code, which
 * reading resets.
 */
#include "SyntheticImage.h"
#include "ManagerFixture.h"
#include "TestSourcesRoot.h"

#include "platform/core/MacMemory.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using twaintest::ManagerTest;

// Carries data both ways between a test and RecordingCallback, which finds it through the
// callback's RefCon. It must outlive the calls that can raise notifications, and app must be set
// when closeInside is true.
struct Received {
    std::vector<TW_UINT16> messages;
    std::string from;
    TW_UINT32 toId = 0;
    bool closeInside = false;
    TW_UINT16 closeInsideResult = 0;
    TW_IDENTITY* app = nullptr;
};
Received* gReceived = nullptr;

// For a notification the roles are reversed: origin is the source and dest the application. data
// is the RefCon given at registration, which is how the callback reaches its test's record without
// a global.
TW_UINT16 RecordingCallback(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 DG, TW_UINT16 DAT,
                            TW_UINT16 MSG, TW_MEMREF data)
{
    Received* received = static_cast<Received*>(data);
    received->messages.push_back(MSG);
    received->from = TwString(origin->ProductName);
    received->toId = dest->Id;
    if (received->closeInside) {
        // The close works on a copy, so whatever the manager writes to the identity does not touch
        // the origin record it passed in.
        TW_IDENTITY source = *origin;
        received->closeInsideResult =
            DSM_Entry(received->app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    }
    return TWRC_SUCCESS;
}

// Five bundles go in and two come out. GarbageAfterOpen is listed because it still gives a proper
// identity and fails only later, when it is opened.
TEST_F(ManagerTest, ListsSoundSourcesInNameOrderAndSkipsBrokenBundles)
{
    Install({"TestSource", "NoEntry", "NoExecutable", "Garbage", "GarbageAfterOpen"});
    OpenManager();
    EXPECT_EQ(List(), (std::vector<std::string>{"Garbage After Open", "Velmora Test Source"}));

    // With no source opened yet, the default is the first in name order.
    TW_IDENTITY identity{};
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity), TWRC_SUCCESS);
    EXPECT_EQ(TwString(identity.ProductName), "Garbage After Open");
    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);
    EXPECT_EQ(TwString(m_source.Manufacturer), "Velmora Project");
    // OpenSource blanks the record before the call, so a nonzero Id must have come from opening
    // the source.
    EXPECT_NE(m_source.Id, 0u);
    EXPECT_NE(m_source.Id, m_app.Id);
    // The source opened last becomes the default.
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &identity), TWRC_SUCCESS);
    EXPECT_EQ(TwString(identity.ProductName), "Velmora Test Source");
}

// Each broken bundle is tried alone, so that no working source can hide its failure. The loop
// opens and closes the manager itself for every case.
TEST_F(ManagerTest, BrokenSourcesAnswerFailureWithConditionCode)
{
    struct Case {
        const char* bundle;
        TW_UINT16 condition;
    };
    for (const Case& c : {Case{"NoEntry", TWCC_NODS}, Case{"NoExecutable", TWCC_NODS},
                          Case{"Garbage", TWCC_BUMMER}}) {
        SCOPED_TRACE(c.bundle);
        // Declared inside the loop, so each turn gets a root of its own holding just this bundle.
        testsupport::TempRoot root;
        twaintest::InstallSources(root, TWAIN_TEST_SOURCES_DIR, {c.bundle});
        OpenManager();
        TW_IDENTITY identity{};
        // Enumerating and opening must both give the bundle's own reason: TWCC_BUMMER for Garbage,
        // TWCC_NODS for the other two.
        EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_FAILURE);
        EXPECT_EQ(ManagerCondition(), c.condition);
        EXPECT_EQ(OpenSource(c.bundle), TWRC_FAILURE);
        EXPECT_EQ(ManagerCondition(), c.condition);
        // The default is different: with no usable source there is none to name, so even Garbage
        // ends in TWCC_NODS here.
        EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &identity),
                  TWRC_FAILURE);
        EXPECT_EQ(ManagerCondition(), TWCC_NODS);
        ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
        // The next turn opens the manager again, and after the last one TearDown must not close it
        // a second time.
        m_managerOpen = false;
    }
}

// The source passes the listing and breaks at MSG_OPENDS. The successful close at the end is the
// proof that it was let go, because the manager refuses to close while a source is open.
TEST_F(ManagerTest, SourceAnsweringNonsenseAfterItsIdentityFailsToOpenAndIsUnloaded)
{
    Install({"GarbageAfterOpen"});
    OpenManager();
    EXPECT_EQ(OpenSource("Garbage After Open"), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BUMMER);
    // Nothing stays open: the manager closes.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
    m_managerOpen = false;
}

// This source opens properly and misbehaves afterwards. The manager must turn its answers into
// TWRC_FAILURE for capability, status and user interface calls alike, so the application gets a
// return code it knows.
TEST_F(ManagerTest, NonsenseAnswersOfAnOpenSourceBecomeFailures)
{
    Install({"GarbageWhenOpen"});
    OpenManager();
    ASSERT_EQ(OpenSource("Garbage When Open"), TWRC_SUCCESS);
    TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BUMMER);
    TW_STATUS status{};
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    TW_USERINTERFACE ui{0, 0, nullptr};
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BUMMER);
}

// Walks one whole session: register, enable, read the image description, fetch it strip by strip,
// end the transfer and disable. The order matters, as the source must be enabled before it has an
// image to describe.
TEST_F(ManagerTest, EnableRaisesBothNotificationsThroughTheCallbackAndTheImageFollows)
{
    Install({"TestSource"});
    OpenManager();
    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);

    Received received;
    gReceived = &received;
    TW_CALLBACK callback{};
    // The record holds plain data fields, so both the function and the address of received are
    // cast to fit. The address comes back as the callback's data argument.
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&RecordingCallback);
    callback.RefCon = reinterpret_cast<TW_UINTPTR>(&received);
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback),
              TWRC_SUCCESS);

    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    // Both arrived inside the enable call, in the order the source sent them.
    EXPECT_EQ(received.messages, (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));
    EXPECT_EQ(received.from, "Velmora Test Source");
    // The notification is addressed to the application by the Id it got when it opened the
    // manager.
    EXPECT_EQ(received.toId, m_app.Id);

    TW_IMAGEINFO info{};
    ASSERT_EQ(Call(&m_source, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    ASSERT_EQ(info.ImageWidth, 150);
    ASSERT_EQ(info.ImageLength, 225);
    ASSERT_EQ(info.BitsPerPixel, 24);

    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    std::vector<uint8_t> buffer(setup.Preferred);
    // Rows are packed without padding: 150 pixels of 3 bytes make 450 bytes a row, and 225 rows
    // make 101250.
    std::vector<uint8_t> image(size_t(info.ImageWidth) * 3 * info.ImageLength);
    TW_UINT16 rc;
    // TWRC_SUCCESS means that more strips follow and TWRC_XFERDONE that this was the last. Both
    // deliver rows, so the copy comes before the loop test.
    do {
        TW_IMAGEMEMXFER xfer{};
        // The application owns the buffer and passes it as a plain pointer. The record is rebuilt
        // each turn, so nothing from the previous strip is carried over.
        xfer.Memory = TW_MEMORY{TWMF_APPOWNS | TWMF_POINTER, TW_UINT32(buffer.size()),
                                buffer.data()};
        rc = Call(&m_source, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        ASSERT_TRUE(rc == TWRC_SUCCESS || rc == TWRC_XFERDONE) << rc;
        // YOffset places the strip in the image: with 450 bytes a row, a strip at row 64 starts at
        // byte 28800.
        for (TW_UINT32 r = 0; r < xfer.Rows; ++r)
            std::memcpy(image.data() + (xfer.YOffset + r) * xfer.BytesPerRow,
                        buffer.data() + r * xfer.BytesPerRow, xfer.BytesPerRow);
    } while (rc == TWRC_SUCCESS);
    // Samples the corners, edges and middle. Pixel (75, 100) starts at (100 * 150 + 75) * 3 =
    // 45225, and the shift by 8 brings the expected sample down to the 8 bits transferred.
    for (uint32_t y : {0u, 100u, 224u})
        for (uint32_t x : {0u, 75u, 149u})
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(image[(size_t(y) * 150 + x) * 3 + c],
                          synthetic::Sample(c, x, y, 150, 225) >> 8);

    // Ending the transfer reports how many images are left. With none left the source can be
    // disabled.
    TW_PENDINGXFERS pending{};
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending), TWRC_SUCCESS);
    EXPECT_EQ(pending.Count, 0);
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    gReceived = nullptr;
}

// Without a callback the application has to poll, and the notifications must come out in the order
// they were raised.
TEST_F(ManagerTest, WithoutACallbackTheNotificationsWaitForTheEventCall)
{
    Install({"TestSource"});
    OpenManager();
    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);
    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    std::vector<TW_UINT16> messages;
    // Four polls for two expected messages: the two spare ones show that nothing is repeated or
    // added.
    for (int i = 0; i < 4; ++i) {
        TW_EVENT event{nullptr, MSG_NULL};
        const TW_UINT16 rc = Call(&m_source, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (rc == TWRC_DSEVENT && event.TWMessage != MSG_NULL)
            messages.push_back(event.TWMessage);
    }
    EXPECT_EQ(messages, (std::vector<TW_UINT16>{MSG_XFERREADY, MSG_CLOSEDSREQ}));
    TW_PENDINGXFERS pending{};
    // The announced image was not fetched, so the transfer is dropped with MSG_RESET before the
    // source is disabled.
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

// The callback asks for MSG_CLOSEDS while the source is still inside MSG_ENABLEDS. Closing it then
// would take away code that is still running, so the manager must refuse.
TEST_F(ManagerTest, ASourceIsNotClosedWhileItRunsAnOperation)
{
    Install({"TestSource"});
    OpenManager();
    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);
    Received received;
    received.closeInside = true;
    received.app = &m_app;
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&RecordingCallback);
    callback.RefCon = reinterpret_cast<TW_UINTPTR>(&received);
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback),
              TWRC_SUCCESS);
    TW_USERINTERFACE ui{0, 0, nullptr};
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui), TWRC_SUCCESS);
    EXPECT_EQ(received.closeInsideResult, TWRC_FAILURE);
    // The refusal's condition outlasts the enable call around it, although that call succeeded.
    EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
    TW_PENDINGXFERS pending{};
    // That the source still answers the reset and the disable shows that the refused close left it
    // open.
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
}

TEST_F(ManagerTest, OperationsOutOfSequenceOrToUnknownSourcesFail)
{
    Install({"TestSource"});
    // Before the manager is open.
    TW_IDENTITY identity{};
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_FAILURE);
    OpenManager();
    // The application already has the manager open, so a second MSG_OPENDSM is out of sequence.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
    // MSG_GETNEXT has nothing to continue until MSG_GETFIRST has started the enumeration.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
    EXPECT_EQ(OpenSource("No Such Source"), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_NODS);

    // A source that is known but not open is no destination, for its status or anything else.
    ASSERT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_SUCCESS);
    // The 0xFFFF is a marker: it must still be there after the failed call, which shows that the
    // record was not written.
    TW_STATUS status{0xFFFF, 0};
    EXPECT_EQ(Call(&identity, DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    EXPECT_EQ(status.ConditionCode, 0xFFFF);
    EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
    TW_CAPABILITY cap{ICAP_XRESOLUTION, TWON_DONTCARE16, nullptr};
    EXPECT_EQ(Call(&identity, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
    // A capability is a matter for a source, so a null destination is refused just like an
    // unopened one.
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);

    ASSERT_EQ(OpenSource("Velmora Test Source"), TWRC_SUCCESS);
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_SEQERROR);
    // Opening it a second time is refused.
    TW_IDENTITY again{};
    // A separate record is used so that the refused open cannot disturb m_source, which is still
    // needed below.
    SetTwString(again.ProductName, "Velmora Test Source");
    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &again), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_MAXCONNECTIONS);

    // Capabilities reach the source; containers are handles the application disposes of.
    ASSERT_EQ(Call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_SUCCESS);
    EXPECT_EQ(cap.ConType, TWON_RANGE);
    ASSERT_TRUE(IsValidHandle(cap.hContainer));
    DisposeHandle(cap.hContainer);

    EXPECT_EQ(Call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    m_sourceOpen = false;
    // m_source still carries the Id it had while open. That Id must stop working once the source
    // is closed.
    EXPECT_EQ(Call(&m_source, DG_CONTROL, DAT_CAPABILITY, MSG_GET, &cap), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
}

} // namespace
