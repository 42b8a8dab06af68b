/*
 * Connects the pane machinery to a separate implementation object, so that one control class can
 * serve many kinds of control. Its constructors end in MakeControlImp, which creates the object
 * through URegistrar, runs its Init with the pane and then stores it in mControlImp. Value and
 * range changes reach the implementation before LControl records them; frame changes go to
 * LControl first and are then announced with FrameChanged. Apart from PutInside, the forwarding
 * methods use mControlImp without a test, so they need a finished constructor.
 */
#include "platform/powerplant/LControlPane.h"

#include "platform/powerplant/LControlImp.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/powerplant/UException.h"

#include <memory>

LControlPane::LControlPane(const SPaneInfo& inPaneInfo, ClassIDT inImpID, SInt16 inControlKind,
                           ConstStringPtr inTitle, ResIDT inTextTraitsID, MessageT inValueMessage, SInt32 inValue,
                           SInt32 inMinValue, SInt32 inMaxValue, SInt32 inRefCon)
    : LControl(inPaneInfo, inValueMessage, inValue, inMinValue, inMaxValue)
{
    MakeControlImp(inImpID, inControlKind, inTitle, inTextTraitsID, inRefCon);
}

LControlPane::LControlPane(LStream* inStream, ClassIDT inImpID) : LControl(inStream)
{
    // The base constructor has already taken its data from the stream, so the implementation reads
    // on from there. Another order would misread both parts.
    MakeControlImp(inImpID, inStream);
}

LControlPane::LControlPane(const SPaneInfo& inPaneInfo, const SControlInfo& inControlInfo, ClassIDT inImpID,
                           LStream* inImpStream)
    : LControl(inPaneInfo, inControlInfo)
{
    MakeControlImp(inImpID, inImpStream);
}

LControlPane::~LControlPane()
{
    // The pane owns the implementation. It goes here, while the LControl part of the pane still
    // exists.
    delete mControlImp;
}

void LControlPane::MakeControlImp(ClassIDT inImpID, SInt16 inControlKind, ConstStringPtr inTitle,
                                  ResIDT inTextTraitsID, SInt32 inRefCon)
{
    // The cast is unchecked, so the id must be registered for a class derived from LControlImp.
    // The unique_ptr keeps ownership until Init has returned: if Init throws, the object is freed
    // and mControlImp stays null.
    std::unique_ptr<LControlImp> imp(static_cast<LControlImp*>(URegistrar::CreateObject(inImpID, nullptr)));
    ThrowIfNil_(imp.get());
    imp->Init(this, inControlKind, inTitle, inTextTraitsID, inRefCon);
    mControlImp = imp.release();
}

void LControlPane::MakeControlImp(ClassIDT inImpID, LStream* inStream)
{
    // Here the stream goes to the object's constructor as well as to Init, so the two together
    // must read the data in the order it was written.
    std::unique_ptr<LControlImp> imp(static_cast<LControlImp*>(URegistrar::CreateObject(inImpID, inStream)));
    ThrowIfNil_(imp.get());
    imp->Init(this, inStream);
    mControlImp = imp.release();
}

StringPtr LControlPane::GetDescriptor(Str255 outDescriptor) const
{
    return mControlImp->GetDescriptor(outDescriptor);
}

void LControlPane::SetDescriptor(ConstStringPtr inDescriptor)
{
    mControlImp->SetDescriptor(inDescriptor);
}

void LControlPane::SetValue(SInt32 inValue)
{
    // The comparison needs the value after InRange. With a range of 0..10 and a current value of
    // 10, a request for 15 that InRange brings back to 10 stops here, and nothing is redrawn or
    // announced.
    inValue = InRange(inValue);
    if (inValue == mValue)
        return;
    // During this call PaneValue() still gives the old value, so the implementation can compare
    // the two. PostSetValue comes last, for work that needs both sides to have changed.
    mControlImp->SetValue(inValue);
    LControl::SetValue(inValue);
    mControlImp->PostSetValue();
}

void LControlPane::SetMinValue(SInt32 inMinValue)
{
    // The implementation has the new limit first, so whatever LControl does in response meets an
    // implementation that is already up to date.
    mControlImp->SetMinValue(inMinValue);
    LControl::SetMinValue(inMinValue);
}

