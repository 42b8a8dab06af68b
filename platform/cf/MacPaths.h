// Where the POSIX paths of URLs live on this host. The driver names some items by their fixed
// Mac paths ("/Library/Image Capture/TWAIN Data Sources/..."); those belong to the root the
// Folder Manager maps the local and system domains onto.
#pragma once

#include <string>

namespace platform::cf {

// Lexically cleaned absolute path: no empty or "." components, ".." folded, no trailing slash.
// A relative path is taken against the current directory.
std::string NormalizePath(const std::string& path);
// The host path of a Mac path: paths below /Library, /System or /Applications move under the
// local root (when the root is not "/" and the path is not inside the root already); every
// other path is its own host path.
std::string HostPath(const std::string& path);
// The last component and everything before it.
std::string LastComponent(const std::string& path);
std::string ParentPath(const std::string& path);
bool IsDirectory(const std::string& hostPath);
bool IsRegularFile(const std::string& hostPath);

} // namespace platform::cf
