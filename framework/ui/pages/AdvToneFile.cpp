// The tone section's record and its files: the default record, the record gathered from the
// six tone windows, its byte order, and the tone files the 'ToSa' and 'ToLo' buttons save and
// load through the file dialogs.
#include "framework/ui/pages/CAdvTone.h"

#include "framework/engine/ColorModes.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/ToneFile.h"
#include "framework/ui/pages/ToneFileNames.h"
#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/CToneCurveWindow.h"
#include "platform/files/Folders.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UModalAlerts.h"
#include "platform/powerplant/UNavServicesDialogs.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cstring>

// Gathers the settings of the tone windows into one record and moves that record to and from tone
// files through Navigation Services dialogs. Saving asks for a name, then fills the record with
// GetToneInfo and writes it; loading reads the chosen file and applies it with SetToneInfo. The
// colour mode at the button press picks the colour or grey kind. Both dialogs start from
// mLastAccSpec, and the static type and extension must be set before the open dialog runs, because
// ToneFileFilter reads them.
OSType CAdvTone::sSupportFileType = kToneInfoColor;
const char* CAdvTone::sSupportFileExtension = kColorToneFileExtension;

namespace {

constexpr UInt32 kColorModeCap = 0x8001;
// The tone windows' slots in the main window.
enum { kSlotBriCont = 0, kSlotGamma = 1, kSlotHistogram = 2, kSlotToneCurve = 3, kSlotAfterHistogram = 4 };

// The control whose name field had the focus when the save dialog started.
ControlRef sEditText = nullptr;

bool ColorModeNow() { return IsColorMode(EColorMode(CCapMgr::GetCapValue(kColorModeCap, kCapNoType))); }

// Null without a main window or when the slot holds a window of another class; GetToneInfo then
// keeps its defaults for that part.
template <class T> T* ToneWindow(SInt32 inSlot)
{
    CLumivastUI* main = CLumivastUI::sMainUI;
    return main ? dynamic_cast<T*>(main->GetToneWindow(inSlot)) : nullptr;
}

void DriverString(Str255 outText, SInt16 inList, SInt16 inIndex)
{
    outText[0] = 0;
    StCurResAndSetLVResFile driverResources;
    GetIndString(outText, inList, inIndex);
}

// The kind popup of a dialog: one item with the kind's name.
NavMenuItemSpecArrayHandle KindPopup(OSType inKind, ConstStr255Param inName)
{
    // The caller owns the returned handle and must dispose it after the dialog. The reference
    // taken below points into its block, so nothing that can move memory may come before the last
    // write.
    auto popup = reinterpret_cast<NavMenuItemSpecArrayHandle>(NewHandleClear(Size(sizeof(NavMenuItemSpec))));
    if (!popup)
        return nullptr;
    NavMenuItemSpec& item = (*popup)[0];
    item.menuCreator = 0x3F3F3F3F;
    item.menuType = inKind;
    std::memcpy(item.menuItemName, inName, size_t(inName[0]) + 1);
    return popup;
}

// Where a dialog opens: the last tone file's folder, else the system disk's desktop.
bool DialogFolder(const FSSpec& inLast, FSSpec& outFolder)
{
    // An empty name means that no tone file was chosen yet. Passing a null name makes a spec of
    // the folder itself; if that fails, as when the folder is gone, the desktop is tried.
    if (inLast.name[0] != 0 && FSMakeFSSpec(inLast.vRefNum, inLast.parID, nullptr, &outFolder) == noErr)
        return true;
    SInt16 volume = 0;
    SInt32 folder = 0;
    return FindFolder(kOnSystemDisk, kDesktopFolderType, kDontCreateFolder, &volume, &folder) == noErr &&
           FSMakeFSSpec(volume, folder, nullptr, &outFolder) == noErr;
}

bool ItemSpec(const AEDesc* inItem, FSSpec& outSpec)
{
    return inItem && inItem->descriptorType == typeFSS && AEGetDescData(inItem, &outSpec, Size(sizeof outSpec)) == noErr;
}

void SelectBaseName(NavContext inContext)
{
    Str255 name{};
    if (NavCustomControl(inContext, kNavCtlGetEditFileName, name) != noErr)
        return;
    ControlEditTextSelectionRec selection = ToneFileBaseSelection(name);
    NavCustomControl(inContext, kNavCtlSelectEditFileName, &selection);
}

}  // namespace

