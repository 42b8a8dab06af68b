// The film source controller's overrides: the film files, the film part of the settings, the
// film profiles, the film fields of scan requests and the film's windows.
#include "framework/film/CFIop.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CFImage.h"
#include "framework/film/CFMultiMode.h"
#include "framework/image/ColorProfiles.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/DriverWindows.h"
#include "framework/twain/SettingsRecord.h"
#include "platform/files/Folders.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <memory>
#include <new>

namespace {

// Adds the film behaviour to the source controller, mostly by running the CIop version of a step
// and then filling in or replacing the film part. IsFilm reads the light path capability afresh at
// each call, so a change of light source takes effect at the next request, window or profile
// choice. The settings overrides share one record and one field table: a loaded record must be
// swapped to host order before its film mark is checked, and a saved one is swapped after it is
// filled.
constexpr SInt16 kFilmScanDialog = 210;
constexpr SInt16 kFilmIndexWindow = 600;

bool IsFilm() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE; }

// The film part of a scan request: the film flag and type, and the multi flag cleared.
void SetFilmFields(void* record)
{
    if (!record)
        return;
    auto* request = static_cast<SScanParam*>(record);
    const bool film = IsFilm();
    request->filmUnit = film ? 1 : 0;
    // Without film the type is forced to 0, so a film type still held in the capability does not
    // reach the request.
    request->filmType = film ? SInt32(CCapMgr::GetCapValue(kCapFilmType, kCapNoType)) : 0;
    request->extraFlag = 0;
}

// A film profile record from its item of the driver's file list.
SInt16 FillProfile(UInt32 capability, SInt16 item)
{
    SCMMProfInfo record{};
    {
        // The inner scope ends this guard as soon as the name is read, before
        // GetProfileNameAndHeader runs.
        StCurResAndSetLVResFile driverResources;
        GetIndString(record.fileName, CIop::DriverFileList(), item);
    }
    const SInt16 err = GetProfileNameAndHeader(&record, false);
    if (err == noErr)
        CCapMgr::SetCapValue(capability, CapValue(&record), kCapNoType);
    return err;
}

} // namespace

Boolean CFIop::ObeyCommand(CommandT command, void* ioParam)
{
    if (command == kCmdIndexSheet) {
        if (CMultiMode* multi = GetMultiMode())
            multi->DoMultipleMode(0x1009, ioParam);
        // The command counts as handled even when there is no multi mode object, and the base does
        // not see it.
        return true;
    }
    return CIop::ObeyCommand(command, ioParam);
}

void CFIop::SetRegisterUIClass() { RegisterMainUIClasses(true); }

// A failed allocation gives null instead of an exception.
CMultiMode* CFIop::CreateMultiObject() { return new (std::nothrow) CFMultiMode; }

SInt16 CFIop::CheckSubFileExistence()
{
    SInt16 result = CIop::CheckSubFileExistence();
    if (result == kDamagedInstalledFile)
        return result;  // named already; the film's files are not looked at
    SInt16 volume = 0;
    SInt32 folder = 0;
    // A failed lookup of the profiles folder leaves result alone; the two profile flags are then
    // simply not updated here.
    if (result == noErr &&
        FindFolder(kLocalDomain, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &folder) == noErr) {
        SetFileExistence(kFileNegaProfile, InstalledFileExists(volume, folder, kItemNegaProfile), nullptr);
        SetFileExistence(kFilePosiProfile, InstalledFileExists(volume, folder, kItemPosiProfile), nullptr);
    }
    if (result == noErr) {
        // Volume and folder are reused, so from here on they name the driver's folder, which the
        // check of the gamma files below relies on.
        result = kFindPrefDriverFolder(&volume, &folder, true);
        if (result == noErr) {
            SetFileExistence(kFileNegaGamma, InstalledFileExists(volume, folder, kItemNegaGamma), nullptr);
            SetFileExistence(kFilePosiGamma, InstalledFileExists(volume, folder, kItemPosiGamma), nullptr);
            SetFileExistence(kFileFrameParam, InstalledFileExists(volume, folder, kItemFrameParam), nullptr);
        }
    }
    // When this check fails, fnfErr replaces an earlier error from the base or the folder lookup.
    if (!ExistTheFile(kFileNegaProfile | kFilePosiProfile | kFileNegaGamma | kFilePosiGamma | kFileFrameParam))
        return fnfErr;
    // Testing result first matters: after a failed lookup, volume and folder may not name the
    // driver's folder.
    if (result == noErr && (!InstalledFileSound(volume, folder, kItemNegaGamma) || !InstalledFileSound(volume, folder, kItemPosiGamma)))
        return kDamagedInstalledFile;
    return result;
}

SInt16 CFIop::SetDefaultCapabilities()
{
    SInt16 err = CIop::SetDefaultCapabilities();
    if (err != noErr)
        return err;
    err = FillProfile(kCapNegaProfile, kItemNegaProfile);
    // The positive profile is tried only after the negative one succeeded, so the message below
    // reports the first failure.
    if (err == noErr)
        err = FillProfile(kCapPosiProfile, kItemPosiProfile);
    if (err != noErr)
        ShowMessage(err, nullptr, false, true);
    return err;
}

UInt32 CFIop::GetLVCapDataSize() { return kSettingsFilmSize; }

void CFIop::GetPrevParam(void* record, UInt32 resolution, const TRect<double>& area)
{
    CIop::GetPrevParam(record, resolution, area);
    SetFilmFields(record);
}

