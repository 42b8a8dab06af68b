// CFURL: file URLs over absolute POSIX paths.

#include "platform/cf/CFInternal.h"
#include "platform/cf/MacPaths.h"

#include <cstdio>
#include <cstring>

using platform::cf::Cast;

namespace {

// Builds file URLs from paths, URL strings and File Manager references, and takes them apart
// again. The calls that produce a new URL end in MakeURL, so a stored path is absolute, lexically
// clean and free of zero bytes, and the accessors rely on that. A separate flag records whether
// the URL names a directory, because the clean path has lost its trailing slash. Arguments pass
// through a checked cast first, and a failed cast makes the call answer null or false. The string
// form is built on first request and kept in the URL.
__CFURL* URLOf(CFTypeRef ref) { return Cast<__CFURL>(ref); }

// A zero byte is refused because C path calls would stop at it and name another item. The new
// object carries one reference, which belongs to the caller.
CFURLRef MakeURL(const std::string& path, bool isDirectory)
{
    if (path.find('\0') != std::string::npos)
        return nullptr;
    return new __CFURL(platform::cf::NormalizePath(path), isDirectory || path == "/");
}

// Works on bytes, not characters: a space becomes %20 and a two-byte UTF-8 letter becomes two
// escapes. '%' is not in the kept set, so it turns into %25 and PercentDecode restores the same
// path.
std::string PercentEncode(const std::string& path)
{
    static const char* const kSafe = "-._~/!$&'()*+,;=:@";
    std::string out;
    // Exactly '%', two digits and the terminating zero.
    char hex[4];
    // The unsigned type matters: a negative char would be widened and print as more than two hex
    // digits.
    for (unsigned char c : path) {
        // strchr also finds the terminator, so a zero byte would count as kept; MakeURL has
        // already refused such paths.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr(kSafe, c)) {
            out.push_back(char(c));
        } else {
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

bool PercentDecode(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // Both digits must exist: in "a%20" the escape starts at 1 and 1 + 2 = 3 is still below
        // the size 4.
        if (i + 2 >= text.size())
            return false;
        unsigned value;
        if (std::sscanf(text.substr(i + 1, 2).c_str(), "%2x", &value) != 1)
            return false;
        out.push_back(char(value));
        // With the loop's own increment this moves past the three characters of the escape.
        i += 2;
    }
    return true;
}

} // namespace

// Drops the reference that CFURLGetString stored.
__CFURL::~__CFURL() { CFRelease(m_string.load()); }

// The cast is unchecked, so the caller must pass another URL.
bool __CFURL::equals(const Object& other) const
{
    const auto& o = static_cast<const __CFURL&>(other);
    return m_path == o.m_path && m_isDirectory == o.m_isDirectory;
}

// Leaves out the directory flag. Equal URLs still hash alike, and two that differ in the flag
// alone merely share a hash value.
CFHashCode __CFURL::hash() const { return std::hash<std::string>()(m_path); }

std::string __CFURL::describe() const
{
    std::string text = "file://" + PercentEncode(m_path);
    if (m_isDirectory && m_path != "/")
        text += "/";
    return text;
}

CFTypeID CFURLGetTypeID() { return platform::cf::kURLTypeID; }

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                       Boolean isDirectory)
{
    // An empty path is refused here because NormalizePath would turn it into the current
    // directory.
    if (!Cast<__CFString>(filePath) || pathStyle != kCFURLPOSIXPathStyle || CFStringGetLength(filePath) == 0)
        return nullptr;
    return MakeURL(platform::cf::ToUTF8(filePath), isDirectory);
}

CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                 Boolean isDirectory)
{
    if (!buffer || bufLen <= 0)
        return nullptr;
    // The length comes from the caller, so the buffer needs no terminating zero.
    std::string path(reinterpret_cast<const char*>(buffer), size_t(bufLen));
    return MakeURL(path, isDirectory);
}

CFURLRef CFURLCreateWithString(CFAllocatorRef, CFStringRef urlString, CFURLRef baseURL)
{
    std::string text = platform::cf::ToUTF8(urlString);
    if (text.empty())
        return nullptr;
    std::string path;
    if (text.compare(0, 5, "file:") == 0) {
        std::string rest = text.substr(5);
        // Tested before the bare "//", which would match as well and leave "localhost" in front of
        // the path.
        if (rest.compare(0, 11, "//localhost") == 0)
            rest = rest.substr(11);
        else if (rest.compare(0, 2, "//") == 0)
            rest = rest.substr(2);
        if (rest.empty() || rest[0] != '/' || !PercentDecode(rest, path))
            return nullptr;
    } else if (text.find(':') == std::string::npos && URLOf(baseURL)) {
        std::string relative;
        if (!PercentDecode(text, relative))
            return nullptr;
        const __CFURL* base = URLOf(baseURL);
        // A file base gives way to its parent: "c" against the file "/a/b" is "/a/c", against the
        // directory "/a/b" it is "/a/b/c". MakeURL folds any ".." afterwards. The text was not
        // empty, so relative[0] exists.
        path = relative[0] == '/' ? relative
                                  : (base->m_isDirectory ? base->m_path : platform::cf::ParentPath(base->m_path)) +
                                        "/" + relative;
    } else {
        return nullptr;
    }
    // The trailing slash is read from the original text, since normalizing removes it from the
    // path.
    return MakeURL(path, text.back() == '/');
}

CFURLRef CFURLCreateCopyAppendingPathComponent(CFAllocatorRef, CFURLRef url, CFStringRef pathComponent,
                                               Boolean isDirectory)
{
    __CFURL* u = URLOf(url);
    if (!u || !Cast<__CFString>(pathComponent))
        return nullptr;
    // For the root this yields a double slash, which normalizing collapses.
    return MakeURL(u->m_path + "/" + platform::cf::ToUTF8(pathComponent), isDirectory);
}

