// The source controller's class-wide state, its commands, the checks of the installed files,
// the registration of the window classes and the end of the driver.
#include "framework/twain/CIop.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/ParamDBFileCheck.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CMultiMode.h"
#include "framework/filters/ParamFileReader.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/DriverWindows.h"
#include "framework/twain/StBMInit.h"
#include "framework/twain/TPM.h"
#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/toolkit/CFlatButton.h"
#include "framework/ui/toolkit/CFrameAttachment.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/CLVTabsControl.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/CPictButton.h"
#include "framework/ui/toolkit/CSimpleList.h"
#include "framework/engine/StBundleRes.h"
#include "platform/core/TextUtils.h"
#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"
#include "platform/powerplant/LCaption.h"
#include "platform/powerplant/LColorEraseAttachment.h"
#include "platform/powerplant/LDialogBox.h"
#include "platform/powerplant/LOffscreenView.h"
#include "platform/powerplant/LPicture.h"
#include "platform/powerplant/LRadioGroup.h"
#include "platform/powerplant/LScrollerView.h"
#include "platform/powerplant/LTabGroup.h"
#include "platform/powerplant/LTableView.h"
#include "platform/powerplant/LTextEditView.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/LWindowThemeAttachment.h"
#include "platform/powerplant/URegistrar.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <vector>

CIop* CIop::sIop = nullptr;
UInt8 CIop::sUICloseFlag = 0;
UInt8 CIop::sExitDriverFlag = 0;
UInt8 CIop::sIsMultiSendMode = 0;
LCommander* CIop::sTempTarget = nullptr;

namespace {

// The icon families of the source without its user interface.
const SInt32 sUIofIcons[] = {30100, 30200};

} // namespace

// Close and exit both send 'CLOS' and differ only in ioParam: ExitDriver passes an SExitDriverInfo
// with its command. Commands not listed go on to the class library's commander.
Boolean CIop::ObeyCommand(CommandT command, void* ioParam)
{
    switch (command) {
    case kCmdClientEvent:
        Notify('DEVT', ioParam);
        return true;
    case kCmdCloseSource:
    case kCmdExitDriver:
        Notify('CLOS', ioParam);
        return true;
    case kCmdCancel:
        // Nothing is stopped here; the flag is only raised, and a running scan has to look at it
        // (IsScanCancel, GetCancelFlag).
        m_cancel = 1;
        return true;
    case kCmdScan:
        Notify('SCAN', nullptr);
        return true;
    case kCmdCancelCheck:
        Notify('CNCL', ioParam);
        return true;
    case kCmdMultiCrop:
        if (m_multiMode)
            m_multiMode->DoMultipleMode(0x1008, ioParam);
        return true;
    default:
        return LCommander::ObeyCommand(command, ioParam);
    }
}

// The driver's own panes of windows not built yet join through RegisterDriverPaneClasses.
void CIop::SetRegisterClass()
{
    // The class library builds panes from window resources by class ID, so a class has to be
    // registered before the first window that contains it is created.
    RegisterClass_(LWindowThemeAttachment);
    RegisterClass_(LColorEraseAttachment);
    RegisterClass_(LView);
    RegisterClass_(LOffscreenView);
    RegisterClass_(LRadioGroup);
    RegisterClass_(LTabGroup);
    RegisterClass_(LDialogBox);
    RegisterClass_(LTextEditView);
    RegisterClass_(LCaption);
    RegisterClass_(LPicture);
    RegisterClass_(CCurveEditView);
    RegisterClass_(CGammaView);
    RegisterClass_(CLVEditText);
    RegisterClass_(CPictButton);
    RegisterClass_(CFrameAttachment);
    RegisterClass_(CFlatButton);
    // The Imp classes are registered under an ID given here, because the toolbox control classes
    // ask for their implementation by such an ID.
    RegisterClassID_(CFlatButtonImp, 'iFbt');
    RegisterClass_(CLVTabsControl);
    RegisterClassID_(CLVTabsControlImp, 'isTb');
    RegisterClass_(CLVIconControl);
    RegisterClassID_(CLVIconControlImp, 'iLVi');
    RegisterClass_(LScrollerView);
    RegisterClass_(LTableView);
    RegisterClass_(CSimpleList);
    RegisterClass_(CLVWindow);
    RegisterDriverPaneClasses();
    // Virtual, so a derived controller adds its own window classes at this point.
    SetRegisterUIClass();
}

void CIop::SetRegisterUIClass() { RegisterMainUIClasses(false); }

