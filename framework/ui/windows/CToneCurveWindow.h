// The tone curve window: a free-form tone curve per channel (master, red, green, blue), shaped
// with the curve editor by up to 15 points, and a menu of preset curves. A channel's curve is
// always one of the kinds: the straight line, one of three presets, or the user's own (which
// any edit of the points makes it).
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/pages/SToneInfo.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/windows/CToneWindow.h"

class CCurveEditView;

class CToneCurveWindow : public CToneWindow, public CMessageHandler, public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'TCrv';
    static constexpr ResIDT kWindowID = 1006;
    static constexpr PaneIDT kCurveEditor = 'TnEC';
    static constexpr PaneIDT kCurveKindPopup = 'TnSC';
    static constexpr ResIDT kCurveKindMenu = 16006;
    // The end points every curve keeps after a reset or a preset: (input, output).
    static constexpr Point sDefaultBlackPoint = {0, 0};
    static constexpr Point sDefaultWhitePoint = {255, 255};

    explicit CToneCurveWindow(LStream* inStream);
    ~CToneCurveWindow() override;

    // Read by the tone section (the points and curves through the editor).
    UInt16 GetCurveKind(SInt16 inChannel) const { return IsChannel(inChannel) ? mKind[inChannel] : kToneCurveStraight; }
    CCurveEditView* GetCurveEditor() const { return mEditor; }

    // The current channel becomes the kind's curve (the straight line for any kind but the
    // presets), drawn, and the tone section asked to recompute.
    void OnSpecialToneCurve(SInt32 inKind);
    // The user shaped the current curve: it is their own now.
    void OnCutomCurve();

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    void InitializeSelf() override;
    void RecomputeCurve() override;
    void OnChannel(SInt32 inValue) override;
    void OnReset() override;

protected:
    void FinishCreateSelf() override;

private:
    // The channel's points become the end points and those of the kind.
    void SetKindPoints(SInt16 inChannel, SInt32 inKind);
    // The menu shows the current channel's kind (without a broadcast).
    void ShowKind();

    UInt16 mKind[kChannels] = {kToneCurveStraight, kToneCurveStraight, kToneCurveStraight, kToneCurveStraight};
    CCurveEditView* mEditor = nullptr;
    CBalloon* mBalloon = nullptr;
};
