// DS_Entry called directly, with the bundle's code built into this program and its bundle
// installed in the temporary root: the identity's version fields, the client check, the guard,
// and the rules of a source opened without a bound framework.
#include "SollaryTestRoot.h"
#include "entry/SingleUserGuard.h"
#include "entry/SollaryIdentity.h"
#include "framework/twain/tests/KorvexTestProbe.h"
#include "platform/core/MacMemory.h"
#include "platform/twain/TwainStrings.h"

#include <gtest/gtest.h>

#include <fstream>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace {

using namespace sollarytest;

// An empty vector gives a handle of size zero, which keeps the empty resource apart from the null
// handle tried last. The caller disposes of the result.
Handle HandleOf(const std::vector<UInt8>& bytes)
{
    Handle h = NewHandle(Size(bytes.size()));
    if (h && !bytes.empty())
        std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

// Lays out a 'vers' resource: packed-decimal major and minor bytes, stage, prerelease, region with
// its high byte first, then two Pascal strings. Vers(0x02, 0x13, 1, "2.1.3") gives 02 13 80 00 00
// 01 05, the five characters and a final 00. The short text must fit one length byte, so at most
// 255 characters.
std::vector<UInt8> Vers(UInt8 major, UInt8 minorFix, UInt16 region, const std::string& shortText)
{
    std::vector<UInt8> bytes = {major, minorFix, 0x80, 0, UInt8(region >> 8), UInt8(region)};
    bytes.push_back(UInt8(shortText.size()));
    bytes.insert(bytes.end(), shortText.begin(), shortText.end());
    bytes.push_back(0); // an empty long version
    return bytes;
}

struct VersCase {
    std::vector<UInt8> bytes;
    TW_UINT16 major, minor, language, country;
    std::string info;
};

TEST(SollaryIdentityTest, VersionFieldsFollowTheVersResource)
{
    const std::string longText(40, 'x');
    std::vector<UInt8> overlong = Vers(0x01, 0x00, 0, "1.0");
    // Byte 6 is the short text's length, after six fixed bytes. Only four bytes follow it, "1.0"
    // and the empty long version's zero, and the expected text is just those four.
    overlong[6] = 200; // the length claims more than the resource holds
    // Version bytes are packed decimal, so 0x13 is 13 and 0x99 is 99. Regions 2 and 0x0301 fall
    // back to English and USA; the low byte of 0x0301 alone is 1, France, so that row fails if the
    // region is cut to one byte. A text of 40 characters is cut to 32, and a resource of three
    // bytes still gives its numbers.
    const VersCase cases[] = {
        {Vers(0x01, 0x02, 0, "1.0.2"), 1, 2, TWLG_ENG, TWCY_USA, "1.0.2"},
        {Vers(0x02, 0x13, 1, "2.1.3"), 2, 13, TWLG_FRN, TWCY_FRANCE, "2.1.3"},
        {Vers(0x10, 0x99, 3, "10.9.9"), 10, 99, TWLG_GER, TWCY_GERMANY, "10.9.9"},
        {Vers(0x01, 0x00, 14, "1.0"), 1, 0, TWLG_JAPANESE, TWCY_JAPAN, "1.0"},
        {Vers(0x01, 0x00, 2, "1.0"), 1, 0, TWLG_ENG, TWCY_USA, "1.0"},
        {Vers(0x01, 0x00, 0x0301, "1.0"), 1, 0, TWLG_ENG, TWCY_USA, "1.0"},
        {Vers(0x01, 0x00, 0, longText), 1, 0, TWLG_ENG, TWCY_USA, longText.substr(0, 32)},
        {overlong, 1, 0, TWLG_ENG, TWCY_USA, std::string("1.0") + '\0'},
        {{0x03, 0x45, 0x80}, 3, 45, TWLG_ENG, TWCY_USA, ""},
        {{}, 0, 0, TWLG_ENG, TWCY_USA, ""},
    };
    for (const VersCase& c : cases) {
        Handle vers = HandleOf(c.bytes);
        TW_VERSION version{};
        // A value no case expects, so the zero wanted for the empty resource proves that the field
        // was written.
        version.MajorNum = 0xEEEE;
        sollary::FillVersion(vers, version);
        EXPECT_EQ(version.MajorNum, c.major);
        EXPECT_EQ(version.MinorNum, c.minor);
        EXPECT_EQ(version.Language, c.language);
        EXPECT_EQ(version.Country, c.country);
        EXPECT_EQ(TwString(version.Info), c.info);
        DisposeHandle(vers);
    }
    // TWLG_ENG and TWCY_USA are not zero, so the defaults must be written even when there is no
    // resource at all.
    TW_VERSION none{};
    sollary::FillVersion(nullptr, none);
    EXPECT_EQ(none.Language, TWLG_ENG);
    EXPECT_EQ(none.Country, TWCY_USA);
}

// The function answers true for a client that is not the bridge. A near miss changes one string,
// by a suffix or by the case of one letter, so a prefix match or a case-blind one would be caught.
TEST(SollaryIdentityTest, OnlyTheExactTwainBridgeTripleIsTwainBridge)
{
    struct Case {
        const char* manufacturer;
        const char* family;
        const char* product;
        bool notBridge;
    };
    const Case cases[] = {
        {"Apple Computer", "Direct-Connect", "TWAINBridge", false},
        {"Apple Computer", "Direct-Connect", "TWAINBridge 2", true},
        {"Apple Computer, Inc.", "Direct-Connect", "TWAINBridge", true},
        {"Apple Computer", "Direct-connect", "TWAINBridge", true},
        {"", "", "", true},
    };
    for (const Case& c : cases) {
        TW_IDENTITY identity{};
        SetTwString(identity.Manufacturer, c.manufacturer);
        SetTwString(identity.ProductFamily, c.family);
        SetTwString(identity.ProductName, c.product);
        EXPECT_EQ(sollary::CheckIndentity(identity), c.notBridge) << c.product;
    }
}

// The entry code is linked into this program, so its globals outlive a test. Each test must
// therefore start closed, with no lock file and no recorded alerts.
class SollaryEntryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Root();
        InstallSollary();
        InstallFramework(KORVEX_TEST_FRAMEWORK);
        alerts_test::Reset();
        SetTwString(m_client.ProductName, "Entry Test");
    }
    void TearDown() override
    {
        // The result is not checked, as the test may have closed the source already. The close
        // comes first so that the guard is let go before its folder is removed.
        DS_Entry(&m_client, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source);
        std::filesystem::remove_all(Root().root() / "var");
    }
    TW_UINT16 Entry(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data)
    {
        return DS_Entry(&m_client, DG, DAT, MSG, data);
    }
    // Reading the status can use up a pending condition, so two calls in a row may differ and
    // their order in a test matters. The presets show that the code is written and Reserved is
    // left alone.
    TW_UINT16 Condition()
    {
        TW_STATUS status{0xFFFF, 0x7777};
        EXPECT_EQ(Entry(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        EXPECT_EQ(status.Reserved, 0x7777);
        return status.ConditionCode;
    }

    TW_IDENTITY m_client{};
    TW_IDENTITY m_source{};
};

TEST_F(SollaryEntryTest, ClosedStatusTellsWhetherThisProcessHoldsTheGuard)
{
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
    ASSERT_TRUE(sollary::CreateSharedMemory());
    // CreateSharedMemory only prepares the guard; this call makes the claim if no other process
    // has it. From here the closed status is TWCC_OPERATIONERROR instead of TWCC_MAXCONNECTIONS.
    ASSERT_TRUE(sollary::IsUnusedLumivast());
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    sollary::DeleteSharedMemory();
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
    EXPECT_EQ(Entry(DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_FALSE(FrameworkLoaded());
}

TEST_F(SollaryEntryTest, GuardIsFreedWhenItsHolderDies)
{
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    // The child must not return into the test runner, so it waits to be killed, with _exit as the
    // fallback if a handled signal ends the pause.
    if (child == 0) {
        const char claimed = sollary::CreateSharedMemory() && sollary::IsUnusedLumivast() ? 'y' : 'n';
        (void)!write(ready[1], &claimed, 1);
        pause();
        _exit(0);
    }
    char claimed = 0;
    // Blocks until the child has tried its claim, so the parent cannot get there first.
    ASSERT_EQ(read(ready[0], &claimed, 1), 1);
    ASSERT_EQ(claimed, 'y');
    ASSERT_TRUE(sollary::CreateSharedMemory());
    EXPECT_FALSE(sollary::IsUnusedLumivast());
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
    kill(child, SIGKILL);
    // The child must be gone before the next try: its descriptors are closed as it exits, and
    // SIGKILL gives it no chance to release anything itself.
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(sollary::IsUnusedLumivast());
    sollary::DeleteSharedMemory();
    close(ready[0]);
    close(ready[1]);
}

TEST_F(SollaryEntryTest, AGuardThatCannotBeCreatedDoesNotStopTheOpen)
{
    std::filesystem::remove_all(Root().root() / "var");
    { std::ofstream blocker(Root().root() / "var"); } // no lock folder can be made there
    EXPECT_FALSE(sollary::CreateSharedMemory());
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source), TWRC_SUCCESS);
    EXPECT_TRUE(alerts_test::Shown().empty());
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
}

TEST_F(SollaryEntryTest, AnotherFirstOperationLoadsTheFrameworkWithoutTheGuard)
{
    // The operation itself fails, but as the first one it still loads the framework. It is not an
    // open, so it makes no lock file.
    EXPECT_EQ(Entry(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr), TWRC_FAILURE);
    EXPECT_TRUE(FrameworkLoaded());
    EXPECT_FALSE(std::filesystem::exists(LockPath()));
    EXPECT_EQ(Condition(), TWCC_BADPROTOCOL) << "the framework's status now";

    // The identity query is the bundle's, open or not: no handler of the framework runs.
    KorvexTestProbe before;
    // Both probes bring back the framework's running count of handler calls. A difference of one
    // is the second capability query itself, so the identity query between them reached no
    // handler.
    ASSERT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &before), TWRC_SUCCESS);
    TW_IDENTITY identity{};
    identity.Id = 42;
    ASSERT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity), TWRC_SUCCESS);
    EXPECT_EQ(identity.Id, 42u);
    EXPECT_EQ(TwString(identity.ProductName), "Velmora 5710K");
    EXPECT_EQ(identity.Version.MinorNum, 2);
    KorvexTestProbe after;
    ASSERT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &after), TWRC_SUCCESS);
    EXPECT_EQ(after.handlerCalls, before.handlerCalls + 1);
    EXPECT_EQ(TwString(sollary::sIdentity.ProductName), "Velmora 5710K");
    EXPECT_EQ(sollary::sIdentity.Id, 42u);

    // Closing a source no open opened unloads, whatever the framework answers.
    KorvexTestProbe refuse;
    refuse.answer = TWRC_FAILURE;
    // The client gets the framework's failure, yet everything is unloaded, because no MSG_OPENDS
    // came before that could be kept open.
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &refuse), TWRC_FAILURE);
    EXPECT_STREQ(refuse.handler, "IdentityCloseDs");
    EXPECT_FALSE(sollary::sOpend);
    EXPECT_EQ(sollary::sTPMIntf, nullptr);
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
}