// Returns null when memory runs out instead of throwing, so users of m_multiMode test it first, as
// ObeyCommand does.
CMultiMode* CIop::CreateMultiObject() { return new (std::nothrow) CMultiMode; }

// The scan dialog (window 200 with its pane 'Halt') and the main window.
SInt16 CIop::GetScanDlog() { return 200; }
SInt16 CIop::GetMainUIWindowID() { return 128; }

void CIop::RegisterIcons()
{
    // Each enable without the user interface registers them; the registry of the one before goes.
    delete CIconDB::GetIconDB();
    auto* icons = new CIconDB('UIof', StBundleRes::GetBundleRes(nullptr));
    icons->RegisterIcons(SInt32(std::size(sUIofIcons)), sUIofIcons);
}

bool CIop::Check2ndScannerMode()
{
    StCurResAndSetLVResFile driverResources;
    if (!GetResource('STR#', 16051))
        return false;
    // The zero length byte keeps the name empty if the string cannot be read, and the test below
    // then answers false.
    Str255 name = {0};
    GetIndString(name, 16051, 1);
    // TWAIN strings on the Mac are Pascal strings with the length in the first byte, hence the
    // plain cast for EqualString. The comparison minds case and accents.
    const TW_STR32& product = tpm::GetIdentity()->ProductName;
    return name[0] != 0 && EqualString(name, reinterpret_cast<ConstStr255Param>(product), true, true);
}

// Clears as well as sets, so a repeated check notices a file that has gone. With the mask at 0x11,
// a missing 0x10 leaves 0x01. The name is not used.
void CIop::SetFileExistence(UInt32 bits, bool found, ConstStr255Param)
{
    if (found)
        m_fileExistence |= bits;
    else
        m_fileExistence &= ~bits;
}

SInt16 CIop::DriverFileList()
{
    return CScanner::Is2ndScanner() ? kDriverFilesStrings2nd : kDriverFilesStrings;
}

bool CIop::InstalledFileExists(SInt16 volume, SInt32 folder, SInt16 item)
{
    StCurResAndSetLVResFile driverResources;
    Str255 name = {0};
    GetIndString(name, DriverFileList(), item);
    // An empty name must not reach FSMakeFSSpec: it would describe the folder itself, as
    // LoadDefultPrefsFolder uses it, and a missing list item would pass for a file.
    if (name[0] == 0)
        return false;
    FSSpec spec;
    FInfo info;
    return FSMakeFSSpec(volume, folder, name, &spec) == noErr && FSpGetFInfo(&spec, &info) == noErr;
}

bool CIop::InstalledFileSound(SInt16 volume, SInt32 folder, SInt16 item)
{
    StCurResAndSetLVResFile driverResources;
    Str255 name = {0};
    GetIndString(name, DriverFileList(), item);
    FSSpec spec;
    std::string path;
    if (name[0] == 0 || FSMakeFSSpec(volume, folder, name, &spec) != noErr || platform::files::PathFromSpec(spec, path) != noErr)
        return true;  // nothing there to judge: a missing file is the existence check's
    const bool parameters = item == kItemParamFile;
    // Only files of a sensible length are read: the gamma and masking files have one length,
    // the parameter file is a few megabytes.
    constexpr std::uintmax_t kParameterFileLimit = 64u << 20;
    std::error_code error;
    const std::uintmax_t length = std::filesystem::file_size(path, error);
    // The error is tested first because file_size returns the largest possible number when it
    // fails. The length is settled before the buffer below is allocated, so the 64 MB limit
    // (67,108,864 bytes) also bounds the memory used.
    bool sound = !error && (parameters ? length <= kParameterFileLimit : length == ParamDBFileSize(item));
    if (sound) {
        std::vector<UInt8> bytes(length);
        std::ifstream in(path, std::ios::binary);
        sound = bool(in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(length)));
        sound = sound && (parameters ? ippdef::ParamFile_Check(bytes.data(), UInt32(length)) == ippdef::kPFNoError
                                     : ParamDBFileFault(item, bytes.data(), length).empty());
    }
    // Copies the length byte and the characters: 13 bytes for a name of 12. A file that passes
    // leaves the name kept earlier alone.
    if (!sound)
        std::memcpy(m_damagedFile, name, size_t(name[0]) + 1);
    return sound;
}

