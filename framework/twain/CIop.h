// The source controller: the one object of an open data source. The protocol manager creates
// the film variant (CFIop) at the open-source operation, drives it through the operations below
// and deletes it at close. The services reach it through GetIop.
//
// It owns the scanner object, the multi-scan object, the download gamma buffers, the rotation
// band of the memory transfer and the guard that keeps the scanner-button monitor away from the
// device; it registers the window classes, opens and closes the main window, gets its time from
// the client's event loop (the Carbon handlers and the 1 ms idle timer) and turns user commands
// into notifications for the protocol manager.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "platform/core/MacTypes.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/powerplant/LTimerTask.h"
#include "platform/quickdraw/QDTypes.h"
#include "platform/twain/TWAIN.h"
#include "platform/ui/Windows.h"

#include <cstdint>

class CMultiMode;
class CImage;
class CScanner;
class CRotateBand;
class CTarvoParam;
class StBMInit;
class StDisableErr;
struct GammaInfo;
template <class T> struct TRect;

// How the controller tells the protocol manager what happens: a four-character code and the
// data that comes with it.
using CIopNotifyProc = void (*)(uint32_t code, void* data);

// Sent with 'CLOS' when the driver ends itself: whether a transfer was running, the scanner's
// last error, and whether the multi-send mode was on.
struct SExitDriverInfo {
    UInt8 isXferRunning;
    SInt16 error;
    UInt8 isMultiSendMode;
};

// The program state the main window reads and sets.
enum kEProgramState : SInt32 { kProgramStart = 0, kProgramUIOpen = 1, kProgramUIClosed = 2 };

// Bits of the required-file mask.
enum : UInt32 {
    kFileParam = 0x1,          // the image-processing parameter file
    kFileFlatbedProfile = 0x2, // the flatbed input profile
    kFileNegaProfile = 0x4,
    kFilePosiProfile = 0x8,
    kFileFlatbedGamma = 0x10,  // the flatbed gamma and masking file
    kFileNegaGamma = 0x20,
    kFilePosiGamma = 0x40,
    kFileFrameParam = 0x80,    // the film-frame detection parameters
};

// An installed file the driver reads is damaged (its name the message's parameter).
constexpr SInt16 kDamagedInstalledFile = -20070;

// Items of the driver's file list (STR# 16060, 16061 for the second model).
enum : SInt16 {
    kItemParamFile = 1,
    kItemToneRecords = 3,
    kItemFlatbedProfile = 5,
    kItemFlatbedGamma = 6,
    kItemNegaProfile = 7,
    kItemNegaGamma = 8,
    kItemPosiProfile = 9,
    kItemPosiGamma = 10,
    kItemFrameParam = 11,
};

// Commands of ObeyCommand besides the class library's.
enum : CommandT {
    kCmdCloseSource = 4,
    kCmdExitDriver = 10,
    kCmdCancel = -1000,
    kCmdClientEvent = 'Evnt',
    kCmdScan = 'Scan',
    kCmdCancelCheck = 'piCl',
    kCmdMultiCrop = 'MlCp',
    kCmdIndexSheet = 'MiDx',
};

// The numbered steps the controller offers its attachments (the multi-scan mode takes them).
enum : MessageT {
    kHookImageInfo = 10000,
    kHookXferStart = 10001,
    kHookXferEnd = 10003,
    kHookPendingXfer = 10004,
    kHookPendingReset = 10005,
    kHookPrevParam = 10006,
    kHookScanParam = 10007,
    kHookProgressWindowID = 10008,
    kHookProgressSetUp = 10009,
    kHookIdle = 10010,
    kHookAutoDetect = 10011,
    kHookPendingGet = 10013,
    kHookStripDone = 10014,
    kHookMaxScanSize = 10016,
};

// The class library's event message: the idle event offered to the attachments.
inline constexpr MessageT kMsgEvent = 810;

// The private Carbon event that carries an alert to the main thread.
inline constexpr UInt32 kEventClassLVShowMessage = 'lvCS';
inline constexpr UInt32 kEventLVShowMessage = 'ShMg';

// The window kind of the driver's main window.
inline constexpr SInt16 kMainWindowKind = 19999;

