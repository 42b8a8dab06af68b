// The histogram window: the histogram of the preview's crop per channel (master, red, green,
// blue), and on it the black, middle and white points that map the input onto the output, set
// by the three handles under the histogram, by typing, or with the eyedroppers that pick a
// black, middle, white or grey point on the preview. The grey point bends the colour channels'
// curves by a grey balance (one value per colour). Every channel keeps black + 10 <= white and
// black + 5 <= middle <= white - 5.
//
// Files: CHistWindow.cpp (the points, the channels and the messages), CHistWindowPicks.cpp
// (the eyedroppers, the readout of the pixel under the pointer, and the histogram).
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/TRect.h"
#include "framework/ui/windows/CToneWindow.h"

class CGammaView;
class CHistControl;
struct SConfParam;

class CHistWindow : public CToneWindow, public CMessageHandler, public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'Hist';
    static constexpr ResIDT kWindowID = 1005;
    static constexpr PaneIDT kHandles = 'Hstc';
    static constexpr PaneIDT kBlackField = 'TnHB';
    static constexpr PaneIDT kMiddleField = 'TnHM';
    static constexpr PaneIDT kWhiteField = 'TnHW';
    static constexpr PaneIDT kBlackDropper = 'TnBB';
    static constexpr PaneIDT kMiddleDropper = 'TnBM';
    static constexpr PaneIDT kWhiteDropper = 'TnBW';
    static constexpr PaneIDT kGreyDropper = 'Gray';
    static constexpr PaneIDT kColourIcon = 'coSe';
    static constexpr PaneIDT kCurveView = 'TnV3';
    static constexpr PaneIDT kGreyValue = 'kVal';
    static constexpr PaneIDT kRedValue = 'rVal';
    static constexpr PaneIDT kGreenValue = 'gVal';
    static constexpr PaneIDT kBlueValue = 'bVal';
    static constexpr UInt32 kBlackDefault = 0;
    static constexpr UInt32 kMiddleDefault = 128;
    static constexpr UInt32 kWhiteDefault = 255;
    static constexpr UInt32 kBalanceNeutral = 128;

    explicit CHistWindow(LStream* inStream);
    ~CHistWindow() override;

    // Read by the tone section.
    UInt32 GetBlackPoint(SInt16 inChannel) const { return IsChannel(inChannel) ? mBlack[inChannel] : kBlackDefault; }
    UInt32 GetMiddlePoint(SInt16 inChannel) const { return IsChannel(inChannel) ? mMiddle[inChannel] : kMiddleDefault; }
    UInt32 GetWhitePoint(SInt16 inChannel) const { return IsChannel(inChannel) ? mWhite[inChannel] : kWhiteDefault; }
    UInt32 GetGreyBalance(SInt16 inChannel) const { return IsChannel(inChannel) ? mBalance[inChannel] : kBalanceNeutral; }

    // Stores the channel's three points (a set that would break their order is not taken) and
    // the four balance values (kept within 0 to 255; null keeps them); immediate: rebuilds the
    // channel's curve now, else leaves it to one deferred recomputation.
    void SetBlackMiddleWhitePoint(SInt16 inChannel, UInt32 inBlack, UInt32 inMiddle, UInt32 inWhite,
                                  const UInt32* inBalance, bool inImmediate, bool inNotify);
    // The channel's curve into the curve view (the master with a neutral balance); with notify,
    // the tone section is asked to recompute.
    void CalcCurveFromBlackMiddleWhite(SInt16 inChannel, bool inNotify);
    // One point of a channel, the handles carrying the midtone along (they must show that
    // channel). Answer the value applied or, when it is refused, the nearest allowed one (with
    // the alert when asked); with update, the controls show the channel.
    UInt32 SetBlackPoint(SInt16 inChannel, UInt32 inValue, bool inAlert, bool inUpdate);
    UInt32 SetMiddlePoint(SInt16 inChannel, UInt32 inValue, bool inAlert, bool inUpdate);
    UInt32 SetWhitePoint(SInt16 inChannel, UInt32 inValue, bool inAlert, bool inUpdate);
    // Handles and fields show the channel's points (the window not listening); with recalc the
    // handles take the midtone's place as their ratio.
    void UpdateBlackMiddleWhiteControls(SInt16 inChannel, bool inRecalc);

    // From the main window: the pointer over the preview in an eyedropper tool (null: it left),
    // and the area an eyedropper picked (image coordinates).
    void OnPointChanging(const Point* inPoint);
    void OnPointSelected(const TRect<double>& inArea);

    // The histograms of the area of the target image (its whole when empty), or none.
    void CalcHistogram(const TRect<double>& inArea, bool inClear);
    // While the window shows: the histograms of the target view's crop.
    void OnCalcHistogram();

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    void ChangeToneMode(bool inColor) override;
    void InitializeSelf() override;
    void RecomputeCurve() override;
    void OnChannel(SInt32 inValue) override;
    void OnReset() override;

protected:
    void FinishCreateSelf() override;
    void ShowSelf() override;
    void HideSelf() override;

private:
    // The three points of the channel, unless they would break their order.
    void StorePoints(SInt16 inChannel, UInt32 inBlack, UInt32 inMiddle, UInt32 inWhite);
    // The handles show the channel's points, none of them moving another.
    void LoadHandles(SInt16 inChannel);
    // The end of a drag of the handles: the current channel takes their places.
    void OnHandlesReleased();
    // An eyedropper's button pressed (the preview takes its tool) or released.
    void OnEyedropper(PaneIDT inButton, SInt32 inValue);
    bool IsEyedropperPressed(PaneIDT inButton);
    // The preview leaves an eyedropper tool for the one before it, and the buttons come up.
    void LeavePointTool();
    void ReleaseEyedroppers(PaneIDT inExcept = 0);
    // The edit check of a confirmed field: true refuses the text.
    bool CheckField(const SConfParam& inParam);
    void ShowPointNumber(PaneIDT inField, UInt32 inValue);

    UInt32 mBlack[kChannels] = {kBlackDefault, kBlackDefault, kBlackDefault, kBlackDefault};
    UInt32 mMiddle[kChannels] = {kMiddleDefault, kMiddleDefault, kMiddleDefault, kMiddleDefault};
    UInt32 mWhite[kChannels] = {kWhiteDefault, kWhiteDefault, kWhiteDefault, kWhiteDefault};
    UInt32 mBalance[kChannels] = {kBalanceNeutral, kBalanceNeutral, kBalanceNeutral, kBalanceNeutral};
    CHistControl* mHandles = nullptr;
    CGammaView* mCurveView = nullptr;
    CBalloon* mBalloon = nullptr;
};
