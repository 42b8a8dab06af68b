// The main section's life and messages: made by the advanced page, filled from the capability
// store, entered and left with the advanced mode, and the dispatch of its controls' broadcasts
// and of the deferred work posted to it.
#include "framework/ui/pages/CAdvMain.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/engine/ValueUtils.h"
#include "framework/ui/pages/AdvPurposeItems.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/InterfaceLanguage.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

// Class-wide pointers, not per-instance ones: the constructor sets both and the destructor nulls
// both, so code that can run outside the section's life must test them first.
CPageAdvanced* CAdvMain::sPageAdvanced = nullptr;
CLumivastUI* CAdvMain::sMainUI = nullptr;

namespace {

constexpr UInt32 kCapColorMode = 0x8001;
constexpr UInt32 kCapUnits = 0x8023;
constexpr UInt32 kCapScale = 0x801C;
constexpr UInt32 kCapFilmType = 0x8067;
constexpr UInt32 kCapFilmSize = 0x8068;
constexpr UInt32 kCapThumbnailMode = 0x806D;
constexpr SInt32 kThresholdWindow = 5;

// Reads a capability without converting its type and cuts it to 32 unsigned bits; the many calls
// below go back to the store each time, so they see changes made by the handler just run.
UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

// Both conditions are needed: a thumbnail setting still stored while the light path is 0 does not
// count as film thumbnail mode.
bool FilmThumbnailMode() { return Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnailMode) != 0; }

// The image-source position of the light path and film type; with inBlackWhiteOnGlass, film
// in black and white shows the flatbed entry (the film unit offers no black and white).
long ImageSourceIndex(bool inBlackWhiteOnGlass)
{
    const UInt32 lightPath = Cap(ICAP_LIGHTPATH);
    if (lightPath == 1 && inBlackWhiteOnGlass && Cap(kCapColorMode) == 0)
        return sImageSourceItems.GetIndex(0);
    long index = sImageSourceItems.GetIndex(lightPath);
    if (lightPath == 1) {
        // A film type outside the list keeps the first film entry.
        const SInt32 film = sFilmTypeItems.GetIndex(Cap(kCapFilmType));
        // Film entries must follow each other in the menu in the order of sFilmTypeItems. If the
        // light path's first entry is at 2 and the film type is third in its list, the result is 2
        // + 3 - 1 = 4; the first film type adds nothing.
        if (film >= 1)
            index += film - 1;
    }
    return index;
}

// Which tone windows a colour mode uses: the five of grey and colour, or the threshold one.
void RecordToneWindows(CLumivastUI* inWindow, bool inThreshold)
{
    if (!inWindow)
        return;
    // The comparison picks one group: with inThreshold true only window 5 matches, with false
    // every window but 5. The visibility is stored in the window itself, where
    // ShowRecordedToneWindows reads it after the mode change.
    for (SInt32 i = 0; i < CLumivastUI::kToneWindowCount; ++i)
        if (CToneWindow* tone = inWindow->GetToneWindow(i); tone && (i == kThresholdWindow) == inThreshold)
            tone->SetLatentVisible(tone->IsVisible());
}

// Only shows windows, never hides one: a window that was hidden when its group was last recorded
// is left as it is.
void ShowRecordedToneWindows(CLumivastUI* inWindow, bool inThreshold)
{
    if (!inWindow)
        return;
    for (SInt32 i = 0; i < CLumivastUI::kToneWindowCount; ++i)
        if (CToneWindow* tone = inWindow->GetToneWindow(i);
            tone && (i == kThresholdWindow) == inThreshold && tone->GetLatentVisible())
            tone->Show();
}

bool IsGreyOrColour(EColorMode inMode) { return inMode != kColorModeBlackWhite; }

// Null without a main window, so callers test the result before they use the view.
CImageView* PreviewView() { return CAdvMain::sMainUI ? CAdvMain::sMainUI->GetPreviewView() : nullptr; }

}  // namespace

CAdvMain::CAdvMain(CPageAdvanced* inPage)
{
    sPageAdvanced = inPage;
    // Must be set before PreviewView() is called below, which finds the view through this pointer.
    sMainUI = CPageAdvanced::sMainUI;
    if (IsJapaneseInterface()) {
        mPaperSizeItems = &sPaperSizeJapItems;
        mSupportedSizeItems = &sSupportedSizeItemsJap;
    }
    if (CImageView* view = PreviewView())
        view->AddListener(this);
    // The order follows the links between the items: output sizes first, then the purposes that
    // refer to them, then the image sources that refer to purposes.
    CreateSimItems(sOutputSizeItemDesc, sOutputSizeItemCount);
    CreateSimItems(sPurposeItemDesc, sPurposeItemCount);
    CreateSimItems(sImageSourceItemDesc, sImageSourceItemCount);
}

