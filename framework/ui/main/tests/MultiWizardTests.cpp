// The multi-photo wizard as the scanning window opens it: its start from the capability store
// (sources the wizard does not offer start on their group's first item), the choices written
// back, descreening giving up the highest resolution, the keys, and the end of the run read
// from the scanner's error: a cancel brings the wizard back with the multi-scan switch cleared.
#include "MainWindowFixture.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/film/CMultiMode.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/windows/CMultiWizardWindow.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LListener.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"

#include <string>
#include <vector>

namespace multiwizardtest {

using namespace mainwindowtest;

constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapFilmType = 0x8067;
constexpr UInt32 kCapMultiResolution = 0x8021;
constexpr UInt32 kCapDescreen = 0x8022;
constexpr UInt32 kCapMultiScan = 0x8414;

// Stands for the multi-scan mode above the wizard: it records the commands it obeys and ends the
// "run" with the error the test chose.
class RunDouble : public LCommander {
public:
    std::vector<CommandT> commands;
    SInt16 endWith = 0;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override
    {
        commands.push_back(inCommand);
        if (inCommand == 'MlSn') {
            CCapMgr::SetCapValue(kCapMultiScan, 1, kCapNoType);
            if (CScanner* scanner = CIop::GetIop()->GetScanner())
                scanner->SetScanError(endWith);
            return true;
        }
        return LCommander::ObeyCommand(inCommand, ioParam);
    }
};

class Reports : public LListener {
public:
    std::vector<SMultiWizardResult> heard;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == CMultiWizardWindow::kMsgWizard && ioParam)
            heard.push_back(*static_cast<SMultiWizardResult*>(ioParam));
    }
};

class MultiWizardTest : public MainWindowTest {
protected:
    CMultiWizardWindow* wizard = nullptr;
    RunDouble run;
    Reports reports;

    void TearDown() override
    {
        delete LWindow::FindWindowByID(CMultiWizardWindow::kWindowID);
        MainWindowTest::TearDown();
    }
    static void Set(UInt32 inCap, UInt32 inValue) { CCapMgr::SetCapValue(inCap, inValue, kCapNoType); }
    static UInt32 Cap(UInt32 inCap) { return UInt32(CCapMgr::GetCapValue(inCap, kCapNoType)); }

    CMultiWizardWindow* Make(LCommander* inSuper)
    {
        delete LWindow::FindWindowByID(CMultiWizardWindow::kWindowID);
        wizard = dynamic_cast<CMultiWizardWindow*>(LWindow::CreateWindow(CMultiWizardWindow::kWindowID, inSuper));
        if (wizard) {
            wizard->AddListener(&reports);
            wizard->InitializeSetting();
            wizard->Show();
            wizard->Select();
        }
        return wizard;
    }
    SInt32 Value(PaneIDT inID) const { return wizard->FindPaneByID(inID)->GetValue(); }
    std::string Title(PaneIDT inID) const
    {
        Str255 text{};
        wizard->FindPaneByID(inID)->GetDescriptor(text);
        return std::string(reinterpret_cast<char*>(text + 1), text[0]);
    }
    static void RunDeferred()
    {
        for (int i = 0; i < 8; ++i)
            if (CMessageSender* sender = CMessageSender::GetCurrentSender())
                sender->DispatchMessage();
    }
};

// The scanning window's own road: the wizard made above the multi-scan mode, the window and
// the information window hidden meanwhile, Cancel bringing the window back.
TEST_F(MultiWizardTest, TheWindowOpensTheWizardAndCancelBringsTheWindowBack)
{
    window->DoMultiplePhoto();
    wizard = dynamic_cast<CMultiWizardWindow*>(LWindow::FindWindowByID(CMultiWizardWindow::kWindowID));
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->IsVisible());
    EXPECT_FALSE(window->IsVisible());
    EXPECT_EQ(wizard->GetSuperCommander(), static_cast<LCommander*>(m_iop->GetMultiMode()));
    EXPECT_EQ(GetWindowKind(wizard->GetMacWindow()), 19999);
    EXPECT_EQ(uitest::WriteWindowPNG(wizard->GetMacWindow(), std::string(TEST_OUTPUT_DIR) + "/multi_wizard.png"), noErr);
    wizard->ListenToMessage('MuNo', nullptr);
    EXPECT_EQ(LWindow::FindWindowByID(CMultiWizardWindow::kWindowID), nullptr);
    wizard = nullptr;
    EXPECT_TRUE(window->IsVisible());
}

