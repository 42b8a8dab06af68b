// How a control pane looks and tracks: an implementation object the pane owns and forwards
// its drawing, states, hot spots and data tags to. The base draws nothing and answers as the
// pane's LControl part would; LAMControlImp lets a Control Manager control do the work,
// LGAControlImp subclasses draw the control themselves.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

class LControlPane;
class LStream;

class LControlImp {
public:
    static constexpr ClassIDT class_ID = 'cimp';

    explicit LControlImp(LStream* inStream = nullptr);
    LControlImp(const LControlImp&) = delete;
    LControlImp& operator=(const LControlImp&) = delete;
    virtual ~LControlImp();

    // From a stream: the control kind (16-bit), the text traits id (16-bit) and the title
    // (length byte and text); the reference constant is 0.
    virtual void Init(LControlPane* inControlPane, LStream* inStream);
    virtual void Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr inTitle = nullptr,
                      ResIDT inTextTraitsID = 0, SInt32 inRefCon = 0);
    LControlPane* GetControlPane() const { return mControlPane; }
    SInt16 GetControlKind() const { return mControlKind; }

    virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
    virtual void SetDescriptor(ConstStringPtr inDescriptor);
    virtual SInt32 GetValue() const;
    virtual void SetValue(SInt32 inValue);
    // The pane's value was set; an implementation may have its own idea of it.
    virtual void PostSetValue();
    virtual void SetMinValue(SInt32 inMinValue);
    virtual void SetMaxValue(SInt32 inMaxValue);
    virtual void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr);
    virtual void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                            Size* outDataSize) const;
    virtual void SetTextTraitsID(ResIDT inTextTraitsID) { mTextTraitsID = inTextTraitsID; }
    virtual ResIDT GetTextTraitsID() const { return mTextTraitsID; }

    // Hot spots, in the pane's local coordinates; the base uses the pane's frame.
    virtual SInt16 FindHotSpot(Point inPoint) const;
    virtual Boolean PointInHotSpot(Point inPoint, SInt16 inHotSpot) const;
    virtual Boolean TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers);
    virtual void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside);
    virtual void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack);

    virtual void DrawSelf();
    virtual void ShowSelf() {}
    virtual void HideSelf() {}
    virtual void ActivateSelf() {}
    virtual void DeactivateSelf() {}
    virtual void EnableSelf() {}
    virtual void DisableSelf() {}
    // The pane's frame moved or changed size.
    virtual void FrameChanged() {}
    virtual void FinishCreateSelf() {}
    // Time for a caret or an animation.
    virtual void Idle() {}

    // False when the pane's own colours are to be used.
    virtual Boolean ApplyForeAndBackColors() const { return false; }
    virtual Boolean GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const;
    // The size the control wants for its content, and the baseline of its text.
    virtual void CalcBestControlRect(SInt16& outWidth, SInt16& outHeight, SInt16& outBaselineOffset) const;

protected:
    LControlPane* mControlPane = nullptr;
    SInt16 mControlKind = 0;
    ResIDT mTextTraitsID = 0;
};
