// The tone section of the advanced page: the hub between the six floating tone windows and the
// images. It reads the windows' settings whenever it rebuilds the tone curves and drives the
// windows by numbered messages (resets, records, histograms).
//
// Declared here as far as the tone windows call it; the tone section's own issue builds the
// rest (until then framework/ui/windows/AdvToneSeam.cpp stands in for these calls).
#pragma once

#include "framework/ui/pages/SToneInfo.h"
#include "platform/powerplant/LListener.h"

#include <cstdint>

class CImage;
class CImageView;
class CPageAdvanced;
enum EViewState : int32_t;  // framework/ui/main/CImageView.h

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
    // Stores the image and the view the settings apply to (either may be null).
    void SetTargetImage(CImage* inImage, CImageView* inView);
    // The main window's current image view.
    CImageView* GetTargetImageView();

    // The preview's tool (crop, move, zoom, the four eyedroppers), set on every image view
    // together with the toolbar's buttons.
    EViewState GetViewState();
    void SetViewState(EViewState inState);

    // The histograms recalculated (now, or when the queue allows).
    void UpdateHistogram(unsigned char inNow);
    // Every tone setting of the target back to its default.
    void OnAllReset();
    // True while the automatic tone is held off.
    bool AutoToneDisabled() const;
    // Every tone setting back to its start; automatic tone off; automatic tone run on the
    // target image.
    void ToneAllReset();
    void OnAutoToneReset();
    void OnAutoTone();
};
