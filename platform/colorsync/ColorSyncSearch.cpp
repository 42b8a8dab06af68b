// Searching the installed profiles: every file of the profiles folders that is a profile,
// kept when its header matches the search record's masked fields and the filter keeps it.
#include "platform/colorsync/ColorSyncInternal.h"
#include "platform/core/MacErrors.h"
#include "platform/files/PosixBridge.h"

#include <algorithm>
#include <filesystem>

// Takes a snapshot of the installed profiles that fit a search record. CMNewProfileSearch opens
// each candidate file in turn, tests its header and then the caller's filter, closes it and keeps
// only its location. CMSearchGetIndProfile opens the file again on request, so indexes stay fixed
// for the life of the search, but an open can still fail if the file has changed since.
struct OpaqueCMProfileSearchRef {
    std::vector<CMProfileLocation> found;
};

namespace {

using namespace platform::colorsync;

// A clear mask bit makes its term true, so mask 0 accepts every header. Mask 0x06 requires both
// the profile class and the data colour space to be equal.
bool Matches(const CM2Header& h, const CMSearchRecord& spec)
{
    const UInt32 mask = spec.searchMask;
    return (!(mask & cmMatchProfileCMMType) || h.CMMType == spec.CMMType) &&
           (!(mask & cmMatchProfileClass) || h.profileClass == spec.profileClass) &&
           (!(mask & cmMatchDataColorSpace) || h.dataColorSpace == spec.dataColorSpace) &&
           (!(mask & cmMatchProfileConnectionSpace) || h.profileConnectionSpace == spec.profileConnectionSpace) &&
           (!(mask & cmMatchManufacturer) || h.deviceManufacturer == spec.deviceManufacturer) &&
           (!(mask & cmMatchModel) || h.deviceModel == spec.deviceModel) &&
           (!(mask & cmMatchAttributes) || (h.deviceAttributes[0] == spec.deviceAttributes[0] &&
                                            h.deviceAttributes[1] == spec.deviceAttributes[1])) &&
           (!(mask & cmMatchProfileFlags) || h.flags == spec.profileFlags);
}

// The folder's plain files by name; companions and hidden files are no profiles.
std::vector<std::string> FilesOf(const std::string& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.empty() && name[0] != '.' && entry.is_regular_file(ec))
            names.push_back(name);
    }
    // Directory order is unspecified; sorting makes search indexes repeatable. The comparison is
    // by character code, so "Z.icc" comes before "a.icc".
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

CMError CMNewProfileSearch(CMSearchRecord* searchSpec, void* refCon, UInt32* count, CMProfileSearchRef* search)
{
    if (!searchSpec || !count || !search)
        return paramErr;
    *search = nullptr;
    *count = 0;
    auto* result = new OpaqueCMProfileSearchRef;
    for (const std::string& folder : ProfileFolders()) {
        for (const std::string& name : FilesOf(folder)) {
            CMProfileLocation location{};
            location.locType = cmFileBasedProfile;
            if (platform::files::SpecFromPath(folder + "/" + name, location.u.fileLoc.spec) != noErr)
                continue;
            CMProfileRef prof = nullptr;
            // A file that does not open as a profile is skipped and does not fail the search.
            if (CMOpenProfile(&prof, &location) != noErr)
                continue;
            // The filter runs only for profiles whose header matches. It must not close the
            // profile or keep the reference, which is closed right after.
            const bool keep = Matches(prof->header, *searchSpec) &&
                              !(searchSpec->filter && searchSpec->filter(prof, refCon));
            CMCloseProfile(prof);
            if (keep)
                result->found.push_back(location);
        }
    }
    *count = UInt32(result->found.size());
    *search = result;
    return noErr;
}

CMError CMSearchGetIndProfile(CMProfileSearchRef search, UInt32 index, CMProfileRef* prof)
{
    if (!search || !prof)
        return paramErr;
    *prof = nullptr;
    if (index < 1 || index > search->found.size())
        return cmIndexRangeErr;
    // Index 1 is found[0]; with three results, 1 to 3 are valid.
    return CMOpenProfile(prof, &search->found[index - 1]);
}

void CMDisposeProfileSearch(CMProfileSearchRef search)
{
    delete search;
}
