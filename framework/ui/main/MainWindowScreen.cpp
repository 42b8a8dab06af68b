// Windows kept on the main screen: centred bounds of a useful size, a window pulled back onto
// the screen, and the information window shown where it can be seen.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UWindows.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/Windows.h"

#include <algorithm>

namespace {

// Sizes and places windows against the main screen's usable area, which centring and clamping both
// take from ScreenFor. GetCenterOfMainScreen only rewrites the rectangle it is given, while
// MoveWindowInScreen moves the window itself. The information tool uses both: a window not yet
// placed is centred first, then clamped, shown and ordered.
constexpr SInt16 kDefaultTitleBar = 22;
constexpr SInt16 kNeverPlaced = -30000;

// The main screen's positioning bounds under the window's title bar.
Rect ScreenFor(LWindow* inWindow)
{
    Rect screen{};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &screen);
    SInt16 titleBar = kDefaultTitleBar;
    if (inWindow) {
        Rect bar{};
        // If the title bar region can't be read, the default height of 22 stays.
        if (GetWindowBounds(inWindow->GetMacWindow(), kWindowTitleBarRgn, &bar) == noErr)
            titleBar = SInt16(bar.bottom - bar.top);
    }
    screen.top = SInt16(screen.top + titleBar);
    return screen;
}

}  // namespace

void CLumivastUI::GetCenterOfMainScreen(LWindow* inWindow, Rect& ioBounds)
{
    const Rect screen = ScreenFor(inWindow);
    if (inWindow) {
        // Only an empty rectangle gets the default size: a usable area 1000 high and 1600 wide
        // gives 950 by 1440. Other sizes are kept, subject to the minimum below.
        if (EmptyRect(&ioBounds)) {
            ioBounds = Rect{0, 0, SInt16((screen.bottom - screen.top) * 95 / 100),
                            SInt16((screen.right - screen.left) * 90 / 100)};
        }
        Rect limits{};
        // The left and top fields of the limits hold the minimum width and height, not a position.
        inWindow->GetMinMaxSize(limits);
        if (ioBounds.right - ioBounds.left < limits.left)
            ioBounds.right = SInt16(ioBounds.left + limits.left);
        if (ioBounds.bottom - ioBounds.top < limits.top)
            ioBounds.bottom = SInt16(ioBounds.top + limits.top);
    }
    UWindows::CenterBoundsOnRect(ioBounds, screen);
}

void CLumivastUI::MoveWindowInScreen(LWindow* inWindow, SInt16 inLeft, SInt16 inTop, bool inResize)
{
    if (!inWindow)
        return;
    const Rect screen = ScreenFor(inWindow);
    Rect bounds{};
    inWindow->GetGlobalBounds(bounds);
    const SInt16 width = SInt16(bounds.right - bounds.left), height = SInt16(bounds.bottom - bounds.top);
    // The near edge is applied last, so it wins when the window is too big. With a screen from 0
    // to 1000 and a width of 1200, the first step gives -200 and the second brings it back to 0.
    SInt16 h = std::min<SInt16>(inLeft, SInt16(screen.right - width));
    h = std::max<SInt16>(h, screen.left);
    SInt16 v = std::min<SInt16>(inTop, SInt16(screen.bottom - height));
    v = std::max<SInt16>(v, screen.top);
    if (inResize) {
        const Rect placed{v, h, SInt16(v + height), SInt16(h + width)};
        Rect inside{};
        // After the clamping only the right and bottom can still stick out, so the overlap trims
        // those, though never below the window's minimum size.
        SectRect(&placed, &screen, &inside);
        if (!EqualRect(&inside, &placed)) {
            Rect limits{};
            inWindow->GetMinMaxSize(limits);
            inWindow->ResizeWindowTo(std::max<SInt16>(SInt16(inside.right - inside.left), limits.left),
                                     std::max<SInt16>(SInt16(inside.bottom - inside.top), limits.top));
        }
    }
    inWindow->MoveWindowTo(h, v);
}

namespace {

void FrontOrBehindModal(LWindow* inWindow)
{
    // With a modal dialog open, the window goes behind the lowest one instead of covering it.
    if (LWindow* modal = UDesktop::FetchBottomModal())
        SendBehind(inWindow->GetMacWindow(), modal->GetMacWindow());
    else
        inWindow->Select();
}

}  // namespace

void CLumivastUI::OnSetInfoTool()
{
    auto* info = dynamic_cast<CInfoWindow*>(LWindow::FindWindowByID(kInfoWindowID));
    if (!info)
        return;
    if (info->IsVisible()) {
        info->Hide();
        return;
    }
    Rect bounds{};
    info->GetGlobalBounds(bounds);
    if (bounds.left == kNeverPlaced || bounds.top == kNeverPlaced) {
        Rect standard{};
        info->CalcStandardBounds(standard);
        GetCenterOfMainScreen(info, standard);
        info->DoSetBounds(standard);
        info->ResizeWindowTo(SInt16(standard.right - standard.left), SInt16(standard.bottom - standard.top));
        // The clamp below must start from the centred position, not the unplaced marker.
        bounds = standard;
    }
    MoveWindowInScreen(info, bounds.left, bounds.top, true);
    info->Show();
    info->Refresh();
    FrontOrBehindModal(info);
}

void CLumivastUI::InforWindow(unsigned char)
{
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->StartDisplay();
}

void CLumivastUI::InforWindowTool(unsigned char inFlag)
{
    if (GetImage(false))
        InforWindow(inFlag);
}
