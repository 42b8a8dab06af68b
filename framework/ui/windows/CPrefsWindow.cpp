/*
 * Shows one preferences record in the window's controls and turns the controls back into a record
 * when the user confirms. Open creates the window, FinishCreateSelf connects the controls as
 * broadcasters, and Setup copies the record into mPrefs and shows it; from then on, clicks arrive
 * in ListenToMessage. OK and Cancel both end in a close command, but OK first checks the lamp-off
 * time and marks mCloseFlags. AttemptClose reads those flags: a confirmed close gathers the
 * controls into mPrefs and broadcasts it before the base class closes the window. The chosen
 * folder lives in mTempFolder until that gathering, so a cancelled window changes nothing for the
 * listener.
 */
#include "framework/ui/windows/CPrefsWindow.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/CDefaultCommandKeyAttachment.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CSoundSelectionWindow.h"
#include "framework/ui/windows/CTestScanDlog.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LMenuController.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/powerplant/UKeyFilters.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"

#include <iterator>

namespace {

// Control lists given to LinkListenerToControls: this one for the controls outside the tab panels,
// the next for the sound panel.
constexpr ResIDT kWindowControls = 133;
constexpr ResIDT kSoundControls = 406;
// Tab i (1 to 4) takes its title from this item of the tab titles.
constexpr SInt16 kTabTitleItems[4] = {7, 8, 10, 9};

// The scanner test's tag is the preferences' own (item 9): the image section's list holds
// another text at that place.
const SBalloonTip sBalloonPref[] = {
    {'aCoD', 16107, 1},  {'aPTA', 16107, 3},  {'aPTC', 16107, 4},  {'aPTN', 16107, 5},  {'aATA', 16107, 6},
    {'aAuQ', 16107, 7},  {'auTo', 16107, 8},  {'Test', 16107, 9},  {'TmpF', 16107, 11}, {'TmpB', 16107, 11},
    {'OfEd', 16107, 13}, {'OfSp', 16107, 14}, {'pBit', 16107, 15}, {'aSou', 16107, 17}, {'aTar', 16107, 18},
    {'aMni', 16107, 19}, {'NoCl', 16107, 20}, {'aCSR', 16107, 21}, {'aCSC', 16107, 22}, {'aCRO', 16107, 23},
    {'aNON', 16107, 24}, {'SiCk', 16107, 25}, {'BigB', 16107, 26}, {'MedB', 16107, 27}, {'SmaB', 16107, 28},
    {'PlyM', 16108, 1},  {'PlyB', 16108, 2},  {'FinS', 16108, 3},  {'FinB', 16108, 4},  {'OfEd', 16106, 12},
};

// The radio of the three that is on: its index, or the fallback when none of the first
// checked is.
UInt32 RadioChoice(LView* inView, const PaneIDT (&inRadios)[3], UInt32 inFirst, UInt32 inSecond, UInt32 inElse)
{
    // Order matters only if more than one radio is on. With the preview radios and 0, 2, 1: 'aPTA'
    // on gives 0; 'aPTA' off and 'aPTN' on gives 2; both off gives 1 without reading 'aPTC'.
    if (UUI::GetValue(inView, inRadios[inFirst]) != 0)
        return inFirst;
    if (UUI::GetValue(inView, inRadios[inSecond]) != 0)
        return inSecond;
    return inElse;
}

bool DeviceKind(SInt32 inKind) { return CScanner::GetDeviceType(EDeviceType(inKind)) != 0; }

} // namespace

CPrefsWindow::CPrefsWindow(LStream* inStream) : CLVWindow(inStream) {}

CPrefsWindow::~CPrefsWindow()
{
    // After an AttemptClose the pointer is already null here, so CloseBalloonHelp has to accept
    // null.
    CloseBalloonHelp(mBalloon);
    mBalloon = nullptr;
    // A window deleted without its close still gives the popups their menus to release.
    DoChangeCSMenu(true, true);
}

CPrefsWindow* CPrefsWindow::Open(LCommander* inSuper, LListener* inListener, const SPrefsData& inPrefs)
{
    // A window of another class, or none at all, ends in the throw below; callers never get null
    // back.
    auto* window = dynamic_cast<CPrefsWindow*>(LWindow::CreateWindow(kWindowID, inSuper));
    if (!window)
        Throw_(paramErr);
    SetWindowKind(window->GetMacWindow(), kWindowKind);
    window->AddAttachment(new CDefaultCommandKeyAttachment);
    if (inListener)
        window->AddListener(inListener);
    // Fills the controls before Show, so the user does not see them change from their resource
    // values.
    window->Setup(inPrefs);
    window->Show();
    return window;
}

