// Pane utilities: the windows name most of their panes by id and act on them through these,
// each finding the pane in a view (and all its sub-panes) and doing one thing to it. An
// operation meant for a pane that is missing, or of another kind, logs it and does nothing.
#pragma once

#include "platform/powerplant/LPane.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Windows.h"

class LListener;
class LView;

class UUI {
public:
    static void Enable(LView* inView, SInt32 inID);
    static void Enable(LView* inView, SInt32 inID, UInt32 inEnable);
    // Moves the keyboard target out of the pane first.
    static void Disable(LView* inView, SInt32 inID);
    // When the pane (or any pane inside it) is on duty, its super commander becomes the target.
    static void DisableTarget(LPane* inPane);
    static void Show(LView* inView, SInt32 inID);
    static void Hide(LView* inView, SInt32 inID);
    static void SetValue(LView* inView, SInt32 inID, SInt32 inValue);
    static SInt32 GetValue(LView* inView, SInt32 inID);
    static void SetDescriptor(LView* inView, SInt32 inID, const unsigned char* inText, bool inOnlyIfChanged);
    // Into a 256-byte length-prefixed buffer.
    static void GetDescriptor(LView* inView, SInt32 inID, unsigned char* outText);
    static bool IsActive(LView* inView, SInt32 inID);
    static bool IsEnabled(LView* inView, SInt32 inID);
    static void AddListener(LView* inView, SInt32 inID, LListener* inListener);
    static void SwitchTarget(LView* inView, SInt32 inID);
    static void SelectAllText(LView* inView, SInt32 inID);

    // Pop-up buttons by id. An item outside 1...count deletes every item.
    static void DeleteMenuItem(LView* inView, SInt32 inID, SInt16 inItem);
    // Answers the item count after appending, 0 when the pane is no pop-up button.
    static SInt16 AppendMenu(LView* inView, SInt32 inID, const unsigned char* inText, URefCon inRefCon,
                             bool inLiteral, bool inBold);
    static URefCon GetMenuItemRefCon(LView* inView, SInt32 inID, SInt32 inItem);
    // Any menu controller.
    static void SetMenuItemRefCon(LPane* inPane, SInt32 inItem, URefCon inRefCon);
    static URefCon GetMenuItemRefCon(LPane* inPane, SInt32 inItem);
    static void SetMenuItemText(LPane* inPane, SInt16 inItem, const unsigned char* inText, bool inOnlyIfChanged);
    // Item 0: the controller's current item.
    static void GetMenuInfoText(LView* inView, SInt32 inID, unsigned char* outText, SInt16 inItem);

    // Draws the pane's window's pending updates now and flushes its port.
    static void UpdatePort(LPane* inPane);
    // UpdatePort for every class-library window, front to back.
    static void UpdateLVWindow();
    // The rectangle erased in the colours of the view the pane lies on (the port's without one),
    // so a face is flat on its background.
    static void EraseWithSuperColors(LPane* inPane, const Rect& inRect);
    // The front window of a class below 7 (alerts, modal, floating and document windows).
    static WindowRef FrontWindow();

private:
    // The pane of the id, or null after logging which operation missed it.
    static LPane* FindPane(LView* inView, SInt32 inID, const char* inOperation);
};
