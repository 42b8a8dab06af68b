// Alerts of the class library: the resource alerts with the application's windows deactivated
// while they show, and the handling of events that arrive while a modal dialog runs (windows
// behind it are updated, repeaters get time, everything else is held back).
#pragma once

#include "platform/alerts/MacAlerts.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/PPTypes.h"

class UModalAlerts {
public:
    // The 'ALRT' alert and its stages; answers the item hit (-1 when it did not show).
    static DialogItemIndex Alert(ResIDT inALRTid);
    static DialogItemIndex StopAlert(ResIDT inALRTid);
    static DialogItemIndex NoteAlert(ResIDT inALRTid);
    static DialogItemIndex CautionAlert(ResIDT inALRTid);

    // An event seen by a modal dialog's filter or a file chooser's event callback: an update of
    // a class-library window redraws it; a null event does the updates waiting in the queue
    // for those windows and gives time to the repeaters; other events are left to the dialog.
    // Answers whether the event was handled here.
    static Boolean ProcessModalEvent(EventRecord& ioMacEvent);
    // A modal filter that does ProcessModalEvent and then leaves the event to the dialog.
    static ModalFilterUPP GetModalEventFilter();
};