CAdvMain::~CAdvMain()
{
    // The purposes hold plain pointers to these copies while mFreeSizeCopies owns them, so they
    // are detached here, before the vector is destroyed with the other members.
    ReleaseFreeSizeCopies();
    sPageAdvanced = nullptr;
    sMainUI = nullptr;
}

void CAdvMain::Initialize()
{
    StEnableAutoToneMenu autoTone(sMainUI);
    try {
        mOutputSizePopup = dynamic_cast<LPopupButton*>(sPageAdvanced ? sPageAdvanced->FindPaneByID('SOSz') : nullptr);
        mAdvPurposeItem = dynamic_cast<CPurposeItem*>(CreateSimItems(sAdvPurposeItemDesc, sAdvPurposeItemCount));
        // Null when nothing was made or the last item is not a purpose. MemError() may be 0 in
        // that case, hence the memFullErr fallback. The exception is caught in this function, so
        // start-up goes on with the settings below.
        if (!mAdvPurposeItem)
            throw LException(MemError() ? MemError() : OSErr(memFullErr), "the advanced purpose item");
        if (mOutputSizePopup) {
            StStopBroadcaster quiet(mOutputSizePopup);
            MenuRef menu = mOutputSizePopup->GetMacMenuH();
            mAdvPurposeItem->BuildMenu(menu, 0);
            // Set after the menu is built, since the maximum is the number of items it now holds.
            mOutputSizePopup->SetMaxValue(SInt32(CountMenuItems(menu)));
        }
    } catch (...) {
        // The popup stays empty; the input settings still apply.
    }
    // A value the lists lack keeps the first entry of the list.
    auto positionOr1 = [](SInt32 inIndex) { return inIndex >= 1 ? inIndex : 1; };
    OnUnits(positionOr1(sUnitsItems.GetIndex(Cap(kCapUnits))));
    OnImageSource(positionOr1(SInt32(ImageSourceIndex(true))), true, false);
    // Read only after OnImageSource, which can change the light path: black-and-white film was
    // given the flatbed entry above, and the choice between film and paper size must follow the
    // source now in force.
    const UInt32 lightPath = Cap(ICAP_LIGHTPATH);
    if (lightPath == 1)
        OnFilmSize(positionOr1(sSupportedFilmSizeItems.GetIndex(Cap(kCapFilmSize))), false);
    else
        OnPaperSize(positionOr1(mSupportedSizeItems->GetIndex(UInt16(Cap(ICAP_SUPPORTEDSIZES)))), true, false, false,
                    true);
    // Colour modes the menu lacks (the 16-bit ones) fall back to the nearest the menu offers.
    const auto mode = EColorMode(Cap(kCapColorMode));
    // Example: a 16-bit colour mode missing from the list is looked up again as kColorModeColor24,
    // and a mode without colour as kColorModeGray8. If that is missing too, positionOr1 gives
    // entry 1.
    SInt32 modeIndex = mColorModeItems->GetIndex(mode);
    if (modeIndex < 1)
        modeIndex = mColorModeItems->GetIndex(IsColorMode(mode) ? kColorModeColor24 : kColorModeGray8);
    OnColorMode(positionOr1(modeIndex), true, false);
    const SInt32 resolution = mResolutionItems->GetIndex(UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32)));
    // Unlike the other lists, a resolution that is not listed passes 0, meaning no entry, so that
    // the first listed resolution is not chosen in its place.
    OnResolution(resolution >= 1 ? resolution : 0, true);
    OnScaleArrow(long(Cap(kCapScale)), true, false);
}

void CAdvMain::InitializeSetting()
{
    if (!sMainUI || !sMainUI->IsAdvancedMode())
        return;
    // With false, black-and-white film keeps its own film entry, where Initialize would show the
    // flatbed one. An index below 1 leaves the source untouched.
    const long index = ImageSourceIndex(false);
    if (index >= 1)
        OnImageSource(index, false, false);
}

void CAdvMain::EnterAdvanceMode()
{
    CIop* iop = CIop::GetIop();
    if (!iop || iop->GetState() == 0 || !sMainUI)
        return;
    {
        StDisableDrawInfo quiet(CInfoWindow::GetInfoWindow());
        sMainUI->BuildItemResolution(false, nullptr);
        sMainUI->ChangeScale();
        CheckAndApplyOtherImage();
    }
    {
        // The lock is held only while the aspect is applied; the block ends it before the lamp is
        // switched.
        StDisableOpr dimensions(&mDimensionsCropLock);
        ApplyKeepAspectImage();
    }
    if (CScanner::GetDeviceType(kDeviceTypeFilmUnit)) {
        if (CScanner* scanner = iop->GetScanner()) {
            const SInt16 result = scanner->ChangeTheLamp(Cap(ICAP_LIGHTPATH) != 0, Cap(kCapFilmType), true);
            // A lamp error is shown, the exit flag is cleared and the function returns without
            // updating the 'iSrc' rows. The resolution, scale and image work done above is not
            // undone.
            if (result != 0) {
                ShowMessage(result, nullptr, false, true);
                CIop::SetExitDriverFlag(0);
                return;
            }
        }
    }
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->UpdateInfo('iSrc');
}

