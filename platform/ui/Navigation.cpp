/*
 * Plays the three dialogs from a script. Each public entry goes through Run, which takes the next
 * queued answer, sends the callback messages in order, settles accept or cancel and fills the
 * reply. The dialog is a local of Run and its address is the context handed to callbacks. While a
 * message is being delivered, a callback can call NavCustomControl to change that dialog, and Run
 * reads the changed fields once the callback returns. The queue, the finished records and the list
 * of running dialogs are shared through N().
 */
#include "platform/ui/Navigation.h"

#include "platform/core/MacMemory.h"
#include "platform/core/MacTime.h"
#include "platform/core/PascalStrings.h"
#include "platform/ui/UIInternal.h"

#include <cstring>
#include <deque>
#include <algorithm>
#include <optional>

// State of one running dialog, valid only until Run returns. NavCustomControl writes it from
// inside callbacks.
struct __NavDialog {
    static constexpr uint32_t kMagic = 0x4E415644;  // 'NAVD'
    uint32_t magic = kMagic;
    navtest::Dialog kind;
    navtest::Answer answer;
    WindowRef window = nullptr;
    // Refusal bits, tested once, before the accept or cancel message. A later change shows up in
    // the record but no longer alters the outcome.
    NavActionState actionState = kNavNormalState;
    std::vector<FSSpec> selection;
    AEDesc location{typeNull, nullptr};
    Str255 editName{};
    ControlEditTextSelectionRec nameSelection{0, 0};
    // Empty leaves the decision to the script; the last control sent wins.
    std::optional<bool> forced;  // kNavCtlAccept / kNavCtlCancel
    bool terminated = false;
    navtest::Record* record = nullptr;
};

