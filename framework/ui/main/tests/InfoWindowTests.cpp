// The information window of the scanning window: its rows as the advanced page's sections
// answer them, the queue under the drawing guard, groups losing their separator, rows fitted to
// a wrapped title, the close box, the always-on-top menu, and a picture of the window.
#include "MainWindowFixture.h"

#include "FrameworkResources.h"
#include "framework/twain/CIop.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LStaticText.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Windows.h"

#include <cstring>
#include <string>

namespace infowindowtest {

using namespace mainwindowtest;

// A Pascal string has its length in the first byte and no terminator, so the bytes 3, 'R', 'o',
// 'w' become "Row".
inline std::string P(const unsigned char* inText) { return std::string(reinterpret_cast<const char*>(inText + 1), inText[0]); }

// The length must fit in one byte, so a longer text is cut to 255 characters. `outText` needs room
// for 256 bytes, as a Str255 has.
inline void SetP(unsigned char* outText, const std::string& inText)
{
    const size_t n = inText.size() < 255 ? inText.size() : 255;
    outText[0] = UInt8(n);
    std::memcpy(outText + 1, inText.data(), n);
}

// The tests use the one information window that comes with the scanning window; `info` is borrowed
// and not deleted here. Rows are set or updated through the window and then read back from its
// panes.
class InfoWindowTest : public MainWindowTest {
protected:
    CInfoWindow* info = nullptr;

