// ICC profiles for the colour tests, made by the profile builder (tools/iccbuild): a test links
// iccbuild_core and writes the profiles it needs into its own root.
#pragma once

#include "tools/iccbuild/ProfileBuilder.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace testsupport {

// An RGB profile with sRGB's primaries and D65 white; the curve a plain gamma.
inline iccbuild::ProfileSpec RgbProfileSpec(uint32_t profileClass, double version, const std::string& description,
                                            double gamma = 2.2)
{
    iccbuild::ProfileSpec spec;
    spec.profileClass = profileClass;
    spec.version = version;
    spec.space = 'RGB ';
    spec.description = description;
    const uint16_t date[6] = {2026, 1, 2, 3, 4, 5};
    std::copy(date, date + 6, spec.date);
    spec.white = {0.3127, 0.3290};
    spec.red = {0.64, 0.33};
    spec.green = {0.30, 0.60};
    spec.blue = {0.15, 0.06};
    spec.gamma = gamma;
    return spec;
}

inline iccbuild::ProfileSpec CmykProfileSpec(uint32_t profileClass, double version, const std::string& description)
{
    iccbuild::ProfileSpec spec = RgbProfileSpec(profileClass, version, description);
    spec.space = 'CMYK';
    return spec;
}

inline std::vector<uint8_t> WriteProfile(const std::filesystem::path& path, const iccbuild::ProfileSpec& spec)
{
    std::filesystem::create_directories(path.parent_path());
    const std::vector<uint8_t> bytes = iccbuild::BuildProfile(spec);
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bytes;
}

// The ColorSync profiles folders of a test root (TempRoot): system, local and user domain.
inline std::filesystem::path SystemProfiles(const std::filesystem::path& root)
{
    return root / "System/Library/ColorSync/Profiles";
}
inline std::filesystem::path LocalProfiles(const std::filesystem::path& root)
{
    return root / "Library/ColorSync/Profiles";
}
inline std::filesystem::path UserProfiles(const std::filesystem::path& home)
{
    return home / "Library/ColorSync/Profiles";
}

} // namespace testsupport
