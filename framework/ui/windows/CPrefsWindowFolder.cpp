// The temporary folder of the preferences window: its path shown in 'TmpF', the chooser behind
// 'TmpB' with its filter and event handling, and the default folder.
#include "framework/engine/DriverFolders.h"
#include "framework/engine/ShowMessage.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CPrefsWindow.h"
#include "framework/ui/windows/ItemPaths.h"
#include "platform/events/DescriptorTypes.h"
#include "platform/files/Folders.h"
#include "platform/files/MoreFiles.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UModalAlerts.h"

#include <cstring>

namespace {

constexpr SInt32 kVolumeRootID = 2;
constexpr SInt16 kFolderPathMargin = 14;

// The volume parameters of the volume; false when they cannot be read.
bool VolumeParams(SInt16 inVolume, GetVolParmsInfoBuffer& outParams)
{
    // Cleared first, so that fields a volume does not supply read as zero. The size goes in as the
    // room available.
    outParams = GetVolParmsInfoBuffer{};
    SInt32 size = SInt32(sizeof outParams);
    return HGetVolParms(nullptr, inVolume, &outParams, &size) == noErr;
}

// The 'fss ' item of a chooser's descriptor; false for any other kind.
bool ItemSpec(const AEDesc* inItem, FSSpec& outSpec)
{
    // The type is checked before copying, because only 'fss ' data has the layout of an FSSpec.
    if (!inItem || inItem->descriptorType != typeFSS)
        return false;
    return AEGetDescData(inItem, &outSpec, Size(sizeof outSpec)) == noErr;
}

} // namespace

void CPrefsWindow::LoadDefultPrefsFolder(FSSpec* outFolder)
{
    SInt16 volume = 0;
    SInt32 folder = 0;
    // On failure outFolder stays as the caller set it. DrowFullPathName relies on this: it passes
    // in a cleared FSSpec and takes an empty name to mean there is no default.
    if (kFindPrefDriverFolder(&volume, &folder, false) != noErr || !outFolder)
        return;
    // Given a zero-length name, FSMakeFSSpec describes the directory itself: the result holds the
    // folder's parent ID and the folder's own name.
    const unsigned char folderItself[1] = {0};
    FSSpec made{};
    if (FSMakeFSSpec(volume, folder, folderItself, &made) == noErr)
        *outFolder = made;
}

void CPrefsWindow::DrowFullPathName(FSSpec inFolder)
{
    // When the given folder can be shown, mTempFolder is left alone; storing it is the caller's
    // job.
    if (itempaths::ShowPath(this, kFolderPath, inFolder, kFolderPathMargin, kPathTextTraits))
        return;
    FSSpec fallback{};
    LoadDefultPrefsFolder(&fallback);
    FSSpec made{};
    // Made again from its parts to make sure the folder exists: FSMakeFSSpec returns an error for
    // a missing item, and then the path and mTempFolder stay as they are.
    if (fallback.name[0] == 0 || FSMakeFSSpec(fallback.vRefNum, fallback.parID, fallback.name, &made) != noErr)
        return;
    // The default becomes the current folder only once its path has been shown, so the display and
    // mTempFolder agree.
    if (itempaths::ShowPath(this, kFolderPath, made, kFolderPathMargin, kPathTextTraits))
        mTempFolder = made;
}

void CPrefsWindow::OnTempFileSaveButton()
{
    NavDialogOptions options{};
    NavGetDefaultDialogOptions(&options);
    options.windowTitle[0] = 0;
    // With this flag off, the chooser opens inside the starting folder instead of selecting it in
    // its parent.
    options.dialogOptionFlags &= ~kNavSelectDefaultLocation;

    // Stays typeNull when there is no starting folder; the chooser then gets a null pointer and
    // picks its own location.
    AEDesc location{typeNull, nullptr};
    FSSpec start{};
    if (itempaths::DefaultChooserLocation(mTempFolder, start))
        AECreateDesc(typeFSS, &start, Size(sizeof start), &location);

    NavReplyRecord reply{};
    OSErr err = noErr;
    {
        // The windows are deactivated only for this block, so they are active again before any
        // alert or exception below.
        StDesktopDeactivator deactivated;
        err = NavChooseFolder(location.descriptorType == typeNull ? nullptr : &location, &reply, &options,
                              NewNavEventUPP(NavEventProc), NewNavObjectFilterUPP(TempFileFilter), this);
    }
    AEDisposeDesc(&location);
    // Cancelling is a normal outcome and ends quietly below; other errors are thrown, after the
    // location has been released.
    if (err != noErr && err != userCanceledErr)
        Throw_(err);
    if (err != noErr || !reply.validRecord) {
        NavDisposeReply(&reply);
        return;
    }
    FSSpec chosen{};
    AEKeyword keyword = 0;
    AEDesc item{typeNull, nullptr};
    // Only the first selected item is used, coerced to 'fss '. The item starts as a null
    // descriptor, so it can be disposed even if the call fails.
    const bool got = AEGetNthDesc(&reply.selection, 1, typeFSS, &keyword, &item) == noErr && ItemSpec(&item, chosen);
    AEDisposeDesc(&item);
    NavDisposeReply(&reply);
    if (!got)
        return;

    // The reply names the folder as its own directory: made into the folder within its parent.
    FSSpec folder = chosen;
    Str255 name{};
    SInt32 parent = 0;
    // Both parts must be found, or the choice stays as it came. For a folder "Scans" the copy
    // takes 6 bytes, the length byte and 5 characters; the volume is kept.
    if (kGetCommonFloderName(chosen, name) == noErr && kGetCommonFloderID(chosen, parent) == noErr) {
        std::memcpy(folder.name, name, size_t(name[0]) + 1);
        folder.parID = parent;
    }
    err = CheckFolderAccess(folder);
    // mTempFolder changes only after the access test succeeds; a refused folder leaves the earlier
    // choice and its path in place.
    if (err == noErr) {
        mTempFolder = folder;
        DrowFullPathName(folder);
    } else {
        ShowMessage(err == dirFulErr || err == dskFulErr ? kFolderFullAlert : kFolderUnusableAlert);
    }
}

