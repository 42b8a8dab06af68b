// The scanning window as the controller opens it: its layout and resources, the shield over
// the input while window work is queued, its guards, the aspect ratios the settings file gives
// back to the preview view, the close box with the client answering later or at once.
#include "MainWindowFixture.h"

#include "FrameworkResources.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/DriverFolders.h"
#include "framework/ui/main/AspectStatus.h"
#include "framework/ui/main/CImageScroller.h"
#include "framework/ui/main/CPreviewFrame.h"
#include "framework/ui/main/CShield.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/CFlatButton.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVAttachmentOffer.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/quickdraw/QDColorIcons.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Windows.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <set>

namespace {

using namespace mainwindowtest;

// The framework's resources for the whole program (the preview view's tests too).
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Looked up by id one after another, so the order has no meaning; a button added to the layout is
// checked once its id is added here.
constexpr PaneIDT kToolbarButtons[] = {'tCrp', 'tMvI', 'tZom', 'AuCr', 'NePo', 'Mirr', 't 90', 't270', 'tRlr',
                                       'tIfo', 'ThuB', 'StIf', 'SMir', 'St27', 'St90', 'SAuC', 'SThu'};

TEST_F(MainWindowTest, OpensFromItsLayoutInFrontWithEveryPaneTheWindowNames)
{
    WindowRef mac = window->GetMacWindow();
    EXPECT_TRUE(IsWindowVisible(mac));
    EXPECT_EQ(FrontWindow(), mac);
    // The window is found by its id, 128. The close box tests look up the same id to prove that it
    // is gone.
    EXPECT_EQ(LWindow::FindWindowByID(128), window);
    Str255 title{};
    GetWTitle(mac, title);
    // A Str255 keeps its length in byte 0 and its text from byte 1, with no terminator to rely on,
    // so the string is built from both.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(title + 1), title[0]), "Velmora 5710K");

    // The pieces the window's members point at are the layout's panes of their classes.
    EXPECT_EQ(view, Pane('ImgV'));
    EXPECT_NE(dynamic_cast<CImageScroller*>(Pane('ImgS')), nullptr);
    // Both sides are brought to LPane pointers, so the comparison is about the same object and not
    // about the classes through which it is reached.
    EXPECT_EQ(static_cast<LPane*>(window->GetPreviewFrame()), Pane('PFrm'));
    EXPECT_EQ(static_cast<LPane*>(window->GetModeTabs()), Pane(kModeTabsID));
    EXPECT_EQ(window->GetModeTabs()->GetMaxValue(), 2);
    auto* panels = dynamic_cast<LMultiPanelView*>(Pane(kModePanelsID));
    ASSERT_NE(panels, nullptr);
    EXPECT_EQ(panels->GetPanelCount(), 2u);
    // Panels count from 1, in the order of the mode tabs: 1 is the simple page, 2 the advanced
    // one.
    EXPECT_EQ(static_cast<LView*>(window->GetPageSimple()), panels->GetPanel(1)) << "every panel built at start";
    EXPECT_EQ(static_cast<LView*>(window->GetPageAdvanced()), panels->GetPanel(2));
    EXPECT_EQ(panels->GetCurrentIndex(), 1) << "the window opens in the simple mode";
    for (PaneIDT id : {PaneIDT('Tool'), PaneIDT('SToo'), PaneIDT('Stol'), PaneIDT('Imge'), PaneIDT('PrvB'),
                       PaneIDT('ZomB'), PaneIDT('Cler'), PaneIDT('Scan'), PaneIDT('tDmy'), PaneIDT('stPl'),
                       PaneIDT('stCI'), PaneIDT('stCM'), PaneIDT('stRe'), PaneIDT('stRs'), PaneIDT('stHo'),
                       PaneIDT('stHz'), PaneIDT('stVe'), PaneIDT('stVt'), PaneIDT('DaSi'), PaneIDT('stPt')})
        EXPECT_NE(Pane(id), nullptr) << std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
    // Just one of the two toolbars is visible at the start, and it has to be the one of the simple
    // mode.
    EXPECT_TRUE(Pane('SToo')->IsVisible());
    EXPECT_FALSE(Pane('Tool')->IsVisible());

    // Every toolbar button shows the icon the window gave it.
    for (PaneIDT id : kToolbarButtons) {
        // The cast gives null both for a missing pane and for one of another class, so the
        // assertion stops the test before GetIcon is called on it.
        auto* button = dynamic_cast<CFlatButton*>(Pane(id));
        ASSERT_NE(button, nullptr);
        EXPECT_NE(button->GetIcon(), nullptr) << std::string{char(id >> 24), char(id >> 16), char(id >> 8), char(id)};
    }
    EXPECT_NE(window->GetBalloon(), nullptr);
    EXPECT_NE(window->GetShield(), nullptr);
    EXPECT_NE(window->GetInfoWindow(), nullptr);
    EXPECT_NE(window->GetSoundThread(), nullptr);
    EXPECT_NE(window->GetThumbnailThread(), nullptr) << "a scanner that takes film";
}

TEST_F(MainWindowTest, TheWindowsIconsHelpTextsAndCursorsAreAllInItsResources)
{
    CIconDB* icons = CIconDB::GetIconDB();
    ASSERT_NE(icons, nullptr);
    // Walks the window's own table, so an icon added there is checked without a change here.
    for (SInt32 id : CLumivastUI::sIcons)
        EXPECT_NE(icons->GetIcon(id), nullptr) << "icon family " << id;
    std::set<PaneIDT> panes;
    for (const SBalloonTip& tip : CLumivastUI::sBalloon) {
        Str255 text{};
        // GetIndString gives an empty string when the list or the item is missing, so a length
        // above 0 proves that the tip's text exists.
        GetIndString(text, tip.strID, tip.strIndex);
        EXPECT_GT(text[0], 0) << "STR# " << tip.strID << " item " << tip.strIndex;
        // The insertion reports false for an id already in the set, which catches two tips for the
        // same pane.
        EXPECT_TRUE(panes.insert(tip.paneID).second) << "a second row would never be reached: " << tip.paneID;
    }
    for (SInt16 id : {kCursorCrop, kCursorHand, kCursorZoomIn, kCursorZoomOut, kCursorZoomLimit, kCursorBlackPoint,
                      kCursorMiddlePoint, kCursorWhitePoint})
        EXPECT_NE(GetCursor(id), nullptr) << "cursor " << id;
    // GetCIcon makes a new icon on every call and the caller owns it, hence the disposal below.
    // GetCursor above returns the resource's own handle, which is left alone.
    CIconHandle sizeBox = GetCIcon(19000);
    EXPECT_NE(sizeBox, nullptr);
    DisposeCIcon(sizeBox);
    Str255 tab{};
    // Item 2 of the list has to name the second tab, the one that turns on the advanced mode.
    GetIndString(tab, 17100, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(tab + 1), tab[0]), "Advanced");
}

