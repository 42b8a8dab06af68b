// Scoped guards: each changes one piece of state for a block and puts it back on every exit.
// A guard that found the state already changed restores nothing, so nested guards of one kind
// leave the outer one to restore.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

class LAttachable;
class LAttachment;
class LBroadcaster;
class LListener;
class LPane;
class LView;

class StStopListener {
public:
    explicit StStopListener(LListener* inListener);
    ~StStopListener();
    StStopListener(const StStopListener&) = delete;
    StStopListener& operator=(const StStopListener&) = delete;

private:
    LListener* mListener;
    bool mStopped = false;
};

class StStartListener {
public:
    explicit StStartListener(LListener* inListener);
    ~StStartListener();
    StStartListener(const StStartListener&) = delete;
    StStartListener& operator=(const StStartListener&) = delete;

private:
    LListener* mListener;
    bool mWasListening = true;
};

class StStopBroadcaster {
public:
    explicit StStopBroadcaster(LBroadcaster* inBroadcaster);
    // The pane of the id when it is a broadcaster.
    StStopBroadcaster(LView* inView, SInt32 inID);
    ~StStopBroadcaster();
    StStopBroadcaster(const StStopBroadcaster&) = delete;
    StStopBroadcaster& operator=(const StStopBroadcaster&) = delete;

private:
    void Stop();
    LBroadcaster* mBroadcaster;
    bool mStopped = false;
};

// Hides a pane that shows for the block.
class StHideItem {
public:
    explicit StHideItem(LPane* inPane);
    StHideItem(LView* inView, SInt32 inID);
    ~StHideItem();
    StHideItem(const StHideItem&) = delete;
    StHideItem& operator=(const StHideItem&) = delete;

private:
    void HideIfShown(LPane* inPane);
    LPane* mPane = nullptr;
};

// Keeps drawing out of a pane's exposed rectangle for the block, then refreshes the pane.
class StItemClipOut {
public:
    StItemClipOut(LView* inView, SInt32 inID);
    ~StItemClipOut();
    StItemClipOut(const StItemClipOut&) = delete;
    StItemClipOut& operator=(const StItemClipOut&) = delete;

private:
    LPane* mPane = nullptr;
    RgnHandle mSavedClip = nullptr;
};

// Takes an attachment out of its host for the block; it comes back at the head of the list.
class StStopAttachment {
public:
    StStopAttachment(LAttachable* inHost, LAttachment* inAttachment);
    ~StStopAttachment();
    StStopAttachment(const StStopAttachment&) = delete;
    StStopAttachment& operator=(const StStopAttachment&) = delete;

private:
    LAttachable* mHost;
    LAttachment* mAttachment;
    bool mRemoved = false;
};
