// A display-only pane of tone curves (256-entry 8-bit tables) for up to four channels (0
// master, 1 red, 2 green, 3 blue), optionally over the histogram of the channel on top, or a
// histogram with a threshold line (the part left of it shaded). The tone windows hand it their
// curves and histograms.
#pragma once

#include "framework/ui/toolkit/TRefreshOnLook.h"
#include "platform/powerplant/LView.h"

#include <cstdint>

class CGammaView : public TRefreshOnLook<LView> {
public:
    static constexpr ClassIDT class_ID = 'GamV';
    static constexpr int kChannels = 4;
    enum : UInt32 { kCurvesOnly = 0, kHistogramAndCurves = 1, kHistogramAndThreshold = 2 };

    // After the view's data: the display mode (32-bit).
    explicit CGammaView(LStream* inStream);

    void SetCurve(const unsigned char* inRed, const unsigned char* inGreen, const unsigned char* inBlue, Boolean inRedraw);
    void SetCurve(SInt16 inChannel, const unsigned char* inCurve, Boolean inRedraw);
    void SetHistogram(SInt16 inChannel, const UInt32* inHistogram, Boolean inRedraw);
    void GetHistogram(SInt16 inChannel, UInt32* outHistogram) const;
    void SetThreshold(SInt32 inLevel, Boolean inRedraw);
    void SetActiveChannel(SInt16 inChannel);

    UInt32 GetDisplayMode() const { return mDisplayMode; }
    SInt16 GetActiveChannel() const { return mActiveChannel; }
    SInt32 GetThreshold() const { return mThreshold; }
    Boolean HasHistogram() const { return !mNoHistogram; }
    const unsigned char* GetCurve(SInt16 inChannel) const;
    // The scale of the bars: the active channel's counts summed over 50, at least 1.
    UInt32 HistogramScale() const;
    // The inside: the frame inset by 2 (local coordinates).
    Rect Inside() const;

protected:
    void DrawSelf() override;

private:
    static bool ValidChannel(SInt16 inChannel) { return inChannel >= 0 && inChannel < kChannels; }
    void Changed(Boolean inRedraw);
    void DrawHistogram(const Rect& inInside) const;
    void DrawThreshold(const Rect& inInside) const;
    void DrawCurves(const Rect& inInside) const;
    void PaintChannel(SInt16 inChannel, const Rect& inInside) const;

    unsigned char mCurves[kChannels][256];
    UInt32 mHistograms[kChannels][256] = {};
    UInt32 mDisplayMode = kCurvesOnly;
    SInt16 mActiveChannel = 0;
    Boolean mNoHistogram = true;
    Boolean mColorSet = false;
    SInt32 mThreshold = 0;
};
