// tpm::Open, Dispatch and Close over the sorted operation table, with the test handlers and the
// test framework's resource file found by its bundle identifier.
#include "framework/twain/TPM.h"
#include "framework/twain/tests/KorvexTestProbe.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"
#include "platform/twain/TwainStrings.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

// A triplet and the name that its test handler is expected to leave in the probe.
struct Row {
    TW_UINT32 DG;
    TW_UINT16 DAT;
    TW_UINT16 MSG;
    const char* handler;
};

// Every row but the status query (answered for real) and the open and close of the source.
const Row kProbedRows[] = {
    {DG_CONTROL, DAT_CAPABILITY, MSG_GET, "CapabilityGet"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, "CapabilityGetCurrent"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_GETDEFAULT, "CapabilityGetDefault"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_RESET, "CapabilityReset"},
    {DG_CONTROL, DAT_CAPABILITY, MSG_SET, "CapabilitySet"},
    {DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, "ProcessEvent"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, "PendingEndXfer"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_GET, "PendingGet"},
    {DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, "PendingReset"},
    {DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, "SetupMemGet"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, "DisableSource"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, "EnableSource"},
    {DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDSUIONLY, "EnableUIOnly"},
    {DG_IMAGE, DAT_IMAGEINFO, MSG_GET, "ImageInfoGet"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, "ImageLayoutGet"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_GETDEFAULT, "ImageLayoutGetDefault"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_RESET, "ImageLayoutReset"},
    {DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, "ImageLayoutSet"},
    {DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, "ImageMemXferGet"},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, "ImageNativeXferGet"},
    {DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, "ImageFileXferGet"},
    {DG_CONTROL, DAT_IDENTITY, MSG_GET, "IdentityGet"},
    {DG_CONTROL, 0x8001, 0x8001, "SetProgress"},
    {DG_CONTROL, 0x8001, 0x8002, "CheckCancel"},
    {DG_CONTROL, 0x8001, 0x8003, "SetDefaultEventProc"},
};

// A bundle found by identifier stays known to the process, so the program keeps one root with
// the test framework installed where its identifier is looked for.
const std::filesystem::path& Frameworks()
{
    // Declared before the folder that depends on it, and static, so the installed framework stays
    // in place until the process ends.
    static testsupport::TempRoot root;
    // The initialiser runs on the first call only; later fixtures get the same folder without
    // copying again.
    static const std::filesystem::path frameworks = [] {
        const auto folder = root.root() / "Library" / "Frameworks";
        std::filesystem::create_directories(folder);
        // A bundle is a directory tree, so without the recursive option the nested Resources
        // folder would be left out.
        std::filesystem::copy(KORVEX_TEST_FRAMEWORK, folder / "Korvex.framework",
                              std::filesystem::copy_options::recursive);
        return folder;
    }();
    return frameworks;
}

// Each test starts with the client's resource file open and current and the manager still closed;
// the tests call tpm::Open themselves. Everything then goes through Send, with m_client as the
// calling application and usually a probe as the data, in which the test handler records what it
// saw.
class ProtocolManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The framework has to be installed before any test calls Open, which looks it up by
        // identifier.
        const auto& frameworks = Frameworks();
        // The framework's own resource file plays the client's part here. Open makes a separate
        // map of it, with another reference number.
        m_clientFile = OpenResourceFileAtPath(
            (frameworks / "Korvex.framework/Contents/Resources/Korvex.rsrc").string(), fsRdPerm);
        ASSERT_NE(m_clientFile, -1);
        // Made current so that the tests can tell whether Open, Dispatch and Close put it back.
        UseResFile(m_clientFile);
        SetTwString(m_identity.ProductName, "Velmora 5710K");
        m_identity.Id = 7;
    }
    void TearDown() override
    {
        // Runs even after a test that has closed already, as a second Close is harmless. It comes
        // before the client's file is closed, because Close leaves that file current.
        tpm::Close();
        CloseResFile(m_clientFile);
    }

    // The data pointer travels untyped, as in TWAIN itself: the test handlers take it as a
    // KorvexTestProbe, the real status query as a TW_STATUS.
    TW_UINT16 Send(TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG, void* data)
    {
        return tpm::Dispatch(&m_client, DG, DAT, MSG, static_cast<char*>(data));
    }
    // Reading the condition also resets it, so a second call gives TWCC_SUCCESS. Call it once for
    // each condition expected.
    TW_UINT16 Status()
    {
        // Both fields start with values that are no valid answer: a condition code left unwritten
        // would show, and so would a write to the reserved field.
        TW_STATUS status{0xFFFF, 0x5A5A};
        EXPECT_EQ(Send(DG_CONTROL, DAT_STATUS, MSG_GET, &status), TWRC_SUCCESS);
        EXPECT_EQ(status.Reserved, 0x5A5A); // the caller's
        return status.ConditionCode;
    }

    SInt16 m_clientFile = -1; // stands for the client's resource file
    // The identity of the source, handed to tpm::Open.
    TW_IDENTITY m_identity{};
    // The identity of the calling application, passed with each dispatch. Its names are empty
    // unless a test fills them in.
    TW_IDENTITY m_client{};
};

