// The source controller's life: construction, the open's initialisation, enable, disable and
// destruction. The protocol manager calls these; the state-test framework links a test double
// of them instead.
#include "framework/twain/CIop.h"

#include "framework/engine/CLV102.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CParamDB.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/UImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/film/CMultiMode.h"
#include "framework/twain/CRotateBand.h"
#include "framework/twain/StBMInit.h"
#include "framework/twain/TPM.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditConfirmAttachment.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/UControlRegistry.h"
#include "platform/powerplant/UEnvironment.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/powerplant/LWindowThemeAttachment.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/quickdraw/QDCursors.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

// Brings the source controller up and down in nested stages. The constructor publishes the
// instance in sIop, Initialize finds the scanner and registers the window classes, and Enable
// builds what a session needs. Disable takes the session down but leaves the scanner object for
// another Enable; the destructor runs Disable itself before it deletes the scanner. Initialize and
// Enable report failures as 16-bit codes, whether a step returned or threw them.
constexpr SInt16 kMemFull = -108;
constexpr SInt16 kFileMissing = -43;
constexpr UInt32 kGammaEntries = 65536;
// 3 channels of 65,536 two-byte entries come to 393,216 bytes.
constexpr SInt32 kGammaBufferBytes = 3 * kGammaEntries * sizeof(UInt16);

// Codes travel as 16-bit errors; a four-character code keeps its low half.
SInt16 ErrorCode(SInt32 code) { return SInt16(code & 0xFFFF); }

// Falls back to -108 when MemError() reports nothing, so that a failed allocation is not returned
// as noErr.
SInt16 MemoryError()
{
    const OSErr err = MemError();
    return err != noErr ? err : kMemFull;
}

// Three 16-bit curves, each linear over its 65,536 entries.
UInt16* NewLinearGammaBuffer()
{
    auto* buffer = reinterpret_cast<UInt16*>(kNewPtr(kGammaBufferBytes));
    if (!buffer)
        return nullptr;
    for (UInt32 channel = 0; channel < 3; ++channel)
        for (UInt32 i = 0; i < kGammaEntries; ++i)
            buffer[channel * kGammaEntries + i] = UInt16(i);
    return buffer;
}

// Clears the caller's pointer as well, because Enable allocates a curve only where the pointer is
// null and Disable may run a second time from the destructor.
void FreeBuffer(UInt16*& buffer)
{
    kDisposePtr(reinterpret_cast<char*>(buffer));
    buffer = nullptr;
}

} // namespace

CIop::CIop(CIopNotifyProc notify) : m_notify(notify), m_idleTimer(this, &CIop::Idle)
{
    if (!tpm::IsPermitted(kAskNotTwainBridge, nullptr))
        m_disableErr = new StDisableErr;
    UEnvironment::InitEnvironment();
    UImage::Initialize();
    sIop = this;
    sUICloseFlag = 0;
    SetTopCommander(this);
    // No pointer is kept here: the object is reached through CScanFlow::GetScanFlow(), which is
    // also how the destructor deletes it.
    new CScanFlow;
}

CIop::~CIop()
{
    // The statics and shared objects below belong to the instance published in sIop, so another
    // instance must not tear them down.
    if (sIop != this)
        return;
    UImage::Terminate();
    // Has to run while sIop still points here, or Disable returns at once, and before m_scanner is
    // deleted, because it closes the driver through that object.
    Disable();
    delete CScanFlow::GetScanFlow();
    SetTopCommander(nullptr);
    sIop = nullptr;
    delete m_scanner;
    m_scanner = nullptr;
    CThread::CleanupThreads();
    sUICloseFlag = 0;
    sExitDriverFlag = 0;
    sIsMultiSendMode = 0;
    delete m_disableErr;
    m_disableErr = nullptr;
    delete m_bmInit;
    m_bmInit = nullptr;
    delete CIconDB::GetIconDB();
}

SInt16 CIop::Initialize()
{
    try {
        ForceTargetSwitch(this);
        InitCursor();
        UInt8 released = 0;
        // This monitor lasts only for the call; Enable creates the one that is kept for the
        // session.
        StBMInit monitor(&released);
        if (!released)
            throw LException(kFileMissing);
        m_scanner = new (std::nothrow) CLV102;
        if (!m_scanner)
            throw LException('nilP');
        if (!m_scanner->Find(Check2ndScannerMode() ? 1 : 0))
            throw LException(1);
        if (const SInt16 err = CheckFileExistence())
            throw LException(err);
        UControlRegistry::RegisterAMClasses();
        TRegistrar<LWindowThemeAttachment>::Register();
        TRegistrar<LDialogBox>::Register();
        CThread::SetMainThreadID(0);
        // Kept because ImageMemXfer sets the main thread ID again when a scan starts; the
        // pending-transfer calls put this value back.
        m_mainThreadID = CThread::GetMainThreadID();
        return noErr;
    } catch (const LException& e) {
        const SInt16 code = ErrorCode(e.GetErrorCode());
        // A damaged file is named.
        ShowMessage(code, code == kDamagedInstalledFile ? const_cast<unsigned char*>(DamagedFileName()) : nullptr,
                    false, true);
        return code;
    } catch (...) {
        return kMemFull;
    }
}