bool CAdvMain::LeaveAdvanceMode()
{
    CIop* iop = CIop::GetIop();
    const bool shown = iop && iop->GetState() != 0;
    CImageView* view = PreviewView();
    const bool viewHasImage = view && view->GetImage();
    const UInt32 lightPath = Cap(ICAP_LIGHTPATH);
    if (shown && (lightPath == 0 || (lightPath == 1 && !viewHasImage))) {
        OnFilmSize(1, true);
        // OnFilmSize returns nothing, so the store is read again: a value other than 0 means the
        // reset was not accepted and the advanced mode must stay.
        if (Cap(kCapFilmSize) != 0)
            return false;
    }
    if (Cap(ICAP_SUPPORTEDSIZES) != 0) {
        if (lightPath == 0) {
            const SInt32 none = mSupportedSizeItems->GetIndex(0);
            OnPaperSize(none >= 1 ? none : 1, true, true, true, true);
            // The same check for the paper size. A refusal here comes after the film size may
            // already have been reset, and before multi-crop is ended.
            if (Cap(ICAP_SUPPORTEDSIZES) != 0)
                return false;
        } else {
            // Off the glass the size is cleared directly in the store, without OnPaperSize, so
            // this branch cannot refuse to leave.
            CCapMgr::SetCapValue(ICAP_SUPPORTEDSIZES, 0, kCapNoType);
        }
    }
    if (view && view->GetMultiCropMode()) {
        if (view->GetImage()) {
            StDisableRefresh still(view->GetImage());
            StDisableUpdate hold(sMainUI);
            OnEndMultiCrop();
        }
    }
    return true;
}

void CAdvMain::OnConfirmDescriptor(SConfParam* ioParam)
{
    if (!ioParam || !ioParam->field)
        return;
    StDisableDrawInfo quiet(CInfoWindow::GetInfoWindow());
    const PaneIDT id = ioParam->field->GetPaneID();
    const unsigned char byKey = ioParam->fromKey ? 1 : 0;
    // The reject field is written only for the panes listed here; for another pane the record goes
    // back as it came.
    switch (id) {
    case 'aCRs':
        ioParam->reject = OnResolutionEdit(byKey);
        break;
    case 'aSca':
        ioParam->reject = OnScaleEdit(byKey, true);
        break;
    case 'aWiS':
    case 'aHeS':
        ioParam->reject = OnPrintSizeEdit(id, byKey);
        break;
    case 'aWid':
    case 'aHei':
        ioParam->reject = OnImageSizeEdit(id, byKey);
        break;
    default:
        break;
    }
}

void CAdvMain::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // Read as a number for every message, but meaningful only where the sender passes one. The
    // crop and confirm cases ignore it and cast ioParam to their own type.
    const long value = ioParam ? *static_cast<SInt32*>(ioParam) : 0;
    switch (inMessage) {
    case 'ImSr': {
        StDisableDrawInfo quiet(CInfoWindow::GetInfoWindow());
        // Must be worked out before OnImageSource changes the store. Example: glass in black and
        // white gives false, so the threshold window is recorded; choosing film then makes the
        // second test true and the grey and colour windows are shown.
        const bool toneBefore = Cap(ICAP_LIGHTPATH) != 0 || Cap(kCapColorMode) != 0;
        RecordToneWindows(sMainUI, !toneBefore);
        OnImageSource(value, false, true);
        ShowRecordedToneWindows(sMainUI, !(Cap(ICAP_LIGHTPATH) != 0 || Cap(kCapColorMode) != 0));
        break;
    }
    case 'CrMd': {
        StDisableDrawInfo quiet(CInfoWindow::GetInfoWindow());
        const auto current = EColorMode(Cap(kCapColorMode));
        // GetValue is asked only for a position the list has. Otherwise nothing is recorded,
        // though OnColorMode still receives the position.
        if (mColorModeItems->HasPosition(SInt32(value))) {
            const EColorMode next = mColorModeItems->GetValue(SInt32(value));
            // Leaving grey or colour records the five; leaving black and white the threshold.
            RecordToneWindows(sMainUI, !IsGreyOrColour(current) && IsGreyOrColour(next));
        }
        OnColorMode(value, true, true);
        // The mode is read again rather than taken from the menu position, because the store holds
        // what OnColorMode really put in force.
        ShowRecordedToneWindows(sMainUI, Cap(kCapColorMode) == 0);
        break;
    }
    case 'PSiz':
        OnPaperSize(value, true, true, true, true);
        break;
    case 'FSiz':
        OnFilmSize(value, true);
        break;
    case 'Reso':
        OnResolution(value, true);
        break;
    case 'Unit':
        OnUnits(value);
        break;
    case 'ArrS':
        OnScaleArrow(value, true, false);
        break;
    case 'SOSz':
        OnAdvOutputSizeItem(value, true);
        break;
    case 'Prop':
        OnKeepProportions(value, true, nullptr);
        break;
    case 'MuCp':
        // One button message serves two modes: it checks all frames in film thumbnail mode and
        // starts multiple crop otherwise. 'RsMc' splits the same way.
        FilmThumbnailMode() ? OnAllCheck() : OnMultipleCrop();
        break;
    case 'RsMc':
        if (FilmThumbnailMode()) {
            OnResetCheckAll();
            OnSelectFocus();
        } else {
            OnResetMultipleCrop();
        }
        break;
    case msg_ConfirmValue:
        OnConfirmDescriptor(static_cast<SConfParam*>(ioParam));
        break;
    case 'ROsm':
        OnRebuildOutputSizeMenu(ioParam);
        break;
    case 'mCCd':
    case 'mDcs':
        OnCropChanged(static_cast<const TRect<double>*>(ioParam));
        break;
    case 'mCCi':
        OnCropChanging(static_cast<const TRect<double>*>(ioParam));
        break;
    case 'mEMC':
        OnEndMultiCrop();
        break;
    case 'mOSI':
        OutSizeProportion();
        break;
    default:
        break;
    }
}

