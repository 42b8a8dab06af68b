// The multi-photo wizard: its set-up from the capability store, the image source, resolution
// and descreen choices written back to it, keys, and the start and end of the multi-scan.
#include "framework/ui/windows/CMultiWizardWindow.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/film/CMultiMode.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/CBalloon.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TWAIN.h"
#include "platform/ui/Windows.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr UInt32 kWizardCapColorMode = 0x8001;
constexpr UInt32 kWizardCapFilmType = 0x8067;
constexpr UInt32 kCapMultiResolution = 0x8021;
constexpr UInt32 kCapFilmMultiResolution = 0x807F;
constexpr UInt32 kCapMultiDescreen = 0x8022;
constexpr UInt32 kCapMultiScan = 0x8414;
constexpr SInt16 kWizardUserCancelled = -128;
constexpr SInt16 kHotSpot = 10;
constexpr CommandT kWizardMultiScanCommand = 'MlSn';

// Resolution modes of the scanner's default-resolution table: three choices on the glass, two
// on film.
constexpr SInt32 kResGlass1 = 12, kResGlass2 = 13, kResGlass3 = 14, kResFilmDirect = 15, kResFilmMulti = 16;

constexpr ResIDT kMenuGlass = 16031, kMenuGlassCCD = 16032, kMenuWithFilm = 16033;
constexpr SInt16 kCaptions = 17071;
constexpr SInt16 kWizardUnitTexts = 17008;

// The pop-up's items are the image-source groups one after the other: three on the glass
// (colour, grey, black and white), two film types.
constexpr UInt32 sMultiImageSource[] = {0, 0, 0, 1, 1};
constexpr EColorMode sMultiColorModeTable[] = {kColorModeColor24, kColorModeGray8, kColorModeBlackWhite};
constexpr UInt32 sMultiFilmTypeTable[] = {0, 1};
// Positions in these tables count from 1, like the pop-up's items, and the code below takes
// GetIndex as the first match: the glass starts at 1 and film at 4.
constexpr TItem<UInt32> sMultiImageSourceItems = MakeItems(sMultiImageSource);
constexpr TItem<EColorMode> sMultiColorModeItems = MakeItems(sMultiColorModeTable);
constexpr TItem<UInt32> sMultiFilmTypeItems = MakeItems(sMultiFilmTypeTable);

constexpr SBalloonTip sBalloonMulti[] = {{'Mudb', 16103, 1}, {'mRs1', 16103, 2}, {'mRs2', 16103, 2},
                                         {'mRs3', 16103, 2}, {'mMag', 16109, 3}, {'mMlp', 16109, 1},
                                         {'mMDi', 16109, 2}};

UInt32 WizardCap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }
void SetWizardCap(UInt32 inID, UInt32 inValue) { CCapMgr::SetCapValue(inID, inValue, kCapNoType); }
UInt32 FirstDPI(SInt32 inMode) { return UInt32(CScanner::GetDPI(inMode, 0)); }

// The listening paused for its scope, so that setting a control does not come back as a choice.
class StNotListening {
public:
    explicit StNotListening(LListener* inListener) : mListener(inListener), mWas(inListener->IsListening())
    {
        mListener->StopListening();
    }
    ~StNotListening()
    {
        // Guards nest: OnMultiImageSource holds one while it calls OnMultiResolution and
        // OnMultiDescreen, which make their own. The inner ones find listening already off and
        // must leave it off for the outer one.
        if (mWas)
            mListener->StartListening();
    }

private:
    LListener* mListener;
    bool mWas;
};

void SetWizardControl(LView* inView, PaneIDT inID, SInt32 inValue)
{
    if (LPane* pane = inView->FindPaneByID(inID))
        pane->SetValue(inValue);
}

}  // namespace

CMultiWizardWindow::CMultiWizardWindow(LStream* inStream) : CLVWindow(inStream) {}

CMultiWizardWindow::~CMultiWizardWindow()
{
    if (mBalloonHelp)
        CloseBalloonHelp(mBalloonHelp);
    mBalloonHelp = nullptr;
}

void CMultiWizardWindow::FinishCreateSelf()
{
    CLVWindow::FinishCreateSelf();
    // Links the controls listed in the window's resource to this object, which is how their clicks
    // reach ListenToMessage.
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    if (!mBalloonHelp)
        mBalloonHelp = SetBalloonHelp(this, sBalloonMulti, short(sizeof sBalloonMulti / sizeof sBalloonMulti[0]), nullptr);
    CIop* iop = CIop::GetIop();
    // Stays null when there is no CIop, so the methods below test it before use. The destructor
    // does not delete it.
    mScanner = iop ? iop->GetScanner() : nullptr;
}

