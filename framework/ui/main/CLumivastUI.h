// The scanning window: the preview view with its frame and rulers, the toolbars, the mode tabs
// over the simple and advanced pages, the status bar, and the windows, images and threads it
// opens. One exists while the client shows the driver's interface; the source controller makes
// it from window resource 128 and deletes it when the interface closes. The pages, sections,
// tone windows and threads reach it through sMainUI.
//
// This file declares the whole class. Its files: CLumivastUI.cpp (making and deleting the
// window), CLumivastUIStart.cpp (the start-up chain), CLumivastUIShow.cpp (showing, drawing
// and closing), MainWindowTables.cpp (its icons and help tags), MainWindowClasses.cpp (the
// class registrations of the driver's windows). The operations of the commands, preview, scan,
// mode, control-state, tool, thumbnail and settings-file work are defined with that work.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "framework/engine/CRefCount.h"
#include "framework/image/ImageParam.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/TRect.h"
#include "framework/detection/CThumbnailThread.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LEventHandler.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/TArray.h"

#include <pthread.h>

#include <cstdint>
#include <memory>

class CAfterHistWindow;
class CBriContWindow;
class CGammaWindow;
class CHalftoneWindow;
class CHistWindow;
class CImage;
class CImageValue;
class CFImage;
class CImageView;
class CInfoWindow;
class COutputSizeItem;
class CPageAdvanced;
class CPageSimple;
class CPreviewFrame;
class CPurposeItem;
class CRuler;
class CScanThread;
class CScanner;
class CShield;
class CSimItem;
class CSoundThread;
class CThumbnailListView;
class CToneCurveWindow;
class CToneWindow;
class LCommander;
class LPane;
class LPopupButton;
class LTabsControl;
class LView;
class LWindow;
class ShowDlog;
struct SAspectStatus;
struct SCustomItemData;

// Which controls are available: five words, a set bit an enabled control (the table of the
// control state, MainWindowControlState.cpp).
struct ControlFlag {
    UInt32 word[5] = {0, 0, 0, 0, 0};
};

// Window resource and pane ids of the scanning window.
inline constexpr ResIDT kMainWindowID = 128;
inline constexpr ResIDT kInfoWindowID = 142;
inline constexpr PaneIDT kModeTabsID = 3000;
inline constexpr PaneIDT kModePanelsID = 3001;