namespace {

void EnableThumbnailSelection(bool inAsked)
{
    if (!inAsked || !FilmThumbnailMode() || !CAdvMain::sMainUI)
        return;
    // The focused frame's list view takes selection changes again (W12 builds the list).
}

}  // namespace

void CAdvMain::HandleMessage(int32_t message, uintptr_t param1, uintptr_t param2)
{
    switch (message) {
    case 2000:
        // The view travels in param2 and the low word of param1 is the no-automatic-tone flag.
        // Message 2001 differs: its view is in param1.
        DoLivePreview(reinterpret_cast<CImageView*>(param2), LoWord_(UInt32(param1)) != 0, true);
        EnableThumbnailSelection(HiWord_(UInt32(param1)) != 0);
        if (sMainUI) {
            StEnableAutoToneMenu autoTone(sMainUI);
            sMainUI->UpdateControls();
        }
        break;
    case 2001:
        ExecuteReleaseCrop(reinterpret_cast<CImageView*>(param1));
        EnableThumbnailSelection(param2 != 0);
        if (sMainUI) {
            StEnableAutoToneMenu autoTone(sMainUI);
            sMainUI->UpdateControls();
        }
        // Discards mouse-down and key-down events queued while the crop was being released, so
        // that they do not act on the changed window afterwards.
        FlushEvents(mDownMask | keyDownMask, 0);
        break;
    case 2010:
        HandleFilmViewModeChanged();
        break;
    case 2200:
        // param2 packs two flags: 0x00010000 only shows progress, 0x00000001 only saves the
        // preview, 0x00010001 does both. The saving comes after the film type change, so it stores
        // the new state.
        HandleChangeFilmType(UInt8(param1 & 0xFF), HiWord_(UInt32(param2)) != 0);
        if (LoWord_(UInt32(param2)) != 0 && sMainUI)
            sMainUI->SavePreviewImage(true);
        break;
    case 2201:
        HandleDummyImageProcessing();
        break;
    case 3100:
        OnMakeCustomOutputSizeItem();
        break;
    // Example: param1 of 0x00010000 appends the custom sizes and leaves the crop alone. The low
    // byte of param2 is passed on as the resolution flag.
    case 3105:
        // As the simple page reads them: the low half resets the crop, the high half appends
        // the custom sizes.
        BuildPurposeItem(false, true, LoWord_(UInt32(param1)) != 0, UInt8(param2 & 0xFF),
                         HiWord_(UInt32(param1)) != 0);
        ApplyOtherImageforCustom();
        break;
    default:
        break;
    }
}

void CAdvMain::ChangeAdaptationItemMenu()
{
    // The four indexes flip together so that all menus stay on the same light path; calling this
    // twice restores them. The stored choices do not move, but the SetCur... setters now write to
    // the other entry.
    mRemoveDust.current ^= 1;
    mDeroD.current ^= 1;
    mVuvuR.current ^= 1;
    mBackLight.current ^= 1;
}

// Only stores the mask; nothing is redrawn here.
void CAdvMain::SetUnitsFlag(UInt32 inFlags) { mUnitsFlags = inFlags; }
