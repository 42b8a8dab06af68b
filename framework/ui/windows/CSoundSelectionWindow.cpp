/*
 * Handles the sound for the end of a scan: a checkbox turns it on, and a Navigation Services
 * dialog picks the file. Setup copies the preferences into members, the control messages change
 * those members, and GetSoundData copies them back out. While the dialog is open, its static
 * callbacks work through one shared pair of statics, the current table of file types and its
 * length: the event callback swaps the table when the kind menu changes, and the filter reads it
 * for each file.
 */
#include "framework/ui/windows/CSoundSelectionWindow.h"

#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/ItemPaths.h"
#include "platform/core/TextUtils.h"
#include "platform/events/DescriptorTypes.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UModalAlerts.h"
#include "platform/resources/MacResources.h"

#include <cstring>
#include <iterator>

namespace {

constexpr SInt16 kSoundPathMargin = 10;

// A length-prefixed extension.
const unsigned char* P(const char* inText) { return reinterpret_cast<const unsigned char*>(inText); }

// Each row pairs a file type with an extension, but a file needs to match only one of the two, in
// any row. That is why a type or an extension may appear twice. The octal byte in front is the
// extension's length.
const SSupportFile sSupporMediaFiles[] = {{'MIDI', P("\003MID")}, {'MIDI', P("\004midi")}, {'AIFF', P("\004aiff")}, {'AIF ', P("\003aif")},
                                          {'WAVE', P("\003wav")}, {'Mp3 ', P("\003mp3")},  {'MPEG', P("\003mp3")}};
const SSupportFile sSupporMidiFile[] = {{'MIDI', P("\003MID")}, {'MIDI', P("\004midi")}};
const SSupportFile sSupporAudioFile[] = {{'WAVE', P("\003wav")}, {'AIFF', P("\004aiff")}, {'AIF ', P("\003aif")}};
const SSupportFile sSupporMp3File[] = {{'Mp3 ', P("\003mp3")}, {'MPEG', P("\003mp3")}};

struct SSupportTable {
    const SSupportFile* rows;
    SInt16 count;
};
// The tables by the chooser's kind menu, item 1 to 4.
const SSupportTable kSupportTables[] = {
    {sSupporMediaFiles, SInt16(std::size(sSupporMediaFiles))},
    {sSupporMidiFile, SInt16(std::size(sSupporMidiFile))},
    {sSupporAudioFile, SInt16(std::size(sSupporAudioFile))},
    {sSupporMp3File, SInt16(std::size(sSupporMp3File))},
};

// Takes a zero-based index, one less than the menu item. Rows and count must change together,
// since the lookups run up to the count: 7 rows for the first table but only 2 for the second.
void UseTable(size_t inIndex)
{
    CSoundSelectionWindow::sSupportFiles = kSupportTables[inIndex].rows;
    CSoundSelectionWindow::sSupportFileCount = kSupportTables[inIndex].count;
}

} // namespace

// Static, so all instances share the choice; it starts at the full table so that lookups work
// before a chooser has been opened.
const SSupportFile* CSoundSelectionWindow::sSupportFiles = sSupporMediaFiles;
SInt16 CSoundSelectionWindow::sSupportFileCount = SInt16(std::size(sSupporMediaFiles));

CSoundSelectionWindow::CSoundSelectionWindow(LStream* inStream) : LView(inStream) {}

CSoundSelectionWindow::~CSoundSelectionWindow() = default;

void CSoundSelectionWindow::FinishCreateSelf()
{
    LView::FinishCreateSelf();
    InitializeSetting();
}

void CSoundSelectionWindow::Setup(const SPrefsData& inPrefs)
{
    mSoundFile = inPrefs.soundFile;
    mPlayAtFinish = inPrefs.playSoundAtFinish != 0 ? 1 : 0;
    OnCheckplayfinishScan(mPlayAtFinish);
    // An empty name means no sound has been chosen, and the path pane is left alone.
    if (mSoundFile.name[0] != 0)
        DrowFullPathName(mSoundFile);
}

void CSoundSelectionWindow::GetSoundData(SPrefsData& ioPrefs) const
{
    ioPrefs.soundFile = mSoundFile;
    ioPrefs.playSoundAtFinish = mPlayAtFinish;
}

// Keeps the checkbox, the choose button and the path pane in step with the stored flag. Setup
// calls it too, so loading preferences and clicking the box take the same route.
void CSoundSelectionWindow::OnCheckplayfinishScan(SInt32 inValue)
{
    const bool on = inValue == 1;
    UUI::SetValue(this, kPlayAtFinish, on ? 1 : 0);
    UUI::Enable(this, kChooseButton, on ? 1 : 0);
    UUI::Enable(this, kFilePath, on ? 1 : 0);
    mPlayAtFinish = inValue != 0 ? 1 : 0;
}

void CSoundSelectionWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == kChooseButton)
        OnPlayMusicAtfinishScan();
    else if (inMessage == kPlayAtFinish && ioParam)
        OnCheckplayfinishScan(*static_cast<SInt32*>(ioParam));
}

void CSoundSelectionWindow::DrowFullPathName(FSSpec inFile)
{
    itempaths::ShowPath(this, kFilePath, inFile, kSoundPathMargin, kPathTextTraits);
}

