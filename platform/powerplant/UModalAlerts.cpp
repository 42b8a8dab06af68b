/*
 * Runs resource alerts with the desktop deactivated and keeps the windows behind a modal dialog
 * alive. Each alert passes the same filter, which hands the event to ProcessModalEvent for
 * redrawing and repeater time.
 */
#include "platform/powerplant/UModalAlerts.h"

#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UDesktop.h"

namespace {

Boolean ModalEventFilter(DialogRef, EventRecord* ioEvent, DialogItemIndex*)
{
    if (ioEvent)
        UModalAlerts::ProcessModalEvent(*ioEvent);
    // False even when the event was handled, so the dialog still sees it.
    return false;
}

}  // namespace

DialogItemIndex UModalAlerts::Alert(ResIDT inALRTid)
{
    // The guard outlives the call in the return expression, so windows come back only after the
    // alert closes.
    StDesktopDeactivator deactivate;
    return ::Alert(inALRTid, GetModalEventFilter());
}

DialogItemIndex UModalAlerts::StopAlert(ResIDT inALRTid)
{
    StDesktopDeactivator deactivate;
    return ::StopAlert(inALRTid, GetModalEventFilter());
}

DialogItemIndex UModalAlerts::NoteAlert(ResIDT inALRTid)
{
    StDesktopDeactivator deactivate;
    return ::NoteAlert(inALRTid, GetModalEventFilter());
}

DialogItemIndex UModalAlerts::CautionAlert(ResIDT inALRTid)
{
    StDesktopDeactivator deactivate;
    return ::CautionAlert(inALRTid, GetModalEventFilter());
}

ModalFilterUPP UModalAlerts::GetModalEventFilter()
{
    return &ModalEventFilter;
}

Boolean UModalAlerts::ProcessModalEvent(EventRecord& ioMacEvent)
{
    switch (ioMacEvent.what) {
    case updateEvt:
        // An update event carries its window in the message; one without an LWindow is left to the
        // dialog.
        if (LWindow* window = LWindow::FetchWindowObject(reinterpret_cast<WindowRef>(ioMacEvent.message))) {
            window->UpdatePort();
            return true;
        }
        return false;
    case nullEvent: {
        // Updates waiting for the windows behind the dialog are done now: the dialog hands
        // its callers idle time, not the application's events.
        EventRecord update;
        // The cap ends the loop even if an update stays pending because nothing here redraws its
        // window.
        for (int i = 0; i < 64 && GetNextEvent(updateMask, &update); ++i)
            if (LWindow* window = LWindow::FetchWindowObject(reinterpret_cast<WindowRef>(update.message)))
                window->UpdatePort();
        LPeriodical::DevoteTimeToRepeaters(ioMacEvent);
        return true;
    }
    default:
        return false;
    }
}
