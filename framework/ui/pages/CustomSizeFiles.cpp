/*
 * Moves custom output sizes between a purpose item and two files, one for print and one for
 * screen. FindCustomSizeFiles supplies the paths that loading and saving both take. Loading reads
 * each file, keeps the records that AcceptCustomSizeRecords passes and attaches an item for each
 * to the purpose; saving flattens the items back into records and splits them by pour type. Items
 * made by a load are remembered in sLoadedItems and refilled by the next one, so the list must be
 * matched against the registry before its pointers are used.
 */
#include "framework/ui/pages/CustomSizeFiles.h"

#include "framework/engine/DriverFolders.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/CustomSizeRecords.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "platform/core/MacErrors.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/MacFiles.h"
#include "platform/files/PosixBridge.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Far more than the files ever hold (20 records): a larger file is not one of ours.
constexpr size_t kLargestFile = 64 * 1024;

// Builds a Pascal string from both parts, cutting the word so that the total stays within 255
// bytes. The prefix is copied whole and must fit by itself. "Data_" and a two-byte word give a
// length byte of 7.
void PutName(Str255 outName, const char* inPrefix, const std::string& inWord)
{
    const size_t prefix = std::strlen(inPrefix);
    const size_t length = std::min<size_t>(prefix + inWord.size(), 255);
    outName[0] = UInt8(length);
    std::memcpy(outName + 1, inPrefix, prefix);
    std::memcpy(outName + 1 + prefix, inWord.data(), length - prefix);
}

OSErr FolderID(const FSSpec& inFolder, SInt32& outID)
{
    FSRef ref;
    FSCatalogInfo info{};
    OSErr err = FSpMakeFSRef(&inFolder, &ref);
    if (err == noErr)
        err = FSGetCatalogInfo(&ref, kFSCatInfoNodeID | kFSCatInfoNodeFlags, &info, nullptr, nullptr, nullptr);
    if (err != noErr)
        return err;
    // A plain file can bear the folder's name, and its node ID would be useless as a parent
    // directory, so it is refused as a missing directory.
    if (!(info.nodeFlags & kFSNodeIsDirectoryMask))
        return dirNFErr;
    outID = SInt32(info.nodeID);
    return noErr;
}

OSErr FilePath(SInt16 inVolume, SInt32 inFolder, const char* inPrefix, const std::string& inWord, std::string& outPath)
{
    Str255 name;
    PutName(name, inPrefix, inWord);
    FSSpec spec{};
    const OSErr err = FSMakeFSSpec(inVolume, inFolder, name, &spec);
    // fnfErr still leaves a usable spec for a file that does not exist yet, and the first save
    // needs that path.
    if (err != noErr && err != fnfErr)
        return err;
    return platform::files::PathFromSpec(spec, outPath);
}

// The items this loader made, one per custom id: the ids are twenty, so reloading never adds
// items to the registry, and an item a menu still points at stays alive.
std::vector<COutputSizeItem*> sLoadedItems;

// Whether the registry still holds the item (the items end together when a page goes).
bool IsRegistered(const COutputSizeItem* inItem)
{
    // The temporary container gathers the registered custom items, and inItem is compared by
    // address only. It is never dereferenced, so the pointer may belong to an item already
    // deleted.
    CSimItem registered;
    CSimItem::FindItemByCategory(kItemCustom, &registered);
    for (UInt32 i = 1; i <= registered.GetSubItemCount(); ++i)
        if ((*registered.GetSubItems())[ArrayIndexT(i)] == inItem)
            return true;
    return false;
}

// Finds the item an earlier load made for this id and refills it, or makes a new one. A refilled
// item changes for everyone who points at it.
COutputSizeItem* ItemFor(const SAdvItemDesc& inRecord)
{
    // Must run before the loop below, which calls GetItemID on each remembered pointer and would
    // otherwise read items that Release has deleted.
    std::erase_if(sLoadedItems, [](COutputSizeItem* item) { return !IsRegistered(item); });
    for (COutputSizeItem* item : sLoadedItems) {
        if (item->GetItemID() != inRecord.itemID)
            continue;
        item->SetItemName(inRecord.name);
        item->SetWidth(inRecord.value1.AsDouble());
        item->SetHeight(inRecord.value2.AsDouble());
        item->SetUnits(inRecord.value3.AsInteger());
        item->SetPourType(inRecord.pourType);
        // The display turn belongs to the size the item held before, so a reloaded size starts
        // unturned, as a new item does.
        item->ResetSwapWH();
        return item;
    }
    COutputSizeItem* item = MakeCustomSizeItem(inRecord);
    sLoadedItems.push_back(item);
    return item;
}

