// The multi-scan object: several images from one pass over the glass (or the film holder), each
// delivered to the client as a transfer of its own. The whole area is scanned once into spool
// file 1 through the source controller's own memory transfer, the areas are found on it, each
// area is cut out by a worker thread into spool file 2, and the scan thread serves each area's
// transfer from that file instead of the device.
//
// The source controller creates it when it is enabled (CIop::CreateMultiObject; the film
// controller makes the film variant) and calls Initialize once. It hooks into the controller and
// the final-scan thread through the two attachments at the end of this file, which answer their
// hosts' numbered messages while private capability 0x8414 is set. A run is a chain of steps
// (0x1000 + n), each ending by dispatching the next; a step that needs the client ends with the
// 'Scan' command and the chain goes on when the client's next transfer reaches the attachments.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/TArray.h"

#include <cstddef>

class CImage;
class CScanner;
class CThread;
class CMultipleAttachment;
class CMultipleScanAttachment;
struct GammaInfo;
struct SMCImageInfo;
struct SScanParam;
struct SScanFlow;

// The record of attachment messages 10006 and 10007: an attachment that takes the message may
// change the request and name the resolutions the scanner scans at (0 leaves them to the
// controller).
struct SMultiScanParam {
    SScanParam* scanParam;
    UInt32 xResolution;
    UInt32 yResolution;
};

// The multi-crop record, the parameter of the 'MlCp' command: the main window's crop frames of a
// multiple-photo crop. The same struct serves the window that builds it and the run that reads
// it; on a 64-bit host the flag sits after the 8-byte pointer.
struct SMultiCropParam {
    UInt32 resolution;     // of the areas' coordinates
    TArray<SPoly>* areas;  // each area's bounding rectangle at that resolution
    UInt8 plainCrop;       // cut the areas as plain rectangles, not straightened
};
static_assert(offsetof(SMultiCropParam, areas) == sizeof(void*));
static_assert(offsetof(SMultiCropParam, plainCrop) == 2 * sizeof(void*));

// The status word of a run: each step sets its bit; the word is cleared at once.
enum : UInt32 {
    kMultiStarted = 0x0001,
    kMultiPreScanned = 0x0002,
    kMultiBlockSelected = 0x0004,
    kMultiScanned = 0x0008,
    kMultiSlantCorrected = 0x0010,
    kMultiTransferring = 0x0020,
    kMultiPendingAsked = 0x0040,
    kMultiUiLess = 0x0100,
    kMultiIndexMode = 0x0200,
    kMultiReserved = 0x0400,
    kMultiSearched = 0x0800,
};

// The steps of a run (DoMultipleMode).
enum : UInt16 {
    kStepStart = 0x1000,
    kStepPreScan = 0x1001,
    kStepBlockSelection = 0x1002,
    kStepMultiScan = 0x1003,
    kStepCorrectSlant = 0x1004,
    kStepTransferImage = 0x1005,
    kStepCancel = 0x1006,
    kStepExit = 0x1007,
    kStepMultiCrop = 0x1008,
    kStepIndexImage = 0x1009,
    kStepReserved = 0x1010,
};

// The commands of a run: 'MlSn' starts a run of the photos on the glass; the worker broadcasts
// each cut image with 'MCdi'.
inline constexpr CommandT kCmdMultiScan = 'MlSn';
inline constexpr MessageT kMsgCutImage = 'MCdi';

// The spool files: 1 the whole-area scan, 2 the cut area (or the film index sheet).
enum EMultiFileType : UInt32 { kMultiFileSpool = 1, kMultiFileCorrected = 2, kMultiFileEnd = 0xFFFF0000 };

// One row of the process's spool-file table.
struct SMultiFileParam {
    UInt32 type;
    UInt8 created;  // the file exists on disk and belongs to this process's run
    UInt8 open;
    int fd;         // of the open file, -1 when closed
    SInt16 listID;  // the string list and item of the file's name
    SInt16 index;
    FSSpec spec;    // valid while created
    UInt32 generation = 0;  // counts the files the row made: tells a file from a later one
};

