// The main section of the advanced page: image source, resolution, units and scale, crop
// geometry, output size and purpose. It keeps its settings in the capability store and in the
// images, and answers the window's start-up and crop messages. It makes the item tree of the
// image-source, purpose and output-size menus (AdvMainItems.cpp); the simple page drives its
// settings through it.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/engine/CRefCount.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/TRect.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/TArray.h"
#include "platform/powerplant/LListener.h"

#include <memory>
#include <vector>

class CImage;
class CImageValue;
class CImageView;
class CLumivastUI;
class COutputSizeItem;
class CPageAdvanced;
class CPurposeItem;
class CSimItem;
class LPopupButton;
struct SConfParam;
struct SSimItemDesc;

class CAdvMain : public LListener, public CMessageHandler, public CInfoProvider {
public:
    explicit CAdvMain(CPageAdvanced* inPage);
    ~CAdvMain() override;

    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;
    // The information window's rows about the driver, the input and the output
    // (AdvMainInfo.cpp).
    bool GetInfo(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide, long* outDim,
                 long* outTextFlags) override;

    // ---- Structure (CAdvMain.cpp): the controls filled and every input setting applied from
    // the capabilities, once the page's panes exist.
    void Initialize();
    // The image source applied again when every setting is (in the advanced mode only).
    void InitializeSetting();
    void EnterAdvanceMode();
    // False when the user keeps a paper or film size that the simple mode cannot take.
    bool LeaveAdvanceMode();
    // A confirmed edit field of the page; the handler's refusal is put in the record.
    void OnConfirmDescriptor(SConfParam* ioParam);
    // The light path's own memory of the correction menus: entry 0 or 1 of each pair, the
    // current one chosen by the pair's index.
    ERemoveDust GetReMoveDustItem(UInt32 inIndex) const { return mRemoveDust.items[inIndex & 1]; }
    void SetReMoveDustItem(UInt32 inIndex, ERemoveDust inValue) { mRemoveDust.items[inIndex & 1] = inValue; }
    EDeroD GetDeroDItem(UInt32 inIndex) const { return mDeroD.items[inIndex & 1]; }
    void SetDeroDItem(UInt32 inIndex, EDeroD inValue) { mDeroD.items[inIndex & 1] = inValue; }
    EVuvuR GetVuvuRItem(UInt32 inIndex) const { return mVuvuR.items[inIndex & 1]; }
    void SetVuvuRItem(UInt32 inIndex, EVuvuR inValue) { mVuvuR.items[inIndex & 1] = inValue; }
    EBackLight GetBackLightItem(UInt32 inIndex) const { return mBackLight.items[inIndex & 1]; }
    void SetBackLightItem(UInt32 inIndex, EBackLight inValue) { mBackLight.items[inIndex & 1] = inValue; }
    void SetCurReMoveDustItem(ERemoveDust inValue) { mRemoveDust.SetCurrent(inValue); }
    void SetCurDeroDItem(EDeroD inValue) { mDeroD.SetCurrent(inValue); }
    void SetCurVuvuRItem(EVuvuR inValue) { mVuvuR.SetCurrent(inValue); }
    void SetCurBackLightItem(EBackLight inValue) { mBackLight.SetCurrent(inValue); }
    void ChangeAdaptationItemMenu();
    void SetResolutionItems(const TItem<UInt32>* inItems)
    {
        mResolutionItems = inItems;
        mResolutionListChanged = 1;
    }
    void IgnoreUpdateScale(unsigned char inIgnore) { mIgnoreScaleUpdate = inIgnore; }
    UInt32 GetUnitsFlag() const { return mUnitsFlags; }
    CPageAdvanced* GetPage() const { return sPageAdvanced; }
    static CPageAdvanced* sPageAdvanced;
    static CLumivastUI* sMainUI;
    // Which unit-dependent texts are redrawn (a mask with the high byte 0xFF) or the units reset.
    void SetUnitsFlag(UInt32 inFlags);
    void SetResolutionListChanged() { mResolutionListChanged = 1; }
    void ResetSavedCrop();
    const TRect<double>& GetSavedCrop() const { return mSavedCrop; }
    // The crop of the preview view changed (null: no crop).
    void OnCropChanged(const TRect<double>* inCrop);
    // The keep-proportions icon of the section for the flag.
    void SettingKeepProIcon(unsigned char inKeep);
    // The automatic gradation of film back to its start (a live preview after it when asked).
    void ResetAGSetting(unsigned char inLivePreview, unsigned char inAutoGainArg);

