/*
 * Finds panes by id and applies one operation to each, with further helpers for menus and windows.
 * Many calls go through FindPane, which logs a miss; adding listeners, switching the target,
 * selecting text and the pop-up calls by id search the view directly and do nothing, silently,
 * when the pane is missing or of the wrong kind. What a pane can do is discovered by dynamic_cast,
 * so one id may name a commander, a broadcaster or a menu controller. No state is kept between
 * calls.
 */
#include "framework/ui/toolkit/UUI.h"

#include "framework/ui/toolkit/CLVEditText.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/TArrayIterator.h"

#include <cstdio>
#include <cstring>

namespace {

// The bound is exclusive: FrontWindow accepts class 6 and passes over class 7 and higher.
constexpr WindowClass kFirstClassPassedOver = 7;

// A menu that is not null implies that outPopup is not null either, so callers test the menu and
// then use the pop-up freely.
MenuRef PopupMenuOf(LPane* inPane, LPopupButton** outPopup = nullptr)
{
    auto* popup = dynamic_cast<LPopupButton*>(inPane);
    if (outPopup)
        *outPopup = popup;
    return popup ? popup->GetMacMenuH() : nullptr;
}

// Accepts any LMenuController, where PopupMenuOf insists on an LPopupButton.
MenuRef ControllerMenuOf(LPane* inPane)
{
    auto* controller = dynamic_cast<LMenuController*>(inPane);
    return controller ? controller->GetMacMenuH() : nullptr;
}

}  // namespace

// A null view counts as a missing pane: it is logged and null comes back, so callers need one
// test.
LPane* UUI::FindPane(LView* inView, SInt32 inID, const char* inOperation)
{
    LPane* pane = inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr;
    if (!pane) {
        // The id is printed as four characters, high byte first: 0x4F4B2020 shows as 'OK' followed
        // by two spaces.
        const UInt32 id = UInt32(inID);
        std::fprintf(stderr, "UUI::%s: no pane '%c%c%c%c' in the view\n", inOperation, char(id >> 24),
                     char(id >> 16), char(id >> 8), char(id));
    }
    return pane;
}

void UUI::Enable(LView* inView, SInt32 inID)
{
    if (LPane* pane = FindPane(inView, inID, "Enable"))
        pane->Enable();
}

void UUI::Enable(LView* inView, SInt32 inID, UInt32 inEnable)
{
    if (inEnable)
        Enable(inView, inID);
    else
        Disable(inView, inID);
}

void UUI::Disable(LView* inView, SInt32 inID)
{
    if (LPane* pane = FindPane(inView, inID, "Disable")) {
        // The target has to leave before the pane is disabled, or keystrokes would still be sent
        // to a disabled pane.
        DisableTarget(pane);
        pane->Disable();
    }
}

void UUI::DisableTarget(LPane* inPane)
{
    if (!inPane)
        return;
    if (auto* commander = dynamic_cast<LCommander*>(inPane)) {
        // Latent counts too: such a commander is in a suspended chain and would get the keyboard
        // back when the chain resumes.
        const ETriState duty = commander->GetOnDutyState();
        if (duty == triState_On || duty == triState_Latent)
            LCommander::SwitchTarget(commander->GetSuperCommander());
    }
    // The chain of command need not follow the nesting of views, so a commander deep inside may be
    // on duty while this view is not; every level is searched.
    if (auto* view = dynamic_cast<LView*>(inPane)) {
        TArrayIterator<LPane*> iterator(view->GetSubPanes());
        LPane* sub = nullptr;
        while (iterator.Next(sub))
            DisableTarget(sub);
    }
}

void UUI::Show(LView* inView, SInt32 inID)
{
    if (LPane* pane = FindPane(inView, inID, "Show"))
        pane->Show();
}

void UUI::Hide(LView* inView, SInt32 inID)
{
    if (LPane* pane = FindPane(inView, inID, "Hide"))
        pane->Hide();
}

void UUI::SetValue(LView* inView, SInt32 inID, SInt32 inValue)
{
    if (LPane* pane = FindPane(inView, inID, "SetValue"))
        pane->SetValue(inValue);
}