namespace {

struct NavState {
    std::deque<navtest::Answer> answers;
    // Appended as each dialog ends, so one opened from another's callback comes before the outer
    // one.
    std::vector<navtest::Record> shown;
    // Points at locals of Run; holds several while a callback runs a dialog of its own.
    std::vector<NavContext> live;
};

NavState& N()
{
    static NavState n;
    return n;
}

// Compares addresses without following the pointer, so a null or finished context can be asked
// about.
bool IsLive(NavContext c)
{
    for (NavContext x : N().live)
        if (x == c)
            return true;
    return false;
}

std::string NameOf(const FSSpec& s)
{
    return std::string(reinterpret_cast<const char*>(s.name + 1), s.name[0]);
}

// The folder's own directory id, or 0 when the item is not a folder.
SInt32 FolderID(const FSSpec& s)
{
    // The parameter block takes a writable name pointer, and the item is const, so it gets a copy.
    Str255 name{};
    CopyPascalString(name, sizeof name, s.name);
    CInfoPBRec pb{};
    pb.dirInfo.ioNamePtr = name;
    pb.dirInfo.ioVRefNum = s.vRefNum;
    pb.dirInfo.ioFDirIndex = 0;
    // This field works both ways: the parent's id goes in, and for a folder its own id comes back,
    // which is what is returned below.
    pb.dirInfo.ioDrDirID = s.parID;
    if (PBGetCatInfoSync(&pb) != noErr || !(pb.dirInfo.ioFlAttrib & kioFlAttribDirMask))
        return 0;
    return pb.dirInfo.ioDrDirID;
}

bool IsFolder(const FSSpec& s) { return FolderID(s) != 0; }

// Delivers one message. It is recorded even without a callback, so the record shows the same
// sequence either way.
void Send(NavContext ctx, NavEventUPP proc, void* ud, NavEventCallbackMessage msg, void* param)
{
    ctx->record->messages.push_back(msg);
    if (!proc)
        return;
    NavCBRec rec{};
    rec.version = 0;
    rec.context = ctx;
    rec.window = ctx->window;
    GetWindowPortBounds(ctx->window, &rec.customRect);
    // The parameter shares a union with the event pointer: an EventRecord for kNavCBEvent, a menu
    // item for kNavCBPopupMenuSelect, null for the other messages Run sends.
    rec.eventData.eventDataParms.param = param;
    proc(msg, &rec, ud);
}

// Asks the filter about one item and logs the question. Run uses the answer for browser items
// only; for favourites and recents the call itself is the point.
bool Filter(NavContext ctx, NavObjectFilterUPP filter, void* ud, const FSSpec& item, NavFilterModes mode)
{
    ctx->record->filtered.push_back(NameOf(item));
    ctx->record->filterModes.push_back(mode);
    if (!filter)
        return true;
    AEDesc desc{typeNull, nullptr};
    if (AECreateDesc(typeFSS, &item, sizeof item, &desc) != noErr)
        return false;
    NavFileOrFolderInfo info{};
    info.version = 0;
    info.isFolder = IsFolder(item);
    // A leading dot hides the item. The length is tested first, so an empty name counts as
    // visible.
    info.visible = item.name[0] == 0 || item.name[1] != '.';
    // Finder information is a union of a file and a folder half; for a folder it stays zeroed.
    if (!info.isFolder)
        FSpGetFInfo(&item, &info.fileAndFolder.fileInfo.finderInfo);
    Boolean show = filter(&desc, &info, ud, mode);
    AEDisposeDesc(&desc);
    return show != 0;
}

void FillReply(NavReplyRecord* reply, const std::vector<FSSpec>& items, bool replacing)
{
    AECreateList(nullptr, 0, false, &reply->selection);
    // Index 0 appends, which keeps the items in the order chosen.
    for (const FSSpec& s : items)
        AEPutPtr(&reply->selection, 0, typeFSS, &s, sizeof s);
    reply->validRecord = !items.empty();
    reply->replacing = replacing;
}

// Runs one dialog: the callbacks in order, then the answer.
OSErr Run(navtest::Dialog kind, AEDesc* defaultLocation, NavReplyRecord* reply, const NavDialogOptions* options,
          NavEventUPP eventProc, NavObjectFilterUPP filter, OSType type, OSType creator, void* ud)
{
    // Returns before an answer is taken, so a bad call does not put the script out of step.
    if (!reply)
        return paramErr;
    std::memset(reply, 0, sizeof *reply);
    // Zero bytes are not typeNull, so the empty descriptor is set explicitly. A cancelled dialog
    // hands back this empty selection with validRecord false.
    reply->selection = AEDesc{typeNull, nullptr};
    NavDialogOptions opts{};
    if (options)
        opts = *options;
    else
        NavGetDefaultDialogOptions(&opts);

    // Filled by position: the four empty braces are messages, controls, filtered and filterModes.
    navtest::Record record{kind, PascalToString(opts.windowTitle), PascalToString(opts.message),
                           PascalToString(opts.savedFileName), PascalToString(opts.clientName),
                           opts.dialogOptionFlags, type, creator, {}, {}, {}, {}, kNavNormalState, noErr};
    __NavDialog dialog;
    dialog.kind = kind;
    dialog.record = &record;
    bool scripted = !N().answers.empty();
    if (scripted) {
        dialog.answer = N().answers.front();
        // Taken off before any callback runs, so a dialog opened from one gets the following
        // answer.
        N().answers.pop_front();
    } else {
        dialog.answer.accept = false;  // nobody to answer: the dialog is cancelled
    }
    if (defaultLocation && defaultLocation->descriptorType != typeNull)
        AEDuplicateDesc(defaultLocation, &dialog.location);
    CopyPascalString(dialog.editName, sizeof dialog.editName, opts.savedFileName);
    // A scripted name replaces the suggested one; a callback can still change it until the save
    // target is built below.
    if (!dialog.answer.saveName.empty())
        SetPascalString(dialog.editName, sizeof dialog.editName, dialog.answer.saveName);

    Rect bounds{120, 200, 520, 700};
    CreateNewWindow(kMovableModalWindowClass, kWindowNoAttributes, &bounds, &dialog.window);
    if (dialog.window) {
        SetWTitle(dialog.window, opts.windowTitle);
        ShowWindow(dialog.window);
        SelectWindow(dialog.window);
    }
    // Must come before the first message, or NavCustomControl called from kNavCBStart would answer
    // paramErr.
    N().live.push_back(&dialog);

    Send(&dialog, eventProc, ud, kNavCBStart, nullptr);
    // The browser lists its items, then the favourites and recents lists theirs.
    std::vector<FSSpec> shown;
    for (const FSSpec& s : dialog.answer.listed)
        if (Filter(&dialog, filter, ud, s, kNavFilteringBrowserList))
            shown.push_back(s);
    for (const FSSpec& s : dialog.answer.favorites)
        Filter(&dialog, filter, ud, s, kNavFilteringFavorites);
    for (const FSSpec& s : dialog.answer.recents)
        Filter(&dialog, filter, ud, s, kNavFilteringRecents);
    // Replaces any selection set so far. From the idle events on, kNavCtlSetSelection can replace
    // it in turn.
    dialog.selection = dialog.answer.choose;
    for (int i = 0; i < dialog.answer.idleEvents && !dialog.terminated; ++i) {
        EventRecord idle{};
        idle.what = nullEvent;
        idle.when = TickCount();
        GetGlobalMouse(&idle.where);
        Send(&dialog, eventProc, ud, kNavCBEvent, &idle);
    }
    if (dialog.answer.popupItem > 0 && opts.popupExtension && *opts.popupExtension && !dialog.terminated) {
        Size count = GetHandleSize(reinterpret_cast<Handle>(opts.popupExtension)) / Size(sizeof(NavMenuItemSpec));
        // The choice counts from 1: with three entries, 3 picks index 2 and 4 sends nothing.
        if (dialog.answer.popupItem <= count)
            Send(&dialog, eventProc, ud, kNavCBPopupMenuSelect, &(*opts.popupExtension)[dialog.answer.popupItem - 1]);
    }

    // Termination beats a forced choice, and a forced choice beats the script: kNavCtlAccept turns
    // a scripted cancel into an accept.
    bool accept = dialog.forced.value_or(dialog.answer.accept) && !dialog.terminated;
    // The action state the callbacks set can refuse the accept.
    NavActionState refuse = kind == navtest::Dialog::PutFile ? kNavDontSaveState
                            : kind == navtest::Dialog::GetFile ? kNavDontOpenState : kNavDontChooseState;
    // A bit test, since states combine: a state of 3 refuses open (1) and save (2) but not choose
    // (4).
    if (accept && (dialog.actionState & refuse))
        accept = false;
    std::vector<FSSpec> chosen;
    bool replacing = false;
    if (accept) {
        if (kind == navtest::Dialog::PutFile) {
            // A save goes inside the folder shown.
            SInt32 dirID = FolderID(dialog.answer.folder);
            FSSpec inside{};
            OSErr err = dirID ? FSMakeFSSpec(dialog.answer.folder.vRefNum, dirID, dialog.editName, &inside) : OSErr(dirNFErr);
            // fnfErr is the usual case of a new file and still gives a usable spec; noErr means
            // the file exists and would be replaced.
            if (err == noErr || err == fnfErr) {
                replacing = err == noErr;
                chosen.push_back(inside);
            }
            accept = !chosen.empty() && dialog.editName[0] > 0;
        } else {
            // Only what the browser shows can be chosen.
            for (const FSSpec& s : dialog.selection) {
                bool listed = false;
                for (const FSSpec& l : shown)
                    listed = listed || (l.vRefNum == s.vRefNum && l.parID == s.parID && EqualPascalStrings(l.name, s.name));
                // A chosen folder need not have been listed.
                if (listed || kind == navtest::Dialog::ChooseFolder)
                    chosen.push_back(s);
            }
            // Without the multiple-files flag only the first item is kept. The default options,
            // 0xE4, include that flag (0x80).
            if (!(opts.dialogOptionFlags & kNavAllowMultipleFiles) && chosen.size() > 1)
                chosen.resize(1);
            accept = !chosen.empty();
        }
    }
    if (accept) {
        // The items are already settled here, so name or selection changes made during this
        // message do not reach the reply.
        Send(&dialog, eventProc, ud, kNavCBAccept, nullptr);
        if (kind == navtest::Dialog::GetFile)
            Send(&dialog, eventProc, ud, kNavCBOpenSelection, nullptr);
        FillReply(reply, chosen, replacing);
        if (kind == navtest::Dialog::PutFile)
            reply->saveFileName = nullptr;
    } else {
        // Also sent when an accept was refused or left nothing to choose.
        Send(&dialog, eventProc, ud, kNavCBCancel, nullptr);
    }
    Send(&dialog, eventProc, ud, kNavCBTerminate, nullptr);

    // Taken out only after kNavCBTerminate, whose callback may still use the context, and before
    // the dialog goes out of scope.
    N().live.erase(std::remove(N().live.begin(), N().live.end(), &dialog), N().live.end());
    if (dialog.window)
        DisposeWindow(dialog.window);
    AEDisposeDesc(&dialog.location);
    record.actionState = dialog.actionState;
    record.result = accept ? OSErr(noErr) : OSErr(userCanceledErr);
    N().shown.push_back(record);
    return record.result;
}

}  // namespace