void CPrefsWindow::FinishCreateSelf()
{
    CLVWindow::FinishCreateSelf();

    mTabs = dynamic_cast<LTabsControl*>(FindPaneByID(kTabs));
    if (mTabs) {
        mTabs->AddListener(this);
        mTabs->SetMaxValue(4);
        // Tabs count from 1 and the array from 0: tab 3 reads kTabTitleItems[2], which is 10, and
        // so takes item 10 of the titles.
        for (SInt16 tab = 1; tab <= 4; ++tab) {
            Str255 title{};
            GetIndString(title, kTabTitleStrings, kTabTitleItems[tab - 1]);
            mTabs->SetTabTitle(tab, title);
        }
    }
    UReanimator::LinkListenerToControls(this, this, kWindowControls);

    // Every panel is made now, last first, so that its controls talk to the window from the
    // start; the first stays shown.
    if (auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanels))) {
        // With four panels the order is 4, 3, 2, 1; the last switch decides which panel is
        // showing.
        for (ArrayIndexT index = ArrayIndexT(panels->GetPanelCount()); index >= 1; --index) {
            LView* panel = panels->SwitchToPanel(index, false);
            if (!panel)
                Throw_(err_NilPointer);
            // A panel's resource ID is also the ID of its control list, so a new panel needs a
            // list under the same number or its controls stay silent.
            UReanimator::LinkListenerToControls(this, panel, panels->GetPanelResID(index));
        }
    }

    // The profile menus are swapped in and out while the window is open; they are the popups'
    // own again at the close.
    for (PaneIDT popup : {kSourceProfiles, kTargetProfiles})
        if (auto* menu = dynamic_cast<LMenuController*>(FindPaneByID(popup)))
            menu->SetOwnsMenu(false);

    // The sound controls report to the sound panel and not to this window. If the panel is not
    // found, mSoundPanel stays null and Setup and GatherPrefs leave out the sound part.
    if (auto* soundPanels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kSoundPanels))) {
        mSoundPanel = dynamic_cast<CSoundSelectionWindow*>(soundPanels->SwitchToPanel(1, false));
        if (mSoundPanel)
            UReanimator::LinkListenerToControls(mSoundPanel, mSoundPanel, kSoundControls);
    }
}