SInt32 UUI::GetValue(LView* inView, SInt32 inID)
{
    LPane* pane = FindPane(inView, inID, "GetValue");
    // A result of 0 can also mean that the pane was not found.
    return pane ? pane->GetValue() : 0;
}

void UUI::SetDescriptor(LView* inView, SInt32 inID, const unsigned char* inText, bool inOnlyIfChanged)
{
    LPane* pane = FindPane(inView, inID, "SetDescriptor");
    if (!pane || !inText)
        return;
    // Reading the present text first spares the pane a needless SetDescriptor. The length bytes
    // are compared, then that many characters, so leftovers past the end do not matter and a
    // change of case counts as a change.
    if (inOnlyIfChanged) {
        Str255 current{};
        pane->GetDescriptor(current);
        if (current[0] == inText[0] && std::memcmp(current + 1, inText + 1, inText[0]) == 0)
            return;
    }
    pane->SetDescriptor(inText);
}

void UUI::GetDescriptor(LView* inView, SInt32 inID, unsigned char* outText)
{
    if (!outText)
        return;
    // Emptied first, so the caller gets a valid empty string when the pane is missing.
    outText[0] = 0;
    if (LPane* pane = FindPane(inView, inID, "GetDescriptor"))
        pane->GetDescriptor(outText);
}

bool UUI::IsActive(LView* inView, SInt32 inID)
{
    LPane* pane = FindPane(inView, inID, "IsActive");
    return pane && pane->IsActive();
}

bool UUI::IsEnabled(LView* inView, SInt32 inID)
{
    LPane* pane = FindPane(inView, inID, "IsEnabled");
    return pane && pane->IsEnabled();
}

void UUI::AddListener(LView* inView, SInt32 inID, LListener* inListener)
{
    LPane* pane = inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr;
    // The pane must also be a broadcaster, and a null listener is ignored.
    if (auto* broadcaster = dynamic_cast<LBroadcaster*>(pane); broadcaster && inListener)
        broadcaster->AddListener(inListener);
}

void UUI::SwitchTarget(LView* inView, SInt32 inID)
{
    LPane* pane = inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr;
    if (auto* commander = dynamic_cast<LCommander*>(pane))
        LCommander::SwitchTarget(commander);
}

void UUI::SelectAllText(LView* inView, SInt32 inID)
{
    LPane* pane = inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr;
    if (auto* field = dynamic_cast<CLVEditText*>(pane))
        field->SelectAll();
}

// Menus.

void UUI::DeleteMenuItem(LView* inView, SInt32 inID, SInt16 inItem)
{
    LPopupButton* popup = nullptr;
    if (!PopupMenuOf(inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr, &popup))
        return;
    if (inItem >= 1 && inItem <= popup->GetMenuItemCount())
        popup->DeleteMenuItem(inItem);
    else
        popup->DeleteAllMenuItems();
}

SInt16 UUI::AppendMenu(LView* inView, SInt32 inID, const unsigned char* inText, URefCon inRefCon, bool inLiteral,
                       bool inBold)
{
    LPopupButton* popup = nullptr;
    MenuRef menu = PopupMenuOf(inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr, &popup);
    if (!menu || !inText)
        return 0;
    // The new item goes at the end, so the count after appending is also its index, used for the
    // reference value and the style below.
    const SInt16 count = popup->AppendMenu(inText, inLiteral);
    // A reference value of 0 is not written.
    if (inRefCon != 0)
        ::SetMenuItemRefCon(menu, MenuItemIndex(count), inRefCon);
    if (inBold)
        SetItemStyle(menu, MenuItemIndex(count), bold);
    return count;
}

URefCon UUI::GetMenuItemRefCon(LView* inView, SInt32 inID, SInt32 inItem)
{
    LPopupButton* popup = nullptr;
    MenuRef menu = PopupMenuOf(inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr, &popup);
    // Items count from 1. A result of 0 covers a bad item, a missing pop-up and a stored 0 alike.
    if (!menu || inItem < 1 || inItem > popup->GetMenuItemCount())
        return 0;
    URefCon refCon = 0;
    ::GetMenuItemRefCon(menu, MenuItemIndex(inItem), &refCon);
    return refCon;
}

