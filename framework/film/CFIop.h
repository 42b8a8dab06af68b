// The film source controller: the source controller with the film adapter unit added. It is the
// only kind of controller the protocol manager creates, with operator new at the open-source
// operation, and deletes through the virtual destructor at close.
//
// It adds the film part of the settings record, the check of the film profiles and data files,
// film images and the film multi-scan object, the film preview a scan without the user interface
// runs first (for the film's automatic gain), the automatic-mode decision of such a scan, and
// the film's window ids, colour profiles and scan-parameter fields.
#pragma once

#include "framework/twain/CIop.h"
#include "platform/powerplant/LPeriodical.h"

struct tagsAgData;

class CFIop : public CIop, public LPeriodical {
public:
    // Nothing fails here: the work starts with Initialize.
    explicit CFIop(CIopNotifyProc notify);
    ~CFIop() override;

    // 'MiDx', the index sheet, goes to the multi-scan object.
    Boolean ObeyCommand(CommandT command, void* ioParam = nullptr) override;

    void SetRegisterUIClass() override;
    CMultiMode* CreateMultiObject() override;
    SInt16 CheckSubFileExistence() override;
    // The automatic frame or photo detection, or the film preview of a scan without the user
    // interface, before the controller's own answer.
    TW_UINT16 GetImageInfo(TW_IMAGEINFO* info) override;
    SInt16 MakeUIOffGammaInfo(GammaInfo& info, unsigned char preScan) override;
    void SetDownloadGammaAndMasking(GammaInfo& info) override;
    // Hands the film-unit scan frame (0x8080) to the scanner first.
    SInt16 SetupCapabilities() override;
    SInt16 SetDefaultCapabilities() override;
    UInt32 GetLVCapDataSize() override;
    void GetPrevParam(void* record, UInt32 resolution, const TRect<double>& area) override;
    void GetScanParam(void* record) override;
    void SetProgress(SInt32 value) override;
    CImage* CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate) override;
    SInt16 GetScanDlog() override;
    void SetCurrentProfile() override;
    SInt16 GetMainUIWindowID() override;
    bool LoadCapabilitiesSelf(const void* record) override;
    bool LoadCapSwapBigToHost(void* record) override;
    bool SaveCapabilitiesSelf(void* record) override;
    bool SaveCapSwapHostToBig(void* record) override;

    // The periodical task of the film preview without the user interface.
    void SpendTime(const EventRecord& event) override;

    // The film preview of a scan without the user interface; answers its status.
    SInt16 OnFilmPreview();
    // Whether the preview is complete; reports its lines as progress.
    bool GetPrevImage();
    void FinishOffPreview();
    // The film scan that follows a preview: resolutions, depth and automatic-gain record.
    void SetFilmScanInfo(tagsAgData* record);
    // Automatic mode 2: the frame becomes the locale's paper size, portrait.
    void SetScanPaperSize();

    UInt8 IsPreviewRunning() const { return mPreviewRunning; }
    UInt32 GetPreviewResolution() const { return mPreviewResolution; }

private:
    // Drops the film preview image, first from the scanner when it is its preview image.
    void DeleteFilmPreviewImage();
    // The client's scan frame becomes the preview's selection: the final scan's automatic gain
    // is measured over what it scans, not over the holder around it.
    void SelectScanFrameOnPreview();

    UInt8 mPreviewRunning = 0;
    CImage* mFilmPreviewImage = nullptr;
    UInt32 mPreviewResolution = 0;
};
