// The source controller: the one object of an open data source. The protocol manager creates
// the film variant (CFIop) at the open-source operation, drives it through the operations below
// and deletes it at close. The services reach it through GetIop.
#pragma once

#include "framework/engine/CMessageHandler.h"
#include "platform/core/MacTypes.h"
#include "platform/events/CarbonEvents.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LEventDispatcher.h"
#include "platform/quickdraw/QDTypes.h"
#include "platform/twain/TWAIN.h"

#include <cstdint>

class CMultiMode;
class CImage;
class LTimerTask;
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

// The top commander of the driver's windows, the event dispatcher of their events, the receiver
// of deferred messages, and the host of the attachments that hook into its steps.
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

protected:
    void Notify(uint32_t code, void* data)
    {
        if (m_notify)
            m_notify(code, data);
    }

private:
    static CIop* sIop;
    CIopNotifyProc m_notify;
};