Boolean CPrefsWindow::TempFileFilter(AEDesc* inItem, void* inInfo, void*, NavFilterModes inMode)
{
    // False removes an item from the chooser. Only the browser list, favorites and recents are
    // filtered; items asked about in other modes pass.
    if (inMode != kNavFilteringBrowserList && inMode != kNavFilteringFavorites && inMode != kNavFilteringRecents)
        return true;
    const auto* info = static_cast<const NavFileOrFolderInfo*>(inInfo);
    FSSpec spec{};
    // Files and items that are not 'fss ' pass, as the tests below need a folder's catalog data.
    if (!info || !info->isFolder || !ItemSpec(inItem, spec))
        return true;

    // Finder flags of the folder: the top bit hides it.
    CInfoPBRec catalog{};
    if (GetCatInfoNoName(spec.vRefNum, spec.parID, spec.name, &catalog) == noErr &&
        (catalog.dirInfo.ioDrUsrWds.frFlags & 0x8000) != 0)
        return false;
    GetVolParmsInfoBuffer volume{};
    // If the parameters cannot be read, the tests that depend on them are skipped and the item is
    // not refused on their account.
    const bool haveVolume = VolumeParams(spec.vRefNum, volume);
    if (haveVolume && volIsNetworkVolume(&volume))
        return false;
    // These tests concern whole disks, while the network test above applies to any folder. If the
    // catalog call failed, the cleared record gives ID 0 here, not 2, and the item passes.
    if (catalog.dirInfo.ioDrDirID == kVolumeRootID) {
        if (haveVolume && (volIsEjectable(&volume) || !info->fileAndFolder.folderInfo.writeable))
            return false;
        if (info->fileAndFolder.folderInfo.mounted == 1)
            return false;
    }
    return true;
}

void CPrefsWindow::NavEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr inParams, void*)
{
    if (!inParams)
        return;
    if (inSelector == kNavCBEvent) {
        // The driver's windows are drawn again behind the chooser.
        if (EventRecord* event = inParams->eventData.eventDataParms.event) {
            // An exception must not travel through Navigation Services, which called this
            // function; a failed redraw is dropped and the chooser goes on.
            try {
                UModalAlerts::ProcessModalEvent(*event);
            } catch (...) {
            }
        }
        return;
    }
    if (inSelector != kNavCBOpenSelection)
        return;
    AEDescList selection{typeNull, nullptr};
    // The chooser fills in a list that belongs to the caller, hence the dispose at the end.
    if (NavCustomControl(inParams->context, kNavCtlGetSelection, &selection) != noErr)
        return;
    AEKeyword keyword = 0;
    AEDesc item{typeNull, nullptr};
    FSSpec spec{};
    if (AEGetNthDesc(&selection, 1, typeFSS, &keyword, &item) == noErr && ItemSpec(&item, spec)) {
        GetVolParmsInfoBuffer volume{};
        if (VolumeParams(spec.vRefNum, volume)) {
            // The filter hides only the root of an ejectable disk. A folder deeper inside can
            // still be selected, so the choose action is turned off for it here and back on for
            // other volumes.
            NavActionState state = volIsEjectable(&volume) ? kNavDontChooseState : kNavNormalState;
            NavCustomControl(inParams->context, kNavCtlSetActionState, &state);
        }
    }
    // Reached whether or not an item was found; both descriptors are released once each.
    AEDisposeDesc(&item);
    AEDisposeDesc(&selection);
}
