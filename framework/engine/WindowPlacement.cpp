/*
 * Clamps a window's content rectangle to the main screen, working in content coordinates
 * throughout. The title bar's height is therefore taken off the top of the usable area first, and
 * the position is then limited horizontally and vertically.
 */
#include "framework/engine/WindowPlacement.h"

#include "platform/powerplant/LWindow.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/ui/Windows.h"

void MoveWindowInsertInScreen(LWindow* window, SInt16* left, SInt16* top, bool move)
{
    if (!window)
        return;

    Rect bounds{0, 0, 0, 0};
    GetAvailableWindowPositioningBounds(GetMainDevice(), &bounds);
    Rect titleBar{0, 0, 0, 0};
    if (GetWindowBounds(window->GetMacWindow(), kWindowTitleBarRgn, &titleBar) == noErr)
        bounds.top = SInt16(bounds.top + (titleBar.bottom - titleBar.top));

    Rect content;
    window->GetGlobalBounds(content);
    const int width = content.right - content.left;
    const int height = content.bottom - content.top;

    int h = left ? *left : 0;
    int v = top ? *top : 0;
    // A zero in either coordinate discards both: *left = 0 with *top = 200 starts from the
    // window's own corner.
    if (h == 0 || v == 0) {
        h = content.left;
        v = content.top;
    }

    // Right and bottom edges first, so the top-left corner stays visible on a small screen.
    if (h + width > bounds.right)
        h = bounds.right - width;
    if (h < bounds.left)
        h = bounds.left;
    if (v + height > bounds.bottom)
        v = bounds.bottom - height;
    if (v < bounds.top)
        v = bounds.top;

    if (move)
        window->MoveWindowTo(SInt16(h), SInt16(v));
    if (left)
        *left = SInt16(h);
    if (top)
        *top = SInt16(v);
}
