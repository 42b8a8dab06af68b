// Hands classic events to the class library: every event is first offered to the dispatcher's
// attachments (msg_Event); then keys go to the target commander, null events give time to the
// idlers, and each other kind goes to its own virtual function. Mouse-downs go to the class
// library's window under the point (only the top modal window and floaters while one is up),
// updates to the window's UpdatePort, activates, suspends and resumes to UDesktop.
#pragma once

#include "platform/events/MacEvents.h"
#include "platform/powerplant/LAttachable.h"

class LEventDispatcher : public virtual LAttachable {
public:
    // The newest dispatcher is the current one; the previous one is current again when it goes.
    LEventDispatcher();
    LEventDispatcher(const LEventDispatcher&) = delete;
    LEventDispatcher& operator=(const LEventDispatcher&) = delete;
    ~LEventDispatcher() override;

    static LEventDispatcher* GetCurrentEventDispatcher() { return sCurrentDispatcher; }

    virtual void DispatchEvent(const EventRecord& inMacEvent);
    // The attachments see msg_AdjustCursor first; then the active class-library window under
    // the mouse sets the cursor (its panes decide over the content), else the arrow.
    virtual void AdjustCursor(const EventRecord& inMacEvent);
    // Time for the idlers (a null event).
    virtual void UseIdleTime(const EventRecord& inMacEvent);
    virtual void UpdateMenus();
    // A Command-key equivalent's command; the base knows no menus (cmd_Nothing).
    virtual CommandT FindKeyCommand(const EventRecord& inKeyEvent, SInt32& outMenuChoice);

protected:
    virtual void EventMouseDown(const EventRecord& inMacEvent);
    virtual void EventMouseUp(const EventRecord& inMacEvent);
    // Command equivalents become commands of the target; other keys its key presses.
    virtual void EventKeyDown(const EventRecord& inMacEvent);
    virtual void EventAutoKey(const EventRecord& inMacEvent);
    virtual void EventKeyUp(const EventRecord& inMacEvent);
    virtual void EventDisk(const EventRecord& inMacEvent);
    virtual void EventUpdate(const EventRecord& inMacEvent);
    virtual void EventActivate(const EventRecord& inMacEvent);
    // Suspend, resume and mouse-moved.
    virtual void EventOS(const EventRecord& inMacEvent);
    virtual void EventSuspend(const EventRecord& inMacEvent);
    virtual void EventResume(const EventRecord& inMacEvent);
    virtual void EventMouseMoved(const EventRecord& inMacEvent);
    virtual void EventHighLevel(const EventRecord& inMacEvent);

private:
    LEventDispatcher* m_saveDispatcher;
    static LEventDispatcher* sCurrentDispatcher;
};
