// The threshold window of the black-and-white mode: the grey level that splits the preview into
// black and white, set by a slider, little arrows or a number field, shown on the grey
// histogram of the crop and applied to the preview at once. The threshold is the scan
// settings' own (the TWAIN threshold capability), so the scan and saved settings use it too.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/TRect.h"
#include "framework/ui/windows/CToneWindow.h"

class CCapRange;
class CGammaView;
class CLVEditText;
class CLVSlider;
struct SConfParam;

class CHalftoneWindow : public CToneWindow, public CMessageHandler, public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'Hftn';
    static constexpr ResIDT kWindowID = 1007;
    static constexpr PaneIDT kThresholdSlider = 'HtSS';
    static constexpr PaneIDT kThresholdField = 'bwEd';
    static constexpr PaneIDT kThresholdArrows = 'bwAr';
    static constexpr MessageT msg_ThresholdArrows = 'bwAr';
    static constexpr PaneIDT kCurveView = 'TnV3';
    static constexpr SInt16 kHelpTagStrings = 16105;

    explicit CHalftoneWindow(LStream* inStream);
    ~CHalftoneWindow() override;

    // The threshold of the scan settings (0 without them); negative values read as 0.
    UInt32 GetThreshold() const;

    // Stores the threshold; immediate: applies it to the preview now, else leaves that to one
    // deferred message.
    void SetThreshold(UInt32 inThreshold, bool inImmediate);
    // Stores it and thresholds the target view's image with it.
    void ApplyThreshold(UInt32 inThreshold);
    // Slider, arrows, field and the histogram's marker show the threshold (the window not
    // listening).
    void UpdateThresholdControls();
    // The grey histogram of the area of the target image (its whole when empty), or none.
    void CalcThresholdHistogram(const TRect<double>& inArea, bool inClear);
    // While the window shows in the black-and-white mode: that of the target view's crop.
    void OnCalcThresholdHistogram();

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2) override;

    // The window has no channels.
    void ChangeToneMode(bool) override {}
    void InitializeSelf() override;
    void OnReset() override;

protected:
    void FinishCreateSelf() override;
    void ShowSelf() override;

private:
    // The threshold capability of the current scan settings, when there is one.
    static CCapRange* ThresholdRange();
    // The edit check of a confirmed field: true refuses the text.
    bool CheckField(const SConfParam& inParam);
    void ShowThresholdNumber(UInt32 inThreshold);

    CLVSlider* mSlider = nullptr;
    CLVEditText* mField = nullptr;
    CGammaView* mCurveView = nullptr;
    CBalloon* mBalloon = nullptr;
};