TEST_F(ProtocolManagerTest, OpenSortsTheTableAndKeepsTheClientsResourceFile)
{
    ASSERT_EQ(tpm::Open(m_identity), 0);
    EXPECT_EQ(tpm::GetState(), kTwainStateManagerOpen);
    // Opening the framework's file makes it current, so Open has to switch back to the client's
    // and remember it as the application's.
    EXPECT_EQ(CurResFile(), m_clientFile);
    EXPECT_EQ(tpm::GetAppResRefNum(), m_clientFile);
    EXPECT_NE(tpm::sResRefNum, -1);
    EXPECT_NE(tpm::sResRefNum, m_clientFile);
    EXPECT_EQ(TwString(tpm::GetIdentity()->ProductName), "Velmora 5710K");
    EXPECT_EQ(tpm::GetIdentity()->Id, 7u);

    const STripletRow* begin = std::begin(tpm::sTripletTable);
    const STripletRow* end = std::end(tpm::sTripletTable);
    // Dispatch depends on this order, and on the same comparison, to find a row.
    EXPECT_TRUE(std::is_sorted(begin, end, [](const STripletRow& a, const STripletRow& b) {
        return tpm::CompareKeys(a, b) < 0;
    }));
    // is_sorted lets equal neighbours pass, so a strict comparison is needed to rule out two rows
    // with one key. Neighbours are enough, because in a sorted table equal keys lie side by side.
    for (const STripletRow* row = begin; row + 1 < end; ++row)
        EXPECT_LT(tpm::CompareKeys(row[0], row[1]), 0) << "keys must differ";
}

