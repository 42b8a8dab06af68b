// What holds a volume on Linux: the mount its root lies on (the longest mount point above it in
// /proc/self/mountinfo), whether that mount is a network file system, and whether the block
// device behind it is removable.
#pragma once

#include <string>

namespace platform::files {

struct VolumeMedia {
    bool network = false;
    bool ejectable = false;
    bool readOnly = false;
};

VolumeMedia MediaOf(const std::string& volumeRoot);

// The parts of MediaOf that read files, for tests: one mountinfo text and the sysfs root.
VolumeMedia MediaOf(const std::string& volumeRoot, const std::string& mountInfo, const std::string& sysRoot);

} // namespace platform::files
