// The gamma window: a gamma per channel (master, red, green, blue), shown both as the gamma and
// as its reciprocal, each with a number field and little arrows that step by 0.01, and on one
// slider as gamma x 100; the channel's curve is shown below. Both values stay within 0.1 to
// 10 and are kept to two decimals, the one derived from the other.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/windows/CToneWindow.h"

class CGammaView;
class CLVSlider;
struct SConfParam;

class CGammaWindow : public CToneWindow, public CMessageHandler, public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'Gama';
    static constexpr ResIDT kWindowID = 1004;
    static constexpr PaneIDT kGammaSlider = 'TnGa';
    static constexpr PaneIDT kGammaField = 'TnMG';
    static constexpr PaneIDT kReciprocalField = 'TnSG';
    static constexpr PaneIDT kGammaArrows = 'ArMG';
    static constexpr PaneIDT kReciprocalArrows = 'ArSG';
    static constexpr MessageT msg_GammaArrows = 'ArrM';
    static constexpr MessageT msg_ReciprocalArrows = 'ArrS';
    static constexpr PaneIDT kCurveView = 'TnV2';
    static constexpr double kMasterDefault = 1.8;
    static constexpr double kColorDefault = 1.0;
    static constexpr double kMinimum = 0.1;
    static constexpr double kMaximum = 10.0;
    static constexpr double kStep = 0.01;

    explicit CGammaWindow(LStream* inStream);
    ~CGammaWindow() override;

    // Read by the tone section.
    double GetGamma(SInt16 inChannel) const { return IsChannel(inChannel) ? mGamma[inChannel] : kColorDefault; }
    double GetReciprocalGamma(SInt16 inChannel) const
    {
        return IsChannel(inChannel) ? mReciprocal[inChannel] : kColorDefault;
    }

    // Sets the gamma (or, with inReciprocal, its reciprocal) of the channel, kept within 0.1
    // to 10, and derives the other; both to two decimals. Immediate: the curve is rebuilt now,
    // else by one deferred recomputation.
    void SetGamma(SInt16 inChannel, double inValue, bool inReciprocal, bool inImmediate, bool inNotify);
    void CalcCurveFromGamma(SInt16 inChannel, bool inNotify);
    // Slider and fields show the channel's values (the window not listening).
    void UpdateGammaControls(SInt16 inChannel);

    // The value to two decimals, the nearest (0.5556 is 0.56), through the number text.
    static double RoundToHundredths(double inValue);

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    void InitializeSelf() override;
    void RecomputeCurve() override;
    void OnChannel(SInt32 inValue) override;
    void OnReset() override;

protected:
    void FinishCreateSelf() override;

private:
    // One step of the arrows beside a field: the value moved by 0.01 and confirmed in the field.
    void StepByArrows(bool inReciprocal, SInt32 inArrowsValue);
    // The edit check of a confirmed field: true refuses the text.
    bool CheckField(const SConfParam& inParam);

    double mGamma[kChannels] = {kMasterDefault, kColorDefault, kColorDefault, kColorDefault};
    double mReciprocal[kChannels] = {0.56, kColorDefault, kColorDefault, kColorDefault};
    CLVSlider* mSlider = nullptr;
    CGammaView* mCurveView = nullptr;
    CBalloon* mBalloon = nullptr;
};
