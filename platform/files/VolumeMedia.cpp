/*
 * Works out whether the mount that holds a volume is networked, read-only or ejectable. The
 * one-argument MediaOf reads the live mount table and passes its text to the three-argument one.
 * That one scans the lines for the deepest mount point containing the canonical root, keeps the
 * device, options and type of that line, and derives the flags after the scan.
 */
#include "platform/files/VolumeMedia.h"

#include "platform/files/Volumes.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace platform::files {
namespace {

// Mount points and sources escape spaces, tabs, newlines and backslashes as octal.
std::string Unescape(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // Three characters must follow the backslash, otherwise it is copied as it is. "a\040b"
        // becomes "a b", and i skips the three digits.
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.find_first_not_of("01234567") == std::string::npos) {
                out.push_back(char(std::stoi(digits, nullptr, 8)));
                i += 3;
                continue;
            }
        }
        out.push_back(field[i]);
    }
    return out;
}

bool Under(const std::string& path, const std::string& mountPoint)
{
    if (mountPoint == "/")
        return true;
    // The prefix has to end at a path boundary: /mnt/a holds /mnt/a/x but not /mnt/ab.
    return path.compare(0, mountPoint.size(), mountPoint) == 0 &&
           (path.size() == mountPoint.size() || path[mountPoint.size()] == '/');
}

bool IsNetworkType(const std::string& type)
{
    static const char* const kNetwork[] = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph",
                                           "9p", "glusterfs", "lustre", "davfs", "fuse.sshfs", "fuse.s3fs",
                                           "fuse.rclone", "fuse.gvfsd-fuse", "coda"};
    for (const char* t : kNetwork)
        if (type == t)
            return true;
    return false;
}

// A file that cannot be opened gives an empty string, which Removable treats as not removable.
std::string ReadFirstLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

bool Removable(const std::string& sysRoot, const std::string& majorMinor)
{
    // /sys/dev/block/M:m is the device; a partition's medium is its parent's.
    const std::string device = sysRoot + "/dev/block/" + majorMinor;
    struct stat st {};
    if (stat((device + "/partition").c_str(), &st) == 0)
        return ReadFirstLine(device + "/../removable") == "1";
    return ReadFirstLine(device + "/removable") == "1";
}

}  // namespace

VolumeMedia MediaOf(const std::string& volumeRoot, const std::string& mountInfo, const std::string& sysRoot)
{
    VolumeMedia media;
    const std::string root = CanonicalPath(volumeRoot);
    std::istringstream lines(mountInfo);
    std::string line;
    size_t best = 0;
    std::string bestType, bestDevice, bestOptions;
    bool found = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string field; fields >> field;)
            f.push_back(field);
        // id, parent, major:minor, root, mount point, options, optional fields, "-", type, source, ...
        size_t dash = 6;
        while (dash < f.size() && f[dash] != "-")
            ++dash;
        if (f.size() < 7 || dash + 1 >= f.size())
            continue;
        const std::string mountPoint = Unescape(f[4]);
        // An equally long mount point replaces the earlier one, so of two mounts stacked on the
        // same folder the later line wins.
        if (!Under(root, mountPoint) || (found && mountPoint.size() < best))
            continue;
        found = true;
        best = mountPoint.size();
        bestDevice = f[2];
        bestOptions = f[5];
        bestType = f[dash + 1];
    }
    if (!found)
        return media;
    media.network = IsNetworkType(bestType);
    // Only the first option counts: "ro" and "ro,noatime" match, "rw,noatime" does not.
    media.readOnly = bestOptions == "ro" || bestOptions.compare(0, 3, "ro,") == 0;
    media.ejectable = !media.network && Removable(sysRoot, bestDevice);
    return media;
}

VolumeMedia MediaOf(const std::string& volumeRoot)
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return MediaOf(volumeRoot, text.str(), "/sys");
}

} // namespace platform::files
