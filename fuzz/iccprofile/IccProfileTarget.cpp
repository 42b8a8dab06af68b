// An ICC profile as ColorSync opens it: any file of the profiles folders, which whoever can
// write there can replace. The input is the profile's bytes, opened from a handle; an opened
// profile gives its header, description and location and is closed.
#include "platform/colorsync/ColorSync.h"
#include "platform/colorsync/ProfileHeader.h"
#include "platform/core/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

volatile uint32_t gSink;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CM2Header header;
    if (platform::colorsync::ParseProfileHeader(data, size, header) == noErr)
        gSink = gSink + header.size + header.profileClass;

    Handle h = NewHandle(Size(size));
    if (!h)
        return 0;
    if (size)
        std::memcpy(*h, data, size);
    CMProfileLocation location{};
    location.locType = cmHandleBasedProfile;
    location.u.handleLoc.h = h;
    CMProfileRef prof = nullptr;
    if (CMOpenProfile(&prof, &location) == noErr) {
        CMAppleProfileHeader opened;
        CMGetProfileHeader(prof, &opened);
        Str255 name;
        if (CMGetScriptProfileDescription(prof, name, nullptr) == noErr)
            gSink = gSink + name[0];
        UInt32 locationSize = sizeof location;
        NCMGetProfileLocation(prof, &location, &locationSize);
        gSink = gSink + opened.cm2.profileVersion;
        CMCloseProfile(prof);
    }
    DisposeHandle(h);
    return 0;
}
