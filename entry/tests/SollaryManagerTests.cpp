// Sollary through our Data Source Manager, with the test framework installed as Korvex: the
// identity and the closed-source status answered by the bundle, operations reaching the
// framework's table, and the scanner kept for one process at a time.
#include "HelperProcess.h"
#include "SollaryTestRoot.h"
#include "framework/twain/tests/KorvexTestProbe.h"
#include "platform/twain/DSM.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

using namespace sollarytest;

// SetUp opens the manager and TearDown closes it. Open and Close keep m_open in step, so a test
// that ends early does not leave the source and its claim behind for the next one.
class SollaryManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root();
        InstallSollary();
        InstallFramework(KORVEX_TEST_FRAMEWORK);
        alerts_test::Reset();
        SetTwString(m_app.ProductName, "Manager Test");
        SetTwString(m_app.Manufacturer, "Velmora Project");
        m_app.ProtocolMajor = TWON_PROTOCOLMAJOR;
        m_app.ProtocolMinor = TWON_PROTOCOLMINOR;
        m_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
        ASSERT_EQ(Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    }
    void TearDown() override
    {
        if (m_open)
            Close();
        EXPECT_EQ(Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
    }

    // The null destination addresses the manager itself, while Source below names the opened
    // source. This is why the two condition readers can give different answers.
    TW_UINT16 Manager(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data)
    {
        return DSM_Entry(&m_app, nullptr, DG, DAT, MSG, data);
    }
    TW_UINT16 Source(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data)
    {
        return DSM_Entry(&m_app, &m_source, DG, DAT, MSG, data);
    }
    TW_UINT16 Open()
    {
        // Starts from an empty record, so nothing written into it during an earlier open is sent
        // back; the product name alone picks the source.
        m_source = TW_IDENTITY{};
        SetTwString(m_source.ProductName, "Velmora 5710K");
        const TW_UINT16 rc = Manager(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source);
        m_open = rc == TWRC_SUCCESS;
        return rc;
    }
    void Close()
    {
        EXPECT_EQ(Manager(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
        m_open = false;
    }
    TW_UINT16 ManagerCondition()
    {
        TW_STATUS status{0xFFFF, 0};
        EXPECT_EQ(Manager(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        return status.ConditionCode;
    }
    // Reading uses the condition up: a second call gives TWCC_SUCCESS unless something failed in
    // between. It works only while the source is open.
    TW_UINT16 SourceCondition()
    {
        TW_STATUS status{0xFFFF, 0x1234};
        EXPECT_EQ(Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        EXPECT_EQ(status.Reserved, 0x1234);
        return status.ConditionCode;
    }
    // Whether another process could take the claim now.
    static bool LockFree()
    {
        // With no file there is no claim to conflict with. The file is opened but not created, so
        // the check leaves no trace.
        const int fd = open(LockPath().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return true;
        // A lock of this process on another open of the file conflicts just the same.
        const bool free = flock(fd, LOCK_EX | LOCK_NB) == 0;
        // Closing also drops the lock just taken, so asking does not itself block the next claim.
        close(fd);
        return free;
    }

    TW_IDENTITY m_app{};
    TW_IDENTITY m_source{};
    bool m_open = false;
};

TEST_F(SollaryManagerTest, IdentityIsTheBundlesOwnAndNeverLoadsTheFramework)
{
    TW_IDENTITY identity{};
    ASSERT_EQ(Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity), TWRC_SUCCESS);
    static_assert(sizeof(TW_IDENTITY) == 160);
    EXPECT_EQ(TwString(identity.ProductName), "Velmora 5710K");
    EXPECT_EQ(TwString(identity.Manufacturer), "TARVO");
    EXPECT_EQ(TwString(identity.ProductFamily), "Lumivast");
    EXPECT_EQ(identity.Version.MajorNum, 1);
    EXPECT_EQ(identity.Version.MinorNum, 2);
    EXPECT_EQ(identity.Version.Language, TWLG_ENG);
    EXPECT_EQ(identity.Version.Country, TWCY_USA);
    EXPECT_EQ(TwString(identity.Version.Info), "1.0.2");
    EXPECT_EQ(identity.ProtocolMajor, 1);
    EXPECT_EQ(identity.ProtocolMinor, 9);
    EXPECT_EQ(identity.SupportedGroups, DG_CONTROL | DG_IMAGE);
    EXPECT_FALSE(FrameworkLoaded());

    // A source that is not open has no status to give: the manager says so, and never loads it.
    m_source = identity;
    TW_STATUS status{0xFFFF, 0};
    EXPECT_EQ(Source(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_FAILURE);
    // The preset is still there: the manager failed without writing to the record, and its own
    // status gives the reason.
    EXPECT_EQ(status.ConditionCode, 0xFFFF);
    EXPECT_EQ(ManagerCondition(), TWCC_BADDEST);
    EXPECT_FALSE(FrameworkLoaded());

    // Open, the listing still shows the same identity.
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    EXPECT_TRUE(FrameworkLoaded());
    TW_IDENTITY listed{};
    ASSERT_EQ(Manager(DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &listed), TWRC_SUCCESS);
    EXPECT_EQ(TwString(listed.ProductName), "Velmora 5710K");
    EXPECT_EQ(listed.Version.MinorNum, 2);
    Close();
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(SollaryManagerTest, OperationsGoThroughTheFrameworksTable)
{
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    struct Row {
        TW_UINT32 DG;
        TW_UINT16 DAT;
        TW_UINT16 MSG;
        const char* handler;
    };
    // Each triplet must reach the handler named beside it, in both data groups. The last row uses
    // values from the custom range, which TWAIN starts at 0x8000.
    const Row rows[] = {
        {DG_CONTROL, DAT_CAPABILITY, MSG_GET, "CapabilityGet"},
        {DG_CONTROL, DAT_CAPABILITY, MSG_SET, "CapabilitySet"},
        {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, "ProcessEvent"},
        {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "PendingEndXfer"},
        {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "SetupMemGet"},
        {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "EnableSource"},
        {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "ImageInfoGet"},
        {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, "ImageLayoutReset"},
        {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "ImageMemXferGet"},
        {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "ImageFileXferGet"},
        {DG_CONTROL, 0x8001, 0x8003, "SetDefaultEventProc"},
    };
    for (const Row& row : rows) {
        KorvexTestProbe probe;
        EXPECT_EQ(Source(row.DG, row.DAT, row.MSG, &probe), TWRC_SUCCESS) << row.handler;
        EXPECT_STREQ(probe.handler, row.handler);
        // State 4 in TWAIN is a source that is open but not enabled. It is expected on every row,
        // including those after EnableSource.
        EXPECT_EQ(probe.state, 4);
        EXPECT_EQ(TwString(probe.appProductName), "Manager Test") << "the client of the open";
    }

    // An unlisted triplet, then a thrown TWAIN exception, as the status query reports them.
    KorvexTestProbe unlisted;
    // No handler ran, so the probe's name stays empty. The failure leaves TWCC_BADPROTOCOL, which
    // the first status read gives and clears.
    EXPECT_EQ(Source(DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, &unlisted), TWRC_FAILURE);
    EXPECT_STREQ(unlisted.handler, "");
    EXPECT_EQ(SourceCondition(), TWCC_BADPROTOCOL);
    EXPECT_EQ(SourceCondition(), TWCC_SUCCESS);

    KorvexTestProbe thrower;
    // The thrown result comes back as the return code, and the condition waits for the status
    // query. TWRC_CANCEL, unlike TWRC_FAILURE, shows that the result is passed on and not replaced
    // by a general failure.
    thrower.throwResult = TWRC_CANCEL;
    thrower.throwCondition = TWCC_SEQERROR;
    EXPECT_EQ(Source(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &thrower), TWRC_CANCEL);
    EXPECT_STREQ(thrower.handler, "ImageNativeXferGet");
    EXPECT_EQ(SourceCondition(), TWCC_SEQERROR);
    Close();
    EXPECT_TRUE(LockFree());
}

TEST_F(SollaryManagerTest, ReopenInOneProcessStartsFromCleanState)
{
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    KorvexTestProbe unlisted;
    Source(DG_IMAGE, DAT_PALETTE8, MSG_GET, &unlisted); // a condition left unread
    Close();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    KorvexTestProbe probe;
    ASSERT_EQ(Source(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_SUCCESS);
    // If the framework's state survived the close, the condition left unread by the first open
    // would show up here.
    EXPECT_EQ(probe.twStatusAtEntry, TWCC_SUCCESS);
    EXPECT_EQ(probe.twMessage, 0xFFFF);
    EXPECT_FALSE(probe.isUiLess);
    EXPECT_EQ(probe.state, 4);
    EXPECT_EQ(SourceCondition(), TWCC_SUCCESS);
    Close();
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    Close();
}

TEST_F(SollaryManagerTest, SecondProcessIsRefusedWhileTheFirstHoldsTheScanner)
{
    HelperProcess holder({"hold"});
    // The three numbers are the return code, the condition and the alert count. Waiting for this
    // line is needed: only then does the helper surely hold the scanner.
    ASSERT_EQ(holder.ReadLine(), "open 0 0 0");
    EXPECT_FALSE(LockFree());

    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_MAXCONNECTIONS);
    const auto shown = alerts_test::Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].alertType, kAlertStopAlert);
    EXPECT_EQ(shown[0].message, SollaryString(16302, 4));
    EXPECT_EQ(shown[0].explanation, "");
    EXPECT_EQ(shown[0].items.at(0), SollaryString(16303, 1));
    EXPECT_FALSE(FrameworkLoaded()) << "a refused open loads nothing";

    // The refused process released its guard without touching the holder's claim.
    HelperProcess third({});
    // Return code 1 is TWRC_FAILURE, condition 4 is TWCC_MAXCONNECTIONS, and the one alert is the
    // helper's own. Had the refused open above dropped the holder's lock, this helper would have
    // got the scanner.
    EXPECT_EQ(third.ReadLine(), "open 1 4 1");
    EXPECT_FALSE(LockFree());

    holder.Release();
    // Printed after the helper has closed the source, so the claim is gone before the open below.
    EXPECT_EQ(holder.ReadLine(), "closed");
    holder.Wait();
    EXPECT_EQ(Open(), TWRC_SUCCESS);
    Close();
}

TEST_F(SollaryManagerTest, TwainBridgeIsRefusedWithoutAnAlert)
{
    HelperProcess holder({"hold"});
    ASSERT_EQ(holder.ReadLine(), "open 0 0 0");
    // The manager knows its client by the identity given when it opened.
    ASSERT_EQ(Manager(DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr), TWRC_SUCCESS);
    m_app.Id = 0;
    SetTwString(m_app.Manufacturer, "Apple Computer");
    SetTwString(m_app.ProductFamily, "Direct-Connect");
    SetTwString(m_app.ProductName, "TWAINBridge");
    ASSERT_EQ(Manager(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_SUCCESS);
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_EQ(ManagerCondition(), TWCC_MAXCONNECTIONS);
    // An ordinary client refused in the same way gets one alert. For these three exact strings it
    // is left out, while the return code and the condition stay the same.
    EXPECT_TRUE(alerts_test::Shown().empty());
}

TEST_F(SollaryManagerTest, AKilledHolderFreesTheScanner)
{
    HelperProcess holder({"hold"});
    ASSERT_EQ(holder.ReadLine(), "open 0 0 0");
    EXPECT_EQ(Open(), TWRC_FAILURE);
    holder.Kill();
    // The helper ran none of its closing code. A lock file may stay behind, but the lock goes with
    // the process, so the file's presence alone does not mean that the scanner is taken.
    EXPECT_TRUE(LockFree());
    EXPECT_EQ(Open(), TWRC_SUCCESS);

    // Now this process holds it: a helper is refused and says so with the alert.
    HelperProcess refused({});
    EXPECT_EQ(refused.ReadLine(), "open 1 4 1");
    Close();
}

TEST_F(SollaryManagerTest, AGuardThatCannotBeOpenedCountsAsInUse)
{
    // The first open makes the lock folder and the lock file.
    std::filesystem::remove_all(Root().root() / "var");
    ASSERT_EQ(Open(), TWRC_SUCCESS);
    struct stat info;
    ASSERT_EQ(stat(LockPath().c_str(), &info), 0);
    // The mask keeps the permission and special bits and drops the file type. Other users may read
    // the file, which is enough to lock it with flock, but not write to it.
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(stat((Root().root() / "var/lock").c_str(), &info), 0);
    // The sticky bit lets any user add a lock file, while only the file's owner, the folder's
    // owner or root can remove it.
    EXPECT_EQ(info.st_mode & 07777, 01777u);
    Close();

    // Something that is not a lock file stands where the lock file belongs.
    std::filesystem::remove(LockPath());
    // Three things that are not regular files are tried in turn: a folder, a link to a device and
    // a pipe. Each must refuse the open and add one alert, and the test itself clears the path
    // before the next.
    std::filesystem::create_directory(LockPath());
    EXPECT_EQ(Open(), TWRC_FAILURE);
    ASSERT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(alerts_test::Shown()[0].message, SollaryString(16302, 4));
    std::filesystem::remove(LockPath());

    std::filesystem::create_symlink("/dev/null", LockPath());
    EXPECT_EQ(Open(), TWRC_FAILURE);
    EXPECT_EQ(alerts_test::Shown().size(), 2u);
    std::filesystem::remove(LockPath());

    // Opening a pipe normally waits for the other end, which would hang the client here.
    ASSERT_EQ(mkfifo(LockPath().c_str(), 0644), 0);
    EXPECT_EQ(Open(), TWRC_FAILURE) << "a pipe is neither waited on nor used";
    EXPECT_EQ(alerts_test::Shown().size(), 3u);
    std::filesystem::remove(LockPath());

    EXPECT_EQ(Open(), TWRC_SUCCESS);
    Close();
}

TEST_F(SollaryManagerTest, AnotherUsersHolderBlocksAndItsLockFileIsOnlyRead)
{
    const passwd* nobody = getpwnam("nobody");
    if (geteuid() != 0 || !nobody)
        GTEST_SKIP() << "needs root to run the helper as another user";
    // The lock folder as an installation leaves it: anyone may add a lock file.
    std::filesystem::create_directories(Root().root() / "var/lock");
    std::filesystem::permissions(Root().root() / "var/lock", std::filesystem::perms(01777));
    // The helper has to create the file itself, or the owner checked below would not be nobody.
    std::filesystem::remove(LockPath());
    // The other user must reach the root, and keep the volumes' directory-id tables as well.
    std::filesystem::permissions(Root().path(), std::filesystem::perms(0755));
    for (const auto& volume : {Root().root(), Root().home()}) {
        const auto table = volume / ".carbon";
        std::filesystem::create_directories(table);
        std::filesystem::permissions(table, std::filesystem::perms(0777));
        // The folder's 0777 lets the helper add files, but tables already there belong to this
        // user and need write access of their own.
        for (const auto& entry : std::filesystem::directory_iterator(table))
            std::filesystem::permissions(entry.path(), std::filesystem::perms(0666));
    }

    HelperProcess holder({"hold", "--user", "nobody"});
    const std::string opened = holder.ReadLine();
    // Checked before the real expectation, so that a helper that cannot switch user, or ends
    // without printing a line, skips the test and does not fail it.
    if (opened == "nouser" || opened.empty())
        GTEST_SKIP() << "the helper cannot run as nobody here";
    ASSERT_EQ(opened, "open 0 0 0");
    struct stat info;
    ASSERT_EQ(stat(LockPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, nobody->pw_uid);
    EXPECT_EQ(info.st_mode & 07777, 0644u);
    ASSERT_EQ(stat((Root().root() / "var/lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 01777u);

    EXPECT_EQ(Open(), TWRC_FAILURE);
    holder.Release();
    EXPECT_EQ(holder.ReadLine(), "closed");
    holder.Wait();
    // The other user's file, opened read-only, serves this process's claim.
    EXPECT_EQ(Open(), TWRC_SUCCESS);
    // The claim is a lock on the open file, not ownership of it, so a file left by another user
    // serves as well as one's own.
    EXPECT_FALSE(LockFree());
    Close();
    // Takes back the access to the root that was given for the helper's user.
    std::filesystem::permissions(Root().path(), std::filesystem::perms(0700));
}

} // namespace
