// Path helpers for URLs and bundles.

#include "platform/cf/MacPaths.h"

#include "platform/files/PosixBridge.h"

#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace platform::cf {
namespace {

// Cleans paths as text and maps Mac paths to places on this host. Components splits and folds a
// path, NormalizePath joins the parts again, and HostPath works on that clean form to decide
// whether a path moves below the local root. The two stat helpers at the end take host paths, so a
// Mac path goes through HostPath first.
std::vector<std::string> Components(const std::string& path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes size(), where the search finds nothing, yields an empty part and ends the
    // loop.
    while (i <= path.size()) {
        size_t slash = path.find('/', i);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(i, slash - i);
        // ".." at the top is dropped: "/../a/./b/../c" gives "a", "c".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = slash + 1;
    }
    return parts;
}

// The character after the prefix must be a slash, so "/Library2" is not inside "/Library". The
// folder must come without a trailing slash.
bool IsInside(const std::string& path, const std::string& folder)
{
    return path == folder || (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
                              path[folder.size()] == '/');
}

} // namespace

// Works on text alone, so symbolic links are not resolved. If the current directory can't be read,
// a relative path is taken from "/".
std::string NormalizePath(const std::string& path)
{
    std::string absolute = path;
    if (absolute.empty() || absolute[0] != '/') {
        char cwd[4096];
        absolute = std::string(getcwd(cwd, sizeof cwd) ? cwd : "/") + "/" + path;
    }
    std::string out;
    for (const std::string& part : Components(absolute))
        out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string HostPath(const std::string& path)
{
    std::string clean = NormalizePath(path);
    std::string root = NormalizePath(platform::files::LocalRoot());
    // IsInside can't handle "/" as a folder, so the root is tested by itself. Leaving paths inside
    // the root alone makes a second mapping harmless.
    if (root == "/" || IsInside(clean, root))
        return clean;
    static const char* const kDomainFolders[] = {"/Library", "/System", "/Applications"};
    // With the root "/r", "/Library/x" becomes "/r/Library/x".
    for (const char* folder : kDomainFolders)
        if (IsInside(clean, folder))
            return root + clean;
    return clean;
}

std::string LastComponent(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Both "/a" and a name without a slash answer "/".
std::string ParentPath(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

bool IsDirectory(const std::string& hostPath)
{
    struct stat info;
    // stat follows symbolic links, so a link to a directory counts; an item that can't be read
    // answers false.
    return stat(hostPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& hostPath)
{
    struct stat info;
    return stat(hostPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

} // namespace platform::cf