    // ---- Items (AdvMainItems.cpp): makes and registers the items of the descriptors, the
    // purposes linked to their output sizes and the image sources to their purposes; answers
    // the last item made. Each purpose gets a free size of its own, which this section owns.
    CSimItem* CreateSimItems(const SSimItemDesc* inDescs, long inCount);

    // ---- Image source, film and paper size (AdvImageSource.cpp). inInitial only from
    // Initialize; inByUser for the popup and the simple page.
    void OnImageSource(long inIndex, bool inInitial, unsigned char inByUser);
    // True when the film unit can be used now or the glass is in use; with inSetMenu the
    // image-source popup first gets the menu that offers (or lacks) the film entries.
    bool AvailableFAU(unsigned char inSetMenu);
    void OnFilmType(long inIndex, unsigned char inFromSourceChange, unsigned char inByUser, bool inInitial);
    void OnFilmSize(long inIndex, unsigned char inUpdate);
    void OnPaperSize(long inIndex, unsigned char inApply, unsigned char inResetCrop, unsigned char inResetItems,
                     unsigned char inConfirm);
    // The correction choices of the light path in force given to the image-correction section.
    void SetUpAdaptationMenu();
    // The resolution popup's entry of the resolution in force (0: none), after its list changed.
    void ReselectResolution();

    // ---- Colour mode and automatic tone (AdvColorMode.cpp).
    void OnColorMode(long inIndex, unsigned char inShowProgress, unsigned char inEnableAutoToneMenu);
    void AdjustColorMode();
    // The list and menu of the light path, high-bit output and crop mode; with inApply the
    // capability brought into the list and selected.
    void DoAdjustColorMenu(unsigned char inApply);
    void StatusColorMode();
    // The mode's position in the list in force; a mode the list lacks takes its nearest (16-bit
    // as 8-bit, the further colour mode as colour), else the first entry.
    SInt32 NearestColorModeIndex(EColorMode inMode) const;
    void SetMultiCropModeColorType();
    void SelectMultiCropModeColorType();
    // Automatic tone run again on the view's image (null: the current one), or reset.
    void ApplyStadProcessing(unsigned char inSkip, CImageView* inView, unsigned char inReprocess,
                             unsigned char inForceReset);

    // ---- Resolution, units and scale (AdvResolution.cpp).
    void OnResolution(long inIndex, unsigned char inRefresh);
    // inMaximum -1: the scanner's list of typed resolutions.
    static bool IsValidResolution(long inValue, long inMaximum);
    void ShowResolutionError(const long* inMaximum);
    // Remembers the colour mode of the light source left and restores the new one's.
    void SetResolutionType(UInt32 inPreviousLightPath, UInt32 inPreviousFilmType);
    void OnUnits(long inIndex);
    void OnScaleArrow(long inScale, unsigned char inSelectText, unsigned char inForce);
    // 0: the value the field keeps.
    void UpdateScaleValue(long inValue);
    long GetScaleValue();
    void SetScaleMax();
    // Whether the image's output size is turned (null: the preview view's image; -1 current).
    bool GetCurrentSwapMode(CImage* inImage, short inMode);
    void ScaleAdjust(CImage* inImage, unsigned char inKeepSaved);
    void ApplyUnitsOtherImage();
    // The crop's width and height kept for a film frame in thumbnail mode (0 the focused one).
    void SetImageValue(const CImageValue& inWidth, const CImageValue& inHeight, long inFrame);
    const TItem<EColorMode>* GetColorModeItems() const { return mColorModeItems; }
    const TItem<UInt32>* GetResolutionItems() const { return mResolutionItems; }
    // The paper sizes of the interface's language and their ICAP_SUPPORTEDSIZES codes, by
    // position.
    const TItem<UInt16>* GetSupportedSizeItems() const { return mSupportedSizeItems; }
    const TItem<SDim32>* GetPaperSizeItems() const { return mPaperSizeItems; }

