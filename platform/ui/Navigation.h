// Navigation Services, headless: the save, open and choose-folder dialogs take their answers
// from a script (navtest). Each dialog is a real movable-modal window while it runs; the event
// callback sees the start, idle events, popup choices, the accept or cancel and the end; the
// object filter sees every listed item as an 'fss ' descriptor with its folder flag and Finder
// information; replies carry the chosen items as 'fss ' descriptors.
#pragma once

#include "platform/files/MacFiles.h"
#include "platform/cf/CFBase.h"
#include "platform/process/AppleEvents.h"
#include "platform/ui/Menus.h"

#include <string>
#include <vector>

using NavDialogOptionFlags = UInt32;
using NavEventCallbackMessage = SInt32;
using NavCustomControlMessage = SInt32;
using NavFilterModes = SInt16;
using NavUserAction = UInt32;
using NavActionState = UInt32;
using NavTranslationOptions = UInt32;
using NavReplyRecordVersion = UInt16;
struct __NavDialog;
using NavContext = __NavDialog*;
using NavDialogRef = NavContext;

enum : NavDialogOptionFlags {
    kNavDefaultNavDlogOptions = 0x000000E4, kNavNoTypePopup = 0x00000001, kNavDontAutoTranslate = 0x00000002,
    kNavDontAddTranslateItems = 0x00000004, kNavAllFilesInPopup = 0x00000010, kNavAllowStationery = 0x00000020,
    kNavAllowPreviews = 0x00000040, kNavAllowMultipleFiles = 0x00000080, kNavAllowInvisibleFiles = 0x00000100,
    kNavDontResolveAliases = 0x00000200, kNavSelectDefaultLocation = 0x00000400,
    kNavSelectAllReadableItem = 0x00000800, kNavSupportPackages = 0x00001000,
    kNavAllowOpenPackages = 0x00002000, kNavDontAddRecents = 0x00004000, kNavDontUseCustomFrame = 0x00008000,
    kNavDontConfirmReplacement = 0x00010000,
};
enum : NavEventCallbackMessage {
    kNavCBEvent = 0, kNavCBCustomize = 1, kNavCBStart = 2, kNavCBTerminate = 3, kNavCBAdjustRect = 4,
    kNavCBNewLocation = 5, kNavCBShowDesktop = 6, kNavCBSelectEntry = 7, kNavCBPopupMenuSelect = 8,
    kNavCBAccept = 9, kNavCBCancel = 10, kNavCBAdjustPreview = 11, kNavCBUserAction = 12,
    kNavCBOpenSelection = SInt32(0x80000000),
};
enum : NavCustomControlMessage {
    kNavCtlShowDesktop = 0, kNavCtlSortBy = 1, kNavCtlSortOrder = 2, kNavCtlScrollHome = 3,
    kNavCtlScrollEnd = 4, kNavCtlPageUp = 5, kNavCtlPageDown = 6, kNavCtlGetLocation = 7,
    kNavCtlSetLocation = 8, kNavCtlGetSelection = 9, kNavCtlSetSelection = 10, kNavCtlShowSelection = 11,
    kNavCtlOpenSelection = 12, kNavCtlEjectVolume = 13, kNavCtlNewFolder = 14, kNavCtlCancel = 15,
    kNavCtlAccept = 16, kNavCtlIsPreviewShowing = 17, kNavCtlAddControl = 18, kNavCtlAddControlList = 19,
    kNavCtlGetFirstControlID = 20, kNavCtlSelectCustomType = 21, kNavCtlSelectAllType = 22,
    kNavCtlGetEditFileName = 23, kNavCtlSetEditFileName = 24, kNavCtlSelectEditFileName = 25,
    kNavCtlBrowserSelectAll = 26, kNavCtlGotoParent = 27, kNavCtlSetActionState = 28,
    kNavCtlBrowserRedraw = 29, kNavCtlTerminate = 30,
};
enum : NavActionState {
    kNavNormalState = 0, kNavDontOpenState = 1, kNavDontSaveState = 2, kNavDontChooseState = 4,
    kNavDontNewFolderState = 0x10,
};
enum : NavFilterModes {
    kNavFilteringBrowserList = 0, kNavFilteringFavorites = 1, kNavFilteringRecents = 2,
    kNavFilteringShortCutVolumes = 3, kNavFilteringLocationPopup = 4,
};
enum : NavTranslationOptions { kNavTranslateInPlace = 0, kNavTranslateCopy = 1 };
enum : OSStatus { kNavWrongDialogStateErr = -5694, kNavWrongDialogClassErr = -5695,
                  kNavInvalidSystemConfigErr = -5696, kNavCustomControlMessageFailedErr = -5697,
                  kNavInvalidCustomControlMessageErr = -5698, kNavMissingKindStringErr = -5699 };

struct NavMenuItemSpec {
    UInt16 version;
    OSType menuCreator;
    OSType menuType;
    Str255 menuItemName;
    char reserved[245];
};
using NavMenuItemSpecArrayHandle = NavMenuItemSpec**;

struct NavDialogOptions {
    UInt16 version;
    NavDialogOptionFlags dialogOptionFlags;
    Point location;
    Str255 clientName;
    Str255 windowTitle;
    Str255 actionButtonLabel;
    Str255 cancelButtonLabel;
    Str255 savedFileName;
    Str255 message;
    UInt32 preferenceKey;
    NavMenuItemSpecArrayHandle popupExtension;
    char reserved[494];
};

