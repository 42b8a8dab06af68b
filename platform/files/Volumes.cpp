/*
 * Maps paths, names and numbers to volumes. MountedVolumes builds its list afresh from LocalRoot
 * and UserHome, and the lookups search that list, so no state is shared between calls. Volume
 * roots go through CanonicalPath while IsUnder compares plain text, so a path given to
 * VolumeForPath has to be in the same canonical form to match.
 */
#include "platform/files/Volumes.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include "platform/core/MacErrors.h"
#include "platform/files/MacNames.h"
#include "platform/files/PosixBridge.h"

#ifndef VELMORA_STAGE_ROOT
// Used by LocalRoot when CARBON_ROOT is unset or empty; a build can define its own value.
#define VELMORA_STAGE_ROOT "/"
#endif

namespace platform::files {

std::string NormalPath(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[PATH_MAX];
        std::string base = getcwd(cwd, sizeof cwd) ? cwd : "/";
        absolute = base + "/" + absolute;
    }
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < absolute.size()) {
        size_t j = absolute.find('/', i);
        if (j == std::string::npos)
            j = absolute.size();
        std::string part = absolute.substr(i, j - i);
        // At the top there is nothing to pop, so "/../a" gives "/a". "/a/./b//../c" gives "/a/c".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string CanonicalPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // realpath also follows symbolic links. The fallback works on the text alone and leaves links
    // in place.
    if (realpath(path.c_str(), resolved))
        return resolved;
    return NormalPath(path);
}

std::string JoinPath(const std::string& base, const std::string& relative)
{
    if (relative.empty())
        return base;
    if (base == "/")
        return "/" + relative;
    return base + "/" + relative;
}

std::string LocalRoot()
{
    const char* root = std::getenv("CARBON_ROOT");
    return CanonicalPath(root && *root ? root : VELMORA_STAGE_ROOT);
}

std::string UserHome()
{
    if (const char* home = std::getenv("CARBON_HOME"); home && *home)
        return CanonicalPath(home);
    std::string login;
    passwd entry{};
    passwd* found = nullptr;
    char buffer[1024];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_name)
        login = found->pw_name;
    else if (const char* user = std::getenv("USER"))
        login = user;
    // The login becomes a path component under Users, so a name that CheckComponent refuses is
    // replaced before the path is built.
    if (CheckComponent(login, false) != noErr)
        login = "user";
    return CanonicalPath(JoinPath(LocalRoot(), "Users/" + login));
}

namespace {

bool IsUnder(const std::string& path, const std::string& root, std::string& relative)
{
    if (path == root) {
        relative.clear();
        return true;
    }
    // The closing slash keeps /data from claiming /database. Root "/" already ends in one, and a
    // second would match no normal path.
    const std::string prefix = root == "/" ? "/" : root + "/";
    if (path.compare(0, prefix.size(), prefix) != 0)
        return false;
    relative = path.substr(prefix.size());
    return true;
}

} // namespace

std::vector<Volume> MountedVolumes()
{
    std::vector<Volume> volumes;
    const std::string root = LocalRoot();
    volumes.push_back({kRootVRefNum, root, kRootVolumeName});
    const std::string home = UserHome();
    std::string ignored;
    if (!IsUnder(home, root, ignored)) {
        std::string leaf = home.substr(home.find_last_of('/') + 1);
        std::string macName;
        // The leaf is empty when the home is "/". That, a leaf with no Mac form, or a name over 27
        // bytes falls back to "Home".
        if (leaf.empty() || PosixLeafToMac(leaf, macName) != noErr || macName.size() > 27)
            macName = "Home";
        volumes.push_back({kHomeVRefNum, home, macName});
    }
    return volumes;
}

OSErr FindVolume(SInt16 vRefNum, Volume& volume)
{
    if (vRefNum == 0)
        vRefNum = kRootVRefNum;
    for (const auto& candidate : MountedVolumes())
        if (candidate.vRefNum == vRefNum) {
            volume = candidate;
            return noErr;
        }
    return nsvErr;
}

OSErr FindVolumeByNameOrNumber(const unsigned char* volName, SInt16 vRefNum, Volume& volume)
{
    if (!volName || !volName[0])
        return FindVolume(vRefNum, volume);
    std::string wanted = FromPascal(volName);
    // The length byte was checked above, so wanted has a last character to look at.
    if (wanted.back() == ':')
        wanted.pop_back();
    // Sizes are compared first because strncasecmp sees just wanted.size() characters and would
    // accept "Mac" for "Macintosh HD".
    for (const auto& candidate : MountedVolumes())
        if (candidate.macName.size() == wanted.size() &&
            strncasecmp(candidate.macName.c_str(), wanted.c_str(), wanted.size()) == 0) {
            volume = candidate;
            return noErr;
        }
    return nsvErr;
}

OSErr VolumeForPath(const std::string& path, Volume& volume, std::string& relative)
{
    // The home may lie inside the root only when it is not a volume of its own, so at most one
    // volume matches; prefer the longest root all the same.
    size_t best = 0;
    bool found = false;
    for (const auto& candidate : MountedVolumes()) {
        std::string rel;
        // Without the found test, best would have to start below every possible root length for a
        // first match to count.
        if (IsUnder(path, candidate.root, rel) && (!found || candidate.root.size() > best)) {
            volume = candidate;
            relative = rel;
            best = candidate.root.size();
            found = true;
        }
    }
    return found ? OSErr(noErr) : OSErr(nsvErr);
}

} // namespace platform::files