void CFIop::GetScanParam(void* record)
{
    // The base goes first, so the film fields written afterwards are the ones that stand.
    CIop::GetScanParam(record);
    SetFilmFields(record);
}

void CFIop::SetProgress(SInt32 value)
{
    if (!mPreviewRunning) {
        CIop::SetProgress(value);
        return;
    }
    // No preview image counts as height 0, which also keeps the division below from dividing by
    // zero.
    const UInt32 height = mFilmPreviewImage ? UInt32(mFilmPreviewImage->GetHeight()) : 0;
    if (height != 0 && GetScanner())
        GetScanner()->SetStartPercentVal(UInt32(value) * 50 / height);
    // During the film preview the base gets 0, not the value, since progress is passed on through
    // the scanner's start percentage.
    CIop::SetProgress(0);
}

CImage* CFIop::CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate)
{
    if (!IsFilm())
        return CIop::CreateNewImage(bounds, resolution, rotate);
    // An exception from here on, including one from the CFImage constructor, becomes a null
    // result; the unique_ptr frees the image if a later call throws.
    try {
        SInt32 bits = 8;
        SInt32 samples = 1;
        if (!PreviewImageFormat(true, bits, samples))
            return nullptr;
        const UInt32 filmType = UInt32(CCapMgr::GetCapValue(kCapFilmType, kCapNoType));
        // Film types 0 and 2 make a negative image, other types a positive one. The four closing
        // zeros are the mirror and the three film bases.
        auto image = std::make_unique<CFImage>(filmType == 0 || filmType == 2, bounds, resolution, bits, samples,
                                               rotate, kImageFilm, 0, 0, 0, 0);
        if (CCapMgr::GetCapValue(0x806D, kCapNoType))
            image->DisableRefresh();
        return image.release();
    } catch (...) {
        return nullptr;
    }
}

SInt16 CFIop::GetScanDlog() { return IsFilm() ? kFilmScanDialog : CIop::GetScanDlog(); }

void CFIop::SetCurrentProfile()
{
    // The base sets its profile first; the film profile then replaces it.
    CIop::SetCurrentProfile();
    if (!IsFilm() || !GetScanner())
        return;
    // A nonzero ICAP_AUTOBRIGHT selects the negative profile, 0 the positive one.
    const UInt32 id = CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, kCapNoType) ? kCapNegaProfile : kCapPosiProfile;
    // The capability's value is used as a pointer to the record; 0 means no record, and the
    // scanner keeps what the base call left.
    const auto* record = reinterpret_cast<const SCMMProfInfo*>(CCapMgr::GetCapValue(id, kCapNoType));
    if (record)
        GetScanner()->SetCMProf(EProfileType(0), record, 0);
}

SInt16 CFIop::GetMainUIWindowID()
{
    if (IsFilm() && CCapMgr::GetCapValue(kCapFilmModeId, TWTY_UINT16) == 4)
        return kFilmIndexWindow;
    return CIop::GetMainUIWindowID();
}

bool CFIop::LoadCapabilitiesSelf(const void* record)
{
    if (!CIop::LoadCapabilitiesSelf(record))
        return false;
    const auto* bytes = static_cast<const UInt8*>(record);
    // The base has already loaded its part by now; a wrong mark returns false with the film fields
    // untouched.
    if (SInt32(ReadHostWord(bytes + kSettingsFilmMarkOffset)) != kSettingsFilmMark)
        return false;
    LoadSettingsFields(bytes, sFilmSettingsFields, sNumOfFilmSettingsFields);
    return true;
}

bool CFIop::SaveCapabilitiesSelf(void* record)
{
    if (!CIop::SaveCapabilitiesSelf(record))
        return false;
    auto* bytes = static_cast<UInt8*>(record);
    // LoadCapabilitiesSelf refuses a record without this mark.
    WriteHostWord(bytes + kSettingsFilmMarkOffset, UInt32(kSettingsFilmMark));
    SaveSettingsFields(bytes, sFilmSettingsFields, sNumOfFilmSettingsFields);
    return true;
}

bool CFIop::LoadCapSwapBigToHost(void* record)
{
    if (!CIop::LoadCapSwapBigToHost(record))
        return false;
    auto* bytes = static_cast<UInt8*>(record);
    // The mark must be swapped too, or the comparison in LoadCapabilitiesSelf fails.
    SwapWord(bytes + kSettingsFilmMarkOffset);
    SwapSettingsFields(bytes, sFilmSettingsFields, sNumOfFilmSettingsFields, false);
    return true;
}

bool CFIop::SaveCapSwapHostToBig(void* record)
{
    if (!CIop::SaveCapSwapHostToBig(record))
        return false;
    auto* bytes = static_cast<UInt8*>(record);
    SwapWord(bytes + kSettingsFilmMarkOffset);
    // The last argument gives the direction: true towards big-endian here, false when loading.
    SwapSettingsFields(bytes, sFilmSettingsFields, sNumOfFilmSettingsFields, true);
    return true;
}

void CFIop::SetDownloadGammaAndMasking(GammaInfo& info)
{
    // The film mode reaches the scan thread before the base handles the gamma; without a scanner
    // or thread this step is skipped and the base still runs.
    if (CScanner* scanner = GetScanner())
        if (CScanThread* thread = scanner->GetScanThread())
            thread->SetFilmModeParam(IsFilm(), UInt32(CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, kCapNoType)));
    CIop::SetDownloadGammaAndMasking(info);
}
