/*
 * Builds a view around one control sub-pane and makes the pair act as a single control. The view
 * keeps no copy of value, range or title: its accessors go to mControlSubPane, which passes them
 * to its implementation or LControl. In the other direction the sub-pane sends its messages and
 * click results to the view. The view part must be complete before the sub-pane is made, because
 * the sub-pane takes its size from it.
 */
#include "platform/powerplant/LControlView.h"

#include <algorithm>

namespace {

// Describes a pane that fills the view at its present size, starting at the view's top left
// corner.
SPaneInfo SubPaneInfo(LControlView* inView)
{
    SDimension16 size;
    inView->GetFrameSize(size);
    SPaneInfo info{};
    info.paneID = PaneIDT_Unspecified;
    info.width = size.width;
    info.height = size.height;
    info.visible = true;
    info.enabled = true;
    // Bound on all four sides, the sub-pane follows when the view is resized and goes on covering
    // it.
    info.bindings = {true, true, true, true};
    info.left = 0;
    info.top = 0;
    info.superView = inView;
    return info;
}

}  // namespace

LControlSubPane::LControlSubPane(LControlView* inControlView, ClassIDT inImpID, SInt16 inControlKind,
                                 ConstStringPtr inTitle, ResIDT inTextTraitsID, MessageT inValueMessage,
                                 SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue)
    : LControlPane(SubPaneInfo(inControlView), inImpID, inControlKind, inTitle, inTextTraitsID, inValueMessage,
                   inValue, inMinValue, inMaxValue),
      mControlView(inControlView)
{
}

LControlSubPane::LControlSubPane(LControlView* inControlView, const SControlInfo& inControlInfo, ClassIDT inImpID,
                                 LStream* inImpStream)
    : LControlPane(SubPaneInfo(inControlView), inControlInfo, inImpID, inImpStream), mControlView(inControlView)
{
}

void LControlSubPane::BroadcastMessage(MessageT inMessage, void* ioParam)
{
    // Listeners must join the view: one added to the sub-pane itself gets nothing sent through
    // this override.
    mControlView->BroadcastMessage(inMessage, ioParam);
}

void LControlSubPane::HotSpotResult(SInt16 inHotSpot)
{
    // LControl's version is not called, so an override of ControlSubPaneHotSpotResult is all that
    // follows a click.
    mControlView->ControlSubPaneHotSpotResult(inHotSpot);
}

LControlView::LControlView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, ClassIDT inImpID,
                           SInt16 inControlKind, ConstStringPtr inTitle, ResIDT inTextTraitsID,
                           MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue)
    : LView(inPaneInfo, inViewInfo)
{
    // mControlSubPane stays null until the constructor returns, so the implementation must not use
    // the view's value accessors while it is being set up.
    mControlSubPane = new LControlSubPane(this, inImpID, inControlKind, inTitle, inTextTraitsID, inValueMessage,
                                          inValue, inMinValue, inMaxValue);
}

LControlView::LControlView(LStream* inStream, ClassIDT inImpID, Boolean inValueNamesResource) : LView(inStream)
{
    SControlInfo info{};
    // LView has read its part already. The control's part must be taken next, to leave the stream
    // at the implementation's data.
    LControl::ReadControlInfo(inStream, info);
    if (inValueNamesResource) {
        // The range is widened just enough to hold the value. A value of 128 with a range of 0..1
        // gives 0..128, and a value of -3 gives -3..1; otherwise the id could be pulled into the
        // range and lost. The implementation can set the real range later through AdoptImpRange.
        info.minValue = std::min(info.minValue, info.value);
        info.maxValue = std::max(info.maxValue, info.value);
    }
    mControlSubPane = new LControlSubPane(this, info, inImpID, inStream);
}

SInt32 LControlView::GetValue() const { return mControlSubPane->GetValue(); }
void LControlView::SetValue(SInt32 inValue) { mControlSubPane->SetValue(inValue); }
SInt32 LControlView::GetMinValue() const { return mControlSubPane->GetMinValue(); }
void LControlView::SetMinValue(SInt32 inMinValue) { mControlSubPane->SetMinValue(inMinValue); }
SInt32 LControlView::GetMaxValue() const { return mControlSubPane->GetMaxValue(); }
void LControlView::SetMaxValue(SInt32 inMaxValue) { mControlSubPane->SetMaxValue(inMaxValue); }
MessageT LControlView::GetValueMessage() const { return mControlSubPane->GetValueMessage(); }
void LControlView::SetValueMessage(MessageT inMessage) { mControlSubPane->SetValueMessage(inMessage); }

StringPtr LControlView::GetDescriptor(Str255 outDescriptor) const
{
    return mControlSubPane->GetDescriptor(outDescriptor);
}

void LControlView::SetDescriptor(ConstStringPtr inDescriptor)
{
    mControlSubPane->SetDescriptor(inDescriptor);
}

void LControlView::SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    mControlSubPane->SetDataTag(inPartCode, inTag, inDataSize, inDataPtr);
}

void LControlView::GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                              Size* outDataSize) const
{
    mControlSubPane->GetDataTag(inPartCode, inTag, inBufferSize, inBuffer, outDataSize);
}

void LControlView::SimulateHotSpotClick(SInt16 inHotSpot)
{
    mControlSubPane->SimulateHotSpotClick(inHotSpot);
}

void LControlView::ControlSubPaneHotSpotResult(SInt16) {}
