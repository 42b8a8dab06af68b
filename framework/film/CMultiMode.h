// The multi-scan object: several images from one pass over the glass or the film holder, each
// delivered to the client as a transfer of its own. The source controller creates it when it is
// enabled (CIop::CreateMultiObject; the film controller makes the film variant) and calls
// Initialize once. It hooks into the controller and the final-scan thread through the two
// attachments below, which answer their hosts' numbered messages while private capability
// 0x8414 is set.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LListener.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/TArray.h"

class CImage;
class CScanner;
class CThread;
class CMultipleAttachment;
struct GammaInfo;
struct SScanParam;

// The record of attachment messages 10006 and 10007: an attachment that takes the message may
// point it at another request and fill its resolutions.
struct SMultiScanParam {
    SScanParam* scanParam;
    UInt32 xResolution;
    UInt32 yResolution;
    UInt32 reserved;
};

class CMultiMode : public LCommander, public LPeriodical, public LListener {
public:
    Boolean ObeyCommand(CommandT command, void* ioParam) override;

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
    virtual SInt16 SetImageCaps(TRect<unsigned long>* area, unsigned char* flags);
    virtual SInt16 MakeMultiGammaInfo(GammaInfo& info, unsigned char preScan);
    virtual void PutSavedCapabilities();
    virtual void InitializeProgressWindow(unsigned char reset);
    virtual void GetProgressText(unsigned char* text);
    virtual void DoScanInitialize(unsigned char* flag);
    virtual void MultiCloseProgress();
    virtual UInt32 GetMultiCropResolution(CImage* image);
    virtual UInt32 GetMultiWizardResolution();
    virtual SInt16 GetMultiScanArea(TRect<unsigned long>& area, unsigned long* xResolution,
                                    unsigned long* yResolution);
    virtual bool IsImageProcessing(unsigned char* flag);
    virtual void OnSetIndexImage(void* record);
    virtual bool IsReadFileImage();
    virtual SInt16 ReadFileImage(unsigned long rows, unsigned long rowBytes, unsigned char* buffer);
    virtual SInt16 GetMultiScanDlog();

    // 1 when the layout on the glass is taken to be a card (pictures on a dark card), 0 for
    // photos (also in black and white). window: the part of the image to judge, or null.
    static UInt8 CardPhotoDistinction(EColorMode mode, unsigned long xResolution, unsigned long yResolution,
                                      unsigned long width, unsigned long height, unsigned char* data,
                                      unsigned char threshold, const Rect* window);

    // Runs step 0x1000 + n of a run; each step dispatches the next.
    void DoMultipleMode(UInt16 step, void* param);
    // Leaves the multi-scan mode and puts the source back to state 5.
    void DoResetMultiMode();
    // Answers of the attachments' messages.
    bool MultiScanStart();
    void MultiGetPendingGet(unsigned short* count);
    void MultiGetPendingReset();
    void MultiGetPrevParam(SMultiScanParam& param);
    void DoEventAction(EventRecord* event);
    // A cancelled next image closes the progress and sets state 8.
    void OnTransferImage();

protected:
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
    void* mCapData = nullptr;
    UInt8 mMultiCrop = 0;
    UInt32 mXResolution = 300;
    UInt32 mYResolution = 300;
    UInt32 mResolution = 300;
    UInt32 mIndicators = 0;
    UInt16* mDefaultGamma = nullptr;
    void* mStadGamma = nullptr;
    CMultipleAttachment* mAttachment = nullptr;
    SInt32 mProgressPos = -1;
    TArray<SPoly> mAreas;
    CThread* mCropThread = nullptr;
    UInt8 mPlainCrop = 0;
};

// On the source controller, in front of its other attachments: answers messages 10000 to 10016
// for the multi-scan run.
class CMultipleAttachment : public LAttachment {
public:
    explicit CMultipleAttachment(CMultiMode* owner) : LAttachment(msg_AnyMessage, true),
                                                      mMultiMode(owner) {}

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    CMultiMode* mMultiMode;
};

// On the final-scan thread, in front of its other attachments: serves the rows of a multi-scan
// image from its spool file instead of the device.
class CMultipleScanAttachment : public LAttachment {
public:
    explicit CMultipleScanAttachment(CMultiMode* owner) : LAttachment(msg_AnyMessage, true),
                                                          mMultiMode(owner) {}

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    CMultiMode* mMultiMode;
};
