#include "framework/engine/DriverFolders.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/FileResources.h"
#include "framework/twain/CIop.h"
#include "platform/core/IntlResources.h"
#include "platform/core/MacErrors.h"
#include "platform/files/Folders.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

constexpr OSType kAnyType = 0x3F3F3F3F; // '????'

OSErr LookUp(CInfoPBRec& pb, SInt16 vRefNum, SInt32 dirID, StringPtr name, SInt16 index)
{
    std::memset(&pb, 0, sizeof pb);
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = dirID;
    pb.dirInfo.ioFDirIndex = index;
    return PBGetCatInfoSync(&pb);
}

bool IsFolder(const CInfoPBRec& pb) { return (pb.dirInfo.ioFlAttrib & kioFlAttribDirMask) != 0; }

// The driver's folder inside the Preferences folder of one domain, made when missing.
OSErr FindInDomain(SInt16 domain, SInt16* vRefNum, SInt32* dirID)
{
    SInt16 volume = 0;
    SInt32 prefs = 0;
    OSErr err = FindFolder(domain, kPreferencesFolderType, kCreateFolder, &volume, &prefs);
    if (err != noErr)
        return err;
    if (!CIop::GetIop()) {
        *vRefNum = volume;
        *dirID = prefs;
        return noErr;
    }
    Str255 name = {0};
    GetIndString(name, CScanner::Is2ndScanner() ? kDriverFilesStrings2nd : kDriverFilesStrings,
                 kDriverFolderItem);
    if (name[0] == 0)
        return resNotFound;
    CInfoPBRec pb;
    err = LookUp(pb, volume, prefs, name, 0);
    SInt32 folder = 0;
    if (err == fnfErr) {
        err = DirCreate(volume, prefs, name, &folder);
    } else if (err == noErr) {
        if (!IsFolder(pb))
            return dirNFErr;
        folder = pb.dirInfo.ioDrDirID;
    }
    if (err != noErr)
        return err;
    *vRefNum = volume;
    *dirID = folder;
    return noErr;
}

} // namespace

OSErr kFindPrefDriverFolder(SInt16* vRefNum, SInt32* dirID, bool localFirst)
{
    // Installed files: the local domain, and the user's when the local one does not serve.
    if (localFirst && FindInDomain(kLocalDomain, vRefNum, dirID) == noErr)
        return noErr;
    return FindInDomain(kUserDomain, vRefNum, dirID);
}

OSErr kFindTempFolder(SInt16* vRefNum, SInt32* dirID)
{
    CIop* iop = CIop::GetIop();
    if (!iop)
        return noErr;
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (iop->GetFolderMdata(&volume, &folder) == noErr) {
        *vRefNum = volume;
        *dirID = folder;
        return noErr;
    }
    return kFindPrefDriverFolder(vRefNum, dirID, false);
}

OSErr kGetCommonFloderName(FSSpec spec, Str255 name)
{
    Str255 found = {0};
    CInfoPBRec pb;
    const OSErr err = LookUp(pb, spec.vRefNum, spec.parID, found, -1);
    if (err == noErr && IsFolder(pb))
        std::memcpy(name, found, size_t(found[0]) + 1);
    return err;
}

OSErr kGetCommonFloderID(FSSpec spec, SInt32& dirID)
{
    CInfoPBRec pb;
    const OSErr err = LookUp(pb, spec.vRefNum, spec.parID, spec.name, 0);
    if (err == noErr && IsFolder(pb))
        dirID = pb.dirInfo.ioDrParID;
    return err;
}

OSErr GetPrefFileSpec(FSSpec& spec, bool create)
{
    try {
        SInt16 volume = 0;
        SInt32 folder = 0;
        OSErr err = kFindPrefDriverFolder(&volume, &folder, false);
        if (err != noErr)
            return err;
        Str255 name = {0};
        GetIndString(name, kSettingsFilesStrings, kPrefFileItem);
        if (name[0] == 0)
            return resNotFound;
        err = FSMakeFSSpec(volume, folder, name, &spec);
        if (err == fnfErr && create) {
            err = FSpCreate(&spec, kAnyType, kAnyType, smRoman);
            if (err != noErr)
                return err;
            SetCustomIcon(spec, kDriverIconFamily);
            return noErr;
        }
        return err;
    } catch (const LException& e) {
        return OSErr(e.GetErrorCode());
    }
}