void CAdvTone::GetDefaultToneInfo(SToneInfo& outInfo)
{
    outInfo = NeutralToneInfo(ColorModeNow() ? kToneInfoColor : kToneInfoGray);
}

void CAdvTone::GetToneInfo(SToneInfo& outInfo)
{
    // Fills the whole record first, so a missing window leaves neutral values and not
    // uninitialised ones.
    GetDefaultToneInfo(outInfo);
    if (auto* window = ToneWindow<CBriContWindow>(kSlotBriCont)) {
        outInfo.briContChannel = window->GetCurrentChannel();
        for (SInt16 c = 0; c < kToneChannels; ++c) {
            outInfo.brightness[c] = SInt32(window->GetBrightness(c));
            outInfo.contrast[c] = SInt32(window->GetContrast(c));
        }
    }
    if (auto* window = ToneWindow<CGammaWindow>(kSlotGamma)) {
        outInfo.gammaChannel = window->GetCurrentChannel();
        for (SInt16 c = 0; c < kToneChannels; ++c)
            outInfo.gamma[c] = window->GetGamma(c);
    }
    if (auto* window = ToneWindow<CHistWindow>(kSlotHistogram)) {
        outInfo.histogramChannel = window->GetCurrentChannel();
        for (SInt16 c = 0; c < kToneChannels; ++c) {
            outInfo.black[c] = SInt32(window->GetBlackPoint(c));
            outInfo.middle[c] = SInt32(window->GetMiddlePoint(c));
            outInfo.white[c] = SInt32(window->GetWhitePoint(c));
            outInfo.greyBalance[c] = SInt32(window->GetGreyBalance(c));
        }
    }
    if (CToneWindow* window = CLumivastUI::sMainUI ? CLumivastUI::sMainUI->GetToneWindow(kSlotAfterHistogram) : nullptr)
        outInfo.afterChannel = window->GetCurrentChannel();
    if (auto* window = ToneWindow<CToneCurveWindow>(kSlotToneCurve)) {
        outInfo.curveChannel = window->GetCurrentChannel();
        for (SInt16 c = 0; c < kToneChannels; ++c) {
            outInfo.curveKind[c] = window->GetCurveKind(c);
            const Point* points = nullptr;
            // Without an editor the count is 0 and points stays null. A count below 2 or above
            // kToneCurvePoints also leaves the default curve in place, although the curve kind has
            // already been taken.
            const SInt16 count = window->GetCurveEditor() ? window->GetCurveEditor()->GetPoints(c, &points) : 0;
            if (points && count >= 2 && count <= kToneCurvePoints) {
                // The slots past the count are zero, not what the last record left.
                std::memset(outInfo.points[c], 0, sizeof outInfo.points[c]);
                std::copy(points, points + count, outInfo.points[c]);
                outInfo.pointCount[c] = UInt16(count);
            }
        }
    }
    // Has to follow the copy from the gamma window, since it works from the final values, defaults
    // included: a gamma of 2.0 gives 0.5.
    for (int c = 0; c < kToneChannels; ++c)
        outInfo.reciprocalGamma[c] = 1.0 / outInfo.gamma[c];
}

void CAdvTone::GetToneInfoSwapHostToBig(SToneInfo* ioInfo)
{
    if (ioInfo)
        SwapToneInfoFields(*ioInfo);
}

// Both directions make the same call, as reversing bytes undoes itself. A record must therefore go
// through once per crossing; a second call would turn it back.
void CAdvTone::SetToneInfoSwapBigToHost(SToneInfo* ioInfo)
{
    if (ioInfo)
        SwapToneInfoFields(*ioInfo);
}

