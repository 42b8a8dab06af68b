// The tone section of the advanced page: the tone record of the image it works on (its target),
// the six tone curves it builds from the tone windows, the monitor gamma, the histograms and
// the automatic tone.
#pragma once

#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"
#include "platform/powerplant/LListener.h"

class CImage;
class CImageView;
class CPageAdvanced;

class CAdvTone : public LListener {
public:
    explicit CAdvTone(CPageAdvanced* inPage);
    ~CAdvTone() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    // The image and view the section works on (either may be null).
    void SetTargetImage(CImage* inImage, CImageView* inView);
    // The target image (else the target view's, else the window's focused image); the view
    // through the pointer when given.
    CImage* GetTargetImage(CImage** outImage, CImageView** outView);
    // The three main and the three secondary 65536-entry curves; a null curve is the identity.
    void GetToneCurve16(UInt16** r, UInt16** g, UInt16** b, UInt16** r2, UInt16** g2, UInt16** b2);
    // The curves recalculated and given to the target image (reprocessed with refresh).
    void OnCalcToneCurve(unsigned char inRefresh);
    // The gamma window's four gammas (master, red, green, blue).
    void GetMonitorGamma(double outGamma[4]);
    // The histograms recalculated (now, or when the queue allows).
    void UpdateHistogram(unsigned char inNow);
    // Every tone setting back to its default.
    void ToneAllReset();
    // The automatic tone switched off on the target.
    void OnAutoToneReset();
    // True while the automatic tone is held off.
    bool AutoToneDisabled() const;
    // The area the automatic tone analyses on the view.
    TRect<double> GetStadRect(CImageView* inView);
};

// For its scope the tone section works on the image and view given; the target before comes
// back at its end. Null section: nothing.
class StTargetImage {
public:
    StTargetImage(CAdvTone* inTone, CImage* inImage, CImageView* inView);
    ~StTargetImage();
    StTargetImage(const StTargetImage&) = delete;
    StTargetImage& operator=(const StTargetImage&) = delete;

private:
    CAdvTone* mTone;
    CImage* mImage = nullptr;
    CImageView* mView = nullptr;
};

// For its scope the automatic tone of the section is held off (it answers AutoToneDisabled);
// null section: nothing.
class StDisableAutoTone {
public:
    explicit StDisableAutoTone(CAdvTone* inTone);
    ~StDisableAutoTone();
    StDisableAutoTone(const StDisableAutoTone&) = delete;
    StDisableAutoTone& operator=(const StDisableAutoTone&) = delete;

private:
    CAdvTone* mTone;
};
