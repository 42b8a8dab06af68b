// The histogram-after-adjustment window: what all the tone settings give together. It shows
// the total tone curves, the histogram of the preview as it is displayed, and the values of
// the pixel under the pointer before and after the adjustment. Its only setting is the channel
// it shows; the tone section drives it.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/TRect.h"
#include "framework/ui/windows/CToneWindow.h"

class CGammaView;
struct SToneParam;

class CAfterHistWindow : public CToneWindow, public CMessageHandler, public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'AHst';
    static constexpr ResIDT kWindowID = 1008;
    static constexpr PaneIDT kCurveView = 'TnV3';
    static constexpr PaneIDT kRedBefore = 'toBr';
    static constexpr PaneIDT kGreenBefore = 'toBg';
    static constexpr PaneIDT kBlueBefore = 'toBb';
    static constexpr PaneIDT kRedAfter = 'toAr';
    static constexpr PaneIDT kGreenAfter = 'toAg';
    static constexpr PaneIDT kBlueAfter = 'toAb';
    static constexpr PaneIDT kGreyBefore = 'toBk';
    static constexpr PaneIDT kGreyAfter = 'toAk';
    static constexpr PaneIDT kSettingIcon = 'seTo';

    explicit CAfterHistWindow(LStream* inStream);
    ~CAfterHistWindow() override;

    // The total curves of the tone parameters (the progress record passed on to their making).
    void CalcAfterCurve(SToneParam* inParam, void* inProgress);
    // The displayed histograms of the area of the target image (its whole when empty), or none.
    void CalcAfterHistogram(const TRect<double>& inArea, bool inClear);
    // While the window shows: those of the target view's crop.
    void OnCalcAfterHistogram();
    // From the main window: the pointer over a preview view (image coordinates), null when it
    // left; the values before and after the adjustment are shown.
    void OnShowPixel(const Point* inPoint);

    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    void ChangeToneMode(bool inColor) override;
    void InitializeSelf() override;
    void OnChannel(SInt32 inValue) override;

protected:
    void FinishCreateSelf() override;
    void ShowSelf() override;
    void HideSelf() override;
    void DrawSelf() override;

private:
    // Every image view of the main window reports the pointer, or stops.
    void FetchPixels(bool inOn);

    CGammaView* mCurveView = nullptr;
    CBalloon* mBalloon = nullptr;
};
