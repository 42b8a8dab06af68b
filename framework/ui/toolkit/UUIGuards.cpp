/*
 * Changes something for the length of a scope and undoes it in the destructor: listening,
 * broadcasting, visibility, clipping or an attachment. Each guard notes whether it made the change
 * and reverses it in that case alone, so guards on the same object can nest. They hold plain
 * pointers, so the guarded object must outlive the guard.
 */
#include "framework/ui/toolkit/UUIGuards.h"

#include "platform/powerplant/LAttachable.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/LView.h"

StStopListener::StStopListener(LListener* inListener) : mListener(inListener)
{
    // A listener already stopped is left alone, so an inner guard does not restart it while an
    // outer one still needs it quiet.
    if (mListener && mListener->IsListening()) {
        mListener->StopListening();
        mStopped = true;
    }
}

StStopListener::~StStopListener()
{
    if (mStopped)
        mListener->StartListening();
}

StStartListener::StStartListener(LListener* inListener) : mListener(inListener)
{
    if (mListener && !mListener->IsListening()) {
        mListener->StartListening();
        mWasListening = false;
    }
}

StStartListener::~StStartListener()
{
    // The flag is cleared only after a real listener was started, so no null test is needed.
    if (!mWasListening)
        mListener->StopListening();
}

StStopBroadcaster::StStopBroadcaster(LBroadcaster* inBroadcaster) : mBroadcaster(inBroadcaster) { Stop(); }

// A missing pane or one that does not broadcast gives null, which Stop ignores.
StStopBroadcaster::StStopBroadcaster(LView* inView, SInt32 inID)
    : mBroadcaster(dynamic_cast<LBroadcaster*>(inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr))
{
    Stop();
}

void StStopBroadcaster::Stop()
{
    if (mBroadcaster && mBroadcaster->IsBroadcasting()) {
        mBroadcaster->StopBroadcasting();
        mStopped = true;
    }
}

StStopBroadcaster::~StStopBroadcaster()
{
    if (mStopped)
        mBroadcaster->StartBroadcasting();
}

StHideItem::StHideItem(LPane* inPane) { HideIfShown(inPane); }

StHideItem::StHideItem(LView* inView, SInt32 inID) { HideIfShown(inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr); }

void StHideItem::HideIfShown(LPane* inPane)
{
    // A pane with no exposed part is not touched, and mPane stays unset, so the destructor does
    // not show a pane that was hidden beforehand.
    Rect exposed{};
    if (!inPane || !inPane->CalcPortExposedRect(exposed, false))
        return;
    inPane->Hide();
    mPane = inPane;
}

StHideItem::~StHideItem()
{
    if (!mPane)
        return;
    if (dynamic_cast<LPopupButton*>(mPane)) {
        // The pop-up's arrow and shadow reach a pixel past its frame.
        Rect frame{};
        mPane->CalcPortFrameRect(frame);
        // Negative insets grow the frame: left 10 and right 60 become 9 and 61.
        InsetRect(&frame, -1, -1);
        mPane->InvalPortRect(frame);
    }
    mPane->Show();
}

StItemClipOut::StItemClipOut(LView* inView, SInt32 inID)
{
    LPane* pane = inView ? inView->FindPaneByID(PaneIDT(inID)) : nullptr;
    Rect exposed{};
    if (!pane || !pane->CalcPortExposedRect(exposed, false))
        return;
    mSavedClip = NewRgn();
    RgnHandle clip = NewRgn();
    if (!mSavedClip || !clip) {
        // The saved region, if there is one, is left for the destructor to dispose.
        if (clip)
            DisposeRgn(clip);
        return;
    }
    // Set once both regions exist; it tells the destructor that the clip was changed.
    mPane = pane;
    GetClip(mSavedClip);
    RgnHandle cut = NewRgn();
    RectRgn(cut, &exposed);
    // The new clip is the old one minus the pane's exposed rectangle, so drawing passes around the
    // pane.
    DiffRgn(mSavedClip, cut, clip);
    SetClip(clip);
    DisposeRgn(cut);
    DisposeRgn(clip);
}

StItemClipOut::~StItemClipOut()
{
    if (mPane) {
        // GetClip and SetClip act on the current port, so the same port must be current here as in
        // the constructor.
        SetClip(mSavedClip);
        mPane->Refresh();
    }
    if (mSavedClip)
        DisposeRgn(mSavedClip);
}

StStopAttachment::StStopAttachment(LAttachable* inHost, LAttachment* inAttachment)
    : mHost(inHost), mAttachment(inAttachment)
{
    if (mHost && mAttachment) {
        mHost->RemoveAttachment(mAttachment);
        mRemoved = true;
    }
}

StStopAttachment::~StStopAttachment()
{
    if (!mRemoved)
        return;
    // TArray counts from 1, so this fetches the head of the list. The attachment goes back in
    // front of it, whatever its earlier place; with an empty list first stays null.
    LAttachment* first = nullptr;
    if (const TArray<LAttachment*>* list = mHost->GetAttachmentsList(); list && list->GetCount() > 0)
        list->FetchItemAt(1, first);
    mHost->AddAttachment(mAttachment, first, true);
}