// A source the framework refuses to close (an enabled one) stays open with its framework: the
// client can go on and close it later. Only a close the framework takes unloads it.
TEST_F(SollaryEntryTest, ARefusedCloseOfAnOpenSourceKeepsItOpen)
{
    ASSERT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source), TWRC_SUCCESS);
    KorvexTestProbe refuse;
    refuse.answer = TWRC_FAILURE;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &refuse), TWRC_FAILURE);
    EXPECT_STREQ(refuse.handler, "IdentityCloseDs");
    EXPECT_TRUE(sollary::sOpend);
    EXPECT_TRUE(FrameworkLoaded());
    KorvexTestProbe next;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &next), TWRC_SUCCESS);
    EXPECT_EQ(next.handlerCalls, refuse.handlerCalls + 1) << "the same framework answers";

    KorvexTestProbe take;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &take), TWRC_SUCCESS);
    EXPECT_FALSE(sollary::sOpend);
    EXPECT_FALSE(FrameworkLoaded());
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
}

// An identity query without its record fails, and the next status says why: the bundle's own
// condition whether the source is closed or open, once.
TEST_F(SollaryEntryTest, AnIdentityQueryWithoutItsRecordIsABadValue)
{
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE);
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);

    ASSERT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &m_source), TWRC_SUCCESS);
    KorvexTestProbe fail;
    fail.throwResult = TWRC_FAILURE;
    fail.throwCondition = TWCC_BADCAP;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &fail), TWRC_FAILURE);
    // The framework still has TWCC_BADCAP unread here. This failure must replace it, or the second
    // read below would give the old condition instead of success.
    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADVALUE) << "the newer failure's condition";
    EXPECT_EQ(Condition(), TWCC_SUCCESS) << "and the framework's older one gone with it";

    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &fail), TWRC_FAILURE);
    EXPECT_EQ(Condition(), TWCC_BADCAP) << "a later failure of the framework's is the newer";
}