void AppendFile(CPurposeItem& ioPurpose, const std::string& inPath, UInt32 inPourType)
{
    std::vector<UInt8> bytes;
    if (platform::files::ReadWholeFile(inPath, bytes, kLargestFile) != noErr)
        return;
    for (const SAdvItemDesc& record :
         AcceptCustomSizeRecords(bytes.data(), bytes.size(), inPourType, ioPurpose.GetResolution()))
        ioPurpose.AddSubItem(ItemFor(record));
}

OSErr WriteKind(const std::vector<COutputSizeItem*>& inItems, UInt32 inPourType, const std::string& inPath)
{
    std::vector<UInt8> bytes;
    for (COutputSizeItem* item : inItems) {
        // The caller passes both kinds in one list; items of the other kind are left for the
        // second call with the other path.
        if (item->GetPourType() != inPourType)
            continue;
        SAdvItemDesc record;
        item->Flatten(&record);
        const size_t at = bytes.size();
        bytes.resize(at + kAdvItemDescSize);
        CopyAdvItemDescBytes(record, bytes.data() + at);
    }
    // Without records the file is removed rather than written empty, so deleted sizes do not
    // return at the next load.
    if (!bytes.empty())
        return platform::files::WriteFileAtomically(inPath, bytes);
    std::error_code error;
    // remove returns false without an error when there was no file, which counts as success; only
    // false together with an error is reported.
    if (!std::filesystem::remove(inPath, error) && error)
        return ioErr;
    return noErr;
}

}  // namespace

OSErr FindCustomSizeFiles(SCustomSizeFiles& outFiles)
{
    SInt16 volume = 0;
    SInt32 drivers = 0;
    OSErr err = kFindPrefDriverFolder(&volume, &drivers, false);
    if (err != noErr)
        return err;
    const std::string word = InterfaceLanguageWord();
    Str255 name;
    PutName(name, "Data_", word);
    FSSpec folder{};
    SInt32 folderID = 0;
    err = FSMakeFSSpec(volume, drivers, name, &folder);
    // Only a missing folder is created, which also yields its ID; an existing one has its ID
    // looked up, and other errors end the call.
    if (err == fnfErr)
        err = FSpDirCreate(&folder, smSystemScript, &folderID);
    else if (err == noErr)
        err = FolderID(folder, folderID);
    if (err != noErr)
        return err;
    // Both paths are gathered in a local, so outFiles is untouched unless the whole call succeeds.
    SCustomSizeFiles files;
    if ((err = FilePath(volume, folderID, "PCustomFile_", word, files.print)) != noErr ||
        (err = FilePath(volume, folderID, "SCustomFile_", word, files.screen)) != noErr)
        return err;
    outFiles = files;
    return noErr;
}

void LoadCustomSizes(CPurposeItem& ioPurpose, const SCustomSizeFiles& inFiles)
{
    // Counting down keeps a removal from shifting entries not yet visited, and a count of 0 skips
    // the loop, so the null sub-item array is not touched. The removed items stay in the registry,
    // where ItemFor can find and reuse them.
    for (UInt32 i = ioPurpose.GetSubItemCount(); i >= 1; --i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*ioPurpose.GetSubItems())[ArrayIndexT(i)]);
        if (size && size->IsCustomItem())
            ioPurpose.RemoveSubItem(size);
    }
    // A purpose with the either bit reads both files even if neither its print nor its screen bit
    // is set.
    const bool either = ioPurpose.EitherPurpose();
    if (ioPurpose.IsPrintItem() || either)
        AppendFile(ioPurpose, inFiles.print, kPourTypePrint);
    if (ioPurpose.IsScreenItem() || either)
        AppendFile(ioPurpose, inFiles.screen, kPourTypeScreen);
}

OSErr SaveCustomSizes(const CSimItem& inPurpose, const SCustomSizeFiles& inFiles)
{
    std::vector<COutputSizeItem*> custom;
    // The cap counts print and screen sizes together, in menu order, and sub-items that are not
    // custom sizes do not use it up.
    for (UInt32 i = 1; i <= inPurpose.GetSubItemCount() && custom.size() < kCustomSizesPerSave; ++i) {
        auto* size = dynamic_cast<COutputSizeItem*>((*inPurpose.GetSubItems())[ArrayIndexT(i)]);
        if (size && size->IsCustomItem())
            custom.push_back(size);
    }
    // Both kinds are written even when the first fails, so a print error does not cost the screen
    // sizes. If both fail, the print error is the one returned.
    const OSErr print = WriteKind(custom, kPourTypePrint, inFiles.print);
    const OSErr screen = WriteKind(custom, kPourTypeScreen, inFiles.screen);
    return print != noErr ? print : screen;
}