UInt32 NavLibraryVersion() { return 0x03008000; }
Boolean NavServicesAvailable() { return true; }
OSErr NavLoad() { return noErr; }
OSErr NavUnload() { return noErr; }

OSErr NavGetDefaultDialogOptions(NavDialogOptions* o)
{
    if (!o)
        return paramErr;
    std::memset(o, 0, sizeof *o);
    o->version = 0;
    o->dialogOptionFlags = kNavDefaultNavDlogOptions;
    o->location = Point{-1, -1};
    SetPascalString(o->clientName, sizeof o->clientName, "Velmora");
    return noErr;
}

OSErr NavPutFile(AEDesc* loc, NavReplyRecord* reply, NavDialogOptions* o, NavEventUPP ev, OSType type, OSType creator,
                 void* ud)
{
    return Run(navtest::Dialog::PutFile, loc, reply, o, ev, nullptr, type, creator, ud);
}

OSErr NavGetFile(AEDesc* loc, NavReplyRecord* reply, NavDialogOptions* o, NavEventUPP ev, NavPreviewUPP,
                 NavObjectFilterUPP filter, NavTypeListHandle, void* ud)
{
    return Run(navtest::Dialog::GetFile, loc, reply, o, ev, filter, 0, 0, ud);
}

OSErr NavChooseFolder(AEDesc* loc, NavReplyRecord* reply, NavDialogOptions* o, NavEventUPP ev,
                      NavObjectFilterUPP filter, void* ud)
{
    return Run(navtest::Dialog::ChooseFolder, loc, reply, o, ev, filter, 0, 0, ud);
}