    // ---- Live preview of the other film frames.
    void ApplyLivePreviewOtherImage(unsigned char inForce, unsigned char inPost);
    void DoLivePreview(CImageView* inView, unsigned char inNoAutoTone, unsigned char inPost);
    void ExecuteReleaseCrop(CImageView* inView);
    void HandleFilmViewModeChanged();
    void HandleChangeFilmType(unsigned char inNegative, unsigned char inShowProgress);
    void HandleDummyImageProcessing();
    void OnMultipleCrop();
    void OnResetMultipleCrop();
    void OnEndMultiCrop();
    void OnAllCheck();
    void OnResetCheckAll();
    void OnSelectFocus();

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
    // Both ids of each pair, as the window's settings record keeps them.
    void GetAdvPurposeItemID(UInt32 outIDs[2]) const { outIDs[0] = mPurposeItemIDs[0], outIDs[1] = mPurposeItemIDs[1]; }
    void SetAdvPurposeItemID(const UInt32 inIDs[2]) { mPurposeItemIDs[0] = inIDs[0], mPurposeItemIDs[1] = inIDs[1]; }
    void GetAdvOutPutItemID(UInt32 outIDs[2]) const { outIDs[0] = mOutputSizeItemIDs[0], outIDs[1] = mOutputSizeItemIDs[1]; }
    void SetAdvOutPutItemID(const UInt32 inIDs[2]) { mOutputSizeItemIDs[0] = inIDs[0], mOutputSizeItemIDs[1] = inIDs[1]; }
    // Exchanges the current and the other light path's entries of both id pairs.
    void ChangeToAdaptationItem();
    void CheckAndApplyOtherImage();
    void ApplyOtherImageforCustom();
    void OutSizeProportion();
    void OnAdvOutputSizeItem(long inIndex, unsigned char inByUser);
    void OnKeepProportions(long inValue, unsigned char inByUser, CImageView* inView);
    void OnRebuildOutputSizeMenu(void* inCustomData);
    void OnMakeCustomOutputSizeItem();
    void OnCropChanging(const TRect<double>* inCrop);
    void ApplyKeepAspectImage();
    // Places a crop (crop coordinates) for an output size on the view (null: the current one),
    // centred when asked; nothing unless cropping is available.
    void SetCrop(COutputSizeItem* inItem, const TRect<double>& inCrop, unsigned char inDraw, CImageView* inView,
                 unsigned char inCenter);
    void GetPurposeItemIDAndUnits(UInt32* ioPurposeID, UInt32* outUnits, CImage* inImage, unsigned char inFromItem);
    // ---- Crop geometry and size fields: the crop fitted to the resolution, its size drawn,
    // the scale of an item corrected, proportions kept; whether the scale field shows.
    void SetAdjustResolutionCrop(CImageValue& ioWidth, CImageValue& ioHeight, CImage* inImage);
    void DrawCropSize(const CImageValue& inWidth, const CImageValue& inHeight);
    void CorrectScale(COutputSizeItem* inItem, CImageView* inView);
    void KeepProportions(unsigned char inKeep, CImageView* inView, long inFrame);
    bool IsDrawScaleMode();
    // Edits of the page's fields; true refuses the value.
    bool OnResolutionEdit(unsigned char inByKey);
    bool OnScaleEdit(unsigned char inByKey, unsigned char inWarn);
    bool OnPrintSizeEdit(PaneIDT inPaneID, unsigned char inByKey);
    bool OnImageSizeEdit(PaneIDT inPaneID, unsigned char inByKey);
    // ---- Crop geometry (AdvCropGeometry.cpp): crop coordinates are preview pixels, input sizes
    // output pixels. The largest scannable size and area at a resolution (null image: the
    // focused one), the preview's area, the input size of a crop size (null view: the current
    // one, at ICAP_XRESOLUTION; a given view: at its image's output resolution).
    void GetMaxAreaSize(EColorMode inMode, unsigned long inResolution, double* outWidth, double* outHeight,
                        TRect<double>* outArea, CImage* inImage, unsigned char inIgnoreImage);
    TRect<double> GetPreviewArea(CImageView* inView);
    void CalcCropSize(double inWidth, double inHeight, CImageValue* outWidth, CImageValue* outHeight,
                      CImageView* inView);
    void ApplyImageValue(CImageView* inView);
    // True when the crop was raised to the smallest crop.
    bool CorrectMinCropSize(double inWidth, double inHeight);
    // The whole area when the input size is the largest one.
    void AdjustMaximumCrop(const CImageValue& inWidth, const CImageValue& inHeight);
    bool IsForceResetCrop(COutputSizeItem* inItem);
    // Whether a click off the crop removes it with this output size.
    bool IsRemovableCropMode(COutputSizeItem* inItem);
    void CheckMinCrop(COutputSizeItem* inItem, CImageView* inView, const TRect<double>& inBounds,
                      TRect<double>& ioCrop);
    void CheckMaxCrop(COutputSizeItem* inItem, const TRect<double>& inBounds, TRect<double>& ioCrop);
    void ResetCropIntoRect(TRect<double>& ioCrop, const TRect<double>& inBounds);
    // The largest rectangle of the crop's proportions inside the target, at its top left.
    void ExpandRectSelf(const TRect<double>& inTarget, TRect<double>& ioCrop);
    // The crop kept over a preview that resets the paper size.
    void SetSavedCrop(const TRect<double>& inCrop);