// The shield sees the controller's events first: with window work queued it holds back keys and
// clicks in the window's content, unless the first queued message is one it ignores.
TEST_F(MainWindowTest, TheShieldHoldsKeysAndContentClicksWhileWindowWorkIsQueued)
{
    CMessageSender* sender = CMessageSender::GetCurrentSender();
    ASSERT_NE(sender, nullptr);
    // The window is made active and brought to the front, so that the content point below belongs
    // to it and not to a window lying over it.
    window->Activate();
    window->Select();
    Rect port{};
    GetWindowPortBounds(window->GetMacWindow(), &port);
    // A Point holds the vertical coordinate first. It is built in the window's port and converted
    // on the next line, because an event's position is in global coordinates.
    Point content{SInt16(port.top + 300), SInt16(port.left + 300)};
    window->PortToGlobalPoint(content);
    const Point outside{5, 5};  // the desktop, away from every window

    // Builds an event and offers it straight to the controller's attachments, without the event
    // queue. The result tells whether they let it through, and a key event carries a character in
    // its message, as a real one does.
    auto passes = [&](EventKind what, Point where) {
        EventRecord e{};
        e.what = what;
        e.where = where;
        e.message = what == keyDown || what == autoKey ? 'x' : 0;
        return OfferToEveryAttachment(m_iop, msg_Event, &e);
    };
    const struct {
        const char* name;
        int32_t queued;  // 0: nothing queued
        EventKind what;
        bool inContent;
        bool passes;
    } cases[] = {
        {"nothing queued: a click", 0, mouseDown, true, true},
        {"nothing queued: a key", 0, keyDown, true, true},
        {"work queued: a click in the content", 1001, mouseDown, true, false},
        {"work queued: a key", 1001, keyDown, true, false},
        {"work queued: a repeated key", 1001, autoKey, true, false},
        {"work queued: a click off the window", 1001, mouseDown, false, true},
        {"work queued: a mouse-up", 1001, mouseUp, true, true},
        {"an ignored message first: a click", 2100, mouseDown, true, true},
        {"an ignored message first: a key", 2001, keyDown, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The message is just queued. No event loop runs before the check, so it is still waiting
        // when the shield looks.
        if (c.queued)
            sender->PostMessage(window, c.queued, 0, 0, 0);
        EXPECT_EQ(passes(c.what, c.inContent ? content : outside), c.passes);
        // Takes the message out again so that the next case starts with an empty queue and the
        // window never has to handle it.
        if (c.queued)
            sender->RemoveMessage(c.queued, 1);
    }
}

TEST_F(MainWindowTest, GuardsRaiseTheirCounterForTheirScopeNestAndIgnoreNull)
{
    const struct {
        const char* name;
        // Reads the counter afresh at each call. Together with guarded, which builds a guard and
        // drops it on return, it lets one loop test guards of different types.
        std::function<SInt32()> count;
        std::function<void(CLumivastUI*)> guarded;  // holds its guard while it runs
    } guards[] = {
        {"updates", [&] { return window->IsDisableUpdate(); },
         [](CLumivastUI* w) { StDisableUpdate g(w); }},
        {"control updates", [&] { return window->IsDisableUpdateControls(); },
         [](CLumivastUI* w) { StDisableUpdateControls g(w); }},
        {"the automatic tone menu", [&] { return window->AutoToneMenuDisableLock().Get(); },
         [](CLumivastUI* w) { StDisableAutoToneMenu g(w); }},
        {"the image progress dialog", [&] { return window->ImageProDlgLock().Get(); },
         [](CLumivastUI* w) { StDisableImageProDlg g(w); }},
    };
    for (const auto& g : guards) {
        SCOPED_TRACE(g.name);
        EXPECT_EQ(g.count(), 0);
        g.guarded(nullptr);  // nothing to raise
        EXPECT_EQ(g.count(), 0);
    }
    {
        // The guards count rather than set a flag: the inner one takes the counter to 2, and its
        // end leaves 1, so the outer one still holds.
        StDisableUpdate outer(window);
        {
            StDisableUpdate inner(window);
            EXPECT_EQ(window->IsDisableUpdate(), 2);
        }
        EXPECT_EQ(window->IsDisableUpdate(), 1);
        // While raised the window does not draw its update: the update region stays.
        Rect all{};
        GetWindowPortBounds(window->GetMacWindow(), &all);
        // Marks the whole window as needing a redraw. A normal update would empty that region, so
        // finding it not empty after UpdatePort shows that the drawing was skipped.
        InvalWindowRect(window->GetMacWindow(), &all);
        window->UpdatePort();
        RgnHandle pending = NewRgn();
        GetWindowRegion(window->GetMacWindow(), kWindowUpdateRgn, pending);
        EXPECT_FALSE(EmptyRgn(pending));
        DisposeRgn(pending);
    }
    EXPECT_EQ(window->IsDisableUpdate(), 0);
    {
        StDisableDrawSelf noDrawing(view);
        // A guard on null stands beside a real one, and the count of 1 shows that it added
        // nothing.
        StDisableDrawSelf none(static_cast<CImageView*>(nullptr));
        EXPECT_EQ(view->DrawLock().Get(), 1);
    }
    EXPECT_EQ(view->DrawLock().Get(), 0);
}

// The settings file's window record gives the preview view the kept aspect ratios only when
// the record is whole and its numbers are ratios.
class AspectEntriesTest : public MainWindowTest {
protected:
    // Takes the lowest byte of the bit pattern first and stores it last, so the result does not
    // depend on the machine's byte order. For 1.5 the bytes are 3F F8 followed by six zeros.
    static void PutBigEndian(UInt8* at, double value)
    {
        uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        for (int i = 7; i >= 0; --i, bits >>= 8)
            at[i] = UInt8(bits & 0xFF);
    }
    // Writes the window record 'uInf' 0 into the settings file: size bytes, entry 1 flagged
    // with the two ratios.
    static void WriteRecord(size_t size, double rotated, double ratio)
    {
        FSSpec spec{};
        ASSERT_EQ(GetPrefFileSpec(spec, true), noErr);
        SInt16 file = FSpOpenResFile(&spec, fsRdWrPerm);
        // An open that fails returns -1. The file may just not exist yet, so it is created and
        // opened once more.
        if (file == -1) {
            FSpCreateResFile(&spec, 'LvSc', 'pref', 0);
            file = FSpOpenResFile(&spec, fsRdWrPerm);
        }
        ASSERT_NE(file, -1);
        const SInt16 saved = CurResFile();
        UseResFile(file);
        // Get1Resource searches the current file alone, so a record of the same type and id in
        // another open file is not touched. Removing the old one leaves a single record with this
        // id.
        if (Handle old = Get1Resource('uInf', 0))
            RemoveResource(old);
        // The handle starts as zeros, so the entries this helper does not write stay unflagged.
        Handle record = NewHandleClear(Size(size));
        // An entry is a flag in byte 0, the rotated ratio in bytes 4 to 11 and the ratio in bytes
        // 12 to 19. It is written whenever the record has room for it, so a record cut short by 4
        // bytes can still carry good numbers and is refused for its length.
        if (size >= kAspectEntriesOffset + kAspectEntrySize) {
            UInt8* entry = reinterpret_cast<UInt8*>(*record) + kAspectEntriesOffset;
            entry[0] = 1;
            PutBigEndian(entry + 4, rotated);
            PutBigEndian(entry + 12, ratio);
        }
        static const unsigned char kNoName[1] = {0};
        // From here the handle belongs to the resource file, which writes it out on update and
        // releases it on closing, so it is not disposed here.
        AddResource(record, 'uInf', 0, kNoName);
        UpdateResFile(file);
        CloseResFile(file);
        UseResFile(saved);
    }
};

TEST_F(AspectEntriesTest, OnlyAWholeRecordOfRatiosReachesThePreviewView)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        size_t size;
        double rotated, ratio;
        bool applied;
    } cases[] = {
        {"a whole record", kUiInfoSize, 1.5, 0.6667, true},
        {"ratios of 0 (free)", kUiInfoSize, 0.0, 0.0, true},
        {"a record cut short", kUiInfoSize - 4, 1.5, 0.6667, false},
        {"a record too long", kUiInfoSize + 8, 1.5, 0.6667, false},
        {"not a number", kUiInfoSize, nan, 0.75, false},
        {"infinite", kUiInfoSize, 1.25, inf, false},
        {"negative", kUiInfoSize, -2.0, 0.5, false},
    };
    window->AdvancedMode();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteRecord(c.size, c.rotated, c.ratio);
        // No case uses 9.0, so reading it back means that nothing was applied. It also tells a
        // stored 0, which replaces it, from a refused record.
        view->SetDimensionsRatio(9.0, 9.0);  // what a stale setting would leave
        window->AllInitializeSetting();
        double rotated = 0, ratio = 0;
        view->GetDimensionsRatio(rotated, ratio);
        if (c.applied) {
            EXPECT_DOUBLE_EQ(rotated, c.rotated);
            EXPECT_DOUBLE_EQ(ratio, c.ratio);
        } else {
            EXPECT_DOUBLE_EQ(rotated, 9.0);
            EXPECT_DOUBLE_EQ(ratio, 9.0);
        }
    }
}