// The id of the multi-scan progress window and its string list (items 1 to 3: the pre-scan
// text, the progress format of a found-areas run and the one of a multi-crop run).
inline constexpr SInt16 kMultiScanDialog = 203;
inline constexpr SInt16 kMultiScanTexts = 17050;

class CMultiMode : public LCommander, public LPeriodical, public LListener {
public:
    CMultiMode();
    ~CMultiMode() override;
    CMultiMode(const CMultiMode&) = delete;
    CMultiMode& operator=(const CMultiMode&) = delete;

    // 'MlSn' runs step 0x1000; every other command goes up the chain.
    Boolean ObeyCommand(CommandT command, void* ioParam) override;

    // The operations introduced here, in their table order.
    virtual SInt16 Initialize();
    void ListenToMessage(MessageT message, void* ioParam) override;
    // False when the count was written here; true lets the controller answer.
    virtual bool MultiGetPendingXfer(unsigned short* count);
    virtual void MultiGetScanParam(SMultiScanParam& param);
    virtual void SetDisableMainUI();
    virtual void SetEnableMainUI(unsigned char lastImage);
    void SpendTime(const EventRecord& event) override;
    virtual bool IsFinishMultiThread();
    virtual void FinishMultiPreparation();
    virtual CThread* CreateMultiThread();
    virtual SInt16 SetMultiImageInfo();
    virtual CImage* CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate);
    virtual bool IsScanning();
    virtual bool IsTransferImage();
    virtual bool IsCloseProgress();
    virtual void OnMultiPreScan();
    virtual void GotoScan(unsigned char nextArea);
    virtual void SetMultiCropParam(void* record);
    virtual void FreeBuffer();
    virtual UInt32 GetMaxBlockNum();
    virtual UInt32& GetCurrentNum();
    virtual SInt16 SetImageCaps(TRect<UInt32>* area, unsigned char* setGamma);
    virtual SInt16 MakeMultiGammaInfo(GammaInfo& info, unsigned char preview);
    virtual void PutSavedCapabilities();
    virtual void InitializeProgressWindow(unsigned char reset);
    virtual void GetProgressText(unsigned char* text);
    virtual void DoScanInitialize(unsigned char* flag);
    virtual void MultiCloseProgress();
    virtual UInt32 GetMultiCropResolution(CImage* image);
    virtual UInt32 GetMultiWizardResolution();
    // The whole-area scan's rectangle at (mXResolution, mYResolution); its width and height
    // into the two pointers when given.
    virtual SInt16 GetMultiScanArea(TRect<UInt32>& area, UInt32* width, UInt32* height);
    virtual bool IsImageProcessing(unsigned char* flag);
    virtual void OnSetIndexImage(void* record);
    virtual bool IsReadFileImage();
    virtual SInt16 ReadFileImage(UInt32 rows, UInt32 rowBytes, unsigned char* buffer);
    virtual SInt16 GetMultiScanDlog();

    // 1 when the layout on the glass is taken to be a card (pictures on a dark card), 0 for
    // photos (also in black and white). window: the part of the image to judge, or null.
    static UInt8 CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                      unsigned long width, unsigned long height, unsigned char* data,
                                      unsigned char threshold, const Rect* window);

    // The steps.
    void DoMultipleMode(UInt16 step, void* param);

    // The status word.
    void SetMultiMode(UInt32 bits, bool on) { mMultiStatus = on ? (mMultiStatus | bits) : (mMultiStatus & ~bits); }
    bool DoneMultiMode(UInt32 bits) const { return (mMultiStatus & bits) == bits; }
    void AllResetMultiMode() { mMultiStatus = 0; }
    bool IsAllResetMultiMode() const { return mMultiStatus == 0; }
    UInt32 GetMultiStatus() const { return mMultiStatus; }
    bool IsRmSlanting();
    bool IsMultiPreScanning();
    bool IsMultiScanEnd();

    // The answers of the attachments' messages.
    bool MultiScanStart();
    void MultiGetPendingGet(unsigned short* count);
    void MultiGetPendingReset();
    void MultiGetPrevParam(SMultiScanParam& param);
    void DoEventAction(EventRecord* event);
    // Opens the current image file for the scan thread's reads (2 when the cut area is read).
    SInt16 OpenFileImage();
    SInt16 DeleteFileImage(unsigned char remove);

    // Leaves the multi-scan mode, the client's capabilities put back, and the source in state 5.
    void DoResetMultiMode();
    bool IsApplyProcessCommand();
    bool IsRequireCloseDriver();
    void MultiExitDriver();
    void ShowUIWindow();

    // The spool-file table of the process (one run at a time). Results are Mac OS error codes;
    // -1 for a row that is not created and open, or an unknown type.
    static SMultiFileParam* GetFileParam(EMultiFileType type);
    // With create, makes the file anew (the old one of the row removed first), owner-only and
    // exclusively under this process's name; then opens it at its start.
    static SInt16 MultiCreateFile(EMultiFileType type, unsigned char create);
    static SInt16 MultiDeleteFile(EMultiFileType type, unsigned char remove);
    static SInt16 MultiSetFPos(EMultiFileType type, UInt64 offset, SInt16 mode);
    static SInt16 MultiGetFPos(EMultiFileType type, UInt64& offset);
    // The whole count is written, or the error (a full disk is dskFulErr).
    static SInt16 MultiWriteFile(EMultiFileType type, UInt64 count, const unsigned char* data);
    static SInt16 MultiReadFile(EMultiFileType type, UInt32 rows, UInt32 rowBytes, unsigned char* data);
    // Removes the spool files that other processes of this user left behind and that died (and
    // this process's own name when its table does not hold the file).
    static void DeleteLeftSpoolFiles();
    // The name of a spool file in this process (the bundle's name with the process id).
    static void SpoolFileName(SInt16 listID, SInt16 index, Str63 name);

    // The three parameter files a run needs; 0 when all are there, else -43.
    static SInt16 DoCheckNecessaryFile();

    // The format of the scan flow of a run, and the rows of an image of it.
    const SScanFlow* SetMultiScanFlow(unsigned char preview);
    EColorMode GetScanColorMode();
    static UInt64 RowBytesOf(EColorMode mode, UInt32 width);

    // Capabilities around a run.
    SInt16 AllocateCapDataBuff();
    void FreeCapDataBuff();
    void GetSavedCapabilities();
    bool HasSavedCapabilities() const { return mCapsSaved != 0; }

    // The whole file of the type into mImageBuffer.
    SInt16 GetFileImage(EMultiFileType type);
    // Stores a cut image into spool file 2 (from the worker: the transfer then reads it).
    SInt16 SetCorrectSlantImage(const SMCImageInfo* image, unsigned char fromWorker);

    // Areas, resolutions and the whole-area scan.
    void GetMultiScanRes(UInt32& x, UInt32& y, UInt32& res);
    SInt16 SetScanCapability();
    SInt16 DoMultiScan();
    void ResetScanSize();

    // Progress.
    void MultiCreateProgress();
    void MultiSetProgress(UInt32 done, UInt32 total, UInt32 base, UInt32 end);
    // A progress format filled in with numbers (%u, %d, %lu, %ld; %% a percent sign), at most
    // 255 characters; any other conversion is copied as it stands.
    static void FormatProgressText(const unsigned char* format, const UInt32* values, int count, Str255 text);

    // The automatic tone and the gamma of the next scan.
    SInt16 GetStadGamma(UInt16* docType);
    SInt16 GetDocType(UInt16* docType);
    static UInt16* GetDefaultUserGamma(unsigned char linearOnly);
    // A copy of spool file 1 at 75 dpi in mImageBuffer (black and white as 8-bit grey): its
    // resolution, width and height.
    SInt16 DoScale75DPI(UInt32* res, UInt32* width, UInt32* height);
    // The current area as the tone analysis takes it, in mImageBuffer; its mode and row bytes.
    SInt16 GetStadImage(EColorMode& mode, UInt32& rowBytes);
    // The document type of an image object (0 on any failure); textRequest asks whether it is
    // text (the block selection's check).
    UInt16 GetDocumentType(CImage* image, unsigned char textRequest, short resolution, const Rect& rect,
                           const SScanFlow* flow);
    // Spool file 1 into mImageBuffer, described as the worker's source: the whole-area scan at
    // the run's resolutions, placed on the glass. All zero when it cannot be read.
    SInt16 MakeMCImageInfo(SMCImageInfo& info);

    UInt32 GetXResolution() const { return mXResolution; }
    UInt32 GetYResolution() const { return mYResolution; }
    UInt32 GetResolution() const { return mResolution; }
    const TArray<SPoly>& GetAreas() const { return mAreas; }
    UInt8 IsMultiCrop() const { return mMultiCrop; }
    UInt8 IsUseCorrectedFile() const { return mUseCorrectedFile; }