void UUI::SetMenuItemRefCon(LPane* inPane, SInt32 inItem, URefCon inRefCon)
{
    if (MenuRef menu = ControllerMenuOf(inPane))
        ::SetMenuItemRefCon(menu, MenuItemIndex(inItem), inRefCon);
}

URefCon UUI::GetMenuItemRefCon(LPane* inPane, SInt32 inItem)
{
    URefCon refCon = 0;
    // No range check is made here; a failing Menu Manager call gives 0, as does a pane that
    // controls no menu.
    if (MenuRef menu = ControllerMenuOf(inPane); menu && ::GetMenuItemRefCon(menu, MenuItemIndex(inItem), &refCon) == noErr)
        return refCon;
    return 0;
}

void UUI::SetMenuItemText(LPane* inPane, SInt16 inItem, const unsigned char* inText, bool inOnlyIfChanged)
{
    auto* controller = dynamic_cast<LMenuController*>(inPane);
    if (!controller || !controller->GetMacMenuH() || !inText)
        return;
    // Same exact comparison as in SetDescriptor: equal text leaves the menu item untouched.
    if (inOnlyIfChanged) {
        Str255 current{};
        controller->GetMenuItemText(inItem, current);
        if (current[0] == inText[0] && std::memcmp(current + 1, inText + 1, inText[0]) == 0)
            return;
    }
    controller->SetMenuItemText(inItem, inText);
}

void UUI::GetMenuInfoText(LView* inView, SInt32 inID, unsigned char* outText, SInt16 inItem)
{
    if (!outText)
        return;
    // The text stays empty when the pane is missing or has no menu.
    outText[0] = 0;
    LPane* pane = FindPane(inView, inID, "GetMenuInfoText");
    auto* controller = dynamic_cast<LMenuController*>(pane);
    if (!controller || !controller->GetMacMenuH())
        return;
    controller->GetMenuItemText(inItem == 0 ? SInt16(controller->GetCurrentMenuItem()) : inItem, outText);
}

// Windows.

void UUI::UpdatePort(LPane* inPane)
{
    // Climbs to the outermost view, which is inPane itself when a window is passed in, as
    // UpdateLVWindow does.
    LPane* top = inPane;
    while (top && top->GetSuperView())
        top = top->GetSuperView();
    auto* window = dynamic_cast<LWindow*>(top);
    if (!window) {
        // A null pane is ignored quietly; a pane outside any window is logged.
        if (inPane)
            std::fprintf(stderr, "UUI::UpdatePort: the pane lies in no window\n");
        return;
    }
    window->UpdatePort();
    // Drawing goes to the window's buffer, so without the flush it would not reach the screen
    // until a later one.
    QDFlushPortBuffer(window->GetMacPort(), nullptr);
}

void UUI::UpdateLVWindow()
{
    for (WindowRef w = ::FrontWindow(); w;) {
        WindowRef next = GetNextWindow(w);  // taken first: an update may not touch the list
        // Windows with no LWindow object behind them are skipped.
        if (LWindow* window = LWindow::FetchWindowObject(w))
            UpdatePort(window);
        w = next;
    }
}

void UUI::EraseWithSuperColors(LPane* inPane, const Rect& inRect)
{
    // The colours set here stay in the port afterwards, so a caller that needs others must set
    // them again.
    if (LView* super = inPane ? inPane->GetSuperView() : nullptr)
        super->ApplyForeAndBackColors();
    EraseRect(&inRect);
}

WindowRef UUI::FrontWindow()
{
    // The leading :: picks the Window Manager's function; the plain name would call this method
    // again without end.
    for (WindowRef w = ::FrontWindow(); w; w = GetNextWindow(w)) {
        WindowClass windowClass = 0;
        // A window whose class cannot be read is passed over like one of a higher class.
        if (GetWindowClass(w, &windowClass) == noErr && windowClass < kFirstClassPassedOver)
            return w;
    }
    return nullptr;
}