bool CIop::IsEnglishLocale()
{
    StCurResAndSetLVResFile driverResources;
    Str255 word = {0};
    GetIndString(word, 17000, 1);
    // Two literals, because in one the E of English would be read as another hex digit of \x07.
    // The comparison covers 8 bytes, the length and seven letters, so a longer word does not
    // match.
    static const unsigned char kEnglish[] = "\x07" "English";
    return std::memcmp(word, kEnglish, kEnglish[0] + 1) == 0;
}

bool CIop::IsDriverWindow(WindowRef window) { return window && LWindow::FetchWindowObject(window); }

// The order decides the answer: a missing parameter file gives fnfErr, a damaged one
// kDamagedInstalledFile, and only then are the files of the scanning unit checked through the
// virtual call.
SInt16 CIop::CheckFileExistence()
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrefDriverFolder(&volume, &folder, true) == noErr)
        SetFileExistence(kFileParam, InstalledFileExists(volume, folder, kItemParamFile), nullptr);
    if (!ExistTheFile(kFileParam))
        return fnfErr;
    // A damaged data file is refused by name: read anyway it would give a softer, tinted or
    // black picture, and no later scan would say why.
    if (!InstalledFileSound(volume, folder, kItemParamFile))
        return kDamagedInstalledFile;
    return CheckSubFileExistence();
}

SInt16 CIop::CheckSubFileExistence()
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (FindFolder(kLocalDomain, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &folder) == noErr)
        SetFileExistence(kFileFlatbedProfile, InstalledFileExists(volume, folder, kItemFlatbedProfile), nullptr);
    const OSErr err = kFindPrefDriverFolder(&volume, &folder, true);
    if (err != noErr)
        return err;
    SetFileExistence(kFileFlatbedGamma, InstalledFileExists(volume, folder, kItemFlatbedGamma), nullptr);
    // Both bits are needed: the mask is 0x12, and with only the gamma file present (0x10)
    // ExistTheFile answers false.
    if (!ExistTheFile(kFileFlatbedProfile | kFileFlatbedGamma))
        return fnfErr;
    // The tone records may be missing (the curves then start from their defaults), not damaged.
    if (!InstalledFileSound(volume, folder, kItemFlatbedGamma) || !InstalledFileSound(volume, folder, kItemToneRecords))
        return kDamagedInstalledFile;
    return noErr;
}

void CIop::ScanThreadClosed()
{
    if (!m_scanner)
        return;
    if (m_scanner->GetScanError() == 0) {
        // Setting -128, the user-cancelled code, is what makes a healthy scan stop; waiting alone
        // would last until it finished. It is cleared after the wait so that CheckScanErr does not
        // report a cancel later. An error already present is left in place for the caller.
        m_scanner->SetScanError(-128);
        m_scanner->WaitThreadClosed(false);
        m_scanner->SetScanError(0);
    } else {
        m_scanner->WaitThreadClosed(false);
    }
}

bool CIop::IsRealUIOffScanMode() const
{
    if (CCapMgr::GetCapValue(0x800A, TWTY_BOOL) == 0)
        return false;
    // Both conditions must hold for the exception: a transmissive light path with another value of
    // 0x841A still counts as scanning without the user interface.
    return !(CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE &&
             CCapMgr::GetCapValue(0x841A, TWTY_UINT16) == 4);
}

void CIop::ExitDriver()
{
    // The record lives on the stack and goes out with 'CLOS', so the receiver has to read it
    // before it returns. Without a scanner the error is 0.
    SExitDriverInfo info{};
    info.isXferRunning = m_xferRunning;
    info.error = m_scanner ? m_scanner->GetScanError() : SInt16(0);
    info.isMultiSendMode = sIsMultiSendMode;
    ProcessCommand(kCmdExitDriver, &info);
}

void CIop::SetExitDriverFlag(unsigned char multiSend)
{
    sExitDriverFlag = 1;
    // Only a change of mode exits at once. With the mode at 0, a call with 0 just raises the flag,
    // while a call with 1 also runs ExitDriver. The new mode is stored first because ExitDriver
    // copies it into its record.
    if (sIsMultiSendMode != multiSend) {
        sIsMultiSendMode = multiSend;
        if (sIop)
            sIop->ExitDriver();
    }
}

OSErr CIop::LoadDefultPrefsFolder(FSSpec* spec)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    OSErr err = kFindPrefDriverFolder(&volume, &folder, false);
    // With a null spec the call only tells whether the folder can be found.
    if (err == noErr && spec)
        {
        const unsigned char folderItself[1] = {0};
        err = FSMakeFSSpec(volume, folder, folderItself, spec);
    }
    return err;
}