void CSoundSelectionWindow::OnPlayMusicAtfinishScan()
{
    // Starts again from the full table, whatever kind was picked in an earlier chooser.
    UseTable(0);
    NavDialogOptions options{};
    NavGetDefaultDialogOptions(&options);
    options.windowTitle[0] = 0;
    // Multiple selection is turned off because only the first item of the reply is read below.
    options.dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles | kNavSelectDefaultLocation);

    // The kind menu: its four items named by the kind texts.
    Handle kinds = NewHandleClear(Size(std::size(kSupportTables) * sizeof(NavMenuItemSpec)));
    if (kinds) {
        auto* specs = reinterpret_cast<NavMenuItemSpec*>(*kinds);
        for (size_t i = 0; i < std::size(kSupportTables); ++i)
            GetIndString(specs[i].menuItemName, kKindStrings, SInt16(i + 1));
        options.popupExtension = reinterpret_cast<NavMenuItemSpecArrayHandle>(kinds);
    }

    AEDesc location{typeNull, nullptr};
    FSSpec start{};
    // Without a usable start location the descriptor stays typeNull, and NavGetFile is passed a
    // null pointer, which leaves the starting folder to Navigation Services.
    if (itempaths::DefaultChooserLocation(mSoundFile, start))
        AECreateDesc(typeFSS, &start, Size(sizeof start), &location);
    NavReplyRecord reply{};
    OSErr err = noErr;
    {
        StDesktopDeactivator deactivated;
        err = NavGetFile(location.descriptorType == typeNull ? nullptr : &location, &reply, &options,
                         NewNavEventUPP(NavEventProc), nullptr, NewNavObjectFilterUPP(SoundFilter), nullptr, this);
    }
    // The location and the kind list are released before the error test, since Throw_ would skip
    // any cleanup placed after it.
    AEDisposeDesc(&location);
    if (kinds)
        DisposeHandle(kinds);
    // Cancelling is no error: it falls through to the reply's disposal with the earlier sound
    // kept.
    if (err != noErr && err != userCanceledErr)
        Throw_(err);
    if (err == noErr && reply.validRecord) {
        AEKeyword keyword = 0;
        AEDesc item{typeNull, nullptr};
        FSSpec chosen{};
        // The item is requested as an FSSpec, and the stored sound changes only if both calls
        // succeed.
        if (AEGetNthDesc(&reply.selection, 1, typeFSS, &keyword, &item) == noErr &&
            AEGetDescData(&item, &chosen, Size(sizeof chosen)) == noErr) {
            mSoundFile = chosen;
            DrowFullPathName(mSoundFile);
        }
        AEDisposeDesc(&item);
    }
    NavDisposeReply(&reply);
}

Boolean CSoundSelectionWindow::IsSupportFile(OSType inFileType)
{
    for (SInt16 i = 0; i < sSupportFileCount; ++i)
        if (sSupportFiles[i].fileType == inFileType)
            return true;
    return false;
}

Boolean CSoundSelectionWindow::IsSupportFile(ConstStr255Param inFileName)
{
    if (!inFileName)
        return false;
    // Searches backwards for the last dot. In "song.v2.mid", 11 characters long, it stops at 8, so
    // the extension has 11 - 8 = 3 characters, copied from position 9. A name without a dot is
    // refused.
    int dot = inFileName[0];
    while (dot >= 1 && inFileName[dot] != '.')
        --dot;
    if (dot < 1)
        return false;
    Str255 extension{};
    extension[0] = UInt8(inFileName[0] - dot);
    std::memcpy(extension + 1, inFileName + dot + 1, extension[0]);
    // Compared without regard to case, so "MID" also accepts "mid".
    for (SInt16 i = 0; i < sSupportFileCount; ++i)
        if (EqualString(extension, sSupportFiles[i].extension, false, false))
            return true;
    return false;
}

// True means the item is shown. Folders stay visible so the user can move through them, and
// whatever can't be read as a file is shown as well; only files in the browser, favourites and
// recents lists are tested.
Boolean CSoundSelectionWindow::SoundFilter(AEDesc* inItem, void* inInfo, void*, NavFilterModes inMode)
{
    if (inMode != kNavFilteringBrowserList && inMode != kNavFilteringFavorites && inMode != kNavFilteringRecents)
        return true;
    const auto* info = static_cast<const NavFileOrFolderInfo*>(inInfo);
    if (!inItem || inItem->descriptorType != typeFSS || !info || info->isFolder)
        return true;
    FSSpec spec{};
    if (AEGetDescData(inItem, &spec, Size(sizeof spec)) != noErr)
        return true;
    // Either test is enough, so a file with no known type still shows by its extension.
    return IsSupportFile(info->fileAndFolder.fileInfo.finderInfo.fdType) || IsSupportFile(spec.name);
}

void CSoundSelectionWindow::NavEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr inParams, void*)
{
    if (!inParams)
        return;
    if (inSelector == kNavCBEvent) {
        if (EventRecord* event = inParams->eventData.eventDataParms.event) {
            // Navigation Services calls this procedure, so no exception may travel back through
            // its frames.
            try {
                UModalAlerts::ProcessModalEvent(*event);
            } catch (...) {
            }
        }
    } else if (inSelector == kNavCBPopupMenuSelect) {
        const auto* chosen = static_cast<const NavMenuItemSpec*>(inParams->eventData.eventDataParms.param);
        if (!chosen)
            return;
        // The chosen kind is recognised by its text, read from the same strings that filled the
        // menu. The four names must therefore differ, as the first match wins; with no match the
        // current table stays.
        for (size_t i = 0; i < std::size(kSupportTables); ++i) {
            Str255 name{};
            GetIndString(name, kKindStrings, SInt16(i + 1));
            if (EqualString(name, chosen->menuItemName, true, true)) {
                UseTable(i);
                return;
            }
        }
    }
}
