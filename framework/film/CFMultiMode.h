// The film multi-scan object: the multi-scan object with the film frames of a preview, each
// delivered as a transfer of its own. While the light path is film a run scans the holder once
// as a preview, lets the thumbnail thread find the frames on it, keeps one record per frame and
// delivers each frame as a real device scan of its own, with the frame's tone, automatic gain
// and area. Off film every override is the multi-scan object's own.
//
// Files: CFMultiMode.cpp (life, the override table, frame records, the preview progress dialog
// 202), CFMultiModePreScan.cpp (the holder's preview and the thumbnail pass),
// CFMultiModeDelivery.cpp (each frame's capabilities, area, scan parameters, gamma and pending
// answer), CFMultiModeEstimates.cpp (the film scan dialog 210: texts, sizes and time left).
#pragma once

#include "framework/film/CMultiMode.h"
#include "framework/ui/toolkit/CImageValue.h"

#include <cstdint>

class CFImage;
class CImage;
class CIndexImage;
class LListener;
struct SIndexData;
struct SThumbnailInfo;

// One film frame of a run. The main window and the window of the UI-less mode fill an array of
// these for a multi-crop over the frames they show ('MlCp' with a TArray<SFMultiInfo>*).
struct SFMultiInfo {
    SFMultiInfo() = default;
    CImage* image = nullptr;   // the frame's thumbnail (a CFImage): selection, rotation, tone, gain
    CImageValue width;         // output width, a pixel value at the output resolution
    CImageValue height;
    double monitorGamma[4] = {0, 0, 0, 0};
    UInt8 interactive = 0;     // recorded while the user interface was shown
};

// The preview progress dialog of film previews and its texts; the film scan dialog of the
// frames' transfers.
inline constexpr SInt16 kFilmPreviewDialog = 202;
inline constexpr SInt16 kFilmFramesDialog = 210;
inline constexpr MessageT kMsgPreviewCancel = 'MuCl';
inline constexpr MessageT kMsgPreProgCancel = 'PCaB';

class CFMultiMode : public CMultiMode {
public:
    CFMultiMode() = default;
    ~CFMultiMode() override;

    // ---- Overrides (the multi-scan object's own off film).
    void ListenToMessage(MessageT message, void* ioParam) override;
    bool MultiGetPendingXfer(unsigned short* count) override;
    void MultiGetScanParam(SMultiScanParam& param) override;
    void SetDisableMainUI() override;
    void SetEnableMainUI(unsigned char force) override;
    bool IsFinishMultiThread() override;
    void FinishMultiPreparation() override;
    CThread* CreateMultiThread() override;
    SInt16 SetMultiImageInfo() override;
    CImage* CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate) override;
    bool IsScanning() override;
    bool IsTransferImage() override;
    void OnMultiPreScan() override;
    void GotoScan(unsigned char nextArea) override;
    void SetMultiCropParam(void* record) override;
    void FreeBuffer() override;
    UInt32 GetMaxBlockNum() override;
    UInt32& GetCurrentNum() override;
    SInt16 SetImageCaps(TRect<UInt32>* area, unsigned char* setGamma) override;
    SInt16 MakeMultiGammaInfo(GammaInfo& info, unsigned char preview) override;
    void InitializeProgressWindow(unsigned char reset) override;
    void GetProgressText(unsigned char* text) override;
    void DoScanInitialize(unsigned char* flag) override;
    UInt32 GetMultiCropResolution(CImage* image) override;
    UInt32 GetMultiWizardResolution() override;
    SInt16 GetMultiScanArea(TRect<UInt32>& area, UInt32* width, UInt32* height) override;
    bool IsImageProcessing(unsigned char* flag) override;
    bool IsReadFileImage() override;
    SInt16 ReadFileImage(UInt32 rows, UInt32 rowBytes, unsigned char* buffer) override;
    SInt16 GetMultiScanDlog() override;
    // Takes the sheet of the SIndexData (and clears it there) and delivers it as one transfer.
    void OnSetIndexImage(void* data) override;
    // The remaining-time text of the film scan dialog: empty during the first frame.
    virtual void GetProRemainTime(unsigned char* text);

    // ---- Own operations.
    bool IsIndexMode();
    // A multi-crop run over the frames the user picked in the main window.
    bool IsUIOnThumbnailScanMode();
    void OnSetFilmType(long negative);
    void DoCancel();
    // The requested resolution; x and y the device's resolutions for it.
    UInt32 GetRealScanResolution(UInt32& x, UInt32& y, UInt32 scalePercent, UInt32 inputResolution, CImage* image);
    // Whether the holder's preview is complete (its lines are the progress up to 70 percent).
    bool ScanThumbnailImage();
    // Records one frame of the thumbnail pass.
    void SetThumbnailImage(const SThumbnailInfo& info);
    // The index sheet of the frames for a client without the user interface, with the progress
    // dialog 209; 0 and out owning the sheet, or the error (shown; out all zero).
    SInt16 MakeUIOffIndexImages(SIndexData& out);
    // The sheet's progress in dialog 209; true once the client or the user cancelled.
    static UInt8 IndexSetProgress(UInt32 done, UInt32 total);
    CIndexImage* GetIndexImage() const { return mIndexImage; }

    // ---- Sizes and time of the film scan dialog.
    UInt64 GetIntervalTime() const { return mIntervalTicks; }
    UInt64 GetCurMultImageSize(double width, double height);
    UInt64 GetCurMultImageIRSize(double width, double height, short xResolution, short yResolution);
    // The bytes of the whole run; the bytes of frames 1 to upTo are added to done.
    double GetTotaleMultImageSize(UInt32 upTo, double& done);

    // ---- The preview progress dialog (202), also driven by the window of the UI-less mode.
    static void CreateMultiPreviewProgress(LCommander* super, LListener* listener, unsigned char showNow);
    static void ResetMultiPreviewProgress(long value, long maximum);
    static void SetMultiPreviewProgress(long value);
    static void CloseMultiPreviewProgress();

    // The tick source of the frames' scan time (TickCount unless a test sets one).
    using TickSource = UInt64 (*)();
    static void SetTickSource(TickSource source) { sTicks = source; }

    const TArray<SFMultiInfo>& GetFrames() const { return mFrames; }
    CImage* GetPreviewImage() const { return mPreviewImage; }

private:
    // The current frame's record, or null when mCurrentFrame lies outside 1..count.
    SFMultiInfo* CurrentFrame();
    // The current frame's image as a film image, or null.
    CFImage* CurrentFilmFrame();
    // The frame's selection relative to its bounds; empty when it has none.
    static Rect FrameSelection(CImage& frame);
    // The film pre-scan's steps 2 to 14; e or 0.
    SInt16 RunFilmPreScan();
    void DeletePreviewImage();
    static UInt64 Ticks();
    // The index-sheet cases of the delivery's overrides.
    bool IndexPendingXfer(unsigned short* count);
    void IndexScanParam(SMultiScanParam& param);
    SInt16 IndexImageCaps(TRect<UInt32>* area, unsigned char* setGamma);
    void IndexProgressWindow();

    UInt32 mCurrentFrame = 0;
    TArray<SFMultiInfo> mFrames;
    UInt8 mThumbnailPass = 0;
    CImage* mPreviewImage = nullptr;
    UInt8 mOwnsFrameImages = 0;
    UInt8 mIndexMode = 0;
    CIndexImage* mIndexImage = nullptr;
    UInt64 mIntervalTicks = 0;

    static TickSource sTicks;
};