    // ---- Size fields (AdvSizeFields.cpp).
    // A typed size within the largest area and the smallest crop (raised to it when short only
    // within the field's precision).
    bool CheckInputRange(unsigned char inWidthChanged, CImageValue& ioWidth, CImageValue& ioHeight);
    // One side of the crop from a size in output pixels; false when it would leave the frame.
    bool SetCropWH(unsigned char inIsWidth, double inValue, CImageView* inView, unsigned char inDraw);
    void DrawCropSize(double inWidth, double inHeight);
    bool IgnoreDrawCropSize();
    void StatusNum(const CImageValue& inWidth, const CImageValue& inHeight);

    // ---- Proportions (AdvProportions.cpp).
    void KeepAspectRatio(COutputSizeItem* inItem, CImageView* inView);
    // The crop grown on its short side to the item's proportions (null: the current item).
    void CropAfterAdjustingRatio(TRect<double>& ioCrop, unsigned char inGrow, COutputSizeItem* inItem,
                                 unsigned char inApply);

    // ---- Output-size items (AdvOutputSizeItems.cpp).
    // The purpose's sizes in three groups (no purpose type, print, screen), each closed by a
    // separator.
    void SortAdvOutputSize(CPurposeItem* inPurpose);
    static void ExtractOutputSizeItems(const TArray<CSimItem*>& inItems, UInt32 inPourType,
                                       TArray<CSimItem*>& outItems);
    void AppendSeparatorItem(TArray<CSimItem*>& ioItems);
    // False only for a purpose and an item that the view's preview area cannot take.
    bool CheckOutputSizeItem(CPurposeItem* inPurpose, COutputSizeItem** ioItem, unsigned char inDraw,
                             LPopupButton* inPurposeMenu, LPopupButton* inOutputMenu, CImageView* inView);
    bool IsInvalidOutputSizeItem(COutputSizeItem* inItem, unsigned char inSwap, CImageView* inView);
    bool SetSimpleDefaultCrop(unsigned char inDraw, CPurposeItem* inPurpose, COutputSizeItem* inItem,
                              LPopupButton* inPurposeMenu, LPopupButton* inOutputMenu, CImageView* inView);
    void CheckOtherImageforCustom(CPurposeItem* inPurpose, const TArray<COutputSizeItem*>* const* inLists,
                                  const TArray<unsigned long>& inAddedAgain);
    void SetBeforeItemID(UInt32 inID) { mPreviousItemID = inID; }
    void SetBeforeItemID(const COutputSizeItem* inItem);
    UInt32 GetBeforeItemID() const { return mPreviousItemID; }
    // The 1-based position of the id in the advanced purpose (0: absent; 1 without purpose).
    SInt32 GetOutPutItemIndex(UInt32 inID) const;

