/*
 * Turns an FSSpec into a POSIX path, also for an item that does not exist yet. The item is first
 * resolved directly; only when the File Manager reports it missing is the path put together from
 * its folder's path and its converted name. PathFromFSSpec hands the result on as a new CFString.
 */
#include "tools/loginitem/ItemPath.h"

#include "platform/cf/CFOwned.h"

#include <cstring>

namespace loginitem {

using platform::cf::Owned;

namespace {

OSErr RefPath(const FSSpec& spec, std::string& path)
{
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(&spec, &ref); err != noErr)
        return err;
    UInt8 buffer[kMaxItemPathBytes];
    if (OSErr err = FSRefMakePath(&ref, buffer, sizeof buffer); err != noErr)
        return err == paramErr ? OSErr(bdNamErr) : err;  // paramErr: the buffer is too small
    path = reinterpret_cast<const char*>(buffer);
    return noErr;
}

// The FSSpec's name (Mac Roman) in UTF-8, as the file system spells it.
bool LeafName(const FSSpec& item, std::string& leaf)
{
    Owned<CFStringRef> name(CFStringCreateWithPascalString(nullptr, item.name, kCFStringEncodingMacRoman));
    char buffer[256];
    // A name of 63 Mac Roman characters takes at most 189 bytes in UTF-8, so 256 are enough.
    if (!name || !CFStringGetCString(name.get(), buffer, sizeof buffer, kCFStringEncodingUTF8))
        return false;
    leaf = buffer;
    // A dot name or a slash would make the joined path lead elsewhere.
    return !leaf.empty() && leaf != "." && leaf != ".." && leaf.find('/') == std::string::npos;
}

} // namespace

OSErr FolderSpec(SInt16 vRefNum, SInt32 dirID, FSSpec& folder)
{
    // A length byte of 0: with an empty name the call describes the folder dirID itself.
    const unsigned char noName[1] = {0};
    return FSMakeFSSpec(vRefNum, dirID, noName, &folder);
}

OSErr ItemPosixPath(const FSSpec& item, std::string& path)
{
    OSErr err = RefPath(item, path);
    if (err != fnfErr)
        return err;
    // A missing item: its folder's path and its name.
    FSSpec folder;
    if (err = FolderSpec(item.vRefNum, item.parID, folder); err != noErr)
        return err;
    std::string folderPath, leaf;
    if (err = RefPath(folder, folderPath); err != noErr)
        return err;
    if (!LeafName(item, leaf))
        return bdNamErr;
    if (folderPath.empty() || folderPath.back() != '/')
        folderPath += '/';
    // The 1 is for the NUL: 500 + 11 + 1 = 512 still fits.
    if (folderPath.size() + leaf.size() + 1 > kMaxItemPathBytes)
        return bdNamErr;
    path = folderPath + leaf;
    return noErr;
}

CFStringRef PathFromFSSpec(const FSSpec* item)
{
    std::string path;
    if (!item || ItemPosixPath(*item, path) != noErr)
        return nullptr;
    return CFStringCreateWithCString(nullptr, path.c_str(), CFStringGetSystemEncoding());
}

} // namespace loginitem
