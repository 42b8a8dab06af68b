// A control whose looks and tracking come from an implementation object (LControlImp) made
// from the class table by its implementation id. The pane keeps the value, the range, the
// value message and the broadcasting; the implementation draws, finds hot spots, tracks and
// answers data tags.
#pragma once

#include "platform/powerplant/LControl.h"

class LControlImp;

class LControlPane : public LControl {
public:
    static constexpr ClassIDT class_ID = 'cpan';

    LControlPane(const SPaneInfo& inPaneInfo, ClassIDT inImpID, SInt16 inControlKind,
                 ConstStringPtr inTitle = nullptr, ResIDT inTextTraitsID = 0, MessageT inValueMessage = msg_Nothing,
                 SInt32 inValue = 0, SInt32 inMinValue = 0, SInt32 inMaxValue = 0, SInt32 inRefCon = 0);
    // The control's data, then the implementation's (kind, text traits id, title).
    LControlPane(LStream* inStream, ClassIDT inImpID);
    // Pane and control data given; the implementation's data from the stream.
    LControlPane(const SPaneInfo& inPaneInfo, const SControlInfo& inControlInfo, ClassIDT inImpID,
                 LStream* inImpStream);
    ~LControlPane() override;

    LControlImp* GetControlImp() const { return mControlImp; }
    // The value as the pane keeps it, whatever the implementation says.
    SInt32 PaneValue() const { return mValue; }
    // The range and value an implementation found for itself (a menu's items, a tab list),
    // taken without a broadcast.
    void AdoptImpRange(SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue)
    {
        mMinValue = inMaxValue < inMinValue ? inMaxValue : inMinValue;  // an empty list: 0..0
        mMaxValue = inMaxValue;
        mValue = InRange(inValue);
    }

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    void SetValue(SInt32 inValue) override;
    void SetMinValue(SInt32 inMinValue) override;
    void SetMaxValue(SInt32 inMaxValue) override;
    void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr) override;
    void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                    Size* outDataSize = nullptr) const override;
    virtual void SetTextTraitsID(ResIDT inTextTraitsID);
    virtual ResIDT GetTextTraitsID() const;
    // The frame the control wants for its content and the baseline of its text.
    virtual void CalcBestControlRect(SInt16& outWidth, SInt16& outHeight, SInt16& outBaselineOffset) const;

    SInt16 FindHotSpot(Point inPoint) const override;
    Boolean PointInHotSpot(Point inPoint, SInt16 inHotSpot) const override;
    Boolean TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers) override;
    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;
    void DoneTracking(SInt16 inHotSpot, Boolean inGoodTrack) override;

    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh) override;
    void AdaptToSuperScroll(SInt32 inHorizScroll, SInt32 inVertScroll) override;
    void PutInside(LView* inView, Boolean inOrient = true) override;
    void ApplyForeAndBackColors() const override;
    void GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;

protected:
    // Makes the implementation registered under the id; throws when there is none.
    void MakeControlImp(ClassIDT inImpID, SInt16 inControlKind, ConstStringPtr inTitle, ResIDT inTextTraitsID,
                        SInt32 inRefCon);
    void MakeControlImp(ClassIDT inImpID, LStream* inStream);
    void DrawSelf() override;
    void ShowSelf() override;
    void HideSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;
    void FinishCreateSelf() override;

    LControlImp* mControlImp = nullptr;
};