void CAdvTone::OnToneSaveButton()
{
    const bool color = ColorModeNow();
    NavDialogOptions options{};
    NavGetDefaultDialogOptions(&options);
    DriverString(options.windowTitle, kToneFileStrings, kToneSaveTitle);
    options.dialogOptionFlags &= ~(kNavAllowStationery | kNavSelectDefaultLocation);
    Str255 kindName{};
    DriverString(kindName, kToneFileStrings, color ? kToneColorKindName : kToneGrayKindName);
    // Made only from version 2 of the library on, and KindPopup may return null, hence the test
    // before the handle is disposed below.
    if (NavLibraryVersion() >= 0x02000000)
        options.popupExtension = KindPopup(color ? kToneInfoColor : kToneInfoGray, kindName);
    Str255 base{}, suffix{};
    DriverString(base, kSettingsNameStrings, kSettingsBaseName);
    DriverString(suffix, kToneFileStrings, color ? kToneColorSuffix : kToneGraySuffix);
    ComposeToneFileName(base, suffix, options.savedFileName);

    AEDesc location{typeNull, nullptr};
    FSSpec folder{};
    if (DialogFolder(mLastAccSpec, folder))
        AECreateDesc(typeFSS, &folder, Size(sizeof folder), &location);
    UNavServicesDialogs::StNavReplyRecord reply;
    OSErr err = noErr;
    {
        // The block ends the event proc and the desktop's deactivation as soon as the dialog
        // closes. The result of NavPutFile is kept and thrown only later, so that the descriptor
        // and the popup are released first.
        UNavServicesDialogs::StNavEventUPP eventProc(&CAdvTone::ToneSaveEventProc);
        StDesktopDeactivator deactivated;
        err = NavPutFile(location.descriptorType == typeNull ? nullptr : &location, reply, &options, eventProc,
                         0x3F3F3F3F, 0x2A2A2A2A, this);
    }
    AEDisposeDesc(&location);
    if (options.popupExtension)
        DisposeHandle(reinterpret_cast<Handle>(options.popupExtension));
    // Cancelling is a normal end and goes no further than the return below.
    if (err != noErr && err != userCanceledErr)
        Throw_(err);
    FSSpec chosen{};
    if (err != noErr || !reply.IsValid() || !reply.GetFileSpec(chosen))
        return;
    // Stored before the write, so the next dialog opens here even if writing fails.
    mLastAccSpec = chosen;
    SToneInfo info;
    GetToneInfo(info);
    // The new file replaces the old one only once it is written whole.
    err = WriteToneFile(chosen, info);
    if (err != noErr)
        Throw_(err);
}

void CAdvTone::OnToneLoadButton()
{
    const bool color = ColorModeNow();
    // The filter is a static function called during the dialog and takes the wanted kind from
    // these two.
    sSupportFileType = color ? kToneInfoColor : kToneInfoGray;
    sSupportFileExtension = color ? kColorToneFileExtension : kGrayToneFileExtension;

    UNavServicesDialogs::LFileChooser chooser;
    NavDialogOptions* options = chooser.GetDialogOptions();
    DriverString(options->windowTitle, kToneFileStrings, kToneOpenTitle);
    // With multiple choice off, item 1 is the one file to fetch below.
    options->dialogOptionFlags &= ~(kNavAllowStationery | kNavAllowPreviews | kNavAllowMultipleFiles);
    Str255 kindName{};
    DriverString(kindName, kToneFileStrings, color ? kToneColorKindName : kToneGrayKindName);
    NavMenuItemSpecArrayHandle popup = KindPopup(sSupportFileType, kindName);
    options->popupExtension = popup;
    chooser.SetObjectFilterProc(&CAdvTone::ToneFileFilter);
    if (mLastAccSpec.name[0] != 0) {
        chooser.SetDefaultLocation(mLastAccSpec);
    } else {
        FSSpec desktop{};
        if (DialogFolder(FSSpec{}, desktop))
            chooser.SetDefaultLocation(desktop);
    }
    bool chosen = false;
    // The popup handle is disposed on both ways out: in the handler before the exception goes on,
    // and after it on a normal end.
    try {
        StDesktopDeactivator deactivated;
        chosen = chooser.AskOpenFile(LFileTypeList());
    } catch (...) {
        if (popup)
            DisposeHandle(reinterpret_cast<Handle>(popup));
        throw;
    }
    if (popup)
        DisposeHandle(reinterpret_cast<Handle>(popup));
    FSSpec file{};
    if (!chosen || !chooser.GetFileSpec(1, file))
        return;
    // Remembered even when the file is refused: the next dialog opens beside it.
    mLastAccSpec = file;
    SToneInfo info;
    const OSErr err = ReadToneFile(file, sSupportFileType, info);
    // Success needs both a readable file and a record that SetToneInfo takes. A record it turns
    // down leaves err at noErr, so the message below uses kToneFileRefused; other read errors are
    // shown as they are.
    if (err == noErr && SetToneInfo(info, 0, 1))
        return;
    ShowMessage(err == noErr || err == kToneFileRefused ? kToneFileRefused : err, nullptr, false, true);
}

