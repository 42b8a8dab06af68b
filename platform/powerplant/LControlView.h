// A view that is a control: its control part is a sub-pane (LControlSubPane) covering the
// view, and other panes may lie inside it (the tabs of a tab control, its panels). The view
// answers for the control's value and data, and is the broadcaster its listeners join: what the
// sub-pane broadcasts goes out from the view.
#pragma once

#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LControlPane.h"
#include "platform/powerplant/LView.h"

class LControlView;

class LControlSubPane : public LControlPane {
public:
    LControlSubPane(LControlView* inControlView, ClassIDT inImpID, SInt16 inControlKind, ConstStringPtr inTitle,
                    ResIDT inTextTraitsID, MessageT inValueMessage, SInt32 inValue, SInt32 inMinValue,
                    SInt32 inMaxValue);
    // The control data given, the implementation's from the stream.
    LControlSubPane(LControlView* inControlView, const SControlInfo& inControlInfo, ClassIDT inImpID,
                    LStream* inImpStream);

    LControlView* GetControlView() const { return mControlView; }
    void BroadcastMessage(MessageT inMessage, void* ioParam = nullptr) override;
    // The view decides what a completed click does.
    void HotSpotResult(SInt16 inHotSpot) override;

private:
    LControlView* mControlView;
};

class LControlView : public LView, public LBroadcaster {
public:
    LControlView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, ClassIDT inImpID, SInt16 inControlKind,
                 ConstStringPtr inTitle = nullptr, ResIDT inTextTraitsID = 0, MessageT inValueMessage = msg_Nothing,
                 SInt32 inValue = 0, SInt32 inMinValue = 0, SInt32 inMaxValue = 0);
    // The view's data, the control's, then the implementation's. When the value names a
    // resource (a tab list), it is kept whatever the range says.
    LControlView(LStream* inStream, ClassIDT inImpID, Boolean inValueNamesResource = false);

    LControlSubPane* GetControlSubPane() const { return mControlSubPane; }

    SInt32 GetValue() const override;
    void SetValue(SInt32 inValue) override;
    virtual SInt32 GetMinValue() const;
    virtual void SetMinValue(SInt32 inMinValue);
    virtual SInt32 GetMaxValue() const;
    virtual void SetMaxValue(SInt32 inMaxValue);
    virtual MessageT GetValueMessage() const;
    virtual void SetValueMessage(MessageT inMessage);
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    virtual void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr);
    virtual void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                            Size* outDataSize = nullptr) const;
    virtual void SimulateHotSpotClick(SInt16 inHotSpot);
    // A completed click on the control part; the base does nothing more (a value the click
    // changed has been broadcast).
    virtual void ControlSubPaneHotSpotResult(SInt16 inHotSpot);

protected:
    LControlSubPane* mControlSubPane = nullptr;
};