// The callbacks' way back into the running dialog. The live check comes first because everything
// after it follows the pointer.
OSErr NavCustomControl(NavContext ctx, NavCustomControlMessage selector, void* parms)
{
    if (!IsLive(ctx))
        return paramErr;
    ctx->record->controls.push_back(selector);
    switch (selector) {
    case kNavCtlGetSelection: {
        if (!parms)
            return paramErr;
        auto* list = static_cast<AEDescList*>(parms);
        // The caller owns the new list and must dispose of it.
        if (OSErr err = AECreateList(nullptr, 0, false, list); err != noErr)
            return err;
        for (const FSSpec& s : ctx->selection)
            AEPutPtr(list, 0, typeFSS, &s, sizeof s);
        return noErr;
    }
    case kNavCtlSetSelection: {
        if (!parms)
            return paramErr;
        auto* list = static_cast<AEDescList*>(parms);
        SInt32 n = 0;
        AECountItems(list, &n);
        ctx->selection.clear();
        for (SInt32 i = 1; i <= n; ++i) {
            FSSpec s{};
            DescType t = 0;
            Size got = 0;
            AEKeyword key = 0;
            // Items that cannot be read as a whole FSSpec are dropped.
            if (AEGetNthPtr(list, i, typeFSS, &key, &t, &s, sizeof s, &got) == noErr && got == sizeof s)
                ctx->selection.push_back(s);
        }
        return noErr;
    }
    case kNavCtlSetActionState:
        if (!parms)
            return paramErr;
        // Replaces the whole set of bits; it does not add to them.
        ctx->actionState = *static_cast<NavActionState*>(parms);
        return noErr;
    case kNavCtlGetLocation:
        if (!parms)
            return paramErr;
        return AEDuplicateDesc(&ctx->location, static_cast<AEDesc*>(parms));
    case kNavCtlSetLocation:
        if (!parms)
            return paramErr;
        // Frees the old copy before its descriptor is overwritten.
        AEDisposeDesc(&ctx->location);
        return AEDuplicateDesc(static_cast<AEDesc*>(parms), &ctx->location);
    case kNavCtlGetEditFileName:
        if (!parms)
            return paramErr;
        // The caller's buffer must hold a full Str255, 256 bytes.
        CopyPascalString(static_cast<StringPtr>(parms), 256, ctx->editName);
        return noErr;
    case kNavCtlSetEditFileName:
        if (!parms)
            return paramErr;
        CopyPascalString(ctx->editName, sizeof ctx->editName, static_cast<ConstStringPtr>(parms));
        return noErr;
    case kNavCtlSelectEditFileName: {
        if (!parms)
            return paramErr;
        auto sel = *static_cast<ControlEditTextSelectionRec*>(parms);
        // An end past the name (the code asks for 32768) selects to its end.
        SInt32 len = ctx->editName[0];
        // As a signed 16-bit value 32768 is -32768, which a plain clamp would turn into 0.
        // Compared unsigned it exceeds a length of 5, so the end becomes 5; an end of 2 stays 2.
        ctx->nameSelection = {SInt16(std::clamp<SInt32>(sel.selStart, 0, len)),
                              SInt16(UInt16(sel.selEnd) > len ? len : std::clamp<SInt32>(sel.selEnd, 0, len))};
        return noErr;
    }
    case kNavCtlAccept:
        // Only noted here: remaining idle events and the popup choice still go out before Run acts
        // on it, whereas kNavCtlTerminate stops them.
        ctx->forced = true;
        return noErr;
    case kNavCtlCancel:
        ctx->forced = false;
        return noErr;
    case kNavCtlTerminate:
        ctx->terminated = true;
        return noErr;
    case kNavCtlIsPreviewShowing:
        if (parms)
            *static_cast<Boolean*>(parms) = false;
        return noErr;
    case kNavCtlShowDesktop: case kNavCtlSortBy: case kNavCtlSortOrder: case kNavCtlScrollHome:
    case kNavCtlScrollEnd: case kNavCtlPageUp: case kNavCtlPageDown: case kNavCtlShowSelection:
    case kNavCtlBrowserSelectAll: case kNavCtlGotoParent: case kNavCtlBrowserRedraw:
    case kNavCtlSelectCustomType: case kNavCtlSelectAllType:
        return noErr;
    // Also reached by selectors the header names but no case handles, such as kNavCtlNewFolder.
    // They have been recorded by then.
    default:
        return kNavInvalidCustomControlMessageErr;
    }
}

OSErr NavDisposeReply(NavReplyRecord* reply)
{
    if (!reply)
        return paramErr;
    AEDisposeDesc(&reply->selection);
    // After this NavCompleteSave answers paramErr for the same reply.
    reply->validRecord = false;
    return noErr;
}

OSErr NavCompleteSave(NavReplyRecord* reply, NavTranslationOptions)
{
    return reply && reply->validRecord ? OSErr(noErr) : OSErr(paramErr);
}

namespace navtest {

// Each dialog uses up one answer, in the order queued; with none left it is cancelled.
void QueueAnswer(const Answer& a) { N().answers.push_back(a); }
std::vector<Record> Shown() { return N().shown; }
// Leaves the live list alone, as each Run removes its own entry.
void Reset()
{
    N().answers.clear();
    N().shown.clear();
}

}  // namespace navtest