TEST_F(ProtocolManagerTest, EveryRowReachesItsHandlerWithTheFrameworkFileCurrent)
{
    ASSERT_EQ(tpm::Open(m_identity), 0);
    std::set<std::string> reached;
    for (const Row& row : kProbedRows) {
        KorvexTestProbe probe;
        // Not TWRC_SUCCESS, so the result must have come from the handler and not from a default
        // in Dispatch.
        probe.answer = TWRC_CHECKSTATUS;
        EXPECT_EQ(Send(row.DG, row.DAT, row.MSG, &probe), TWRC_CHECKSTATUS) << row.handler;
        EXPECT_STREQ(probe.handler, row.handler);
        EXPECT_EQ(probe.DG, row.DG);
        EXPECT_EQ(probe.DAT, row.DAT);
        EXPECT_EQ(probe.MSG, row.MSG);
        // Handlers find their resources without naming a file, so the framework's file has to be
        // current while they run and the client's again afterwards.
        EXPECT_EQ(probe.curResFile, tpm::sResRefNum) << row.handler;
        EXPECT_EQ(CurResFile(), m_clientFile) << "restored after " << row.handler;
        reached.insert(probe.handler);
    }
    // The set drops repeats, so equal sizes mean that all 25 rows led to different handlers.
    EXPECT_EQ(reached.size(), std::size(kProbedRows));

    // Sent last and by itself, because it moves the state on to source open.
    KorvexTestProbe open;
    EXPECT_EQ(Send(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
    EXPECT_STREQ(open.handler, "IdentityOpenDs");
    EXPECT_EQ(tpm::GetState(), kTwainStateSourceOpen);
}

TEST_F(ProtocolManagerTest, UnlistedTripletsFailWithBadProtocolUntilTheStatusIsRead)
{
    ASSERT_EQ(tpm::Open(m_identity), 0);
    // Near misses of several sorts: a listed group and data type with another message, data types
    // that are not in the table, a listed data type under the audio group, the number just after
    // the last private message 0x8003, and a key beyond the end of the table.
    const Row unlisted[] = {
        {DG_CONTROL, DAT_CAPABILITY, MSG_QUERYSUPPORT, ""},
        {DG_CONTROL, DAT_PARENT, MSG_OPENDSM, ""},
        {DG_CONTROL, DAT_XFERGROUP, MSG_GET, ""},
        {DG_IMAGE, DAT_PALETTE8, MSG_GET, ""},
        {DG_IMAGE, DAT_JPEGCOMPRESSION, MSG_GET, ""},
        {DG_AUDIO, DAT_CAPABILITY, MSG_GET, ""},
        {DG_CONTROL, 0x8001, 0x8004, ""},
        {0xFFFFFFFF, 0xFFFF, 0xFFFF, ""},
    };
    for (const Row& row : unlisted) {
        KorvexTestProbe probe;
        EXPECT_EQ(Send(row.DG, row.DAT, row.MSG, &probe), TWRC_FAILURE);
        // The name is still empty, so the failure came from the lookup and no handler was entered.
        EXPECT_STREQ(probe.handler, "") << "no handler may run";
        // A successful operation leaves the condition for the status query.
        KorvexTestProbe ok;
        EXPECT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &ok), TWRC_SUCCESS);
        // The handler saw the old condition on entry, and its own success did not wipe it.
        EXPECT_EQ(ok.twStatusAtEntry, TWCC_BADPROTOCOL);
        EXPECT_EQ(Status(), TWCC_BADPROTOCOL);
        // The first query handed the condition out and cleared it.
        EXPECT_EQ(Status(), TWCC_SUCCESS);
    }
    // A query without a structure to fill fails with a condition of its own, which the next proper
    // query reports.
    EXPECT_EQ(Send(DG_CONTROL, DAT_STATUS, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BADVALUE);
}

TEST_F(ProtocolManagerTest, ExceptionsBecomeTheOperationsCodes)
{
    ASSERT_EQ(tpm::Open(m_identity), 0);
    KorvexTestProbe cancel;
    // Result and condition are chosen so that neither follows from the other: the first must come
    // back from Dispatch, the second must wait for the status query.
    cancel.throwResult = TWRC_CANCEL;
    cancel.throwCondition = TWCC_SEQERROR;
    EXPECT_EQ(Send(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &cancel), TWRC_CANCEL);
    EXPECT_EQ(Status(), TWCC_SEQERROR);

    KorvexTestProbe other;
    // An exception that carries no TWAIN codes is turned into the general failure.
    other.throwOther = true;
    EXPECT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &other), TWRC_FAILURE);
    EXPECT_EQ(Status(), TWCC_BUMMER);
    // The client's file must be current again even when the handler left by an exception.
    EXPECT_EQ(CurResFile(), m_clientFile);
}

TEST_F(ProtocolManagerTest, CloseTwiceFreesOnceAndReopenStartsClean)
{
    ASSERT_EQ(tpm::Open(m_identity), 0);
    // Kept here because Close sets the static to -1, and the number is needed afterwards to show
    // that the file is shut.
    const SInt16 frameworkFile = tpm::sResRefNum;
    // Its disposeCalls is the starting point for the count at the end of the test.
    KorvexTestProbe first;
    ASSERT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &first), TWRC_SUCCESS);
    KorvexTestProbe open;
    ASSERT_EQ(Send(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);
    Send(DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr); // leaves TWCC_BADPROTOCOL behind
    // This and the posted message leave state behind on purpose, so that the reopened manager has
    // something to reset.
    tpm::sIsUiLess = true;
    tpm::sTwMessages.Post(MSG_XFERREADY);

    EXPECT_EQ(tpm::Close(), 0);
    EXPECT_EQ(tpm::sResRefNum, -1);
    EXPECT_EQ(tpm::GetAppResRefNum(), -1);
    EXPECT_EQ(CurResFile(), m_clientFile);
    // Selecting a file that is no longer open fails and leaves the current file as it was, which
    // makes it a test for a closed map.
    UseResFile(frameworkFile);
    EXPECT_EQ(ResError(), resFNotFound) << "the framework's map is closed";
    EXPECT_EQ(CurResFile(), m_clientFile);
    // The second Close finds nothing to do and still reports success.
    EXPECT_EQ(tpm::Close(), 0);

    ASSERT_EQ(tpm::Open(m_identity), 0);
    KorvexTestProbe probe;
    // The handler looks at the manager's statics on entry, so this one call shows whether the
    // mode, the message, the condition and the client's name were all reset.
    ASSERT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_SUCCESS);
    EXPECT_EQ(probe.state, kTwainStateManagerOpen);
    EXPECT_EQ(probe.twStatusAtEntry, TWCC_SUCCESS);
    EXPECT_EQ(probe.twMessage, kNoTwMessage);
    EXPECT_FALSE(probe.isUiLess);
    EXPECT_EQ(probe.appProductName[0], 0) << "no client before the open-source operation";
    // Measured over both Closes and the reopening: a second Close that freed again would raise the
    // count further.
    EXPECT_EQ(probe.disposeCalls, first.disposeCalls + 2);
}

