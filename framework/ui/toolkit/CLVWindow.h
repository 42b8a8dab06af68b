// The base class of the driver's windows. They live inside another application (the TWAIN host),
// so they keep to window groups of their own above the host's documents, offer every click to
// the source controller's attachments first, ignore the close, zoom and drag boxes while a modal
// window is in front, have their system controls drawn by the class library's panes, and make
// the driver's resource file current while they work. The static event pump lets long
// operations on the main thread keep the windows alive.
#pragma once

#include "platform/powerplant/LEventHandler.h"
#include "platform/powerplant/LWindow.h"

#include <memory>
#include <vector>

class CLVControlHandler;
class LPane;

// Every driver window carries this kind; other code recognises the driver's windows by it.
constexpr SInt16 kLVWindowKind = 19999;

class CLVWindow : public LWindow {
public:
    static constexpr ClassIDT class_ID = 'LVwd';

    // Creates the two window groups, unless they exist already. Called when the source is
    // enabled, before any window is built.
    static void Initialize();
    // Clears the click flag; the groups are released once no driver window is left.
    static void Terminate();
    // With the driver's resource file current, takes at most one pending Carbon event (waiting
    // at most a millisecond) and sends it to the event dispatcher target.
    static void ProcessEvent();
    // True while a click is being offered to the attachments of the top commander.
    static bool IsClickContent() { return sClickInContent; }

    static WindowGroupRef GetMainWindowGroup() { return sMainWindowGroup; }
    static WindowGroupRef GetFloatingWindowGroup() { return sFloatingWindowGroup; }

    explicit CLVWindow(LStream* inStream);
    ~CLVWindow() override;

    void FinishCreate() override;
    void Show() override;
    void Activate() override;
    void Draw(RgnHandle inSuperDrawRgn) override;
    void AdjustContentMouse(Point inPortPt, const EventRecord& inMacEvent, RgnHandle outMouseRgn) override;
    void ClickInContent(const EventRecord& inMacEvent) override;

    size_t CountControlHandlers() const { return mControlHandlers.size(); }

protected:
    void ShowSelf() override;
    void HideSelf() override;
    void DeactivateSelf() override;

    OSStatus ClickCloseRgn(EventHandlerCallRef inCallRef, EventRef inEvent);
    OSStatus ClickZoomRgn(EventHandlerCallRef inCallRef, EventRef inEvent);
    OSStatus ClickDragRgn(EventHandlerCallRef inCallRef, EventRef inEvent);
    OSStatus HandleMouseDown(EventHandlerCallRef inCallRef, EventRef inEvent);
    OSStatus HandleMouseUp(EventHandlerCallRef inCallRef, EventRef inEvent);
    OSStatus WindowUpdate(EventHandlerCallRef inCallRef, EventRef inEvent);
    // True when a modal window (class below floating) lies in front of this one.
    bool IsFrontModalWindow() const;
    // Gives every system control below the pane a handler that has its pane draw it.
    void SetControlHandleres(LPane* inPane);

private:
    OSStatus OfferMouseEvent(EventRef inEvent);
    static void ReleaseGroups();

    TEventHandler<CLVWindow> mCloseClickHandler;
    TEventHandler<CLVWindow> mZoomClickHandler;
    TEventHandler<CLVWindow> mDragClickHandler;
    TEventHandler<CLVWindow> mMouseDownHandler;
    TEventHandler<CLVWindow> mMouseUpHandler;
    TEventHandler<CLVWindow> mUpdateHandler;
    std::vector<std::unique_ptr<CLVControlHandler>> mControlHandlers;

    static WindowGroupRef sMainWindowGroup;
    static WindowGroupRef sFloatingWindowGroup;
    static bool sClickInContent;
    static int sLiveWindows;        // driver windows that exist now
    static bool sReleasePending;    // Terminate ran while windows were left
};
