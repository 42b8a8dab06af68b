// The mounted volumes: the root ("Macintosh HD", the local and system domains) and, when the
// home folder lies outside the root, the home as a volume of its own. Both follow CARBON_ROOT
// and CARBON_HOME as they are at the time of each call.
#pragma once

#include <string>
#include <vector>

#include "platform/core/MacTypes.h"

namespace platform::files {

inline constexpr SInt16 kRootVRefNum = -100;
inline constexpr SInt16 kHomeVRefNum = -101;
inline constexpr char kRootVolumeName[] = "Macintosh HD";

struct Volume {
    SInt16 vRefNum = 0;
    std::string root;     // canonical absolute path, no trailing slash ("/" stays "/")
    std::string macName;  // Mac Roman
};

std::vector<Volume> MountedVolumes();
// vRefNum 0 is the default volume, the root. nsvErr for an unknown number.
OSErr FindVolume(SInt16 vRefNum, Volume& volume);
// The volume a call names: by its Mac name, in any case and with or without the trailing
// colon, when volName holds one; else by vRefNum as FindVolume. nsvErr when none matches.
OSErr FindVolumeByNameOrNumber(const unsigned char* volName, SInt16 vRefNum, Volume& volume);
// The volume holding an absolute, normalised path and the path relative to its root
// ("" for the root itself). nsvErr when the path lies on no volume.
OSErr VolumeForPath(const std::string& path, Volume& volume, std::string& relative);

// Lexical normalisation of an absolute path (".", "..", repeated slashes); a relative path is
// taken from the working folder.
std::string NormalPath(const std::string& path);
// realpath when the path exists, else the normal path.
std::string CanonicalPath(const std::string& path);
std::string JoinPath(const std::string& base, const std::string& relative);

} // namespace platform::files