// The close box asks the client to close the source; the window goes when the client disables
// the source, whether it answers later or from inside the notification, and only once.
class CloseBoxTest : public MainWindowTest {
protected:
    // Static, because the controller takes a plain function for its notifications and that
    // function has no fixture to reach.
    static inline std::function<void(uint32_t)> sOnNote;
    static inline std::vector<uint32_t> sHeard;
    static void Note(uint32_t code, void*)
    {
        // Recorded before the handler runs, so the code is counted even when the handler closes
        // the interface.
        sHeard.push_back(code);
        if (sOnNote)
            sOnNote(code);
    }
    void SetUp() override
    {
        // Static members outlast a test, so what an earlier one heard or installed is cleared
        // first.
        sHeard.clear();
        sOnNote = nullptr;
        // Calls the controller fixture's set-up and passes over MainWindowTest's, because the
        // controller has to be replaced before the window is opened from it.
        ControllerTest::SetUp();
        // The controller again, with a notification procedure of this test's.
        delete m_iop;
        m_iop = new CFIop(&CloseBoxTest::Note);
        // A fatal failure inside OpenWindow would merely return from that function; the macro
        // makes this set-up stop too.
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
    }
    void TearDown() override
    {
        // A handler may refer to local variables of the test body, which are gone by now, so it is
        // removed before the base class closes anything and causes a notification.
        sOnNote = nullptr;
        MainWindowTest::TearDown();
    }
    // A click on the close box, delivered as the window server delivers it.
    void ClickCloseBox()
    {
        // The place of the close box is not assumed: the top left 24 rows by 40 columns of the
        // window's structure are tried point by point until FindWindow reports the box.
        Rect frame{};
        GetWindowBounds(window->GetMacWindow(), kWindowStructureRgn, &frame);
        Point box{};
        bool found = false;
        for (SInt16 v = frame.top; v < frame.top + 24 && !found; ++v)
            for (SInt16 h = frame.left; h < frame.left + 40 && !found; ++h) {
                WindowRef w = nullptr;
                // The window is compared as well, since another one lying over this corner could
                // answer with its own close box.
                if (FindWindow(Point{v, h}, &w) == inGoAway && w == window->GetMacWindow()) {
                    box = Point{v, h};
                    found = true;
                }
            }
        ASSERT_TRUE(found);
        uitest::Click(box);
        uitest::PumpEvents();
    }
    static size_t Closes() { return size_t(std::count(sHeard.begin(), sHeard.end(), uint32_t('CLOS'))); }
};

