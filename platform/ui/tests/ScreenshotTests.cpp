// A window with the common controls, an edit field and a menu, built here and written out as
// a screenshot of the whole screen (ui_window_controls.png in the build folder).
#include "UITestSupport.h"

#include "platform/ui/Controls.h"
#include "platform/ui/Menus.h"

#include <fstream>

using namespace uitests;

namespace {

using Screenshot = UITest;

// Setup comes first, then the scripted input, then the picture, since the PNG shows the screen as
// it is at that moment. The pixel and text checks at the end show that the scene was really drawn
// and the typing arrived.
TEST_F(Screenshot, WindowWithCommonControlsEditFieldAndMenu)
{
    MenuRef file = NewMenu(128, P("File"));
    // AppendMenu reads its own markup: a semicolon separates items, /A sets a command key, (-
    // makes a disabled divider, <B means bold, and ! takes the next character as the mark.
    AppendMenu(file, P("Acquire.../A;Preview/P;(-;Settings<B;!\x12" "Show Tags"));
    InsertMenu(file, 0);
    MenuRef scan = NewMenu(129, P("Scan"));
    AppendMenu(scan, P("Start;Stop"));
    InsertMenu(scan, 0);

    WindowRef w = NewDoc(R(80, 60, 480, 620), kWindowStandardDocumentAttributes | kWindowStandardHandlerAttribute);
    SetWTitle(w, P("Velmora 5710K"));
    WindowRef palette = NewDoc(R(120, 660, 300, 860), kWindowCloseBoxAttribute, kFloatingWindowClass);
    SetWTitle(palette, P("Info"));

    Rect r;
    r = R(14, 20, 34, 110);
    NewControl(w, &r, P("Preview"), true, 0, 0, 1, kControlPushButtonProc, 0);
    r = R(14, 120, 34, 210);
    ControlRef scanButton = NewControl(w, &r, P("Scan"), true, 0, 0, 1, kControlPushButtonProc, 0);
    Boolean isDefault = true;
    SetControlData(scanButton, 0, 'dflt', sizeof isDefault, &isDefault);
    r = R(50, 20, 68, 200);
    NewControl(w, &r, P("Dust removal"), true, 1, 0, 1, kControlCheckBoxProc, 0);
    r = R(74, 20, 92, 200);
    NewControl(w, &r, P("Colour"), true, 1, 0, 1, kControlRadioButtonProc, 0);
    r = R(96, 20, 114, 200);
    NewControl(w, &r, P("Greyscale"), true, 0, 0, 1, kControlRadioButtonProc, 0);
    MenuRef dpi = NewMenu(5000, P("dpi"));
    AppendMenu(dpi, P("400;800;1600;3200"));
    // The popup finds its menu by ID in the menu list, so the menu goes in before the control is
    // made. As a hierarchical menu it does not appear in the menu bar.
    InsertMenu(dpi, kInsertHierarchicalMenu);
    r = R(124, 20, 144, 240);
    // The minimum, 5000, is the menu ID and not a lower limit.
    ControlRef popup = NewControl(w, &r, P("Resolution:"), true, 0, 5000, 0, kControlPopupButtonProc, 0);
    // Item 3 of the list is 1600.
    SetControlValue(popup, 3);
    r = R(156, 20, 178, 200);
    ControlRef edit = NewControl(w, &r, nullptr, true, 0, 0, 0, kControlEditTextProc, 0);
    r = R(156, 204, 178, 217);
    NewControl(w, &r, nullptr, true, 5, 0, 10, kControlLittleArrowsProc, 0);
    r = R(190, 20, 204, 300);
    ControlRef bar = nullptr;
    CreateProgressBarControl(w, &r, 40, 0, 100, false, &bar);
    r = R(216, 20, 380, 300);
    NewControl(w, &r, P("Film"), true, 0, 0, 0, kControlGroupBoxTextTitleProc, 0);
    r = R(240, 34, 258, 200);
    ControlRef disabled = NewControl(w, &r, P("Infrared (off)"), true, 0, 0, 1, kControlCheckBoxProc, 0);
    DisableControl(disabled);
    r = R(14, 320, 380, 540);
    ControlRef tabs = nullptr;
    // The entries point at these strings, so they are released after the tabs have been created.
    CFStringRef names[] = {CF("Image"), CF("Colour"), CF("Film")};
    ControlTabEntry entries[3] = {{nullptr, names[0], true}, {nullptr, names[1], true}, {nullptr, names[2], true}};
    CreateTabsControl(w, &r, 0, 0, 3, entries, &tabs);
    for (CFStringRef s : names)
        CFRelease(s);
    r = R(60, 340, 78, 520);
    NewControl(w, &r, P("Tab content"), true, 0, 0, 0, kControlStaticTextProc, 0);

    ShowWindow(w);
    ShowWindow(palette);
    SelectWindow(w);
    uitest::PumpEvents();  // updates draw the controls

    // Type into the edit field through the scripted keyboard.
    uitest::Click(uitest::ControlCenter(edit));
    uitest::Type("1600");
    uitest::PumpEvents();
    // Opened last, so the menu lies over the windows in the picture.
    uitest::ShowMenuOnScreen(file, Point{22, 10});

    std::string path = BuildPath("ui_window_controls.png");
    ASSERT_EQ(uitest::WriteScreenPNG(path), noErr);
    std::ifstream png(path, std::ios::binary);
    char sig[8]{};
    png.read(sig, 8);
    // A PNG file starts with one non-text byte, and the letters follow it.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");

    // The screen shows the window's content where the window is, and the floating palette.
    int width = 0, height = 0;
    auto rgb = uitest::ScreenRGB(&width, &height);
    ASSERT_EQ(width, 1280);
    ASSERT_EQ(height, 854);
    auto at = [&](int x, int y) { return &rgb[size_t((y * width + x) * 3)]; };
    const UInt8* desk = at(1200, 800);
    // The content starts at (60, 80), so this is local (300, 395): below the lowest controls,
    // which end at 380, and inside the 400 pixel height.
    const UInt8* content = at(60 + 300, 80 + 395);
    EXPECT_NE(std::vector<UInt8>(desk, desk + 3), std::vector<UInt8>(content, content + 3));
    EXPECT_EQ(content[0], 255);  // the window's white background
    // The document was selected after the palette was shown, yet the floating window stays in
    // front.
    EXPECT_EQ(FrontWindow(), palette);
    char text[16]{};
    Size actual = 0;
    GetControlData(edit, 0, kControlEditTextTextTag, sizeof text, text, &actual);
    // The reported size sets the length, so no closing zero is relied on.
    EXPECT_EQ(std::string(text, size_t(actual)), "1600");
}

}  // namespace