void CPrefsWindow::Setup(const SPrefsData& inPrefs)
{
    // Setting a control's value makes it broadcast. While this guard lives, ListenToMessage does
    // not take the values set below for choices of the user.
    StStopListener quiet(this);
    mPrefs = inPrefs;
    // The caller's record may still carry the result of an earlier close; AttemptClose writes a
    // new one only when it goes ahead with a close flag set.
    mPrefs.closeResult = 0;
    if (mSoundPanel)
        mSoundPanel->Setup(mPrefs);
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonPref, short(std::size(sBalloonPref)), this);

    // Where the device has the lamp timer, this box is only shown as off: GatherPrefs then skips
    // it, and the record keeps the colorDocument value it came with.
    if (mPrefs.hasLampOffTimer) {
        UUI::SetValue(this, kColorDocument, 0);
        UUI::Disable(this, kColorDocument);
    } else {
        UUI::SetValue(this, kColorDocument, mPrefs.colorDocument ? 1 : 0);
    }
    // A value outside 0 to 2 becomes the default, so 5 turns into 1 and 'aPTC' goes on. The
    // defaults here (1 for preview and thumbnail, 0 for colour and crop) are also the fallbacks
    // GatherPrefs uses; keep the two in step.
    if (mPrefs.previewType > 2)
        mPrefs.previewType = 1;
    ShowRadios(kPreviewRadios, mPrefs.previewType);
    if (mPrefs.colorSetting > 2)
        mPrefs.colorSetting = 0;
    ShowRadios(kColorRadios, mPrefs.colorSetting);

    // Must come after colorSetting has been brought into range, because GetAvailableTools reads
    // the record and not the radios.
    UInt32 tools = 0;
    GetAvailableTools(&tools);
    UpdateControlSelf(&tools);

    UUI::SetValue(this, kMonitorProfile, mPrefs.monitorProfile ? 1 : 0);
    UUI::SetValue(this, kAutoTone, mPrefs.autoToneAdjustment ? 1 : 0);
    if (mPrefs.previewCropType > 2)
        mPrefs.previewCropType = 0;
    ShowRadios(kCropRadios, mPrefs.previewCropType);
    UUI::SetValue(this, kAutoQuit, mPrefs.autoQuit ? 1 : 0);

    if (mPrefs.hasLampOffTimer) {
        UUI::Enable(this, kLampOffGroup);
        SetLampOffField(SInt32(mPrefs.lampOffCount));
        UUI::SetValue(this, kLampOffArrows, 0);
    } else {
        UUI::Disable(this, kLampOffGroup);
    }

    // Set before the path is drawn, since DrowFullPathName replaces mTempFolder with the default
    // folder when this one cannot be shown.
    mTempFolder = mPrefs.tempFolder;
    DrowFullPathName(mTempFolder);

    // The value is shown even when the option is disabled, so a stored setting comes back
    // unchanged from GatherPrefs. Silent mode below differs: without the feature it is cleared.
    UUI::SetValue(this, kHighBit, mPrefs.applyHighBit ? 1 : 0);
    UUI::Enable(this, kHighBit, mPrefs.hasHighBitOption ? 1 : 0);

    if (!mPrefs.hasSilentMode) {
        UUI::SetValue(this, kSilentMode, 0);
        UUI::Disable(this, kSilentMode);
    } else {
        UUI::SetValue(this, kSilentMode, mPrefs.silentMode ? 1 : 0);
        UUI::Enable(this, kSilentMode);
    }
    // Brings the record in line with the control: a stored 1 becomes 0 on a device without silent
    // mode.
    mPrefs.silentMode = UUI::GetValue(this, kSilentMode) != 0 ? 1 : 0;

    if (mPrefs.thumbnailSize > 2)
        mPrefs.thumbnailSize = 1;
    ShowRadios(kThumbnailRadios, mPrefs.thumbnailSize);
}

void CPrefsWindow::ShowRadios(const PaneIDT (&inRadios)[3], UInt32 inValue)
{
    // The one turned on first: its radio group then has nothing to put back.
    if (inValue < 3)
        UUI::SetValue(this, inRadios[inValue], 1);
    // For a value of 3 or more nothing was turned on above and all three go off, which is why
    // Setup limits its values first.
    for (UInt32 k = 0; k < 3; ++k)
        if (k != inValue)
            UUI::SetValue(this, inRadios[k], 0);
}

void CPrefsWindow::GetAvailableTools(UInt32* outFlags)
{
    // Starts with every bit set and clears what does not apply, so bits without a name stay on.
    // Example: a colour mode that is not gray, setting 1, no film zoom, silent mode present: only
    // kToolAutoTone (0x20) goes, leaving 0xFFFFFFDF.
    UInt32 flags = 0xFFFFFFFFu;
    const auto mode = EColorMode(mPrefs.colorMode);
    if (!(IsColorMode(mode) && mPrefs.colorSetting == 1))
        flags &= ~kToolProfiles;
    // Black and white is tested before the gray modes because it loses "none" as well as matching;
    // a gray mode loses only matching.
    if (!mPrefs.filmZoom) {
        if (mode == kColorModeBlackWhite)
            flags &= ~(kToolColorMatching | kToolColorNone);
        else if (IsGrayMode(mode))
            flags &= ~kToolColorMatching;
    } else {
        // Film zoom takes away the whole colour choice, whatever the mode; auto tone is still
        // decided separately below.
        flags &= ~(kToolColorNormal | kToolColorMatching | kToolColorNone | kToolProfiles);
    }
    if (mPrefs.colorSetting != 0 || mode == kColorModeBlackWhite)
        flags &= ~kToolAutoTone;
    if (!mPrefs.hasSilentMode)
        flags &= ~kToolSilentMode;
    if (outFlags)
        *outFlags = flags;
}

