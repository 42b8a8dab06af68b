/*
 * Turns stored profile records into open ColorSync profiles and builds the colour world of a scan
 * from them. cmm_Open looks up both records with GetProfileReference, which walks the installed
 * profiles through CMMSearchFilterProc and compares descriptions of them with the record.
 * cmm_GetProfiles takes another path and opens the driver's own scanner profile by file name.
 * Profile references are owned: what a function does not hand to its caller it closes before
 * returning.
 */
#include "framework/image/ColorProfiles.h"

#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "platform/core/MacErrors.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/Folders.h"
#include "platform/resources/MacResources.h"

#include <cstring>

namespace {

constexpr size_t kMaxProfileFileName = 63;

// A plain file name of the profiles folder: no folder separators of either kind.
bool IsLeafName(ConstStr255Param name)
{
    // The first byte is the length, so an empty name fails here. A name such as "a:b" is refused
    // because it could lead out of the folder.
    const size_t n = name[0];
    return n > 0 && n <= kMaxProfileFileName && !std::memchr(name + 1, ':', n) && !std::memchr(name + 1, '/', n);
}

OSErr OpenInSystemProfiles(ConstStr255Param name, CMProfileRef* prof)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    CMProfileLocation location{};
    location.locType = cmFileBasedProfile;
    if (OSErr err = FindFolder(kOnSystemDisk, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &folder))
        return err;
    // A missing file already ends here with fnfErr, before ColorSync is asked to open anything.
    if (OSErr err = FSMakeFSSpec(volume, folder, name, &location.u.fileLoc.spec))
        return err;
    return OSErr(CMOpenProfile(prof, &location));
}

// Description and header of an open profile.
SInt16 Describe(CMProfileRef prof, SCMMProfInfo* info)
{
    // The description is written before the header is read, so info may be half updated when an
    // error comes back.
    if (CMError err = CMGetScriptProfileDescription(prof, info->description, nullptr))
        return SInt16(err);
    CMAppleProfileHeader header;
    if (CMError err = CMGetProfileHeader(prof, &header))
        return SInt16(err);
    std::memcpy(info->header, &header, sizeof info->header);
    return noErr;
}

// The file name of where the profile lies (empty for a profile that is not a file).
void FileNameOf(CMProfileRef prof, SCMMProfInfo* info)
{
    CMProfileLocation location{};
    UInt32 size = sizeof location;
    // Cleared first, so a failed lookup or a profile that is no file leaves an empty name and not
    // an old one.
    info->fileName[0] = 0;
    if (NCMGetProfileLocation(prof, &location, &size) == noErr && location.locType == cmFileBasedProfile)
        CopyPascalString(info->fileName, location.u.fileLoc.spec.name);
}

} // namespace

// With system set, fileName is an output; otherwise it is the input that picks the file, and it is
// checked before use.
SInt16 GetProfileNameAndHeader(SCMMProfInfo* info, UInt8 system)
{
    if (!info)
        return paramErr;
    CMProfileRef prof = nullptr;
    if (system) {
        if (CMError err = CMGetSystemProfile(&prof))
            return SInt16(err);
        FileNameOf(prof, info);
    } else {
        if (!IsLeafName(info->fileName))
            return bdNamErr;
        if (OSErr err = OpenInSystemProfiles(info->fileName, &prof))
            return err;
    }
    // The result is held back so that the profile is closed whether or not it could be described.
    const SInt16 result = Describe(prof, info);
    CMCloseProfile(prof);
    return result;
}

// The profile stays open and remains the caller's. The file name is filled in even when the
// description then fails.
SInt16 DescribeProfile(CMProfileRef prof, SCMMProfInfo* info)
{
    if (!prof || !info)
        return paramErr;
    FileNameOf(prof, info);
    return Describe(prof, info);
}

bool EqualFileNameOnly(const SCMMProfInfo* a, const SCMMProfInfo* b)
{
    return EqualPascalStrings(a->fileName, b->fileName);
}

// The file name takes no part, so a renamed copy of a profile still counts as the same.
bool EqualProfile(const SCMMProfInfo* a, const SCMMProfInfo* b)
{
    return EqualPascalStrings(a->description, b->description) && std::memcmp(a->header, b->header, sizeof a->header) == 0;
}

Boolean CMMSearchFilterProc(CMProfileRef prof, void* input)
{
    CMAppleProfileHeader h;
    // A profile whose header cannot be read is dropped from the search.
    if (CMGetProfileHeader(prof, &h) != noErr)
        return 1;
    // The major version sits in the top byte: 0x02400000 passes and 0x03000000 does not.
    const bool version2 = h.cm2.profileVersion >= 0x02000000 && h.cm2.profileVersion < 0x03000000;
    // The RGB condition covers both display and output profiles, but not input profiles, which
    // pass with any colour space.
    const bool wanted = *static_cast<const UInt8*>(input)
                            ? h.cm2.profileClass == cmInputClass
                            : (h.cm2.profileClass == cmDisplayClass || h.cm2.profileClass == cmOutputClass) &&
                                  h.cm2.dataColorSpace == cmRGBData;
    return version2 && wanted ? 0 : 1;
}