CFURLRef CFURLCreateCopyDeletingLastPathComponent(CFAllocatorRef, CFURLRef url)
{
    __CFURL* u = URLOf(url);
    // The parent of the root is the root itself, so repeated calls stay there.
    return u ? MakeURL(platform::cf::ParentPath(u->m_path), true) : nullptr;
}

// A slash in the extension would add a path component, and the root has no name to extend. The
// stored path has no trailing slash, so the dot lands on the last name: "/a/b" and "txt" give
// "/a/b.txt".
CFURLRef CFURLCreateCopyAppendingPathExtension(CFAllocatorRef, CFURLRef url, CFStringRef extension)
{
    __CFURL* u = URLOf(url);
    std::string ext = platform::cf::ToUTF8(extension);
    if (!u || ext.empty() || ext.find('/') != std::string::npos || u->m_path == "/")
        return nullptr;
    return MakeURL(u->m_path + "." + ext, u->m_isDirectory);
}

CFURLRef CFURLCreateCopyDeletingPathExtension(CFAllocatorRef, CFURLRef url)
{
    __CFURL* u = URLOf(url);
    if (!u)
        return nullptr;
    // Only the last name is searched, so a dot in a folder name does not count.
    std::string leaf = platform::cf::LastComponent(u->m_path);
    size_t dot = leaf.find_last_of('.');
    // A name such as ".profile" has no extension. The same object is returned with one more
    // reference, so the caller releases it like a new one.
    if (dot == std::string::npos || dot == 0)
        return static_cast<CFURLRef>(CFRetain(u));
    // For "/a/x.tar.gz" the name has 8 characters and its last dot is at 5, so 3 are cut and
    // "/a/x.tar" remains.
    return MakeURL(u->m_path.substr(0, u->m_path.size() - (leaf.size() - dot)), u->m_isDirectory);
}

// Stored paths are absolute already, so a further reference to the same URL is enough.
CFURLRef CFURLCopyAbsoluteURL(CFURLRef relativeURL)
{
    __CFURL* u = URLOf(relativeURL);
    return u ? static_cast<CFURLRef>(CFRetain(u)) : nullptr;
}

CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle)
{
    __CFURL* u = URLOf(url);
    if (!u || pathStyle != kCFURLPOSIXPathStyle)
        return nullptr;
    return platform::cf::MakeString(u->m_path);
}

// Fills the cache without a lock. Two threads may both build the string; one exchange succeeds,
// and the loser releases its copy and returns the winner's, which the failed exchange wrote into
// made. The URL owns the result, so callers must not release it.
CFStringRef CFURLGetString(CFURLRef url)
{
    __CFURL* u = URLOf(url);
    if (!u)
        return nullptr;
    CFStringRef made = u->m_string.load();
    if (made)
        return made;
    CFStringRef fresh = platform::cf::MakeString(u->describe());
    if (!u->m_string.compare_exchange_strong(made, fresh)) {
        CFRelease(fresh);
        return made;
    }
    return fresh;
}

CFStringRef CFURLCopyLastPathComponent(CFURLRef url)
{
    __CFURL* u = URLOf(url);
    if (!u)
        return nullptr;
    // The last component of "/" would be empty, so the root answers its own path.
    return platform::cf::MakeString(u->m_path == "/" ? "/" : platform::cf::LastComponent(u->m_path));
}

CFStringRef CFURLCopyPathExtension(CFURLRef url)
{
    __CFURL* u = URLOf(url);
    if (!u)
        return nullptr;
    std::string leaf = platform::cf::LastComponent(u->m_path);
    size_t dot = leaf.find_last_of('.');
    // Neither ".profile" nor "name." has an extension; "photo.jpeg" gives "jpeg".
    if (dot == std::string::npos || dot == 0 || dot + 1 == leaf.size())
        return nullptr;
    return platform::cf::MakeString(leaf.substr(dot + 1));
}

// Reports the flag given at creation; the disk is not consulted.
Boolean CFURLHasDirectoryPath(CFURLRef url)
{
    __CFURL* u = URLOf(url);
    return u && u->m_isDirectory;
}

Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
{
    __CFURL* u = URLOf(url);
    // One extra byte is for the terminating zero: "/tmp" needs a buffer of 5.
    if (!u || !buffer || maxBufLen <= 0 || CFIndex(u->m_path.size()) + 1 > maxBufLen)
        return false;
    std::memcpy(buffer, u->m_path.c_str(), u->m_path.size() + 1);
    return true;
}

Boolean CFURLGetFSRef(CFURLRef url, FSRef* fsRef)
{
    __CFURL* u = URLOf(url);
    if (!u || !fsRef)
        return false;
    // The File Manager needs the place on this host, so paths under the Mac domain folders are
    // moved below the local root first.
    std::string host = platform::cf::HostPath(u->m_path);
    return FSPathMakeRef(reinterpret_cast<const UInt8*>(host.c_str()), fsRef, nullptr) == noErr;
}

CFURLRef CFURLCreateFromFSRef(CFAllocatorRef, const FSRef* fsRef)
{
    if (!fsRef)
        return nullptr;
    UInt8 path[4096];
    if (FSRefMakePath(fsRef, path, sizeof path) != noErr)
        return nullptr;
    std::string text(reinterpret_cast<const char*>(path));
    // The path is kept as the File Manager gave it, with no mapping back to a Mac path. The
    // directory flag comes from the disk here.
    return MakeURL(text, platform::cf::IsDirectory(text));
}