// Turns the stored source, colour mode and film type into one pop-up item and hands it to
// OnMultiImageSource without applying it, so opening the wizard neither switches the lamp nor
// broadcasts. The resolution is still written back on that path, as one of the offered choices.
void CMultiWizardWindow::InitializeSetting()
{
    const SInt16 missing = CMultiMode::DoCheckNecessaryFile();
    if (missing != 0) {
        ShowMessage(missing);
        CIop::SetExitDriverFlag(false);
        return;
    }
    mResult.imageSource = WizardCap(ICAP_LIGHTPATH);
    mResult.colorMode = WizardCap(kWizardCapColorMode);
    mResult.filmType = WizardCap(kWizardCapFilmType);

    mFilmOffered = mScanner && mScanner->IsEnableFAU() && CScanner::GetDeviceType(kDeviceTypeFilmFrameTables) == 0;
    ResIDT menu = kMenuWithFilm;
    if (!mFilmOffered) {
        // A stored film source cannot be shown when the pop-up has just the three glass items, so
        // it falls back to colour on the glass.
        if (mResult.imageSource == 1) {
            mResult.imageSource = 0;
            mResult.colorMode = kColorModeColor24;
        }
        menu = CScanner::GetDeviceType(kDeviceTypeCCDSensor) != 0 &&
                       CScanner::GetDeviceType(kDeviceTypeFilmFrameTables) == 0
                   ? kMenuGlassCCD
                   : kMenuGlass;
    }
    auto* popup = dynamic_cast<LPopupButton*>(FindPaneByID('Mudb'));
    if (popup) {
        popup->SetMenuID(menu);
        // The maximum has to agree with the menu chosen above and with the count
        // OnMultiImageSource checks against.
        popup->SetMaxValue(mFilmOffered ? 5 : 3);
    }

    // A colour mode or film type the wizard does not offer starts on its group's first item.
    const SInt32 first = sMultiImageSourceItems.GetIndex(IsFilmSource() ? 1 : 0);
    const SInt32 position = IsFilmSource() ? sMultiFilmTypeItems.GetIndex(mResult.filmType)
                                           : sMultiColorModeItems.GetIndex(EColorMode(mResult.colorMode));
    // Both numbers count from 1, hence the minus one: grey on the glass is 1 + 2 - 1 = 2, and the
    // second film type is 4 + 2 - 1 = 5.
    const SInt32 item = (first >= 1 ? first : 1) + (position >= 1 ? position : 1) - 1;

    Str255 unit{};
    GetIndString(unit, kWizardUnitTexts, 1);
    const PaneIDT radios[] = {'mRs1', 'mRs2', 'mRs3'};
    const SInt32 modes[] = {kResGlass1, kResGlass2, kResGlass3};
    for (int i = 0; i < 3; ++i) {
        char text[300];
        // The unit is length-prefixed with no terminating null, so its length byte limits how much
        // is printed. The result may be longer than a Str255 holds, so the length is cut to 255
        // before the copy.
        const int n = std::snprintf(text, sizeof text, "%u %.*s", unsigned(FirstDPI(modes[i])), int(unit[0]),
                                    reinterpret_cast<const char*>(unit + 1));
        Str255 title{};
        title[0] = UInt8(n < 0 ? 0 : (n > 255 ? 255 : n));
        std::memcpy(title + 1, text, title[0]);
        if (LPane* radio = FindPaneByID(radios[i]))
            radio->SetDescriptor(title);
    }
    OnMultiImageSource(item, false);
}

