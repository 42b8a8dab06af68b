// The main section of the advanced page: image source, resolution, units and scale, crop
// geometry, output size and purpose. It keeps its settings in the capability store and in the
// images, and answers the window's start-up and crop messages.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/engine/CRefCount.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LListener.h"

class CImage;
class CImageValue;
class CImageView;
class COutputSizeItem;
class CPageAdvanced;

class CAdvMain : public LListener, public CMessageHandler {
public:
    explicit CAdvMain(CPageAdvanced* inPage);
    ~CAdvMain() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;

    // The section's settings applied to its controls at start-up.
    void InitializeSetting();
    // Which unit-dependent texts are redrawn (a mask with the high byte 0xFF) or the units reset.
    void SetUnitsFlag(UInt32 inFlags);
    void ResetSavedCrop();
    // The crop of the preview view changed (null: no crop).
    void OnCropChanged(const TRect<double>* inCrop);
    // The keep-proportions icon of the section for the flag.
    void SettingKeepProIcon(unsigned char inKeep);
    // The automatic gradation of film back to its start.
    void ResetAGSetting(unsigned char inApply, unsigned char inRefresh);

    // The crop's input size (in film thumbnail mode of the frame given, 0 the focused one).
    void GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long inFrame = 0);
    // Draws every size text of the section for the input size.
    void DrawCropSize(const CImageValue& inWidth, const CImageValue& inHeight);
    // The bytes of the output an input size makes at the scale (0: the scale capability) in
    // the current colour mode; needs no window.
    static UInt64 GetCurrentImageSize(const CImageValue& inWidth, const CImageValue& inHeight,
                                      unsigned long inScale, CImage* inImage);
    // The crop kept over a preview that resets the paper size.
    void SetSavedCrop(const TRect<double>& inCrop);
    // Whether a click off the crop removes it with this output size.
    bool IsRemovableCropMode(COutputSizeItem* inItem);
    // The scale arrows' value.
    void OnScaleArrow(long inValue, unsigned char inSelectText, unsigned char inForce);
    // The automatic tone and the corrections applied to the view's image.
    void ApplyStadProcessing(unsigned char inSkipStad, CImageView* inView, unsigned char inReprocess,
                             unsigned char inMultiCrop);
    // The film's live preview of the focused view, and of every view.
    void ExecuteLivePreview();
    void ApplyLivePreviewAllImage();
    // The multiple crop set back to the photos found on the preview.
    void OnResetMultipleCrop();

    // The counters of the window's guards: live preview held, crop calculation and crop-size
    // drawing ignored.
    CRefCount& LivePreviewLock() { return mLivePreviewLock; }
    CRefCount& CalcCropLock() { return mCalcCropLock; }
    CRefCount& DrawCropSizeLock() { return mDrawCropSizeLock; }

protected:
    CRefCount mLivePreviewLock;
    CRefCount mCalcCropLock;
    CRefCount mDrawCropSizeLock;
};