// True keeps an item in the list. Folders, items that are not file specs and calls in other filter
// modes get true; only a file whose spec and info are at hand is judged by IsToneFileShown.
Boolean CAdvTone::ToneFileFilter(AEDesc* inItem, void* inInfo, void*, NavFilterModes inFilterMode)
{
    if (inFilterMode != kNavFilteringBrowserList && inFilterMode != kNavFilteringFavorites &&
        inFilterMode != kNavFilteringRecents)
        return true;
    FSSpec spec{};
    if (!inItem || inItem->descriptorType != typeFSS || !ItemSpec(inItem, spec))
        return true;
    const auto* info = static_cast<const NavFileOrFolderInfo*>(inInfo);
    if (!info || info->isFolder)
        return true;
    return IsToneFileShown(info->fileAndFolder.fileInfo.finderInfo.fdType, spec.name, sSupportFileType,
                           sSupportFileExtension);
}

void CAdvTone::ToneSaveEventProc(NavEventCallbackMessage inSelector, NavCBRecPtr inParams, void*)
{
    if (!inParams)
        return;
    if (inSelector == kNavCBStart) {
        // Cleared first so that a failed focus query cannot leave a control of an earlier dialog
        // here.
        sEditText = nullptr;
        if (inParams->window)
            GetKeyboardFocus(inParams->window, &sEditText);
        SelectBaseName(inParams->context);
        return;
    }
    if (inSelector != kNavCBEvent)
        return;
    EventRecord* event = inParams->eventData.eventDataParms.event;
    if (!event)
        return;
    try {
        // Lets the application handle the event while the dialog is open. An exception must not
        // travel through the system's dialog code, so it ends here.
        UModalAlerts::ProcessModalEvent(*event);
    } catch (...) {
        // The dialog goes on whatever an event did.
    }
    if (event->what != keyDown && event->what != autoKey)
        return;
    ControlRef focus = nullptr;
    // Only the field that had the focus at the start counts; keys typed in another control leave
    // the selection alone.
    if (!inParams->window || GetKeyboardFocus(inParams->window, &focus) != noErr || !focus || focus != sEditText)
        return;
    ControlEditTextSelectionRec selection{};
    Size got = 0;
    if (GetControlData(focus, kControlEntireControl, kControlEditTextSelectionTag, Size(sizeof selection), &selection,
                       &got) != noErr)
        return;
    // name[0] is the name's length. With 12 characters a selection from 0 to 12 is replaced by
    // that of the base name, while one from 3 to 12 is the user's own and stays.
    Str255 name{};
    if (NavCustomControl(inParams->context, kNavCtlGetEditFileName, name) != noErr)
        return;
    // Only while the whole name is selected does typing replace it.
    if (selection.selStart == 0 && selection.selEnd >= name[0])
        SelectBaseName(inParams->context);
}
