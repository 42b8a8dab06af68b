// A control implementation that lets a Control Manager control do the work: the control is
// made in the pane's window at the pane's port frame (its procID is the pane's control kind)
// and follows the pane's value, range, title, states and frame. Hot spots are the control's
// part codes; tracking is the Control Manager's, with repeating parts (arrows, pages) and
// thumbs reported to the pane's DoTrackAction.
#pragma once

#include "platform/powerplant/LControlImp.h"
#include "platform/ui/Controls.h"

class LPane;

class LAMControlImp : public LControlImp {
public:
    static constexpr ClassIDT class_ID = 'iamc';

    explicit LAMControlImp(LStream* inStream = nullptr);
    ~LAMControlImp() override;

    void Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr inTitle = nullptr,
              ResIDT inTextTraitsID = 0, SInt32 inRefCon = 0) override;
    // Makes the Control Manager control; throws when the pane is in no window.
    virtual void MakeMacControl(ConstStringPtr inTitle, SInt32 inRefCon);
    ControlHandle GetMacControl() const { return mMacControlH; }
    // The implementation of a control this class made, or nil.
    static LAMControlImp* FetchImp(ControlRef inControl);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    SInt32 GetValue() const override;
    void SetValue(SInt32 inValue) override;
    void SetMinValue(SInt32 inMinValue) override;
    void SetMaxValue(SInt32 inMaxValue) override;
    // Through SetControlData/GetControlData; their errors are thrown.
    void SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr) override;
    void GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                    Size* outDataSize) const override;
    void SetTextTraitsID(ResIDT inTextTraitsID) override;

    SInt16 FindHotSpot(Point inPoint) const override;
    Boolean PointInHotSpot(Point inPoint, SInt16 inHotSpot) const override;
    Boolean TrackHotSpot(SInt16 inHotSpot, Point inPoint, SInt16 inModifiers) override;
    // The part shows pressed while the mouse is in it (a simulated click shows it too).
    void HotSpotAction(SInt16 inHotSpot, Boolean inCurrInside, Boolean inPrevInside) override;

    void DrawSelf() override;
    void ShowSelf() override;
    void HideSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;
    void FrameChanged() override;
    void Idle() override;
    void CalcBestControlRect(SInt16& outWidth, SInt16& outHeight, SInt16& outBaselineOffset) const override;

    // Keyboard focus and keys of edit fields; answers the part that took the key (0 none).
    virtual void SetKeyboardFocus(Boolean inFocus);
    virtual SInt16 HandleKey(SInt16 inKeyCode, SInt16 inCharCode, EventModifiers inModifiers);

protected:
    OSType MacKind() const;
    // The value, minimum and maximum the control is made with (16-bit creation values).
    virtual void GetCreationValues(SInt16& outValue, SInt16& outMin, SInt16& outMax) const;
    // Moving the thumb of a slider or scroll bar: the value follows the mouse.
    Boolean TrackThumb(Point inPortPoint);
    void ApplyTextTraits();
    void SyncStates();

    ControlHandle mMacControlH = nullptr;
    // A part held down acts at once, then again after a delay, then at the repeat rate.
    UInt32 mLastActionTicks = 0;
    UInt32 mActionCount = 0;

private:
    static void ActionProc(ControlRef inControl, ControlPartCode inPart);
};

// While it lives: the pane's port with its origin at (0, 0) and the clip on the pane's exposed
// part, so that Control Manager calls on a control kept in port coordinates draw where the pane
// is. The port, origin and clip come back afterwards.
class StMacControlFocus {
public:
    explicit StMacControlFocus(const LPane* inPane);
    ~StMacControlFocus();
    StMacControlFocus(const StMacControlFocus&) = delete;
    StMacControlFocus& operator=(const StMacControlFocus&) = delete;

private:
    GrafPtr mSavePort = nullptr;
    CGrafPtr mPort = nullptr;
    Point mSaveOrigin{0, 0};
    RgnHandle mSaveClip = nullptr;
};