TEST_F(CloseBoxTest, AClientThatDisablesLaterFindsTheWindowHiddenUntilThen)
{
    WindowRef mac = window->GetMacWindow();
    ClickCloseBox();
    EXPECT_EQ(Closes(), 1u);
    ASSERT_EQ(CLumivastUI::sMainUI, window) << "the window waits for the client";
    EXPECT_FALSE(IsWindowVisible(mac));
    // Plays the client's late answer; until this call the window object still exists, though
    // hidden.
    m_iop->CloseUserInterface();
    EXPECT_EQ(CLumivastUI::sMainUI, nullptr);
    EXPECT_EQ(LWindow::FindWindowByID(128), nullptr);
    // The system's list may still hold windows, so each is asked for its window object; none may
    // have one.
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        EXPECT_EQ(LWindow::FetchWindowObject(w), nullptr) << "no window of the interface is left";
}

TEST_F(CloseBoxTest, AClientThatDisablesInsideTheNotificationDeletesTheWindowOnce)
{
    int closings = 0;
    // The handler answers from inside the notification. The test of sMainUI keeps it from closing
    // an interface that is already gone, and closings shows that it got through exactly once.
    sOnNote = [&](uint32_t code) {
        if (code == 'CLOS' && CLumivastUI::sMainUI) {
            ++closings;
            m_iop->CloseUserInterface();
        }
    };
    ClickCloseBox();
    EXPECT_EQ(Closes(), 1u);
    EXPECT_EQ(closings, 1);
    EXPECT_EQ(CLumivastUI::sMainUI, nullptr);
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        EXPECT_EQ(LWindow::FetchWindowObject(w), nullptr);
    m_iop->CloseUserInterface();  // the client's disable after all: nothing left to close
}

}  // namespace