void CPrefsWindow::UpdateControlSelf(UInt32* ioFlags)
{
    // A null pointer counts as no flags and disables every control handled here.
    const UInt32 flags = ioFlags ? *ioFlags : 0;
    auto enable = [&](PaneIDT pane, UInt32 bit) { UUI::Enable(this, pane, (flags & bit) ? 1 : 0); };
    enable(kColorRadios[0], kToolColorNormal);
    enable(kColorRadios[1], kToolColorMatching);
    enable(kColorRadios[2], kToolColorNone);
    enable(kSourceCaption, kToolProfiles);
    enable(kTargetCaption, kToolProfiles);
    enable(kMonitorProfile, kToolProfiles);
    enable(kAutoTone, kToolAutoTone);
    enable(kSilentMode, kToolSilentMode);
}

bool CPrefsWindow::GetIgnoreBalloonByPaneID(long inPaneID)
{
    // The answers depend on the connected device. For the same device, the colour document box and
    // the lamp-off panes give opposite answers, as Setup also offers only one of the two. Panes
    // not listed answer true.
    switch (PaneIDT(inPaneID)) {
    case kSilentMode:
    case kLampOffField:
    case kLampOffArrows:
        return DeviceKind(2);
    case kColorDocument:
        return !DeviceKind(2);
    case kHighBit:
        return DeviceKind(4);
    default:
        return true;
    }
}

void CPrefsWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage) {
    // This message carries a structure that is answered in place: OnConfirmDescriptor writes its
    // verdict into reject before the broadcaster goes on.
    case msg_ConfirmValue:
        OnConfirmDescriptor(static_cast<SConfParam*>(ioParam));
        break;
    case kTabs: {
        // The parameter points to the control's new value, which is the tab number from 1. Without
        // a parameter the tab is 0, which is no tab.
        const UInt32 tab = ioParam ? UInt32(*static_cast<SInt32*>(ioParam)) : 0;
        SetPrefsTarget(tab);
        CheckColorSync(tab);
        break;
    }
    case msg_OK:
    case msg_Cancel:
        OnClosePrefsWindow(inMessage == msg_OK);
        break;
    // A radio turned off by its group says so too: only the one turned on is a choice.
    case msg_ColorNormal:
    case msg_ColorMatching:
    case msg_ColorNone:
        // A missing parameter counts as turned on. 'CSCS', for example, becomes setting 1, the
        // index of 'aCSC' in kColorRadios.
        if (!ioParam || *static_cast<SInt32*>(ioParam) != 0)
            OnColorSetting(inMessage == msg_ColorNormal ? 0 : inMessage == msg_ColorMatching ? 1 : 2, true);
        break;
    case kSilentMode:
        break; // read at the close
    case kTestButton:
        OnTestScanner();
        break;
    case kFolderButton:
        OnTempFileSaveButton();
        break;
    case kLampOffArrows:
        if (ioParam)
            OnLampOffSpin(*static_cast<SInt32*>(ioParam));
        break;
    default:
        break;
    }
}

void CPrefsWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t)
{
    // The deferred message carries the colour setting in its first parameter; it goes through the
    // same method as a click on a radio.
    if (inMessage == kBuildProfileMenus)
        OnColorSetting(UInt32(inParam1), true);
}

Boolean CPrefsWindow::HandleKeyPress(const EventRecord& inKeyEvent)
{
    // Only the front window takes these keys, so a test dialog lying in front of it is not
    // bypassed.
    if (UUI::FrontWindow() == GetMacWindow()) {
        const char key = char(inKeyEvent.message & charCodeMask);
        PaneIDT button = 0;
        if (key == char_Return || key == char_Enter)
            button = kOKButton;
        else if (key == char_Escape || UKeyFilters::IsCmdPeriod(inKeyEvent))
            button = kCancelButton;
        if (button) {
            // The simulated click sends the button's own message, so a key takes the same path as
            // the mouse, lamp-off check included. The key is used up even if the button is not
            // found.
            if (auto* control = dynamic_cast<LControl*>(FindPaneByID(button)))
                control->SimulateHotSpotClick(kControlButtonPart);
            return true;
        }
    }
    return CLVWindow::HandleKeyPress(inKeyEvent);
}

void CPrefsWindow::OnConfirmDescriptor(SConfParam* ioParam)
{
    // Other fields leave reject untouched. OnLampOffEdit returns true for a time it had to
    // correct, and that refuses the value.
    if (ioParam && ioParam->field && ioParam->field->GetPaneID() == kLampOffField)
        ioParam->reject = OnLampOffEdit();
}

UInt32 CPrefsWindow::PanelCount()
{
    auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kPanels));
    return panels ? panels->GetPanelCount() : 0;
}

