/*
 * Turns Mac file references (a folder id with a Pascal name, or an FSSpec) and POSIX paths into a
 * Location, and a Location back into an FSSpec. The folder is found first and then the leaf, which
 * may be missing; Inspect tells what is there. Folders are kept as text relative to the volume
 * root, with "" for the root, so climbing just cuts off the last name. Links are followed only
 * after their real place is found to lie on the volume.
 */
#include "platform/files/PathResolver.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <vector>

#include "platform/files/DirectoryTable.h"
#include "platform/files/MacNames.h"
#include "platform/files/PosixErrors.h"

namespace platform::files {

namespace {

bool Inside(const Volume& volume, const std::string& canonical)
{
    if (canonical == volume.root)
        return true;
    // The slash ends the prefix at a name boundary: with root "/Vol", "/Vol/a" is inside but
    // "/Vol2/a" is not. A root of "/" already ends in one, and doubling it would match nothing.
    const std::string prefix = volume.root == "/" ? "/" : volume.root + "/";
    return canonical.compare(0, prefix.size(), prefix) == 0;
}

// The real place of a path, which must stay on the volume.
OSErr CheckInside(const Volume& volume, const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath follows every link, so the test sees the final place. ENOENT here means a link that
    // leads nowhere, which counts as denied, not as missing.
    if (!realpath(path.c_str(), resolved))
        return errno == ENOENT ? OSErr(afpAccessDenied) : OSErrFromErrno(errno);
    return Inside(volume, resolved) ? OSErr(noErr) : OSErr(afpAccessDenied);
}

// An existing folder on the volume.
OSErr CheckFolder(const Volume& volume, const std::string& relative)
{
    const std::string path = JoinPath(volume.root, relative);
    struct stat st;
    // lstat sees the link itself, so a link is tested against the volume before stat follows it to
    // ask whether it ends at a folder.
    if (lstat(path.c_str(), &st) != 0)
        return errno == EACCES ? afpAccessDenied : dirNFErr;
    if (S_ISLNK(st.st_mode)) {
        if (OSErr err = CheckInside(volume, path); err != noErr)
            return err;
        if (stat(path.c_str(), &st) != 0)
            return dirNFErr;
    }
    return S_ISDIR(st.st_mode) ? OSErr(noErr) : OSErr(dirNFErr);
}

std::string ParentOf(const std::string& relative)
{
    const size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? std::string() : relative.substr(0, slash);
}

std::string LeafOf(const std::string& relative)
{
    const size_t slash = relative.find_last_of('/');
    return slash == std::string::npos ? relative : relative.substr(slash + 1);
}

Location FolderLocation(const Volume& volume, const std::string& relative)
{
    return Location{volume, ParentOf(relative), LeafOf(relative)};
}

OSErr ComponentToPosix(std::string_view macName, bool atRoot, std::string& utf8)
{
    // The name ends up in C strings for lstat and realpath, where a NUL would cut the path short
    // and reach another file.
    if (macName.find('\0') != std::string_view::npos)
        return bdNamErr;
    utf8 = MacRomanToUtf8(macName);
    return CheckComponent(utf8, atRoot);
}

bool SameVolumeName(std::string_view a, const std::string& b)
{
    // Sizes are compared first, since strncasecmp limited to a.size() would take "Mac" for
    // "Macintosh HD".
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

} // namespace

OSErr FolderByID(SInt16 vRefNum, SInt32 dirID, Volume& volume, std::string& relative)
{
    if (OSErr err = FindVolume(vRefNum, volume); err != noErr)
        return err;
    if (dirID == 0 || dirID == fsRtDirID) {
        relative.clear();
        return CheckFolder(volume, relative) == noErr ? OSErr(noErr) : OSErr(nsvErr);
    }
    if (dirID < 0 || dirID == fsRtParID)
        return dirNFErr;
    if (OSErr err = PathForDirectoryID(volume, dirID, relative); err != noErr)
        return err;
    OSErr err = CheckFolder(volume, relative);
    // Only a denied folder keeps its own error; other failures of the check, such as a known id
    // whose folder is gone, become dirNFErr.
    return err == afpAccessDenied ? err : err != noErr ? OSErr(dirNFErr) : OSErr(noErr);
}

OSErr ResolveMacPath(SInt16 vRefNum, SInt32 dirID, const unsigned char* pascalName, Location& out)
{
    const std::string name = FromPascal(pascalName);
    Volume volume;
    std::string folder;
    std::string_view rest(name);

    const size_t firstColon = name.find(':');
    // "HD:a" has its colon at 2 and is a full path; ":a" has it at 0 and "a" has none, so both are
    // partial. With dirID fsRtParID, a bare "HD" names a volume too.
    const bool fullPath = (firstColon != std::string::npos && firstColon != 0) || dirID == fsRtParID;
    if (fullPath) {
        // "Volume:a:b": the first component names the volume; the directory id is not used.
        const std::string_view volumeName = rest.substr(0, firstColon);
        bool found = false;
        for (const auto& candidate : MountedVolumes())
            if (SameVolumeName(volumeName, candidate.macName)) {
                volume = candidate;
                found = true;
            }
        if (!found)
            return firstColon == std::string::npos && dirID == fsRtParID ? fnfErr : nsvErr;
        if (CheckFolder(volume, "") != noErr)
            return nsvErr;
        // The colon stays in front, so "HD:a" leaves ":a", which the code below walks as a partial
        // path from the root, as folder is still empty.
        rest = firstColon == std::string::npos ? std::string_view() : rest.substr(firstColon);
        if (rest.empty() || rest == ":") {
            out = Location{volume, "", ""};
            return noErr;
        }
    } else if (OSErr err = FolderByID(vRefNum, dirID, volume, folder); err != noErr) {
        return err;
    }

    if (rest.empty()) {
        // No name: the folder itself.
        out = FolderLocation(volume, folder);
        return noErr;
    }

    bool namesFolder = false;
    if (rest.front() == ':')
        rest.remove_prefix(1);
    if (!rest.empty() && rest.find_first_not_of(':') == std::string_view::npos) {
        // "::" is the parent, ":::" the one above it.
        for (size_t up = 0; up < rest.size(); ++up) {
            if (folder.empty())
                return dirNFErr;
            folder = ParentOf(folder);
        }
        out = FolderLocation(volume, folder);
        return noErr;
    }
    // One trailing colon marks the name as a folder. Just one is removed: "a::" becomes "a:",
    // whose empty last part climbs back out of a.
    if (!rest.empty() && rest.back() == ':') {
        rest.remove_suffix(1);
        namesFolder = true;
    }
    std::vector<std::string_view> parts;
    size_t i = 0;
    // The bound is <= so that a trailing empty part is kept: "a:" gives "a" and "". An empty rest
    // also yields one empty part, which is cleared below so that it isn't taken as a climb.
    while (i <= rest.size()) {
        size_t j = rest.find(':', i);
        if (j == std::string_view::npos)
            j = rest.size();
        parts.push_back(rest.substr(i, j - i));
        i = j + 1;
    }
    if (rest.empty())
        parts.clear();  // ":" alone is the folder itself

    // Every part but the last is a folder on the way; an empty part climbs one folder.
    for (size_t k = 0; k + 1 < parts.size(); ++k) {
        // "a::b" splits into "a", "" and "b": enter a, climb out, then look up b in the starting
        // folder.
        if (parts[k].empty()) {
            if (folder.empty())
                return dirNFErr;  // never above the volume root
            folder = ParentOf(folder);
            continue;
        }
        std::string utf8;
        if (OSErr err = ComponentToPosix(parts[k], folder.empty(), utf8); err != noErr)
            return err;
        const std::string next = folder.empty() ? utf8 : folder + "/" + utf8;
        // Checked before it becomes the base for the next part, so a link off the volume stops the
        // walk here and no later part goes through it.
        if (OSErr err = CheckFolder(volume, next); err != noErr)
            return err;
        folder = next;
    }
    if (parts.empty() || parts.back().empty()) {
        if (!parts.empty()) {
            if (folder.empty())
                return dirNFErr;
            folder = ParentOf(folder);
        }
        out = FolderLocation(volume, folder);
        return noErr;
    }
    std::string leaf;
    if (OSErr err = ComponentToPosix(parts.back(), folder.empty(), leaf); err != noErr)
        return err;
    out = Location{volume, folder, leaf};
    if (namesFolder) {
        NodeKind kind;
        if (OSErr err = Inspect(out, kind); err != noErr)
            return err;
        if (kind == NodeKind::file)
            return dirNFErr;
    }
    return noErr;
}

OSErr LocationFromSpec(const FSSpec& spec, Location& out)
{
    // The length byte is capped at 63 while copying, because a larger one would read past
    // spec.name before the next line rejects it.
    const std::string name(reinterpret_cast<const char*>(spec.name + 1), spec.name[0] > 63 ? 63 : spec.name[0]);
    if (spec.name[0] > 63)
        return bdNamErr;
    // The parent of the root holds only volumes: vRefNum picks the volume, and the name must match
    // it, ignoring case, or be empty.
    if (spec.parID == fsRtParID) {
        Volume volume;
        if (OSErr err = FindVolume(spec.vRefNum, volume); err != noErr)
            return err;
        if (!name.empty() && !SameVolumeName(name, volume.macName))
            return fnfErr;
        out = Location{volume, "", ""};
        return noErr;
    }
    Volume volume;
    std::string folder;
    if (OSErr err = FolderByID(spec.vRefNum, spec.parID, volume, folder); err != noErr)
        return err;
    if (name.empty()) {
        out = FolderLocation(volume, folder);
        return noErr;
    }
    if (name.find(':') != std::string::npos)
        return bdNamErr;
    std::string leaf;
    if (OSErr err = ComponentToPosix(name, folder.empty(), leaf); err != noErr)
        return err;
    out = Location{volume, folder, leaf};
    return noErr;
}

OSErr LocationFromPosix(const std::string& path, Location& out)
{
    const std::string normal = NormalPath(path);
    Volume volume;
    std::string relative;
    char resolved[PATH_MAX];
    struct stat st;
    // A folder that is a volume root (perhaps through a link) names the volume itself.
    if (stat(normal.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && realpath(normal.c_str(), resolved) &&
        VolumeForPath(resolved, volume, relative) == noErr && relative.empty()) {
        out = Location{volume, "", ""};
        return noErr;
    }
    if (normal == "/")
        return nsvErr;
    const size_t slash = normal.find_last_of('/');
    const std::string parent = slash == 0 ? "/" : normal.substr(0, slash);
    const std::string leaf = normal.substr(slash + 1);
    // Only the parent is resolved. The leaf keeps its given name, so it may be missing, and a link
    // there stays a link for Inspect to judge.
    if (!realpath(parent.c_str(), resolved))
        return errno == ENOENT || errno == ENOTDIR ? OSErr(dirNFErr) : OSErrFromErrno(errno);
    if (OSErr err = VolumeForPath(resolved, volume, relative); err != noErr)
        return err;
    if (OSErr err = CheckComponent(leaf, relative.empty()); err != noErr)
        return err;
    out = Location{volume, relative, leaf};
    return noErr;
}

OSErr SpecFromLocation(const Location& location, FSSpec& spec)
{
    // Clears the unused bytes behind the name as well. If a later step fails, spec holds just
    // vRefNum.
    std::memset(&spec, 0, sizeof spec);
    spec.vRefNum = location.volume.vRefNum;
    if (location.IsVolumeRoot()) {
        spec.parID = fsRtParID;
        ToPascal(location.volume.macName, spec.name, sizeof spec.name);
        return noErr;
    }
    std::string macName;
    if (OSErr err = PosixLeafToMac(location.leaf, macName); err != noErr)
        return err;
    SInt32 parID = 0;  // FSSpec is packed: no reference to its field
    if (OSErr err = DirectoryIDForPath(location.volume, location.parent, parID); err != noErr)
        return err;
    spec.parID = parID;
    ToPascal(macName, spec.name, sizeof spec.name);
    return noErr;
}

OSErr Inspect(const Location& location, NodeKind& kind, struct stat* st)
{
    struct stat local;
    struct stat& info = st ? *st : local;
    const std::string path = location.Path();
    // Only ENOENT counts as missing; a path through something that is no folder (ENOTDIR) is an
    // error, and then kind is not set.
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) {
            kind = NodeKind::missing;
            return noErr;
        }
        return OSErrFromErrno(errno);
    }
    // info first describes the link itself; after the volume check stat overwrites it with the
    // target, so callers see the target's kind and inode.
    if (S_ISLNK(info.st_mode)) {
        if (OSErr err = CheckInside(location.volume, path); err != noErr)
            return err;
        if (stat(path.c_str(), &info) != 0)
            return afpAccessDenied;
    }
    kind = S_ISDIR(info.st_mode) ? NodeKind::directory : S_ISREG(info.st_mode) ? NodeKind::file : NodeKind::other;
    return noErr;
}

OSErr InspectExisting(const Location& location, NodeKind& kind, struct stat* st)
{
    if (OSErr err = Inspect(location, kind, st); err != noErr)
        return err;
    return kind == NodeKind::missing ? OSErr(fnfErr) : OSErr(noErr);
}

OSErr FolderIDOf(const Location& location, SInt32& dirID)
{
    return DirectoryIDForPath(location.volume, location.Relative(), dirID);
}

} // namespace platform::files
