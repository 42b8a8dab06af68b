/*
 * Builds, recognises and clears file names that carry a process id. MakeName writes such a name
 * and OwnerOf reads the id back out of one, so a change to the pattern in one must be made in the
 * other. DeleteLeft sweeps the folder PrivateFolderPath finds, asking the system about other
 * processes and its caller about this one's files.
 */
#include "framework/film/PerProcessFiles.h"

#include "framework/engine/PrivateTempFiles.h"
#include "platform/core/MacErrors.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace perprocess {

SName SplitName(const std::string& name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return {name, std::string()};
    return {name.substr(0, dot), name.substr(dot)};
}

void MakeName(const SName& name, Str63 out)
{
    const std::string id = "-" + std::to_string(getpid());
    // Only the stem gives way: with id 4711 and ".tmp" the tail takes 5 + 4 = 9 characters,
    // leaving 54 for the stem.
    const size_t room = 63 - std::min<size_t>(63, id.size() + name.extension.size());
    const std::string full = name.stem.substr(0, room) + id + name.extension;
    out[0] = UInt8(std::min<size_t>(full.size(), 63));
    std::memcpy(out + 1, full.data(), out[0]);
}

pid_t OwnerOf(const std::string& fileName, const SName& name)
{
    const std::string head = name.stem + "-";
    if (fileName.size() <= head.size() || fileName.compare(0, head.size(), head) != 0)
        return 0;
    size_t end = head.size();
    while (end < fileName.size() && std::isdigit(static_cast<unsigned char>(fileName[end])))
        ++end;
    const size_t digits = end - head.size();
    // Ten digits are enough for the largest id accepted, 2147483647, and few enough that stoll
    // cannot overflow.
    if (digits == 0 || digits > 10 || fileName.compare(end, name.extension.size(), name.extension) != 0)
        return 0;
    const size_t rest = end + name.extension.size();
    // "~VisFile-4711.tmp.new" still belongs to 4711, while "~VisFile-4711.tmpx" gives 0.
    if (rest != fileName.size() && fileName[rest] != '.')
        return 0;
    const long long pid = std::stoll(fileName.substr(head.size(), digits));
    return pid > 0 && pid <= 0x7FFFFFFF ? pid_t(pid) : 0;
}

bool PrivateFolderPath(std::string& path)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    if (kFindPrivateTempFolder(&volume, &folder) != noErr)
        return false;
    // The file "x" need not exist, hence fnfErr is accepted: it only supplies a path whose last
    // component is cut off below.
    FSSpec probe{};
    const OSErr err = FSMakeFSSpec(volume, folder, reinterpret_cast<const unsigned char*>("\x01x"), &probe);
    if (err != noErr && err != fnfErr)
        return false;
    std::string file;
    if (kPrivateTempPath(probe, file) != noErr)
        return false;
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return false;
    path = file.substr(0, slash);
    return true;
}

void DeleteLeft(const std::vector<SName>& names, const std::function<bool(size_t index)>& ownHeld)
{
    std::string folder;
    if (!PrivateFolderPath(folder))
        return;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return;
    const pid_t self = getpid();
    for (size_t i = 0; i < names.size(); ++i) {
        // Each name needs its own pass, and the one before left the stream at its end.
        rewinddir(dir);
        while (dirent* entry = readdir(dir)) {
            const pid_t owner = OwnerOf(entry->d_name, names[i]);
            if (owner == 0)
                continue;
            // This process's own name goes only when it is not held; another's only when that
            // process is gone.
            const bool gone = owner == self ? !ownHeld(i) : (kill(owner, 0) != 0 && errno == ESRCH);
            // Signal 0 only tests for the process; a failure such as EPERM means it exists, so its
            // file stays.
            if (gone)
                unlinkat(dirfd(dir), entry->d_name, 0);
        }
    }
    closedir(dir);
}

} // namespace perprocess