class CLumivastUI : public CLVWindow,
                    public LListener,
                    public LPeriodical,
                    public CMessageHandler,
                    public CBalloonHandler {
public:
    static constexpr ClassIDT class_ID = 'LvUI';
    static constexpr SInt32 kToneWindowCount = 6;
    static constexpr SInt32 kFrameBackLightCount = 13;
    static constexpr SInt32 kIconCount = 86;
    static constexpr SInt32 kBalloonCount = 71;

    explicit CLumivastUI(LStream* inStream);
    ~CLumivastUI() override;

    // The one window, from its construction to the start of its destruction.
    static CLumivastUI* sMainUI;

    // ---- Overrides of the window, in the order of its table.
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void Activate() override;
    void UpdatePort() override;
    void DrawSelf() override;
    void FinishCreateSelf() override;
    void ShowSelf() override;
    void Suspend() override;
    void Resume() override;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override;
    void ClickInContent(const EventRecord& inMacEvent) override;
    void ClickInTitleBar(const EventRecord& inMacEvent, SInt16 inPart) override;
    void ClickInGoAway(const EventRecord& inMacEvent) override;
    void CalcStandardBoundsForScreen(const Rect& inScreenBounds, Rect& outStdBounds) const override;
    void DrawSizeBox() override;
    // The source controller owns the window: the class library's close only hides it, and the
    // controller deletes it when it closes the interface.
    void AttemptClose() override;

    // ---- The other bases.
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    void SpendTime(const EventRecord& inMacEvent) override;
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;
    bool GetBalloonStrByPaneID(SBalloonTip* ioTip, LPane* inPane) override;
    bool GetBalloonConfirmStrByPaneID(SBalloonTip* inTip) override;
    bool GetIgnoreBalloonByPaneID(long inPaneID) override;

    // ---- Accessors.
    UInt32 GetPreviewDPI() const { return mPreviewDPI; }
    UInt8 IsZoomInMode() const { return UInt8(mZoomIn); }
    bool IsAdvancedMode() const { return mAdvancedMode != 0; }
    bool IsSimpleMode() const { return mAdvancedMode == 0; }
    static void SetThumbnailMaximum(long inMaximum) { sThumbnailMaximum = SInt32(inMaximum); }
    static SInt32 GetThumbnailMaximum() { return sThumbnailMaximum; }
    UInt8 IsThumbnailModeChanging() const { return mThumbnailModeChanging; }
    void SetThumbnailModeChanging(unsigned char inChanging) { mThumbnailModeChanging = inChanging; }
    SInt32 IsDisableUpdate() const { return mUpdateLock.Get(); }
    SInt32 IsDisableUpdateControls() const { return mUpdateControlsLock.Get(); }
    UInt8 TurnActivating() const { return mActivating; }

    // The counters the window's guards raise (MainWindowGuards.h).
    CRefCount& UpdateLock() { return mUpdateLock; }
    CRefCount& UpdateControlsLock() { return mUpdateControlsLock; }
    CRefCount& AutoToneMenuDisableLock() { return mAutoToneMenuDisable; }
    CRefCount& AutoToneMenuEnableLock() { return mAutoToneMenuEnable; }
    CRefCount& ImageProDlgLock() { return mImageProDlgLock; }

    // The pieces the pages, sections and tests reach.
    CImageView* GetPreviewView() const { return mImageView; }
    CPreviewFrame* GetPreviewFrame() const { return mPreviewFrame; }
    LTabsControl* GetModeTabs() const { return mModeTabs; }
    CPageSimple* GetPageSimple() const { return mPageSimple; }
    CPageAdvanced* GetPageAdvanced() const { return mPageAdvanced; }
    CImage* GetPreviewImage() const { return mPreviewImage; }
    CShield* GetShield() const { return mShield; }
    CBalloon* GetBalloon() const { return mBalloon; }
    CInfoWindow* GetInfoWindow() const { return mInfoWindow; }
    CSoundThread* GetSoundThread() const { return mSoundThread; }
    CThumbnailThread* GetThumbnailThread() const { return mThumbnailThread; }
    CToneWindow* GetToneWindow(SInt32 inIndex) const
    {
        return inIndex >= 0 && inIndex < kToneWindowCount ? mToneWindows[inIndex] : nullptr;
    }

    // The process-wide icon registry of the window's 86 icon families (creator 'Tarv', the
    // bundle's resource file); the one before is deleted.
    static void RegisterIcons();
    static const SInt32 sIcons[kIconCount];
    static const SBalloonTip sBalloon[kBalloonCount];

    // The advanced page hands over its tone windows (by sFloatingWindows' order; null for one
    // that could not be made) and its sections 'Vie3', 'Vie4' and 'Vie5'.
    void SetAdvancedPagePieces(CToneWindow* const (&inToneWindows)[kToneWindowCount], LView* const (&inSections)[3]);
    LView* GetSectionView(SInt32 inIndex) const { return inIndex >= 0 && inIndex < 3 ? mSectionViews[inIndex] : nullptr; }

    // ---- Start-up (CLumivastUIStart.cpp).
    void InitializeSetting();
    void Initialize();
    void AllInitializeSetting();

    // The four monitor gamma values of the tone record (448 bytes), or of the advanced tone
    // panel's default tone record when toneRecord is null.
    static void GetInfoToMonitorGamma(double* values, void* toneRecord);

    // ---- What the film and multi-scan runs ask of the window's output settings; each has an
    // answer while no window is open.
    // The output resolution of an image's item in dots per inch (null: the focused image's);
    // never 0 (a stored 0 counts as the kind's default). Without a window: the free size's.
    static UInt32 GetOutputResolution(CImage* image);
    // The output size of an image in pixels or unit: a fixed item's size, else (the free size,
    // or no window) the lengths themselves times scale / 100 (scale 0: capability 0x801C).
    static void CalcPrintSize(const CImageValue& width, const CImageValue& height, unsigned long unit, double& w,
                              double& h, unsigned long scale, CImage* image);
    // The image's scale from the output settings, its proportions kept.
    static void ScaleAutoAdjust(CImage* image, UInt8 limit);
    // The saved automatic-gain file as a new film image in saved (null when nothing is saved).
    static OSErr LoadAGData(CImage* image, void* reserved, CFImage** saved);
    // Disables the window (its target remembered) or enables it again.
    static void SetDisableUI(UInt8 disable);

    // ---- Operations of the window's other work, named by the start-up, the close and the
    // destructor.
    // Commits a pending edit of the target edit field.
    static void CheckEditText();
    // Saves the settings file (with the advanced page's record when asked).
    void SaveSettingUIFile(unsigned char inWithPage);
    // The mode tabs' message.
    void OnPanelMode();
    // Places the image views inside the preview frame.
    void CalcFrameRect(unsigned char inRefresh);
    // Settings file: the window's record and the two small pieces of state it keeps.
    void LoadSettingFile();
    UInt8 LoadUiInfo(Handle h, SInt16 inResID, UInt32 inExpectedSize);
    void ResetSavedSwapMode();
    void ResetSavedScale();
    // The active one of the two saved scales (percent).
    void SetSavedScale(UInt16 inScale) { mSavedScale[0] = inScale; }
    UInt16 GetSavedScale() const { return mSavedScale[0]; }
    // Modes and layout.
    void SimpleMode();
    void AdvancedMode();
    // Control state (MainWindowControlState.cpp): the deciding pass turns the capabilities, the
    // preview and the tools into flags, the applying pass enables the panes by them.
    void UpdateControls();
    void GetAvailableTools(ControlFlag* ioFlags);
    void UpdateControlSelf(ControlFlag* inFlags);
    // Film with a preview view while the thumbnail mode is changing: sizes are not updated.
    bool IgnoreSizeUpdate();
    // Modes and layout (MainWindowModes.cpp, MainWindowScreen.cpp).
    bool LeaveSimpleMode();
    bool LeaveAdvanceMode();
    void SimpleModeSelf();
    void AdvancedModeSelf();
    void DoResetToolbar();
    static void GetCenterOfMainScreen(LWindow* inWindow, Rect& ioBounds);
    static void MoveWindowInScreen(LWindow* inWindow, SInt16 inLeft, SInt16 inTop, bool inResize);
    void OnSetInfoTool();
    void InforWindow(unsigned char inFlag);
    void InforWindowTool(unsigned char inFlag);
    // Preview.
    void PreviewSetting();
    // The preview image, its view's picture and the zoom preview go.
    void DeletePreview();
    // The preview cache file 0 or 1 (any non-zero) deleted when it exists.
    void DeletePreviewImage(UInt32 inWhich);
    // The preview and its cache file (with the film frames' when asked).
    void SavePreviewImage(unsigned char inWithFrames);
    // The preview's scale and the rulers follow the scan settings.
    void ChangeScale();
    void AdjustRulers(unsigned char inRefresh);
    void OnRulerTool(unsigned char inShow);
    void OnZoomPreview();
    void DoResetNegaPosi();
    bool IsAvailAspectRatio();
    bool IsAvailableDeroD();
    // Automatic tone of a view (null: the preview view).
    bool IsStadAvailable(CImageView* inView, bool inCheckSwitch, bool inCheckArea);
    bool IsStadCropChanged(CImageView* inView, bool inCheckMode);
    // Film frames are kept for the thumbnail pass (the reserve data of the preview cache).
    bool IsThumbnailReserved() const { return mThumbnailReserved != 0; }
    // Items of the output size.
    bool IsRatioFixedMode();
    // Re-applies the output-size choice of the page shown, or puts it back to the free size.
    void ResetOutputSizeItem(unsigned char inToDefault, unsigned char inResetCrop, unsigned char inResolutionFlag,
                             unsigned char inKeepResolution);
    // The purpose and output-size menus and items of the page shown (MainWindowItems.cpp).
    LPopupButton* GetPurposePopupMenuControl() const;
    LPopupButton* GetOutputSizePopupMenuControl() const;
    CPurposeItem* GetPurposeItem(CImage* inImage, unsigned char inWithCustom);
    COutputSizeItem* GetOutputSizeItem(CImage* inImage, CPurposeItem* inPurpose);
    void SetUpItemResolution(UInt32 inResolution);
    void BuildItemResolution(unsigned char inReset, CImage* inImage);
    // The output-size questions of an image (null: the focused one; MainWindowOutputSize.cpp).
    void ResetPurposeItem();
    bool IsFreeItem(CImage* inImage);
    bool IsPrintItem(CImage* inImage, unsigned char inAny);
    bool IsScreenItem(CImage* inImage, unsigned char inAny);
    // (GetOutputResolution and CalcPrintSize are static, above.)
    void RefrectOutputSize(CImage* inImage);
    // The output size of a fixed-size item in the units; false for the free size.
    bool GetOutputDimension(UInt32 inUnits, double& outWidth, double& outHeight, CImage* inImage);
    void CalcItemCropSize(CImage* inImage, double& ioWidth, double& ioHeight);
    void SetDefalutItemID(CImage* inImage);
    // The flatbed preview starts again on the paper size of the scan settings: no preview, no
    // zoom, rotation or mirror, the preview area of the size; the crop, tone, threshold and
    // output size reset as asked (MainWindowPaperSize.cpp).
    void SetPaperSize(unsigned char inResetTone, unsigned char inResetThreshold, unsigned char inResetCrop,
                      unsigned char inResetOutput);
    // After the custom-size editor: the page shown rebuilds its purpose's sizes (null: nothing
    // was edited).
    void DistinguishPurpose(const SCustomItemData* inData);
    // Every image view without a fixed size of its purpose takes the purpose's default size in
    // the units of the interface's language, the default crop and fresh automatic tone.
    void LocalizeAdjustSetting();
    // The position of the first menu item whose item has the id; without one, 0 for an empty
    // menu or one whose last item has no item, else the item count plus one.
    static SInt32 FindItemFromSimID(LPane* inPopup, UInt32 inItemID);
    static SInt32 FindItemFromSimID(LView* inView, PaneIDT inPaneID, UInt32 inItemID);
    // The purpose's custom output sizes, from the user's files (MainWindowCustomSizes.cpp).
    void AppendCustomOutputSizeItem(CSimItem* inPurpose);
    // The purpose's custom output sizes into the user's files.
    void OnSaveOutputSizeMenu(CSimItem* inPurpose);
    // Remembers the current output-size item's id and swap mode; answers the pair (the id in
    // the low half).
    UInt64 GetSavedSwapMode();
    // The image views, counted from 1: the film frames' thumbnail views in film thumbnail
    // mode, else the one preview view.
    SInt32 GetImageViewCount();
    CImageView* GetIndImageView(SInt32 inIndex);
    // The multiple-photo wizard.
    void DoMultiplePhoto();
    // Tools: the image the tools act on (the focused film frame's or the preview), whether
    // cropping is available, and the recorded aspect ratios given back to the views.
    CImage* GetImage(unsigned char inFocused);
    // The crop a fresh output size starts from: the zoomed area while zoomed, the film size's
    // crop on film, else none.
    void GetNormalDefaultCrop(TRect<double>& outCrop);
    bool IsAvailableCropMode();
    void ApllyKeepAspectRatio(SAspectStatus* inStatus);
    // Film thumbnails: the thumbnail button's pass.
    void OnThumbnailTool();
    // ---- What the advanced page's input settings ask of the window's film, paper, scale and
    // back-light work (MainWindowInputSeam.cpp stands in until that work is built).
    // Film: the film-size popup and crop size after a thumbnail-mode change; thumbnails or
    // the whole preview (the preview deleted when asked); the film type's preview reset.
    void SetThumbnailView();
    void SetFilmViewMode(unsigned char inResetPreview);
    void SetFilmType(unsigned char inResetTone, unsigned char inDeletePreview, unsigned char inReprocess);
    void SetFilmSizeCrop(unsigned char inUseDefault, unsigned char inDraw);
    void EnterThumbnailMode(unsigned char inDetectAnew);
    // The area frame detection found (empty: none).
    void SetCapsCropArea(const TRect<UInt32>& inArea) { mCapsCropArea = inArea; }
    // The largest scale in percent at an output resolution.
    static SInt32 CalculateScaleMax(long inResolution);
    // Whether back-light correction can work on the image's output size.
    void SetMirelImageState(CImage* inImage);
    // The saved automatic-gradation data file deleted.
    void DeleteSaveAGFile();

    // The draw handler of the mode tabs: the next handler draws the control, then the size box.
    OSStatus DrawFrame(EventHandlerCallRef inCallRef, EventRef inEvent);
    // The status bar runs under the size box: it draws the box again after its background.
    void KeepSizeBoxOverStatusBar();

protected:
    // Statics of the pages that share this window's pointer.
    static void ShareMainUI(CLumivastUI* inWindow);

    static SInt32 sThumbnailMaximum;

    CScanner* mScanner = nullptr;
    CBalloon* mBalloon = nullptr;
    CShield* mShield = nullptr;
    LTabsControl* mModeTabs = nullptr;
    CImageView* mImageView = nullptr;
    CPreviewFrame* mPreviewFrame = nullptr;
    CRuler* mHRuler = nullptr;
    CRuler* mVRuler = nullptr;
    UInt8 mRulersShown = 0;
    UInt8 mTempRulers = 0;
    CPageSimple* mPageSimple = nullptr;
    CPageAdvanced* mPageAdvanced = nullptr;
    CScanThread* mScanThread = nullptr;
    TRect<double> mPreviewArea;
    TRect<double> mZoomCrop;
    UInt32 mPreviewDPI = 0;
    UInt8 mBlankZoomPreview = 0;
    CImage* mPreviewImage = nullptr;
    SInt16 mLinesShown = 0;
    UInt32 mZoomIn = 0;
    LCommander* mSavedTarget = nullptr;
    UInt8 mAdvancedMode = 0;
    UInt8 mFloatingShown = 0;
    CRefCount mUpdateLock;
    CRefCount mUpdateControlsLock;
    CRefCount mAutoToneMenuDisable;
    CRefCount mAutoToneMenuEnable;
    CRefCount mImageProDlgLock;
    CSoundThread* mSoundThread = nullptr;
    UInt8 mActivating = 0;
    UInt16 mSavedScale[2] = {100, 100};  // the active one first
    UInt32 mRulersSaved = 0;
    CThumbnailThread* mThumbnailThread = nullptr;
    UInt32 mPreviewFlags = 0;
    CThumbnailListView* mZoomThumbnailList = nullptr;
    UInt8 mEnteringSimpleMode = 0;
    UInt8 mThumbnailModeChanging = 0;
    UInt8 mPreviewIncomplete = 0;
    TRect<UInt32> mCapsCropArea;
    TArray<SCapsResult> mCapsResults;
    UInt32 mSavedSwapMode[2] = {0, 0};  // the item id and its swap mode
    UInt8 mReceivingPreview = 0;
    UInt32 mThumbnailCheckState = 0;
    UInt8 mThumbnailReserved = 0;
    EBackLight mFrameBackLight[kFrameBackLightCount] = {};
    CToneWindow* mToneWindows[kToneWindowCount] = {};
    CBriContWindow* mBriContWindow = nullptr;
    CGammaWindow* mGammaWindow = nullptr;
    CHistWindow* mHistWindow = nullptr;
    CToneCurveWindow* mToneCurveWindow = nullptr;
    CAfterHistWindow* mAfterHistWindow = nullptr;
    CHalftoneWindow* mHalftoneWindow = nullptr;
    CInfoWindow* mInfoWindow = nullptr;
    LView* mSectionViews[3] = {};  // 'Vie3', 'Vie4', 'Vie5'
    UInt8 mResetUnits = 0;
    UInt8 mRestorationItem = 0;
    UInt8 mSuppressSound = 0;
    UInt8 mRestoredPreviewPending = 0;
    UInt8 mCalibrating = 0;
    // Made with new by the calibration; the window deletes what is left.
    ShowDlog* mCalibrationDialog = nullptr;
    pthread_t* mCalibrationThread = nullptr;
    pthread_mutex_t* mCalibrationMutex = nullptr;
    TEventHandler<CLumivastUI> mTabDrawHandler;

private:
    // Gone when the window is deleted: a close whose notification made the source controller
    // delete the window (a client answering inside its callback) touches nothing afterwards.
    std::shared_ptr<int> mLife = std::make_shared<int>(0);
};