void LControlPane::SetMaxValue(SInt32 inMaxValue)
{
    mControlImp->SetMaxValue(inMaxValue);
    LControl::SetMaxValue(inMaxValue);
}

// The pane checks neither tag nor size and keeps no copy: the caller must pass data of the type
// the tag expects.
void LControlPane::SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    mControlImp->SetDataTag(inPartCode, inTag, inDataSize, inDataPtr);
}

void LControlPane::GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                              Size* outDataSize) const
{
    // outDataSize may be null, as it is by default, and is passed on that way.
    mControlImp->GetDataTag(inPartCode, inTag, inBufferSize, inBuffer, outDataSize);
}

void LControlPane::SetTextTraitsID(ResIDT inTextTraitsID)
{
    mControlImp->SetTextTraitsID(inTextTraitsID);
}

ResIDT LControlPane::GetTextTraitsID() const
{
    return mControlImp->GetTextTraitsID();
}

void LControlPane::CalcBestControlRect(SInt16& outWidth, SInt16& outHeight, SInt16& outBaselineOffset) const
{
    mControlImp->CalcBestControlRect(outWidth, outHeight, outBaselineOffset);
}

// The pane gives the hot spot number no meaning of its own. It is passed back unchanged to the
// tracking methods below.
SInt16 LControlPane::FindHotSpot(Point inPoint) const
{
    return mControlImp->FindHotSpot(inPoint);
}

Boolean LControlPane::PointInHotSpot(Point inPoint, SInt16 inHotSpot) const
{
    return mControlImp->PointInHotSpot(inPoint, inHotSpot);
}

Boolean LControlPane::TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers)
{
    return mControlImp->TrackHotSpot(inHotSpot, inPoint, inModifiers);
}

void LControlPane::HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside)
{
    mControlImp->HotSpotAction(inHotSpot, inCurrInside, inPrevInside);
}

void LControlPane::DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack)
{
    mControlImp->DoneTracking(inHotSpot, inGoodTrack);
}

void LControlPane::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    // The base changes the frame first, so that FrameChanged finds the new size. MoveBy keeps the
    // same order for the position.
    LControl::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    mControlImp->FrameChanged();
}

void LControlPane::MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh)
{
    LControl::MoveBy(inHorizDelta, inVertDelta, inRefresh);
    mControlImp->FrameChanged();
}

void LControlPane::AdaptToSuperScroll(SInt32 inHorizScroll, SInt32 inVertScroll)
{
    // Scrolling the superview can shift the pane without a MoveBy, so the implementation is told
    // here too.
    LControl::AdaptToSuperScroll(inHorizScroll, inVertScroll);
    mControlImp->FrameChanged();
}

void LControlPane::PutInside(LView* inView, Boolean inOrient)
{
    LControl::PutInside(inView, inOrient);
    if (mControlImp)  // not yet during construction
        mControlImp->FrameChanged();
}

void LControlPane::ApplyForeAndBackColors() const
{
    // True means the implementation has set the colours itself; only on false does LControl apply
    // its own.
    if (!mControlImp->ApplyForeAndBackColors())
        LControl::ApplyForeAndBackColors();
}

void LControlPane::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    // On true the base is skipped, so an implementation that answers true has to deal with both
    // colours.
    if (!mControlImp->GetForeAndBackColors(outForeColor, outBackColor))
        LControl::GetForeAndBackColors(outForeColor, outBackColor);
}

// None of these hooks calls the LControl version, so the implementation has the whole job. A
// derived class that adds work, as LEditText does in HideSelf, must call the version here to keep
// the implementation informed.
void LControlPane::DrawSelf() { mControlImp->DrawSelf(); }
void LControlPane::ShowSelf() { mControlImp->ShowSelf(); }
void LControlPane::HideSelf() { mControlImp->HideSelf(); }
void LControlPane::ActivateSelf() { mControlImp->ActivateSelf(); }
void LControlPane::DeactivateSelf() { mControlImp->DeactivateSelf(); }
void LControlPane::EnableSelf() { mControlImp->EnableSelf(); }
void LControlPane::DisableSelf() { mControlImp->DisableSelf(); }
void LControlPane::FinishCreateSelf() { mControlImp->FinishCreateSelf(); }
