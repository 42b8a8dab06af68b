// The main section of the advanced page: image source, resolution, units and scale, crop
// geometry, output size and purpose. It keeps its settings in the capability store and in the
// images, and answers the window's start-up and crop messages. It makes the item tree of the
// image-source, purpose and output-size menus (AdvMainItems.cpp); the simple page drives its
// settings through it.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/engine/CRefCount.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LListener.h"

#include <memory>
#include <vector>

class CImage;
class CImageValue;
class CImageView;
class COutputSizeItem;
class CPageAdvanced;
class CPurposeItem;
class CSimItem;
class LPopupButton;
struct SSimItemDesc;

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

    // ---- Items (AdvMainItems.cpp): makes and registers the items of the descriptors, the
    // purposes linked to their output sizes and the image sources to their purposes; answers
    // the last item made. Each purpose gets a free size of its own, which this section owns.
    CSimItem* CreateSimItems(const SSimItemDesc* inDescs, long inCount);

    // ---- Image source, film and paper size; colour mode; resolution, units and scale.
    void OnImageSource(long inIndex, bool inInitial, unsigned char inByUser);
    void OnColorMode(long inIndex, unsigned char inShowProgress, unsigned char inEnableAutoToneMenu);
    void StatusColorMode();
    void OnResolution(long inIndex, unsigned char inRefresh);
    void ScaleAdjust(CImage* inImage, unsigned char inKeepSaved);
    void ApplyUnitsOtherImage();
    const TItem<EColorMode>* GetColorModeItems() const { return mColorModeItems; }
    const TItem<UInt32>* GetResolutionItems() const { return mResolutionItems; }

    // ---- Live preview of the other film frames.
    void ApplyLivePreviewOtherImage(unsigned char inForce, unsigned char inPost);

    // ---- Output size and purpose items, proportions.
    void OnCommonOutputSizeItem(long inIndex, unsigned char inResetCrop, unsigned char inDraw,
                                LPopupButton* inPurposeMenu, LPopupButton* inOutputMenu, unsigned char inAllViews,
                                unsigned char inResolutionFlag, unsigned char inLanguageUnits);
    void BuildPurposeItem(unsigned char inUseDefault, unsigned char inDraw, unsigned char inResetCrop,
                          unsigned char inResolutionFlag, unsigned char inAppendCustom);
    void SetCurrentItemID(UInt32 inPurposeID, UInt32 inOutputID, CImage* inImage);
    void GetCurrentItemID(UInt32* outPurposeID, UInt32* outOutputID, CImage* inImage);
    void SetCurrentPurposeItemID(UInt32 inID) { mPurposeItemIDs[0] = inID; }
    UInt32 GetCurrentPurposeItemID() const { return mPurposeItemIDs[0]; }
    void SetCurrentOutputSizeItemID(UInt32 inID) { mOutputSizeItemIDs[0] = inID; }
    UInt32 GetCurrentOutputSizeItemID() const { return mOutputSizeItemIDs[0]; }
    // Exchanges the current and the other light path's entries of both id pairs.
    void ChangeToAdaptationItem();
    void CheckAndApplyOtherImage();
    void ApplyOtherImageforCustom();
    void OutSizeProportion();
    CPurposeItem* ReturnAdvPurposeSizeItem() const { return mAdvPurposeItem; }
    COutputSizeItem* ReturnAdvOutputSizeItem() const;
    LPopupButton* GetAdvOutputSizeMenuPtr() const { return mOutputSizePopup; }
    LPopupButton* GetAdvPurposeMenuPtr() const { return nullptr; }

    // ---- What the preview and the scan ask.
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
    const TItem<EColorMode>* mColorModeItems = &sColorModeItems;
    const TItem<UInt32>* mResolutionItems = &sResolutionItemsPlat;
    CPurposeItem* mAdvPurposeItem = nullptr;
    LPopupButton* mOutputSizePopup = nullptr;
    // The free sizes made for the purposes (unregistered copies).
    std::vector<std::unique_ptr<COutputSizeItem>> mFreeSizeCopies;
    UInt32 mOutputSizeItemIDs[2] = {0, 0};  // the current one first
    UInt32 mPurposeItemIDs[2] = {0, 0};
    CRefCount mLivePreviewLock;
    CRefCount mCalcCropLock;
    CRefCount mDrawCropSizeLock;

private:
    // The free sizes leave every purpose, then go.
    void ReleaseFreeSizeCopies();
};
