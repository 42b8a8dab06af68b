// Dialog Manager types that alerts need; the dialog family builds on these.
#pragma once

#include "platform/core/MacTypes.h"
#include "platform/events/MacEvents.h"

#include <cstdint>

struct OpaqueDialogPtr;
using DialogRef = OpaqueDialogPtr*;
using DialogPtr = DialogRef;
using DialogItemIndex = SInt16;
using DialogItemIndexZeroBased = SInt16;
using DialogItemType = SInt16;

enum : DialogItemIndex { kStdOkItemIndex = 1, kStdCancelItemIndex = 2 };

// Item types of 'DITL' resources.
enum : DialogItemType {
    kUserDialogItem = 0,
    kControlDialogItem = 4,
    kButtonDialogItem = kControlDialogItem | 0,
    kCheckBoxDialogItem = kControlDialogItem | 1,
    kRadioButtonDialogItem = kControlDialogItem | 2,
    kResourceControlDialogItem = kControlDialogItem | 3,
    kStaticTextDialogItem = 8,
    kEditTextDialogItem = 16,
    kIconDialogItem = 32,
    kPictureDialogItem = 64,
    kItemDisableBit = 128,
};

using ModalFilterProcPtr = Boolean (*)(DialogRef theDialog, EventRecord* theEvent, DialogItemIndex* itemHit);
using ModalFilterUPP = ModalFilterProcPtr;
inline ModalFilterUPP NewModalFilterUPP(ModalFilterProcPtr proc) { return proc; }
inline void DisposeModalFilterUPP(ModalFilterUPP) {}
inline Boolean InvokeModalFilterUPP(DialogRef dialog, EventRecord* event, DialogItemIndex* itemHit, ModalFilterUPP upp)
{
    return upp(dialog, event, itemHit);
}
// The standard filter: Return and Enter hit the default item, Escape and Command-period the
// cancel item.
OSErr GetStdFilterProc(ModalFilterUPP* theProc);

// Window positions used by alerts (the window family uses the same values).
enum : UInt16 {
    kWindowNoPosition = 0x0000,
    kWindowDefaultPosition = 0x0000,
    kWindowCenterMainScreen = 0x280A,
    kWindowAlertPositionMainScreen = 0x300A,
    kWindowStaggerMainScreen = 0x380A,
    kWindowCenterParentWindow = 0xA80A,
    kWindowAlertPositionParentWindow = 0xB00A,
    kWindowStaggerParentWindow = 0xB80A,
    kWindowCenterParentWindowScreen = 0x680A,
    kWindowAlertPositionParentWindowScreen = 0x700A,
    kWindowStaggerParentWindowScreen = 0x780A,
};
