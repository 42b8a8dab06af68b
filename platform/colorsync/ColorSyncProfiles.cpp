// Profiles: opening from a file, a handle or a path, header, description, location, and the
// system profile.
#include "platform/colorsync/ColorSyncInternal.h"
#include "platform/colorsync/ProfileHeader.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/Folders.h"
#include "platform/files/PosixBridge.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

namespace platform::colorsync {

namespace {

// Opens ICC profiles from a file, a path or a handle and answers questions about them.
// CMOpenProfile gathers the bytes for each kind of location and hands them to OpenFromBytes, which
// checks them and has LittleCMS open them. The resulting object holds bytes, decoded header and
// location together, so later calls read from it and not from the source. CMGetSystemProfile
// builds a file location and goes through CMOpenProfile as well; its caller owns the result and
// ends it with CMCloseProfile.
constexpr char kSystemProfileName[] = "sRGB Profile.icc";

// Empty stands for the default profile. It is read at each CMGetSystemProfile call, so a change
// affects later calls and not profiles already open.
std::optional<FSSpec> sSystemProfile;

} // namespace

CMError ReadProfileFile(const std::string& path, std::vector<uint8_t>& bytes)
{
    // Opening at the end lets tellg give the length; the seek back to 0 must come before the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return fnfErr;
    const std::streamoff length = in.tellg();
    // A failed tellg gives -1, which is below the minimum and so also ends here.
    if (length < std::streamoff(kHeaderSize) || length > std::streamoff(kMaxProfileSize))
        return cmInvalidProfile;
    bytes.resize(size_t(length));
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), length))
        return ioErr;
    return noErr;
}

CMError OpenFromBytes(std::vector<uint8_t> bytes, const CMProfileLocation& location, CMProfileRef* prof)
{
    CM2Header header;
    if (CMError err = CheckProfile(bytes.data(), bytes.size(), header))
        return err;
    // Drops what follows the declared size: 600 bytes whose header says 560 keep the first 560.
    bytes.resize(header.size);
    auto* ref = new OpaqueCMProfileRef;
    ref->bytes = std::move(bytes);
    ref->header = header;
    ref->location = location;
    // Reads from ref->bytes, since the parameter was moved from above.
    ref->lcms = cmsOpenProfileFromMem(ref->bytes.data(), cmsUInt32Number(ref->bytes.size()));
    if (!ref->lcms) {
        delete ref;
        return cmInvalidProfile;
    }
    *prof = ref;
    return noErr;
}

std::vector<std::string> ProfileFolders()
{
    std::vector<std::string> folders;
    for (SInt16 domain : {SInt16(kSystemDomain), SInt16(kLocalDomain), SInt16(kUserDomain)}) {
        std::string path;
        // Two domains can resolve to the same path; keeping it once stops a search from listing
        // its profiles twice.
        if (files::FolderPath(domain, kColorSyncProfilesFolderType, false, path) == noErr &&
            std::find(folders.begin(), folders.end(), path) == folders.end())
            folders.push_back(path);
    }
    return folders;
}

} // namespace platform::colorsync

using namespace platform::colorsync;

CMError CMOpenProfile(CMProfileRef* prof, const CMProfileLocation* location)
{
    if (!prof || !location)
        return paramErr;
    *prof = nullptr;
    std::vector<uint8_t> bytes;
    switch (location->locType) {
    case cmFileBasedProfile: {
        std::string path;
        if (OSErr err = platform::files::PathFromSpec(location->u.fileLoc.spec, path))
            return err;
        if (CMError err = ReadProfileFile(path, bytes))
            return err;
        break;
    }
    case cmPathBasedProfile: {
        const char* path = location->u.pathLoc.path;
        // The path must end within its 256 bytes, or turning it into a string would read past the
        // array.
        if (!std::memchr(path, 0, sizeof location->u.pathLoc.path))
            return cmInvalidProfileLocation;
        if (CMError err = ReadProfileFile(path, bytes))
            return err;
        break;
    }
    case cmHandleBasedProfile: {
        Handle h = location->u.handleLoc.h;
        if (!h || !*h)
            return cmInvalidProfileLocation;
        const Size size = GetHandleSize(h);
        // The bytes are copied, so the open profile no longer depends on the handle. Clamping a
        // negative size to 0 keeps the range's end from lying before its start.
        bytes.assign(reinterpret_cast<const uint8_t*>(*h), reinterpret_cast<const uint8_t*>(*h) + std::max<Size>(size, 0));
        break;
    }
    default:
        return cmInvalidProfileLocation;
    }
    return OpenFromBytes(std::move(bytes), *location, prof);
}

CMError CMCloseProfile(CMProfileRef prof)
{
    if (!prof)
        return paramErr;
    cmsCloseProfile(prof->lcms);
    delete prof;
    return noErr;
}

CMError CMGetProfileHeader(CMProfileRef prof, CMAppleProfileHeader* header)
{
    if (!prof || !header)
        return paramErr;
    header->cm2 = prof->header;
    return noErr;
}

CMError CMGetScriptProfileDescription(CMProfileRef prof, Str255 name, ScriptCode* code)
{
    if (!prof || !name)
        return paramErr;
    char text[256] = {};
    const cmsUInt32Number length =
        cmsGetProfileInfoASCII(prof->lcms, cmsInfoDescription, "en", "US", text, sizeof text);
    if (length == 0)
        return cmElementTagNotFound;
    // Uses strlen because the length LittleCMS returns counts the terminator. The 256-byte buffer
    // leaves at most 255 characters, the most a Pascal length byte can hold.
    const size_t n = std::min<size_t>(std::strlen(text), 255);
    name[0] = UInt8(n);
    std::memcpy(name + 1, text, n);
    if (code)
        *code = 0;  // the Roman script
    return noErr;
}

CMError NCMGetProfileLocation(CMProfileRef prof, CMProfileLocation* location, UInt32* locationSize)
{
    if (!prof || !locationSize)
        return paramErr;
    // A null location only asks for the size. With *locationSize at 2, just locType is copied.
    if (location)
        std::memcpy(location, &prof->location, std::min<size_t>(*locationSize, sizeof(CMProfileLocation)));
    *locationSize = sizeof(CMProfileLocation);
    return noErr;
}

CMError CMSetSystemProfile(const FSSpec* profileFileSpec)
{
    if (profileFileSpec)
        sSystemProfile = *profileFileSpec;
    else
        sSystemProfile.reset();
    return noErr;
}

CMError CMGetSystemProfile(CMProfileRef* prof)
{
    if (!prof)
        return paramErr;
    *prof = nullptr;
    CMProfileLocation location{};
    location.locType = cmFileBasedProfile;
    if (sSystemProfile) {
        location.u.fileLoc.spec = *sSystemProfile;
    } else {
        SInt16 volume = 0;
        SInt32 folder = 0;
        Str255 name;
        SetPascalString(name, kSystemProfileName);
        if (FindFolder(kOnSystemDisk, kColorSyncProfilesFolderType, kDontCreateFolder, &volume, &folder) != noErr ||
            FSMakeFSSpec(volume, folder, name, &location.u.fileLoc.spec) != noErr)
            return cmProfileNotFound;
    }
    const CMError err = CMOpenProfile(prof, &location);
    // CMSetSystemProfile stores its spec without looking for the file, so a missing one first
    // shows here and is reported as a missing profile. Other errors pass through unchanged.
    return err == fnfErr ? CMError(cmProfileNotFound) : err;
}