    CPurposeItem* ReturnAdvPurposeSizeItem() const { return mAdvPurposeItem; }
    COutputSizeItem* ReturnAdvOutputSizeItem() const;
    LPopupButton* GetAdvOutputSizeMenuPtr() const { return mOutputSizePopup; }
    LPopupButton* GetAdvPurposeMenuPtr() const { return nullptr; }

    // ---- What the preview and the scan ask.
    // The crop's input size (in film thumbnail mode of the frame given, 0 the focused one).
    void GetImageValue(CImageValue& outWidth, CImageValue& outHeight, long inFrame = 0);
    // The bytes of the output image an input size makes at the scale (0: the scale capability)
    // in the colour mode in force; needs no window.
    static UInt64 GetCurrentImageSize(const CImageValue& inWidth, const CImageValue& inHeight,
                                      unsigned long inScale, CImage* inImage);
    // The film's live preview of the focused view, and of every view.
    void ExecuteLivePreview();
    void ApplyLivePreviewAllImage();

    // The counters of the window's guards: live preview held, crop calculation and crop-size
    // drawing ignored.
    CRefCount& LivePreviewLock() { return mLivePreviewLock; }
    CRefCount& CalcCropLock() { return mCalcCropLock; }
    CRefCount& DrawCropSizeLock() { return mDrawCropSizeLock; }
    CRefCount& DimensionsCropLock() { return mDimensionsCropLock; }
    CRefCount& ItemIDLock() { return mItemIDLock; }

protected:
    // Two stored choices of a correction menu, one per light path, and which one is in force.
    template <class T> struct SLightPathPair {
        T items[2];
        UInt32 current = 0;
        void SetCurrent(T inValue) { items[current & 1] = inValue; }
    };

    const TItem<SDim32>* mPaperSizeItems = &sPaperSizeItems;
    const TItem<UInt16>* mSupportedSizeItems = &sSupportedSizeItems;
    UInt8 mResolutionListChanged = 0;
    UInt8 mIgnoreScaleUpdate = 0;
    TRect<double> mSavedCrop;
    SLightPathPair<ERemoveDust> mRemoveDust{{kRemoveDustHigh, kRemoveDustHigh}};
    SLightPathPair<EDeroD> mDeroD{{kDeroDOff, kDeroDOff}};
    SLightPathPair<EVuvuR> mVuvuR{{kVuvuROff, kVuvuROff}};
    SLightPathPair<EBackLight> mBackLight{{kBackLightOff, kBackLightOff}};
    UInt32 mPreviousItemID = 0;
    UInt32 mUnitsFlags = 0xFF000004;
    CRefCount mDimensionsCropLock;
    CRefCount mItemIDLock;
    const TItem<EColorMode>* mColorModeItems = &sColorModeItems;
    const TItem<UInt32>* mResolutionItems = &sResolutionItemsPlat;
    CPurposeItem* mAdvPurposeItem = nullptr;
    LPopupButton* mOutputSizePopup = nullptr;
    // The free sizes made for the purposes and the output-size menu's separators
    // (unregistered copies).
    std::vector<std::unique_ptr<COutputSizeItem>> mFreeSizeCopies;
    UInt32 mOutputSizeItemIDs[2] = {0, 0};  // the current one first
    UInt32 mPurposeItemIDs[2] = {0, 0};
    CRefCount mLivePreviewLock;
    // The crop's size when no film frame's list holds it.
    CImageValue mCropWidth;
    CImageValue mCropHeight;
    CRefCount mCalcCropLock;
    CRefCount mDrawCropSizeLock;

private:
    // The free sizes leave every purpose, then go.
    void ReleaseFreeSizeCopies();
};
