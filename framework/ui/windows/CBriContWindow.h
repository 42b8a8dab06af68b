// The brightness and contrast window: a brightness and a contrast per channel (master, red,
// green, blue), each set by a slider, little arrows or a number field, and shown as the
// channel's curve. Values are kept in internal units (1 to 255, 128 neutral); the fields show
// internal - 128.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/windows/CToneWindow.h"

class CGammaView;
class CLVEditText;
class CLVSlider;
struct SConfParam;

class CBriContWindow : public CToneWindow, public CMessageHandler, public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'BrCn';
    static constexpr ResIDT kWindowID = 1003;
    static constexpr PaneIDT kBrightnessSlider = 'TnBr';
    static constexpr PaneIDT kContrastSlider = 'TnCo';
    static constexpr PaneIDT kBrightnessField = 'TnBe';
    static constexpr PaneIDT kContrastField = 'TnCe';
    static constexpr PaneIDT kBrightnessArrows = 'arBe';
    static constexpr PaneIDT kContrastArrows = 'arCe';
    static constexpr MessageT msg_BrightnessArrows = 'ArBr';
    static constexpr MessageT msg_ContrastArrows = 'ArCr';
    static constexpr PaneIDT kCurveView = 'TnV1';
    // Internal units.
    static constexpr UInt32 kNeutral = 128;
    static constexpr UInt32 kMinimum = 1;
    static constexpr UInt32 kMaximum = 255;

    explicit CBriContWindow(LStream* inStream);
    ~CBriContWindow() override;

    // Read by the tone section.
    UInt32 GetBrightness(SInt16 inChannel) const { return IsChannel(inChannel) ? mBrightness[inChannel] : kNeutral; }
    UInt32 GetContrast(SInt16 inChannel) const { return IsChannel(inChannel) ? mContrast[inChannel] : kNeutral; }

    // Stores the pair, each kept within 1 to 255; immediate: rebuilds the channel's curve now,
    // else leaves it to one deferred recomputation.
    void SetBrightnessContrast(SInt16 inChannel, UInt32 inBrightness, UInt32 inContrast, bool inImmediate,
                               bool inNotify);
    // The channel's curve into the curve view; with notify, drawn and the tone section asked to
    // recompute.
    void CalcCurveFromBC(SInt16 inChannel, bool inNotify);
    // Sliders, arrows and fields show the channel's values (the window not listening).
    void UpdateBCControls(SInt16 inChannel);

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    void InitializeSelf() override;
    void RecomputeCurve() override;
    void OnChannel(SInt32 inValue) override;
    void OnReset() override;

protected:
    void FinishCreateSelf() override;

private:
    // The edit check of a confirmed field: true refuses the text.
    bool CheckField(const SConfParam& inParam);

    UInt32 mBrightness[kChannels] = {kNeutral, kNeutral, kNeutral, kNeutral};
    UInt32 mContrast[kChannels] = {kNeutral, kNeutral, kNeutral, kNeutral};
    CLVSlider* mBrightnessSlider = nullptr;
    CLVSlider* mContrastSlider = nullptr;
    CGammaView* mCurveView = nullptr;
    CBalloon* mBalloon = nullptr;
};