struct NavReplyRecord {
    UInt16 version;
    Boolean validRecord;
    Boolean replacing;
    Boolean isStationery;
    Boolean translationNeeded;
    AEDescList selection;
    SInt16 keyScript;
    Handle fileTranslation;
    UInt32 reserved1;
    CFStringRef saveFileName;
    Boolean saveFileExtensionHidden;
    UInt8 reserved2;
    char reserved[225];
};

struct NavEventData {
    union {
        EventRecord* event;
        void* param;
    } eventDataParms;
    SInt16 itemHit;
};
struct NavCBRec {
    UInt16 version;
    NavContext context;
    WindowRef window;
    Rect customRect;
    Rect previewRect;
    NavEventData eventData;
    NavUserAction userAction;
    char reserved[218];
};
using NavCBRecPtr = NavCBRec*;

struct NavFileOrFolderInfo {
    UInt16 version;
    Boolean isFolder;
    Boolean visible;
    UInt32 creationDate;
    UInt32 modificationDate;
    union {
        struct {
            Boolean locked;
            Boolean resourceOpen;
            Boolean dataOpen;
            Boolean reserved1;
            UInt32 dataSize;
            UInt32 resourceSize;
            FInfo finderInfo;
            FXInfo finderXInfo;
        } fileInfo;
        struct {
            Boolean shareable;
            Boolean sharePoint;
            Boolean mounted;
            Boolean readable;
            Boolean writeable;
            Boolean reserved2;
            UInt32 numberOfFiles;
            DInfo finderDInfo;
            DXInfo finderDXInfo;
            OSType folderType;
            OSType folderCreator;
            char reserved3[206];
        } folderInfo;
    } fileAndFolder;
};

struct NavTypeList {
    OSType componentSignature;
    SInt16 reserved;
    SInt16 osTypeCount;
    OSType osType[1];
};
using NavTypeListHandle = NavTypeList**;

using NavEventProcPtr = void (*)(NavEventCallbackMessage callBackSelector, NavCBRecPtr callBackParms,
                                 void* callBackUD);
using NavEventUPP = NavEventProcPtr;
using NavObjectFilterProcPtr = Boolean (*)(AEDesc* theItem, void* info, void* callBackUD, NavFilterModes filterMode);
using NavObjectFilterUPP = NavObjectFilterProcPtr;
using NavPreviewProcPtr = Boolean (*)(NavCBRecPtr callBackParms, void* callBackUD);
using NavPreviewUPP = NavPreviewProcPtr;
inline NavEventUPP NewNavEventUPP(NavEventProcPtr p) { return p; }
inline void DisposeNavEventUPP(NavEventUPP) {}
inline NavObjectFilterUPP NewNavObjectFilterUPP(NavObjectFilterProcPtr p) { return p; }
inline void DisposeNavObjectFilterUPP(NavObjectFilterUPP) {}
inline NavPreviewUPP NewNavPreviewUPP(NavPreviewProcPtr p) { return p; }
inline void DisposeNavPreviewUPP(NavPreviewUPP) {}

UInt32 NavLibraryVersion();
Boolean NavServicesAvailable();
OSErr NavLoad();
OSErr NavUnload();
OSErr NavGetDefaultDialogOptions(NavDialogOptions* dialogOptions);
OSErr NavPutFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions,
                 NavEventUPP eventProc, OSType fileType, OSType fileCreator, void* callBackUD);
OSErr NavGetFile(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions,
                 NavEventUPP eventProc, NavPreviewUPP previewProc, NavObjectFilterUPP filterProc,
                 NavTypeListHandle typeList, void* callBackUD);
OSErr NavChooseFolder(AEDesc* defaultLocation, NavReplyRecord* reply, NavDialogOptions* dialogOptions,
                      NavEventUPP eventProc, NavObjectFilterUPP filterProc, void* callBackUD);
OSErr NavCustomControl(NavContext context, NavCustomControlMessage selector, void* parms);
OSErr NavDisposeReply(NavReplyRecord* reply);
OSErr NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions howToTranslate);

namespace navtest {

enum class Dialog { PutFile, GetFile, ChooseFolder };

// A scripted answer for the next dialog: accept with a place (and for a save, a name) or
// cancel. Items listed go through the object filter; only items the filter lets through can be
// chosen. A popup choice (a 1-based index into the dialog's popup extension) is delivered as
// kNavCBPopupMenuSelect before the answer.
struct Answer {
    bool accept = true;
    FSSpec folder{};                 // the folder shown (a save goes here)
    std::string saveName;            // the name typed into a save dialog
    std::vector<FSSpec> listed;      // the items the browser lists
    std::vector<FSSpec> favorites;   // shown in the favourites list
    std::vector<FSSpec> recents;     // shown in the recents list
    std::vector<FSSpec> choose;      // the items chosen (open) or the folder (choose folder)
    int popupItem = 0;
    int idleEvents = 1;              // null events delivered through kNavCBEvent
};
void QueueAnswer(const Answer& answer);

struct Record {
    Dialog dialog;
    std::string title, message, savedFileName, clientName;
    NavDialogOptionFlags flags;
    OSType fileType, fileCreator;
    std::vector<NavEventCallbackMessage> messages;  // callback selectors in order
    std::vector<NavCustomControlMessage> controls;  // custom control selectors in order
    std::vector<std::string> filtered;              // names the filter was asked about
    std::vector<NavFilterModes> filterModes;
    NavActionState actionState;
    OSErr result;
};
std::vector<Record> Shown();
void Reset();

}  // namespace navtest