// The pop-up item from the stored source: a source the wizard does not offer starts on the
// first item of its group, never on an item 0 or below.
TEST_F(MultiWizardTest, TheWizardStartsOnTheStoredSourceOrItsGroupsFirstItem)
{
    struct Case {
        const char* what;
        UInt32 lightPath, colorMode, filmType;
        SInt32 item;
        UInt32 resultColorMode;
    } cases[] = {
        {"colour on the glass", 0, 3, 0, 1, 3},
        {"grey on the glass", 0, 1, 0, 2, 1},
        {"black and white", 0, 0, 0, 3, 0},
        {"16-bit grey, not offered", 0, 2, 0, 1, 3},
        {"48-bit colour, not offered", 0, 5, 0, 1, 3},
        {"film without a film choice", 1, 3, 1, 1, 3},
        {"film type 3 without a film choice", 1, 1, 3, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(ICAP_LIGHTPATH, c.lightPath);
        Set(kCapColorMode, c.colorMode);
        Set(kCapFilmType, c.filmType);
        ASSERT_NE(Make(&run), nullptr);
        EXPECT_EQ(Value('Mudb'), c.item);
        EXPECT_EQ(wizard->GetResult().colorMode, c.resultColorMode);
        EXPECT_EQ(wizard->GetResult().imageSource, 0u);
        EXPECT_TRUE(wizard->FindPaneByID('Mulw')->IsVisible());
        EXPECT_FALSE(wizard->FindPaneByID('Mufw')->IsVisible());
    }
    // The glass's resolution choices are titled from the scanner's table.
    EXPECT_EQ(Title('mRs1'), std::to_string(CScanner::GetDPI(12, 0)) + " dpi");
    EXPECT_EQ(Title('mRs3'), std::to_string(CScanner::GetDPI(14, 0)) + " dpi");
}

// Choices go straight into the capability store; the image source is told to the window with
// apply set only for that broadcast.
TEST_F(MultiWizardTest, ChoicesAreWrittenToTheStoreAndDescreenGivesUpTheHighestResolution)
{
    Set(ICAP_LIGHTPATH, 0);
    Set(kCapColorMode, 3);
    Set(kCapDescreen, 0);
    ASSERT_NE(Make(&run), nullptr);
    SInt32 item = 2;
    wizard->ListenToMessage('Mudb', &item);
    ASSERT_FALSE(reports.heard.empty());
    EXPECT_EQ(reports.heard.back().apply, 1);
    EXPECT_EQ(reports.heard.back().colorMode, UInt32(kColorModeGray8));
    EXPECT_EQ(wizard->GetResult().apply, 0) << "apply is set only while it is broadcast";

    SInt32 on = 1;
    wizard->ListenToMessage('mRs3', &on);
    EXPECT_EQ(Cap(kCapMultiResolution), UInt32(CScanner::GetDPI(14, 0)));
    EXPECT_EQ(Value('mRs3'), 1);
    wizard->ListenToMessage('mMag', &on);
    EXPECT_EQ(Cap(kCapDescreen), 1u);
    EXPECT_EQ(Value('mRs3'), 0);
    EXPECT_EQ(Value('mRs2'), 1);
    EXPECT_FALSE(wizard->FindPaneByID('mRs3')->IsEnabled());
    EXPECT_EQ(Cap(kCapMultiResolution), UInt32(CScanner::GetDPI(13, 0)));
    SInt32 off = 0;
    wizard->ListenToMessage('mMag', &off);
    EXPECT_TRUE(wizard->FindPaneByID('mRs3')->IsEnabled());

    // Black and white: no descreening, the switch off and dimmed, the stored value kept.
    wizard->ListenToMessage('mMag', &on);
    item = 3;
    wizard->ListenToMessage('Mudb', &item);
    EXPECT_FALSE(wizard->FindPaneByID('mMag')->IsEnabled());
    EXPECT_EQ(Value('mMag'), 0);
    EXPECT_EQ(Cap(kCapDescreen), 1u);
    EXPECT_TRUE(wizard->FindPaneByID('mRs3')->IsEnabled());
}

// Start hides the wizard, sends 'MlSn' up the chain and reads the run's end from the scanner's
// error: cancelled brings the wizard back with 0x8414 cleared; an error makes the driver exit;
// a finished run closes the wizard.
TEST_F(MultiWizardTest, TheRunsEndDecidesWhatTheWizardDoes)
{
    struct Case {
        const char* what;
        SInt16 error;
        bool shownAgain, closed, exits;
    } cases[] = {
        {"cancelled", -128, true, false, false},
        {"finished", 0, false, true, false},
        {"failed", -20013, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(CIop::GetExitDriverFlag(), 0) << "the flag stays once set: the failing case comes last";
        run.commands.clear();
        run.endWith = c.error;
        ASSERT_NE(Make(&run), nullptr);
        reports.heard.clear();
        m_iop->GetScanner()->SetScanError(-1);
        wizard->ListenToMessage('MuSt', nullptr);
        EXPECT_FALSE(wizard->IsVisible());
        ASSERT_EQ(reports.heard.size(), 1u);
        EXPECT_EQ(reports.heard[0].exit, 0);
        EXPECT_EQ(reports.heard[0].apply, 0);
        EXPECT_EQ(m_iop->GetScanner()->GetScanError(), 0) << "the error is cleared at the start";
        EXPECT_TRUE(run.commands.empty()) << "the run starts from the deferred message";
        RunDeferred();
        EXPECT_EQ(run.commands, std::vector<CommandT>{'MlSn'});
        CMultiWizardWindow* still = dynamic_cast<CMultiWizardWindow*>(LWindow::FindWindowByID(201));
        EXPECT_EQ(still == nullptr, c.closed);
        if (still)
            EXPECT_EQ(still->IsVisible(), c.shownAgain);
        if (c.shownAgain)
            EXPECT_EQ(Cap(kCapMultiScan), 0u);
        EXPECT_EQ(CIop::GetExitDriverFlag() != 0, c.exits);
        if (c.closed)
            wizard = nullptr;
    }
    m_iop->GetScanner()->ClearScanError();
}

// Return starts and Escape cancels only while the wizard is in front.
TEST_F(MultiWizardTest, ReturnStartsOnlyWhileTheWizardIsInFront)
{
    ASSERT_NE(Make(&run), nullptr);
    EventRecord key{};
    key.what = keyDown;
    key.message = 0x0D;
    // Another dialog in front: the multi-scan progress window.
    LWindow* other = LWindow::CreateWindow(203, window);
    ASSERT_NE(other, nullptr);
    other->Show();
    other->Select();
    ASSERT_NE(FrontWindow(), wizard->GetMacWindow());
    wizard->HandleKeyPress(key);
    EXPECT_TRUE(reports.heard.empty()) << "another window in front";
    delete other;
    wizard->Select();
    ASSERT_EQ(FrontWindow(), wizard->GetMacWindow());
    wizard->HandleKeyPress(key);
    ASSERT_EQ(reports.heard.size(), 1u);
    EXPECT_EQ(reports.heard[0].exit, 0);
    EXPECT_FALSE(wizard->IsVisible());
}

}  // namespace multiwizardtest