void CPrefsWindow::SetPrefsTarget(UInt32 inTab)
{
    // With four panels only tab 4, the last, moves the keyboard focus to the lamp-off field.
    // Adding a panel after it would move this rule to the new one.
    if (inTab == PanelCount())
        UUI::SwitchTarget(this, kLampOffField);
}

void CPrefsWindow::OnClosePrefsWindow(bool inOK)
{
    if (inOK) {
        // The lamp-off time is checked only where the device has the timer: the field of a
        // disabled group is no one's input.
        if (mPrefs.hasLampOffTimer && OnLampOffEdit())
            return;
        mCloseFlags |= kPrefsConfirmed;
    }
    // Both buttons close through the command chain, which leads to AttemptClose; after Cancel the
    // flags carry no confirmation.
    ProcessCommand(cmd_Close);
}

void CPrefsWindow::AttemptClose()
{
    // Only Cancel and OK set a close flag; the close box, Escape and Command-W leave it 0.
    LCommander* super = GetSuperCommander();
    // The super commander is asked before anything is gathered or sent, so its refusal also holds
    // back the broadcast.
    const bool proceed = mCloseFlags != 0 && (!super || super->AllowSubRemoval(this));
    if (proceed) {
        mPrefs.closeResult = mCloseFlags;
        if (mCloseFlags & kPrefsConfirmed)
            GatherPrefs();
        Hide();
        // Sent after Hide, so the listener's work does not run under a visible window. The record
        // is a member of this window: a listener must copy what it needs beyond the window's life.
        if (mCloseFlags & kPrefsConfirmed)
            BroadcastMessage(msg_ApplyPrefs, &mPrefs);
    }
    CloseBalloonHelp(mBalloon);
    mBalloon = nullptr;
    DoChangeCSMenu(true, true);
    // Comes last because closing may delete this object; no member may be touched after it.
    CLVWindow::AttemptClose();
}

void CPrefsWindow::GatherPrefs()
{
    // Reduces any non-zero control value to 1, the form in which the record keeps its switches.
    auto on = [this](PaneIDT pane) -> UInt8 { return UUI::GetValue(this, pane) != 0 ? 1 : 0; };
    if (!mPrefs.hasLampOffTimer)
        mPrefs.colorDocument = on(kColorDocument);
    mPrefs.previewType = RadioChoice(this, kPreviewRadios, 0, 2, 1);
    mPrefs.colorSetting = RadioChoice(this, kColorRadios, 1, 2, 0);
    mPrefs.monitorProfile = on(kMonitorProfile);
    mPrefs.previewCropType = RadioChoice(this, kCropRadios, 1, 2, 0);
    mPrefs.autoToneAdjustment = on(kAutoTone);
    mPrefs.autoQuit = on(kAutoQuit);
    mPrefs.tempFolder = mTempFolder;
    if (mPrefs.hasLampOffTimer) {
        // The result is ignored on purpose: a refused time has been corrected in the field by
        // then, so the next line reads an allowed one.
        OnLampOffEdit();
        mPrefs.lampOffCount = UInt32(LampOffFieldValue());
    }
    mPrefs.silentMode = on(kSilentMode);
    mPrefs.applyHighBit = on(kHighBit);
    GatherProfiles();
    if (mSoundPanel) {
        mSoundPanel->GetSoundData(mPrefs);
        // Follows GetSoundData, which gets the whole record to fill, so the check box has the last
        // word on this field.
        mPrefs.playSoundAtFinish = UUI::GetValue(mSoundPanel, CSoundSelectionWindow::kPlayAtFinish) != 0 ? 1 : 0;
    }
    mPrefs.thumbnailSize = RadioChoice(this, kThumbnailRadios, 0, 2, 1);
}

void CPrefsWindow::OnTestScanner()
{
    // This window is the dialog's super commander and, further down, its listener; a dialog that
    // cannot be made is passed over silently.
    auto* dialog = dynamic_cast<CTestScanDlog*>(LWindow::CreateWindow(CTestScanDlog::kWindowID, this));
    if (!dialog)
        return;
    SetWindowKind(dialog->GetMacWindow(), kWindowKind);
    dialog->SetUpTestScanDlg();
    dialog->AddAttachment(new CDefaultCommandKeyAttachment(msg_KeyPress, true));
    dialog->AddListener(this);
    dialog->Show();
}
