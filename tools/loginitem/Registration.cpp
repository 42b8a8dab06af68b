/*
 * Walks the shared-libraries folder one item at a time and hands those whose name fits to
 * RegisterItem, which checks them and then edits two login-item lists. The folder's own trust is
 * judged once, before the walk, and goes along with each fitting item. A failure on one item is
 * written to the error stream and turns the exit status to 1, but the walk goes on. Only a folder
 * that cannot be found or named ends the run early.
 */
#include "tools/loginitem/Registration.h"

#include "platform/files/Folders.h"
#include "platform/files/MoreFiles.h"
#include "tools/loginitem/ItemPath.h"
#include "tools/loginitem/ItemTrust.h"
#include "tools/loginitem/LoginItems.h"
#include "tools/loginitem/MonitorAppName.h"

#include <string>

namespace loginitem {

namespace {

constexpr const char* kTool = "Hollin: ";

// How many items the folder held when the listing started: an error before the listing passes
// them is an item that could not be read, not the end of the folder.
SInt16 ItemCount(SInt16 vRefNum, SInt32 dirID)
{
    CInfoPBRec pb{};
    pb.dirInfo.ioVRefNum = vRefNum;
    pb.dirInfo.ioDrDirID = dirID;
    // An index of -1 asks about the folder given by ioDrDirID itself, not about an item in it.
    pb.dirInfo.ioFDirIndex = -1;
    if (PBGetCatInfoSync(&pb) != noErr)
        return 0;
    // The field is unsigned and is capped before the cast: 40000 would otherwise turn into -25536,
    // and an error at any index would look like the end of the folder.
    return pb.dirInfo.ioDrNmFls > 0x7FFF ? SInt16(0x7FFF) : SInt16(pb.dirInfo.ioDrNmFls);
}

bool Report(std::ostream& errors, const std::string& path, const char* what, LoginItemsResult result)
{
    if (result == LoginItemsResult::done)
        return true;
    errors << kTool << "could not " << what << " " << path << ": " << Describe(result) << "\n";
    return false;
}

bool RegisterItem(const FSSpec& item, const std::string& folderPath, ItemTrust folderTrust, std::ostream& errors)
{
    std::string path;
    if (OSErr err = ItemPosixPath(item, path); err != noErr) {
        errors << kTool << "an item of " << folderPath << " has no usable path (error " << err << ")\n";
        return false;
    }
    // Whoever can write to the folder can swap the item, whatever the item's own mode, so the
    // folder's verdict comes first.
    if (folderTrust != ItemTrust::trusted) {
        errors << kTool << "refused " << path << ": its folder " << folderPath << ": " << Describe(folderTrust)
               << "\n";
        return false;
    }
    if (ItemTrust trust = CheckItemTrust(path); trust != ItemTrust::trusted) {
        errors << kTool << "refused " << path << ": " << Describe(trust) << "\n";
        return false;
    }
    // Both calls run before their results are joined, so a failed removal does not keep the
    // all-users entry from being added.
    const bool removed = Report(errors, path, "remove the current user's login item",
                                SetLoginPreferences(&item, true, false, kCFPreferencesCurrentUser, kCFPreferencesAnyHost));
    const bool added = Report(errors, path, "add the all-users login item",
                              SetLoginPreferences(&item, true, true, kCFPreferencesAnyUser, kCFPreferencesCurrentHost));
    return removed && added;
}

} // namespace

int RegisterMonitorApplications(std::ostream& errors)
{
    SInt16 vRefNum = 0;
    SInt32 dirID = 0;
    if (OSErr err = FindFolder(kLocalDomain, kSharedLibrariesFolderType, kCreateFolder, &vRefNum, &dirID);
        err != noErr) {
        errors << kTool << "no shared libraries folder in the local domain (error " << err << ")\n";
        return 1;
    }
    FSSpec folder;
    std::string folderPath;
    OSErr err = FolderSpec(vRefNum, dirID, folder);
    if (err == noErr)
        err = ItemPosixPath(folder, folderPath);
    if (err != noErr) {
        errors << kTool << "the shared libraries folder cannot be named (error " << err << ")\n";
        return 1;
    }
    const ItemTrust folderTrust = CheckItemTrust(folderPath);
    const SInt16 count = ItemCount(vRefNum, dirID);

    bool allRegistered = true;
    SInt16 index = 1;
    while (index > 0) {
        // GetDirItems moves index on, so the position asked for is kept for the message and the
        // end test.
        const SInt16 at = index;
        FSSpec item;
        SInt16 found = 0;
        err = GetDirItems(folder.vRefNum, folder.parID, folder.name, true, true, &item, 1, &found, &index);
        if (err != noErr) {
            // With two items, an error at 1 is reported and stepped over, item 2 is still read,
            // and the error at 3 ends the walk.
            if (at > count)
                break;  // past the last item
            errors << kTool << "item " << at << " of " << folderPath << " could not be read (error " << err
                   << ")\n";
            allRegistered = false;
            index = SInt16(at + 1);
            continue;
        }
        // RegisterItem stands left of the && so that it still runs after an earlier item has
        // failed.
        if (FitsMonitorAppName(item.name))
            allRegistered = RegisterItem(item, folderPath, folderTrust, errors) && allRegistered;
    }
    return allRegistered ? 0 : 1;
}

} // namespace loginitem
