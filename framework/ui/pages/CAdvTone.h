// The tone section of the advanced page: the hub between the six floating tone windows and the
// images. It reads the windows' settings whenever it rebuilds the tone curves and drives the
// windows by numbered messages (resets, records, histograms).
//
// Declared here as far as the tone windows call it; the tone section's own issue builds the
// rest (until then framework/ui/windows/AdvToneSeam.cpp stands in for these calls).
#pragma once

#include "framework/ui/pages/SToneInfo.h"
#include "platform/powerplant/LListener.h"

class CImage;
class CImageView;
class CPageAdvanced;

class CAdvTone : public LListener {
public:
    explicit CAdvTone(CPageAdvanced* inPage);
    ~CAdvTone() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    // Unless recalculation is suspended: gathers the windows' settings into the curves and the
    // tone record of the target image; with refresh, refreshes the preview and asks for new
    // histograms; in every case hands the after-adjustment window the new parameters.
    void OnCalcToneCurve(bool inRefresh);

    // The image the settings apply to (the stored one, else the stored view's, else the main
    // window's current image) and its view; either pointer may be null. Answers the image.
    CImage* GetTargetImage(CImage** outImage, CImageView** outView);
    // The image and view the settings apply to from now on (null, null: the current image).
    void SetTargetImage(CImage* inImage, CImageView* inView);
    // Every tone setting back to its start; automatic tone off; automatic tone run on the
    // target image; the histograms asked for again.
    void ToneAllReset();
    void OnAutoToneReset();
    void OnAutoTone();
    void UpdateHistogram(bool inRefresh);
};