// An early return undoes nothing: what has been built so far stays in the members until Disable
// frees it.
SInt16 CIop::Enable()
{
    try {
        m_programState = kProgramStart;
        UControlRegistry::RegisterAMClasses();
        SetRegisterClass();
        if (!m_bmInit) {
            UInt8 released = 0;
            m_bmInit = new StBMInit(&released);
            if (!released) {
                ShowMessage(kFileMissing, nullptr, false, true);
                return kFileMissing;
            }
        }
        // Only the low half of the code survives: 'nilP' is 0x6E696C50 and comes back as 0x6C50,
        // which is 27728.
        if (!m_scanner)
            return ErrorCode('nilP');
        if (const SInt16 err = m_scanner->Initialize())
            return err;
        // Temporary files a crashed scan left behind.
        CScanThread::DeleteLeftTempFiles();
        CRotateBand::DeleteLeftFile();
        DelImagePctTmpFile();
        if (!m_multiMode) {
            m_multiMode = CreateMultiObject();
            if (!m_multiMode)
                return MemoryError();
            if (const SInt16 err = m_multiMode->Initialize())
                return err;
        }
        // Both download curves start linear in all three channels.
        if (!m_downloadFirstGamma && !(m_downloadFirstGamma = NewLinearGammaBuffer()))
            return MemoryError();
        if (!m_downloadSecondGamma && !(m_downloadSecondGamma = NewLinearGammaBuffer()))
            return MemoryError();
        const bool uiOff = CCapMgr::GetCapValue(0x800A, TWTY_BOOL) != 0;
        if (uiOff && !tpm::IsPermitted(kAskNotTwainBridge, nullptr))
            CCapMgr::SetCapValue(CAP_INDICATORS, 0, TWTY_BOOL);
        if (!m_tarvoParam)
            m_tarvoParam = new CTarvoParam;
        // The pointer is only tested, not stored; Disable finds the object again through
        // GetCurrentSender().
        if (!new (std::nothrow) CMessageSender)
            return kMemFull;
        BuildScannerParam();
        SInt16 volume = 0;
        SInt32 folder = 0;
        // The image cache is optional: without a preferences folder Enable goes on and still
        // succeeds.
        if (kFindPrefDriverFolder(&volume, &folder, false) == noErr)
            CImage::InitializeImageCache(volume, folder);
        AddAttachment(new CLVEditConfirmAttachment(kMsgEvent, true));
        if (uiOff)
            RegisterIcons();
        CLVWindow::Initialize();
        if (!IsRealUIOffScanMode())
            InstallEventHandlers();
        // With the transmissive light path the handler also needs capability 0x841A to be 5; a
        // value of 4, for example, installs nothing.
        const UInt32 lightPath = CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16);
        if (uiOff && tpm::IsPermitted(kAskMakersToolbox, nullptr) &&
            (lightPath == TWLP_REFLECTIVE ||
             (lightPath == TWLP_TRANSMISSIVE && CCapMgr::GetCapValue(0x841A, TWTY_UINT16) == 5)))
            InstallKeyDownHandlerOnly();
        return noErr;
    } catch (const LException& e) {
        return ErrorCode(e.GetErrorCode());
    } catch (...) {
        // A plain new that runs out of memory ends here with bad_alloc, and other exceptions that
        // are not an LException get the same -108.
        return kMemFull;
    }
}

// The owned members freed here are set to null, so a second run, as when the destructor follows an
// explicit Disable, does not free them twice, and a later Enable builds them anew.
void CIop::Disable()
{
    if (sIop != this)
        return;
    CloseUserInterface();
    RemoveEventHandlers();
    CLVWindow::Terminate();
    delete CMessageSender::GetCurrentSender();
    LPeriodical::DeleteIdlerAndRepeaterQueues();
    URegistrar::DisposeClassTable();
    ULVDrawingUtils::Terminate();
    delete m_rotateBand;
    m_rotateBand = nullptr;
    CImage::ReleaseImageCache();
    delete CParamDB::GetDB();
    FreeBuffer(m_downloadFirstGamma);
    FreeBuffer(m_downloadSecondGamma);
    FreeBuffer(m_uiOffUserGamma);
    delete m_multiMode;
    m_multiMode = nullptr;
    delete m_tarvoParam;
    m_tarvoParam = nullptr;
    CloseDriver();
    delete m_bmInit;
    m_bmInit = nullptr;
    if (!tpm::IsPermitted(kAskAdobeUI, nullptr))
        CanceledIdleHalt();
    // Back to the state between images: the next ImageMemXfer starts a new scan instead of
    // continuing one, and the next GetImageInfo runs its once-per-image hook again.
    m_xferRunning = 0;
    m_cancel = 0;
    m_newImage = 1;
}

// Closes the device but keeps the object, since a later Enable calls Initialize on it again. A
// null scanner is accepted, as after an open that failed before creating one.
void CIop::CloseDriver()
{
    if (m_scanner)
        m_scanner->CloseDriver();
}
