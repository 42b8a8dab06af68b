// The film source controller: the source controller with the film adapter unit added. It is the
// only kind of controller the protocol manager creates, with operator new at the open-source
// operation, and deletes through the virtual destructor at close.
#pragma once

#include "framework/twain/CIop.h"
#include "platform/powerplant/LPeriodical.h"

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

private:
    UInt8 mPreviewRunning = 0;
    CImage* mFilmPreviewImage = nullptr;
    UInt32 mPreviewResolution = 0;
};