protected:
    // The step handlers.
    void OnStartMultiScan();
    void OnBlockSelection();
    void OnSearchOnImage();
    void OnMultiScan();
    void OnCorrectSlant();
    void OnTransferImage();
    void OnCancelMultiScan();
    void OnExitMultiScan();
    void OnMultiCropScan(void* record);
    void OnMultiScanReserved();
    // A run that cannot go on: e as the scan error unless one is stored, its files removed, the
    // client's capabilities back, and the source asked to close.
    void FailRun(SInt16 error);
    // The current area's document type, and with tables its automatic tone tables.
    SInt16 AnalyseArea(UInt16* docType, bool tables);
    // The blocks of a page without the main window (block selection's steps 2 to 12): the
    // areas, or search set when the photo search is to decide; 0, -128 or the failure.
    SInt16 FindBlocks(bool& search);
    // Deletes the old worker, makes a new one for the current area and starts it.
    SInt16 CreateAndStartThread();
    void DeleteCropThread();

    CScanner* mScanner = nullptr;
    UInt8 mCapsSaved = 0;
    UInt8 mUseCorrectedFile = 0;
    UInt32 mBaseResolution = 0;
    UInt8* mImageBuffer = nullptr;
    UInt32 mSpoolWidth = 0;
    UInt32 mSpoolHeight = 0;
    UInt32 mCorrectedWidth = 0;
    UInt32 mCorrectedHeight = 0;
    UInt32 mCurrentNum = 0;
    UInt32 mMultiStatus = 0;
    UInt8* mCapData = nullptr;
    UInt32 mCapDataSize = 0;
    UInt8 mMultiCrop = 0;
    UInt32 mXResolution = 300;
    UInt32 mYResolution = 300;
    UInt32 mResolution = 300;
    UInt32 mIndicators = 0;
    UInt16* mDefaultGamma = nullptr;
    UInt16* mStadGamma = nullptr;
    CMultipleAttachment* mAttachment = nullptr;
    CMultipleScanAttachment* mScanAttachment = nullptr;
    SInt32 mProgressPos = -1;
    TArray<SPoly> mAreas;
    CThread* mCropThread = nullptr;
    UInt8 mPlainCrop = 0;
};

// On the source controller, in front of its other attachments: answers messages 10000 to 10016
// for the run.
class CMultipleAttachment : public LAttachment {
public:
    explicit CMultipleAttachment(CMultiMode* owner) : LAttachment(msg_AnyMessage, true), mMultiMode(owner) {}

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    CMultiMode* mMultiMode;
};

// On the final-scan thread, in front of its other attachments: serves the rows of an area from
// its spool file instead of the device.
class CMultipleScanAttachment : public LAttachment {
public:
    explicit CMultipleScanAttachment(CMultiMode* owner) : LAttachment(msg_AnyMessage, true), mMultiMode(owner) {}

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    CMultiMode* mMultiMode;
};