TEST_F(SollaryEntryTest, WithoutAFrameworkOnlyStatusAndCloseSucceed)
{
    InstallFramework(nullptr);
    KorvexTestProbe probe;
    EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_FAILURE);
    ASSERT_EQ(alerts_test::Shown().size(), 1u);
    EXPECT_EQ(alerts_test::Shown()[0].message, SollaryString(16302, 3));
    // The source counts as open though nothing was bound. This keeps later operations from trying
    // the load, and showing the alert, again until it is closed.
    EXPECT_TRUE(sollary::sOpend);

    // Nothing is answered as done while no table is bound.
    EXPECT_EQ(Entry(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_FAILURE);
    EXPECT_EQ(Entry(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &probe), TWRC_FAILURE);
    // The failures above leave one condition, not a queue: the first read gives it and the second
    // finds success.
    EXPECT_EQ(Condition(), TWCC_OPERATIONERROR);
    EXPECT_EQ(Condition(), TWCC_SUCCESS);
    EXPECT_EQ(alerts_test::Shown().size(), 1u) << "the load is not retried while open";
    EXPECT_STREQ(probe.handler, "");

    EXPECT_EQ(Entry(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &m_source), TWRC_SUCCESS);
    EXPECT_FALSE(sollary::sOpend);
    EXPECT_EQ(Condition(), TWCC_MAXCONNECTIONS);
}

} // namespace