// Walks the matches until one equals the record in description and header, keeping a same-named
// file as second choice. At most two references are held along the way, and only the returned one
// stays open.
CMProfileRef GetProfileReference(const SCMMProfInfo* info, UInt8 input)
{
    CMProfileRef found = nullptr;
    if (!info) {
        CMGetSystemProfile(&found);
        return found;
    }
    CMSearchRecord spec{};
    spec.searchMask = cmMatchAnyProfile;
    spec.filter = NewCMProfileFilterUPP(CMMSearchFilterProc);
    UInt32 count = 0;
    CMProfileSearchRef search = nullptr;
    CMProfileRef exact = nullptr, byName = nullptr;
    // The filter reads input through this pointer, so the parameter has to stay in place during
    // the search.
    CMError err = CMNewProfileSearch(&spec, &input, &count, &search);
    // ColorSync numbers search results from 1, hence the inclusive upper bound.
    for (UInt32 i = 1; !err && !exact && i <= count; ++i) {
        CMProfileRef prof = nullptr;
        err = CMSearchGetIndProfile(search, i, &prof);
        if (err)
            break;
        SCMMProfInfo candidate{};
        FileNameOf(prof, &candidate);
        // An error here ends the loop too; the last branch below closes this candidate and the
        // code after the loop closes those kept.
        err = Describe(prof, &candidate);
        if (!err && EqualProfile(&candidate, info)) {
            exact = prof;
        } else if (!err && EqualFileNameOnly(&candidate, info)) {
            // A later file of the same name replaces an earlier one.
            if (byName)
                CMCloseProfile(byName);
            byName = prof;
        } else {
            CMCloseProfile(prof);
        }
    }
    if (search)
        CMDisposeProfileSearch(search);
    DisposeCMProfileFilterUPP(spec.filter);
    if (err) {
        for (CMProfileRef p : {exact, byName})
            if (p)
                CMCloseProfile(p);
        return nullptr;
    }
    if (exact) {
        if (byName)
            CMCloseProfile(byName);
        return exact;
    }
    return byName;
}

SInt16 cmm_Open(const SCMMProfInfo* source, const SCMMProfInfo* destination, OpaqueCMWorldRef** world)
{
    if (!world)
        return kColorWorldNotMade;
    *world = nullptr;
    // The flag 1 restricts the search to input profiles for the source; 0 asks for RGB display or
    // output profiles for the destination.
    CMProfileRef src = GetProfileReference(source, 1);
    CMProfileRef dst = GetProfileReference(destination, 0);
    SInt16 result = kColorWorldNotMade;
    if (src && dst && NCWNewColorWorld(world, src, dst) == noErr)
        result = noErr;
    else
        *world = nullptr;
    // Both profiles are closed on success as well as failure, so the caller owns nothing but the
    // world.
    if (src)
        CMCloseProfile(src);
    if (dst)
        CMCloseProfile(dst);
    return result;
}

SInt16 cmm_Close(OpaqueCMWorldRef* world)
{
    if (world)
        CWDisposeColorWorld(world);
    return noErr;
}

// On success the caller owns both open profiles and has to close them.
SInt16 cmm_GetProfiles(CMProfileRef* source, CMProfileRef* destination)
{
    if (!source || !destination)
        return paramErr;
    *source = *destination = nullptr;
    // ICAP_AUTOBRIGHT carries the film's negative setting.
    SInt16 item = kItemFlatbedProfile;
    // A light path of 0 keeps the flatbed profile; any other value means film, where the negative
    // setting decides between the two film profiles.
    if (CCapMgr::GetCapValue(ICAP_LIGHTPATH, kCapNoType) != 0)
        item = CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, kCapNoType) != 0 ? kItemNegaProfile : kItemPosiProfile;
    Str255 name;
    GetIndString(name, CIop::DriverFileList(), item);
    SInt16 volume = 0;
    SInt32 folder = 0;
    CMProfileLocation location{};
    location.locType = cmFileBasedProfile;
    // An empty name is tested first, since GetIndString gives one for an item the list does not
    // have.
    if (name[0] == 0 || FindFolder(kOnSystemDisk, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &folder) ||
        FSMakeFSSpec(volume, folder, name, &location.u.fileLoc.spec))
        return kProfileFolderOrFileMissing;
    if (CMOpenProfile(source, &location))
        return kProfileNotOpened;
    if (CMGetSystemProfile(destination)) {
        // The source is already open at this point, so it is closed and cleared to leave the
        // caller nothing to release.
        CMCloseProfile(*source);
        *source = nullptr;
        return kProfileNotOpened;
    }
    return noErr;
}
