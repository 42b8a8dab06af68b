// What the ColorSync calls share: the opened profile and the folders of the installed ones.
#pragma once

#include "platform/colorsync/ColorSync.h"

#include <lcms2.h>

#include <string>
#include <vector>

struct OpaqueCMProfileRef {
    std::vector<uint8_t> bytes;  // the profile's own bytes (its declared size)
    CM2Header header{};
    CMProfileLocation location{};
    cmsHPROFILE lcms = nullptr;
};

namespace platform::colorsync {

// A profile from its bytes: checked, opened with LittleCMS; the location is kept as given.
CMError OpenFromBytes(std::vector<uint8_t> bytes, const CMProfileLocation& location, CMProfileRef* prof);
// The whole file (checked against the largest profile size before it is read).
CMError ReadProfileFile(const std::string& path, std::vector<uint8_t>& bytes);
// The ColorSync profiles folders of the system, local and user domains that exist, in that order.
std::vector<std::string> ProfileFolders();

} // namespace platform::colorsync