class CIop : public LCommander,
             public LEventDispatcher,
             public CMessageHandler,
             public virtual LAttachable {
public:
    // Registers the object as the one source controller.
    explicit CIop(CIopNotifyProc notify);
    ~CIop() override;
    CIop(const CIop&) = delete;
    CIop& operator=(const CIop&) = delete;

    static CIop* GetIop() { return sIop; }

    Boolean ObeyCommand(CommandT command, void* ioParam = nullptr) override;

    // The operations the controller introduces, in their table order.
    virtual SInt16 Initialize();
    virtual SInt16 Enable();
    virtual void Disable();
    virtual void SetRegisterUIClass();
    virtual CMultiMode* CreateMultiObject();
    virtual SInt16 CheckFileExistence();
    virtual SInt16 CheckSubFileExistence();
    virtual TW_UINT16 GetImageInfo(TW_IMAGEINFO* info);
    virtual TW_UINT16 ImageMemXfer(TW_IMAGEMEMXFER* xfer);
    virtual SInt16 GetPendingGet(unsigned short* count);
    virtual SInt16 GetPendingXfer(unsigned short* count);
    virtual SInt16 GetPendingReset();
    virtual SInt16 MakeUIOffGammaInfo(GammaInfo& info, unsigned char preScan);
    virtual void SetDownloadGammaAndMasking(GammaInfo& info);
    virtual SInt16 SetupCapabilities();
    virtual SInt16 SetDefaultCapabilities();
    virtual UInt32 GetLVCapDataSize();
    virtual SInt16 SetScanParameter(unsigned char preview, UInt32 resolution,
                                    const TRect<double>* area);
    virtual void GetPrevParam(void* record, UInt32 resolution, const TRect<double>& area);
    virtual void GetScanParam(void* record);
    virtual void SetProgress(SInt32 value);
    virtual CImage* CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate);
    virtual SInt16 GetScanDlog();
    virtual void SetCurrentProfile();
    virtual SInt16 GetMainUIWindowID();
    virtual void Idle(LTimerTask* task);
    void HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2) override;
    virtual void GetCommonScanParam(void* record);
    virtual bool LoadCapabilitiesSelf(const void* record);
    virtual bool LoadCapSwapBigToHost(void* record);
    virtual bool SaveCapabilitiesSelf(void* record);
    virtual bool SaveCapSwapHostToBig(void* record);
    virtual void BuildScannerParam();
    virtual void InstallEventHandlers();
    virtual void RemoveEventHandlers();
    virtual OSStatus DoSuspend(EventHandlerCallRef call, EventRef event);
    virtual OSStatus DoResume(EventHandlerCallRef call, EventRef event);
    virtual OSStatus DoKeyDown(EventHandlerCallRef call, EventRef event);
    virtual OSStatus HandleShowMessage(EventHandlerCallRef call, EventRef event);

    // Whether the client's event belongs to the driver's windows, and its handling.
    virtual bool IsDsEvent(EventRecord* event);
    virtual void ProcessNextEvent(EventRecord* event);
    // The user's folder for temporary files.
    virtual OSErr GetFolderMdata(SInt16* volume, SInt32* directory);

    // What the protocol manager calls besides, in the order a client uses the source.
    bool OpenUserInterface();        // true when the main window exists
    SInt16 ShowUserInterface();      // 0, -1 no such window, -23 not frontmost
    void SaveUIFile();
    void CloseUserInterface();
    void CloseDriver();
    TW_UINT16 SetupMemXfer(TW_SETUPMEMXFER* setup);
    TW_UINT16 ImageNativeXfer(PicHandle* picture);
    TW_UINT16 ImageFileXfer(TW_SETUPFILEXFER2* setup);
    void DelImagePctTmpFile();
    SInt16 SetUIOffCapabilities();   // 0, or -128 when the user declined

    // Owned objects and buffers.
    CScanner* GetScanner() const { return m_scanner; }
    CMultiMode* GetMultiMode() const { return m_multiMode; }
    kEProgramState GetState() const { return m_programState; }
    void SetState(kEProgramState state) { m_programState = state; }
    UInt16* GetDownloadFirstGammaBuffer() const { return m_downloadFirstGamma; }
    UInt16* GetDownloadSecondGammaBuffer() const { return m_downloadSecondGamma; }
    UInt16* GetUIOffUserGammaBuffer() const { return m_uiOffUserGamma; }
    UInt8 IsXferRunning() const { return m_xferRunning; }
    UInt8* GetCancelFlag() { return &m_cancel; }

    // Set by the main window when the user closes it; the release then says so.
    static void SetUICloseFlag(unsigned char flag) { sUICloseFlag = flag; }
    static UInt8 GetUICloseFlag() { return sUICloseFlag; }
    // The driver ends itself at the next idle call; a changed multi-send mode sends the exit
    // record at once.
    static void SetExitDriverFlag(unsigned char multiSend);
    static UInt8 GetExitDriverFlag() { return sExitDriverFlag; }
    void ExitDriver();
    // Stops a running scan thread (a scanner without an error is cancelled first).
    void ScanThreadClosed();
    // The user interface is hidden, and not the film panel that shows even then.
    bool IsRealUIOffScanMode() const;
    // The user's driver folder itself (an empty name).
    static OSErr LoadDefultPrefsFolder(FSSpec* spec);
    void SetFileExistence(UInt32 bits, bool found, ConstStr255Param name);
    bool ExistTheFile(UInt32 bits) const { return (m_fileExistence & bits) == bits; }
    UInt32 GetFileExistence() const { return m_fileExistence; }
    // STR# 16051 names this data source's product: the second scanner model.
    static bool Check2ndScannerMode();
    // The driver's file list of the model (STR# 16060, 16061 for the second model), and
    // whether its item names a file in the folder.
    static SInt16 DriverFileList();
    static bool InstalledFileExists(SInt16 volume, SInt32 folder, SInt16 item);
    // The item's file, when it is one of the data files the driver reads (the image-processing
    // parameter file, the gamma and masking files), can be used: false for a damaged one, whose
    // name is then kept for the message (DamagedFileName).
    bool InstalledFileSound(SInt16 volume, SInt32 folder, SInt16 item);
    ConstStr255Param DamagedFileName() const { return m_damagedFile; }
    // Item 1 of the locale list (STR# 17000) is "English".
    static bool IsEnglishLocale();
    // A window of the class library: one of the driver's.
    static bool IsDriverWindow(WindowRef window);
    void RegisterIcons();
    void SetRegisterClass();
    void CreateAppModalWindowGroup();
    void DisposeAppModalWindowGroup();
    void CloseLVWindow();

    // The monitor application's AppleEvents (the guard StBMInit sends them).
    static bool SendConnectAppleEvent();
    static void SendDisconnectAppleEvent();

    // Whether the film adapter unit is attached, asked with the monitor's release held.
    bool IsFilmUnitConnected();
    // The device action behind a capability (forced calibration, the interface mode); 0 or
    // the device's status, -1 when the device cannot be reached.
    SInt16 DoUIOffDeviceProcessing(UInt16 capabilityId, void* result);

    // Events and time.
    void ProcessNextSelfEvent(EventRecord* event);
    void GetWaitNextevent();
    static void AppliedIdleHalt();
    static void CanceledIdleHalt();
    bool IsIdleHalted() const { return m_idleHalted != 0; }
    bool HasIdleTimer() const { return m_idleTimer.IsInstalled(); }
    void ShowAlert(UInt32 code, UInt32 mode);
    void PlaySound(const FSSpec& file);
    void SetShowWindowPending() { m_showWindowPending = 1; }

    // Progress and outcome of a scan.
    SInt16 CreateProgressWindow(unsigned char reset);
    void CloseProgressWindow();
    // The scan is to stop: a scan error, the cancel flag, or the client's cancel check.
    bool IsScanCancel();
    // 0 without a scan error, TWRC_CANCEL for -128, TWRC_FAILURE otherwise.
    TW_UINT16 CheckScanErr();
    // The TWAIN condition a failed scan's error gives the client.
    static TW_UINT16 ScanErrorCondition(SInt16 error);
    // The user gamma of a scan without the user interface.
    SInt16 SetUIOffScanGamma();
    static bool IsValidDescreen(unsigned char descreen, unsigned char force);
    static bool IsValidRemoveDust(unsigned char dust, unsigned char descreen, unsigned char force,
                                  unsigned char flag);
    // The scan flow of a scan without the user interface, made current (null: no such row).
    const struct SScanFlow* SetUIOffScanFlow(unsigned char preScan);

    // The size of the delivered (rotated) image, the rows the progress counts and the
    // resolution the scanner delivers.
    void GetMaxScanSize(UInt32* width, UInt32* height);
    UInt32 GetMaxScanLength();
    static UInt32 GetInputResolution();
    // True selects the buffered rotated transfer.
    static bool GetImageXfer();
    SInt16 GetProgressWindowID();
    static void ShowProgressFunc(short step, void* windowID, unsigned char* abort);
    void InitialProgTextSetting();
    void InitializelProgSetting();

    // The memory transfer's pieces.
    TW_UINT16 RotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER& xfer, UInt32& linesDone,
                              unsigned char* buffer);
    TW_UINT16 BufferdRotateImageXfer(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER& xfer, UInt32& rowsDone,
                                     unsigned char* buffer);
    void HandlePixelFlaver(const TW_IMAGEINFO& info, TW_IMAGEMEMXFER* xfer, unsigned char* buffer);
    static bool IsReversePixelMode(short pixelType);

    // The settings file and its locale mark.
    bool LoadCapabilities();
    bool SaveCapabilities();
    bool LoadLocalizeInfoRes();
    bool SaveLocalizeInfoRes();
    static UInt32 Fix32_SwapBigToHost(UInt32 value);
    static UInt32 Fix32_SwapHostToBig(UInt32 value);
    static void CmmSwapBigToHost(void* profileRecord);
    static void CmmSwapHostToBig(void* profileRecord);