    void SetUp() override
    {
        MainWindowTest::SetUp();
        info = CInfoWindow::GetInfoWindow();
        ASSERT_NE(info, nullptr);
        ASSERT_NE(info->GetInfoView(), nullptr);
        // Shown, so that what a row shows is what IsVisible says.
        window->OnSetInfoTool();
        ASSERT_TRUE(info->IsVisible());
    }
    // A row's tag is also its pane ID, so the lookup is a plain search. The result is null when
    // there is no such pane or it is not a view.
    LView* Row(EInfoTag inTag) const { return dynamic_cast<LView*>(info->GetInfoView()->FindPaneByID(PaneIDT(inTag))); }
    // A missing row or part gives an empty string, just as an empty text does. 'text' is the value
    // of a row, 'titl' its title.
    std::string Text(EInfoTag inTag, PaneIDT inPart = 'text') const
    {
        Str255 text{};
        if (LView* row = Row(inTag))
            if (LPane* pane = row->FindPaneByID(inPart))
                pane->GetDescriptor(text);
        return P(text);
    }
    // The row's 'text' pane carries a pointer to its group's separator in its user con, null for
    // the first group. The separator's own user con is a number instead: how many rows of the
    // group are shown.
    LView* SeparatorOf(EInfoTag inTag) const
    {
        LPane* text = Row(inTag)->FindPaneByID('text');
        return reinterpret_cast<LView*>(text->GetUserCon());
    }
    SInt16 Height(LPane* inPane) const
    {
        SDimension16 size{};
        inPane->GetFrameSize(size);
        return size.height;
    }
};

TEST_F(InfoWindowTest, RowsShowWhatTheAdvancedPageAnswers)
{
    info->UpdateInfo(kInfoAllTags);
    EXPECT_EQ(Text('dVer'), "1.0.2");
    EXPECT_EQ(Text('dVer', 'titl'), "Driver Version:");
    EXPECT_FALSE(Text('lVer').empty()) << "the scanner's firmware text";
    EXPECT_FALSE(Text('Intf').empty()) << "the scanner's interface text";
    EXPECT_FALSE(Text('iSrc').empty());
    const std::string resolution = Text('Reso');
    // The length is checked first, since with fewer than four characters the subtraction below
    // would wrap around and substr would throw. "300 dpi" passes with its last four characters, "
    // dpi".
    ASSERT_GE(resolution.size(), 4u);
    EXPECT_EQ(resolution.substr(resolution.size() - 4), " dpi");
    EXPECT_EQ(Text('Scle').back(), '%');
    // The unsharp mask and descreening show their switch; the other corrections and the colour
    // rows are hidden, and so is the colour group's separator.
    EXPECT_TRUE(Text('Unsh') == "On" || Text('Unsh') == "Off") << Text('Unsh');
    EXPECT_TRUE(Row('Desc')->IsVisible());
    EXPECT_FALSE(Row('Dust')->IsVisible());
    // A hidden row has 0 in its own user con, apart from the count that its separator keeps.
    EXPECT_EQ(Row('Dust')->GetUserCon(), 0);
    LView* colourGroup = SeparatorOf('ColS');
    ASSERT_NE(colourGroup, nullptr);
    EXPECT_FALSE(colourGroup->IsVisible());
    EXPECT_EQ(colourGroup->GetUserCon(), 0);
    EXPECT_EQ(SeparatorOf('dVer'), nullptr) << "the first group has no separator";
    EXPECT_TRUE(SeparatorOf('iSrc')->IsVisible());
    EXPECT_EQ(SeparatorOf('Desc')->GetUserCon(), 2) << "two shown correction rows";
}

TEST_F(InfoWindowTest, AGroupLosesItsSeparatorWithItsLastRowAndGetsItBackWithOne)
{
    info->UpdateInfo(kInfoAllTags);
    LView* input = SeparatorOf('iSrc');
    // The first byte is the length. A text placed after it in the same literal must not begin with
    // a hex digit, since the \x escape would swallow it.
    const unsigned char title[] = "\x03Row";
    const unsigned char text[] = "\x01x";
    // These four rows make up the input group. Hiding them one by one takes the separator's count
    // down to 0, and the separator disappears with the last.
    for (EInfoTag tag : {'iSrc', 'PSiz', 'iWid', 'iHei'})
        info->SetInformation(tag, title, text, kInfoHide, 0, 0);
    EXPECT_FALSE(input->IsVisible());
    EXPECT_EQ(input->GetUserCon(), 0);
    // Hiding a hidden row again does not count below zero.
    info->SetInformation('iSrc', title, text, kInfoHide, 0, 0);
    EXPECT_EQ(input->GetUserCon(), 0);
    // Every entry after the group moved up by the group's height.
    SPoint32 before{};
    Row('Colr')->GetFrameLocation(before);
    // With the hide argument 0 the row is shown again, which takes the count from 0 to 1 and
    // brings the separator back.
    info->SetInformation('PSiz', title, text, 0, 0, 0);
    EXPECT_TRUE(input->IsVisible());
    EXPECT_EQ(input->GetUserCon(), 1);
    SPoint32 after{};
    Row('Colr')->GetFrameLocation(after);
    // 'Colr' comes after the group, so it moves down by both heights. With a one-line row of 14 +
    // 4 = 18 and a separator of 10, that would be 28.
    EXPECT_EQ(after.v - before.v, Height(input) + Height(Row('PSiz')))
        << "the separator and the row shown again take their room";
    // A dimmed row dims both its texts.
    info->SetInformation('PSiz', title, text, 0, kInfoDim, 0);
    EXPECT_FALSE(Row('PSiz')->FindPaneByID('titl')->IsEnabled());
    EXPECT_FALSE(Row('PSiz')->FindPaneByID('text')->IsEnabled());
}

TEST_F(InfoWindowTest, AllRowsQueueUnderTheGuardAndShowWhenTheLastGuardEnds)
{
    // The page's two sections answer every row of the table between them.
    info->SetInformation('dVer', reinterpret_cast<const unsigned char*>("\x04Old:"),
                         reinterpret_cast<const unsigned char*>("\x03old"), 0, 0, 0);
    {
        // Guards nest, and the queue is held until the last one ends. 'dVer' was given an old text
        // beforehand, so a row drawn too early would show itself by its new one.
        StDisableDrawInfo outer(info);
        {
            StDisableDrawInfo inner(info);
            info->UpdateInfo(kInfoAllTags);
            EXPECT_EQ(info->GetQueuedCount(), 28u) << "one entry per row of the table";
            // 'Reso' is already among the 28 queued rows and 'nope' is not in the table, so
            // neither adds an entry.
            info->UpdateInfo('Reso');
            info->UpdateInfo('nope');
            EXPECT_EQ(info->GetQueuedCount(), 28u) << "a row asked again keeps its one place; unknown tags none";
            EXPECT_EQ(Text('dVer'), "old") << "nothing is shown while the guard holds";
        }
        EXPECT_EQ(info->GetQueuedCount(), 28u) << "the inner guard's end shows nothing";
        // The display starts while the outer guard still holds, so there is no moment between the
        // two in which the queue could be shown.
        info->StartDisplay();
    }
    EXPECT_EQ(info->GetQueuedCount(), 28u) << "a display in progress holds the queue";
    EXPECT_EQ(Text('dVer'), "old");
    // With the guards gone and the display finished nothing holds the queue any more, so all 28
    // entries are shown and removed in this call.
    info->FinishDisplay();
    EXPECT_EQ(info->GetQueuedCount(), 0u);
    EXPECT_EQ(Text('dVer'), "1.0.2");
    EXPECT_FALSE(Row('SiCK')->IsVisible());

    StDisableDrawInfo none(nullptr);  // a guard without a window does nothing
    // The count is back at 0: each guard took back its own hold, and the one without a window
    // added none.
    EXPECT_EQ(info->GetDrawHold(), 0u);
}

TEST_F(InfoWindowTest, AWrappedTitleMakesATwoLineRowWithTheValueOnItsLastLine)
{
    const SInt16 line = info->GetLineHeight();
    EXPECT_EQ(line, 14) << "text traits of size 10, + 4";
    // A title on two lines makes the row 2 × 14 + 4 = 32 high, a short one 14 + 4 = 18. A return
    // before the value moves it down to the title's last line; a value that already starts with
    // one, or is empty, gets none.
    struct Case {
        std::string title, text, shown;
        SInt16 rowHeight;
    } cases[] = {
        {"A title much too long for its narrow column", "300 dpi", "\r300 dpi", SInt16(2 * line + 4)},
        {"A title much too long for its narrow column", "\rkept", "\rkept", SInt16(2 * line + 4)},
        {"A title much too long for its narrow column", "", "", SInt16(2 * line + 4)},
        {"Short:", "300 dpi", "300 dpi", SInt16(line + 4)},
    };
    for (const Case& c : cases) {
        Str255 title{}, text{};
        SetP(title, c.title);
        SetP(text, c.text);
        info->SetInformation('Reso', title, text, 0, 0, 0);
        EXPECT_EQ(Height(Row('Reso')), c.rowHeight) << c.title << " / " << c.text;
        EXPECT_EQ(Text('Reso'), c.shown);
        // The value's pane is 4 less than its row, so 28 in a row of 32 and 14 in a row of 18.
        EXPECT_EQ(Height(Row('Reso')->FindPaneByID('text')), c.rowHeight - 4);
    }
    // A full value beside a taller title loses its last character to the return rather than
    // running past 255.
    Str255 title{}, text{};
    SetP(title, std::string(255, 'W'));
    SetP(text, std::string(255, 'i'));
    info->SetInformation('Reso', title, text, 0, 0, 0);
    const std::string shown = Text('Reso');
    // The return takes one of the 255 places, which leaves room for 254 of the 255 letters.
    EXPECT_EQ(shown.size(), 255u);
    EXPECT_EQ(shown[0], '\r');
}

TEST_F(InfoWindowTest, ALongOutputSizeIsCutToItsColumnAndOtherRowsAreNot)
{
    Str255 title{}, text{};
    SetP(title, "Output Size:");
    SetP(text, std::string(120, 'W'));
    info->SetInformation('OpSn', title, text, 0, 0, kInfoTruncate);
    const std::string cut = Text('OpSn');
    EXPECT_LT(cut.size(), 120u);
    // 0xC9 is the ellipsis in Mac Roman, a single byte. The cast matters because a signed char
    // would hold it as -55 and not compare equal.
    EXPECT_EQ(static_cast<unsigned char>(cut.back()), 0xC9) << "an ellipsis at the end";
    EXPECT_EQ(Height(Row('OpSn')), info->GetLineHeight() + 4) << "one line";
    SetP(text, "WWWWWWWWWW");
    // Without kInfoTruncate the value stays whole, though ten wide letters stand in for a long
    // text.
    info->SetInformation('Colr', title, text, 0, 0, 0);
    EXPECT_EQ(Text('Colr'), "WWWWWWWWWW");
    // The page's own answers: only the output size asks for the cut.
    Str255 t{}, v{};
    long hide = 0, dim = 0, flags = 0;
    ASSERT_TRUE(info->GetInformation('OpSn', t, v, &hide, &dim, &flags));
    EXPECT_EQ(flags, kInfoTruncate);
    // `flags` still holds kInfoTruncate from the call before, so the 0 expected below shows that
    // each answer sets it afresh.
    ASSERT_TRUE(info->GetInformation('Colr', t, v, &hide, &dim, &flags));
    EXPECT_EQ(flags, 0);
}

TEST_F(InfoWindowTest, TheCloseBoxOnlyHidesAndTheMenuTogglesAlwaysOnTop)
{
    // Closing hides the window without destroying it, so `info` stays valid and the tool command
    // can show the same window again.
    info->AttemptClose();
    EXPECT_FALSE(info->IsVisible());
    EXPECT_EQ(CInfoWindow::GetInfoWindow(), info) << "the window lives on with the scanning window";
    window->OnSetInfoTool();
    ASSERT_TRUE(info->IsVisible());

    EXPECT_EQ(info->GetAlwaysOnTop(), 1);
    uitest::ResetMenus();
    // The choice has to be queued before the click, because the menu is answered while Click runs.
    // Each click below uses up one queued answer.
    uitest::QueueMenuChoice(20000, 1);
    SMouseDownEvent down{};
    down.macEvent.what = mouseDown;
    // The Control key is what makes this click open the menu.
    down.macEvent.modifiers = controlKey;
    info->Click(down);
    EXPECT_EQ(info->GetAlwaysOnTop(), 0);
    WindowClass kind = 0;
    // The class is read from the Mac window itself, so the test covers the real window as well as
    // the attributes kept by `info`.
    GetWindowClass(info->GetMacWindow(), &kind);
    EXPECT_EQ(kind, kDocumentWindowClass);
    EXPECT_TRUE(info->HasAttribute(windAttr_Regular));
    EXPECT_FALSE(info->HasAttribute(windAttr_Floating));
    EXPECT_FALSE(info->HasAttribute(windAttr_Resizable)) << "the layer changes, nothing else";

    uitest::QueueMenuChoice(20000, 1);
    info->Click(down);
    EXPECT_EQ(info->GetAlwaysOnTop(), 1);
    GetWindowClass(info->GetMacWindow(), &kind);
    EXPECT_EQ(kind, kFloatingWindowClass);
    EXPECT_TRUE(info->HasAttribute(windAttr_Floating));
    EXPECT_FALSE(info->HasAttribute(windAttr_Regular));
    // A dismissed menu changes nothing.
    uitest::QueueMenuDismissal();
    // The same event is used again, and with a dismissal queued the setting must stay at 1.
    info->Click(down);
    EXPECT_EQ(info->GetAlwaysOnTop(), 1);
}

TEST_F(InfoWindowTest, APictureOfTheWindow)
{
    window->GetModeTabs()->SetValue(2);
    // The picture is meant to show the advanced page's answers, so the test stops here if the tab
    // did not switch the mode.
    ASSERT_TRUE(window->IsAdvancedMode());
    info->UpdateInfo(kInfoAllTags);
    info->UpdateInfo('dSiz');
    info->UpdateInfo('Scle');
    ASSERT_TRUE(info->IsVisible());
    // Pending drawing is carried out first, so that the file shows the rows just updated.
    info->UpdatePort();
    EXPECT_EQ(uitest::WriteWindowPNG(info->GetMacWindow(), std::string(TEST_OUTPUT_DIR) + "/info_window.png"), noErr);
}

}  // namespace infowindowtest