TEST_F(ProtocolManagerTest, FireworksLeavesItsOwnResourceFileCurrent)
{
    ASSERT_EQ(tpm::Open(m_identity), 0);
    // Set before the open-source operation, since that is when the manager learns who its client
    // is.
    SetTwString(m_client.ProductName, "Macromedia Fireworks MX 2004");
    KorvexTestProbe open;
    ASSERT_EQ(Send(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &open), TWRC_SUCCESS);

    // Called with the framework's file current, the client's file is current afterwards.
    UseResFile(tpm::sResRefNum);
    KorvexTestProbe probe;
    EXPECT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_SUCCESS);
    // The exception for this client concerns only what is restored afterwards; the handler itself
    // still runs with the framework's file.
    EXPECT_EQ(probe.curResFile, tpm::sResRefNum);
    EXPECT_EQ(CurResFile(), m_clientFile);

    // Any other client gets back what was current.
    SetTwString(tpm::sAppIdentity.ProductName, "Macromedia Fireworks");
    // The name without its ending is treated as another client, so the framework's file, current
    // before the call, has to be current after it.
    UseResFile(tpm::sResRefNum);
    EXPECT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_SUCCESS);
    EXPECT_EQ(CurResFile(), tpm::sResRefNum);
    UseResFile(m_clientFile);
}

// The resource chain from the top, as reference numbers.
std::vector<SInt16> Chain()
{
    std::vector<SInt16> chain;
    SInt16 file = 0;
    if (GetTopResourceFile(&file) != noErr)
        return chain;
    // Zero ends the chain. The cap of 64 keeps a chain that runs in a circle from holding the test
    // forever.
    while (file != 0 && chain.size() < 64) {
        chain.push_back(file);
        if (GetNextResourceFile(file, &file) != noErr)
            break;
    }
    return chain;
}

TEST_F(ProtocolManagerTest, TheOcrClientGetsTheFrameworkBelowItsOwnMap)
{
    // Names the client's map as the application's. The setting outlives the fixture, so the end of
    // the test puts it back to -1.
    platform::resources::SetApplicationResourceFile(m_clientFile);
    ASSERT_EQ(tpm::Open(m_identity), 0);
    const SInt16 framework = tpm::sResRefNum;
    // Walks the chain anew on each call, so it sees a reordering made by Dispatch. Position 0 is
    // the top, which is searched first; a file that is not in the chain gets the chain's length.
    auto position = [](SInt16 file) {
        const std::vector<SInt16> chain = Chain();
        return std::find(chain.begin(), chain.end(), file) - chain.begin();
    };
    ASSERT_LT(position(framework), position(m_clientFile)) << "opened last, on top";

    KorvexTestProbe probe;
    ASSERT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_SUCCESS);
    EXPECT_LT(position(framework), position(m_clientFile)) << "any other client: unchanged";

    // All three identity fields are set before the dispatch, directly in the manager's copy, so no
    // open-source operation is needed.
    SetTwString(tpm::sAppIdentity.Manufacturer, "A.I.SOFT,INC.");
    SetTwString(tpm::sAppIdentity.ProductFamily, "OCR");
    // The literal is split because a hex escape takes in every hex digit after it: written in one
    // piece, \xF1 would swallow the d and e. The length of 12 is 4 + 4 + 4 bytes.
    SetTwString(tpm::sAppIdentity.ProductName,
                std::string("\x93\xC7\x82\xF1" "de!!" "\x83\x52\x83\x52", 12));
    ASSERT_EQ(Send(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &probe), TWRC_SUCCESS);
    // Exactly one place below: the client's own resources are found first, and the framework's
    // come straight after them.
    EXPECT_EQ(position(framework), position(m_clientFile) + 1);
    EXPECT_EQ(CurResFile(), m_clientFile);
    platform::resources::SetApplicationResourceFile(-1);
}

} // namespace