protected:
    void Notify(uint32_t code, void* data)
    {
        if (m_notify)
            m_notify(code, data);
    }
    // Shows the main window again after a transfer, or ends the driver.
    void ShowWindowAfterTransfer();
    // The sample depth and count of a new preview image, from the scan-flow row of the current
    // colour setting and mode (film: the film rows); false when there is no such row.
    static bool PreviewImageFormat(bool film, SInt32& bitsPerSample, SInt32& samplesPerPixel);

    kEProgramState m_programState = kProgramStart;
    CScanner* m_scanner = nullptr;
    CMultiMode* m_multiMode = nullptr;
    UInt8 m_xferRunning = 0;
    UInt8 m_cancel = 0;
    UInt8 m_newImage = 1;
    UInt32 m_fileExistence = 0;
    Str255 m_damagedFile = {0};
    UInt32 m_rowsDone = 0;
    UInt8 m_showWindowPending = 0;
    UInt16* m_uiOffUserGamma = nullptr;
    UInt16* m_downloadFirstGamma = nullptr;
    UInt16* m_downloadSecondGamma = nullptr;
    UInt16 m_downloadMaskingTable[27] = {};
    StBMInit* m_bmInit = nullptr;
    StDisableErr* m_disableErr = nullptr;
    CTarvoParam* m_tarvoParam = nullptr;
    CRotateBand* m_rotateBand = nullptr;
    UInt32 m_bandLines = 0;
    UInt8 m_bufferedRotation = 1;
    SInt32 m_startPercent = 0;
    UInt32 m_mainThreadID = 0;
    UInt32 m_pendingAlertCode = 0;
    UInt32 m_pendingAlertMode = 0;
    WindowGroupRef m_appModalGroup = nullptr;

    // Only the raw key-down handler (the maker's application without the user interface).
    void InstallKeyDownHandlerOnly();

private:
    static OSStatus EventHandlerThunk(EventHandlerCallRef call, EventRef event, void* userData);
    void RemoveHandler(EventHandlerRef& handler);

    CIopNotifyProc m_notify;
    EventHandlerRef m_mouseMovedHandler = nullptr;
    EventHandlerRef m_keyDownHandler = nullptr;
    EventHandlerRef m_keyRepeatHandler = nullptr;
    EventHandlerRef m_deactivateHandler = nullptr;
    EventHandlerRef m_activateHandler = nullptr;
    EventHandlerRef m_showMessageHandler = nullptr;
    TTimerTask<CIop> m_idleTimer;
    UInt8 m_idleHalted = 0;

    static CIop* sIop;
    static UInt8 sUICloseFlag;
    static UInt8 sExitDriverFlag;
    static UInt8 sIsMultiSendMode;
    static LCommander* sTempTarget;
};
