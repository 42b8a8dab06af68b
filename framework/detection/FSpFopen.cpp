/*
 * Turns a volume, folder and name triple into a POSIX path and opens it. The folder is resolved by
 * itself and the checked name appended, so a mode that creates files also works for a name not yet
 * on disk.
 */
#include "framework/detection/FSpFopen.h"

#include "platform/files/MacNames.h"

#include <algorithm>
#include <string>

namespace caps {

namespace {

constexpr UInt32 kFolderPathBytes = 512;

bool IsSingleName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL in the set; without it the literal would end after the
    // colon.
    return name.find_first_of(std::string("/:\0", 3)) == std::string::npos;
}

} // namespace

std::FILE* FSp_fopen(const FSSpec* file, const char* mode)
{
    if (!file || !mode)
        return nullptr;
    FSSpec folder{};
    const unsigned char noName[1] = {0};
    // An empty name makes the spec stand for the folder parID itself.
    if (FSMakeFSSpec(file->vRefNum, file->parID, noName, &folder) != noErr)
        return nullptr;
    FSRef folderRef{};
    if (FSpMakeFSRef(&folder, &folderRef) != noErr)
        return nullptr;
    UInt8 folderPath[kFolderPathBytes];
    if (FSRefMakePath(&folderRef, folderPath, kFolderPathBytes) != noErr)
        return nullptr;

    // FSSpec names are Mac Roman, the disk's names UTF-8.
    const size_t length = std::min<size_t>(file->name[0], sizeof file->name - 1);
    const std::string macName(reinterpret_cast<const char*>(file->name + 1), length);
    if (!IsSingleName(macName))
        return nullptr;
    const std::string path = std::string(reinterpret_cast<const char*>(folderPath)) + "/" +
                             platform::files::MacRomanToUtf8(macName);
    return std::fopen(path.c_str(), mode);
}

} // namespace caps