void CMultiWizardWindow::OnMultiImageSource(long inItem, bool inApply)
{
    StNotListening quiet(this);
    const SInt32 count = mFilmOffered ? 5 : 3;
    // An item outside the menu counts as the first one, colour on the glass, which keeps the table
    // lookups below in range.
    if (inItem < 1 || inItem > count)
        inItem = 1;
    const SInt32 item = SInt32(inItem);
    mResult.imageSource = sMultiImageSourceItems.GetValue(item);
    SetWizardControl(this, 'Mudb', item);
    // The item's place within its own group: item 5 is film, whose group starts at 4, so 5 - 4 + 1
    // = 2 picks the second film type. Item 3 gives 3 - 1 + 1 = 3, black and white.
    const SInt32 inGroup = item - sMultiImageSourceItems.GetIndex(mResult.imageSource) + 1;
    if (IsFilmSource()) {
        mResult.filmType = sMultiFilmTypeItems.HasPosition(inGroup) ? sMultiFilmTypeItems.GetValue(inGroup) : 0;
        mResult.colorMode = kColorModeColor24;
    } else {
        mResult.colorMode = sMultiColorModeItems.HasPosition(inGroup) ? sMultiColorModeItems.GetValue(inGroup)
                                                                       : kColorModeColor24;
    }
    if (inApply) {
        // The lamp is switched before anyone is told of the new source. An error ends the method
        // here, with no broadcast; having no scanner counts as success.
        const SInt16 lamp = mScanner ? mScanner->ChangeTheLamp(IsFilmSource(), mResult.filmType, 1) : 0;
        if (lamp != 0) {
            ShowMessage(lamp);
            CIop::SetExitDriverFlag(false);
            return;
        }
        // Listeners receive a pointer to mResult itself, and DoReflectOnUI later sends the same
        // structure, so the flag is raised just for this broadcast.
        mResult.apply = 1;
        BroadcastMessage(kMsgWizard, &mResult);
        mResult.apply = 0;
    }
    // Picks the radio that matches the stored resolution of the new source. A stored value that
    // matches none ends up on the last branch, 'mMlp' for film or 'mRs3' for the glass, and is
    // then overwritten by that choice.
    if (IsFilmSource())
        OnMultiResolution(WizardCap(kCapFilmMultiResolution) == FirstDPI(kResFilmDirect) ? 'mMDi' : 'mMlp');
    else if (WizardCap(kCapMultiResolution) == FirstDPI(kResGlass1))
        OnMultiResolution('mRs1');
    else if (WizardCap(kCapMultiResolution) == FirstDPI(kResGlass2))
        OnMultiResolution('mRs2');
    else
        OnMultiResolution('mRs3');
    // Must follow the resolution: descreening may find 'mRs3' just turned on and has to move the
    // choice to 'mRs2'.
    OnMultiDescreen(WizardCap(kCapMultiDescreen) != 0);

    Str255 caption{};
    GetIndString(caption, kCaptions, IsFilmSource() ? 2 : 1);
    if (LPane* text = FindPaneByID('MutX'))
        text->SetDescriptor(caption);
    if (LPane* glass = FindPaneByID('Mulw'))
        IsFilmSource() ? glass->Hide() : glass->Show();
    if (LPane* film = FindPaneByID('Mufw'))
        IsFilmSource() ? film->Show() : film->Hide();
    UpdatePort();
}

// Writes the chosen resolution to the store and then sets each radio of the group to match. Film
// and glass use separate capabilities, so changing the source does not disturb the other one's
// resolution.
void CMultiWizardWindow::OnMultiResolution(MessageT inChoice)
{
    StNotListening quiet(this);
    if (IsFilmSource()) {
        SetWizardCap(kCapFilmMultiResolution, FirstDPI(inChoice == 'mMDi' ? kResFilmDirect : kResFilmMulti));
        SetWizardControl(this, 'mMDi', inChoice == 'mMDi');
        SetWizardControl(this, 'mMlp', inChoice != 'mMDi');
        return;
    }
    // An identifier other than the three glass radios, such as a film one, counts as 'mRs2'.
    const MessageT choice = inChoice == 'mRs1' || inChoice == 'mRs3' ? inChoice : MessageT('mRs2');
    const SInt32 mode = choice == 'mRs1' ? kResGlass1 : choice == 'mRs3' ? kResGlass3 : kResGlass2;
    SetWizardCap(kCapMultiResolution, FirstDPI(mode));
    for (PaneIDT radio : {PaneIDT('mRs1'), PaneIDT('mRs2'), PaneIDT('mRs3')})
        SetWizardControl(this, radio, radio == choice);
}

void CMultiWizardWindow::OnMultiDescreen(long inOn)
{
    StNotListening quiet(this);
    // The highest radio is enabled or disabled here just when the scanner's table gives it a
    // resolution.
    const bool third = FirstDPI(kResGlass3) != 0;
    LPane* descreen = FindPaneByID('mMag');
    LPane* highest = FindPaneByID('mRs3');
    if (!IsFilmSource() && mResult.colorMode != kColorModeBlackWhite) {
        SetWizardCap(kCapMultiDescreen, inOn ? 1 : 0);
        if (descreen) {
            descreen->Enable();
            descreen->SetValue(inOn ? 1 : 0);
        }
        if (inOn && third) {
            // Descreening is not offered at the highest resolution.
            if (highest) {
                // Setting the radios does not come back through ListenToMessage while the guard is
                // held, so the stored resolution has to be changed here along with them.
                if (highest->GetValue() != 0) {
                    SetWizardControl(this, 'mRs3', 0);
                    SetWizardControl(this, 'mRs2', 1);
                    SetWizardCap(kCapMultiResolution, FirstDPI(kResGlass2));
                }
                highest->Disable();
            }
        } else if (!inOn && third && highest) {
            highest->Enable();
        }
        return;
    }
    // For film, or black and white on the glass, the box is cleared and dimmed but the capability
    // is left alone. Going back to colour or grey reads it again in OnMultiImageSource and
    // restores the user's choice.
    if (descreen) {
        descreen->SetValue(0);
        descreen->Disable();
    }
    if (third && highest)
        highest->Enable();
}

void CMultiWizardWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage) {
    case 'mMDi':
    case 'mMlp':
    case 'mRs1':
    case 'mRs2':
    case 'mRs3':
        // A radio turned off by its group says so too: only the one turned on chooses.
        if (!ioParam || *static_cast<SInt32*>(ioParam) != 0)
            OnMultiResolution(inMessage);
        break;
    case 'MuSt':
        OnMultiStart();
        break;
    case 'Mudb':
        // This is the user's own pick, so it is applied, unlike the call made during set-up.
        if (ioParam)
            OnMultiImageSource(*static_cast<SInt32*>(ioParam), true);
        break;
    case 'MuNo':
        OnMultiExit();
        break;
    case 'mMag':
        if (ioParam)
            OnMultiDescreen(*static_cast<SInt32*>(ioParam));
        break;
    default:
        break;
    }
}

void CMultiWizardWindow::ClickButton(PaneIDT inButton)
{
    if (auto* button = dynamic_cast<LControl*>(FindPaneByID(inButton)))
        button->SimulateHotSpotClick(kHotSpot);
}

Boolean CMultiWizardWindow::HandleKeyPress(const EventRecord& inKeyEvent)
{
    // The shortcuts act just while the wizard is the front window; otherwise the key goes to the
    // base class, as do keys not handled here.
    if (FrontWindow() == GetMacWindow()) {
        const UInt8 key = UInt8(inKeyEvent.message & charCodeMask);
        if (key == char_Return || key == char_Enter) {
            ClickButton('MuSt');
            return true;
        }
        // Command-period is the Mac's customary equivalent of Escape for cancelling.
        if (key == char_Escape || ((inKeyEvent.modifiers & cmdKey) && key == '.')) {
            ClickButton('MuNo');
            return true;
        }
    }
    return CLVWindow::HandleKeyPress(inKeyEvent);
}

// Start and Cancel both end up here. The caller sets exit beforehand, since listeners read it
// during the broadcast.
void CMultiWizardWindow::DoReflectOnUI()
{
    Hide();
    BroadcastMessage(kMsgWizard, &mResult);
}

void CMultiWizardWindow::OnMultiStart()
{
    // HandleMessage judges the scan by the scanner's error when it ends, so an error left from an
    // earlier scan has to be cleared first.
    if (mScanner)
        mScanner->ClearScanError();
    mResult.exit = 0;
    mResult.apply = 0;
    DoReflectOnUI();
    // HandleMessage starts the scan when this message arrives; by then the wizard is hidden and
    // its choices have been reported.
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->PostMessage(nullptr, kMsgStartScan, 0, 0, 0);
}

void CMultiWizardWindow::OnMultiExit()
{
    mResult.exit = 1;
    DoReflectOnUI();
    // Closing comes last, because the broadcast hands out a pointer to mResult, which lives in
    // this window.
    DoClose();
}

void CMultiWizardWindow::HandleMessage(int32_t inMessage, uintptr_t, uintptr_t)
{
    switch (inMessage) {
    case kMsgStartScan:
        // The end message is posted after the command returns, and its handler then reads the
        // scan's outcome from the scanner.
        ProcessCommand(kWizardMultiScanCommand, nullptr);
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->PostMessage(nullptr, kMsgScanEnded, 0, 0, 0);
        break;
    case kMsgScanEnded: {
        // Three outcomes: a user's cancel turns the multi-scan capability off and brings the
        // wizard back with its choices kept, another error clears the exit flag and leaves the
        // wizard hidden, and 0 closes it. With no scanner the error reads as 0.
        const SInt16 error = mScanner ? mScanner->GetScanError() : 0;
        if (error == kWizardUserCancelled) {
            SetWizardCap(kCapMultiScan, 0);
            Show();
            Select();
        } else if (error != 0) {
            CIop::SetExitDriverFlag(false);
        } else {
            DoClose();
        }
        break;
    }
    default:
        break;
    }
}
