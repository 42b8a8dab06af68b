// The input settings of the main section: the image source (the glass or one of four film
// types), the film type with its image work, the film and paper sizes, and the correction
// choices each light path keeps. The light path and film type live only in the capabilities;
// the popups follow them.
#include "framework/engine/CScanner.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "framework/film/CFImage.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/AdvMainSupport.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UDesktop.h"


namespace am = advmain;

namespace {

// Keeps the input settings of the advanced page in step: the capabilities hold the values, and
// popups, icons, crop and resolution lists are set from them. OnImageSource switches between the
// glass and film, then hands over to OnPaperSize or OnFilmType. Questions to the user and the lamp
// change come before the light path or film type is stored, so a refusal only has to put the popup
// back. Guard objects hold back listening and drawing while several controls change.
// HandleChangeFilmType then carries a new film type into the tone settings and the frames.
constexpr ResIDT kMenuImageSourceBook = 16007;
constexpr ResIDT kMenuImageSourceFAU = 16016;
constexpr ResIDT kMenuResolutionFilm = 20011;
constexpr ResIDT kMenuResolutionFlatbed = 20010;

// The image-source position of the light path and film type.
long SourceIndex(UInt32 inLightPath, UInt32 inFilmType)
{
    if (inLightPath == 0)
        return sImageSourceItems.GetIndex(0);
    // A film type that is not in the list counts as the first one. If the first film source stands
    // at position 2, film type 3 gives 2 + 3 - 1 = 4.
    const SInt32 film = sFilmTypeItems.GetIndex(inFilmType);
    return sImageSourceItems.GetIndex(1) + (film >= 1 ? film : 1) - 1;
}

void SetThumbnailIcons(bool inThumbnails)
{
    CLumivastUI* window = am::Window();
    if (!window)
        return;
    UIcons::SetIcon(window, 'ThuB', inThumbnails ? 20320 : 20322);
    UIcons::SetIcon(window, 'SThu', inThumbnails ? 20510 : 20512);
}

// The thumbnail controls hidden while the film view is rebuilt.
class StHideThumbnailControls {
public:
    StHideThumbnailControls()
    {
        for (size_t i = 0; i < 2; ++i) {
            mPanes[i] = am::WindowPane(i == 0 ? 'ThuB' : 'SThu');
            // Only a pane that was showing is hidden and remembered, so the destructor does not
            // bring up one that was already hidden.
            mShown[i] = mPanes[i] && mPanes[i]->GetVisibleState() != triState_Off;
            if (mShown[i])
                mPanes[i]->Hide();
        }
    }
    ~StHideThumbnailControls()
    {
        for (size_t i = 0; i < 2; ++i)
            if (mShown[i])
                mPanes[i]->Show();
    }
    // Not copyable, because the end of a copy would show the panes while the first guard still
    // needs them hidden.
    StHideThumbnailControls(const StHideThumbnailControls&) = delete;
    StHideThumbnailControls& operator=(const StHideThumbnailControls&) = delete;

private:
    // The pointers found in the constructor are used again in the destructor, so both panes must
    // outlive the guard.
    LPane* mPanes[2] = {};
    bool mShown[2] = {};
};

// Changes the menu and its range without a broadcast. The entry is not chosen here, so callers
// follow up with ReselectResolution.
void SetResolutionMenu(ResIDT inMenuID)
{
    if (auto* popup = dynamic_cast<LPopupButton*>(am::PagePane('aRes'))) {
        StStopBroadcaster quiet(popup);
        popup->SetMenuID(inMenuID);
        popup->SetMenuMinMax();
    }
}

}  // namespace

// Looks up the resolution in force in the current list and applies its position, or 0 when the
// list does not have it. It has to run after the list and menu were exchanged, since the same
// resolution can stand at another position there.
void CAdvMain::ReselectResolution()
{
    const SInt32 index = mResolutionItems->GetIndex(am::Resolution());
    mResolutionListChanged = 1;
    OnResolution(index >= 1 ? index : 0, true);
}

// Answers false only when the light path is film and no usable film unit is there; the glass is
// acceptable in any case. With inSetMenu it also gives the source popup the menu that fits the
// scanner.
bool CAdvMain::AvailableFAU(unsigned char inSetMenu)
{
    CIop* iop = CIop::GetIop();
    CScanner* scanner = iop ? iop->GetScanner() : nullptr;
    const bool usable = scanner && scanner->IsEnableFAU();
    if (inSetMenu)
        if (auto* popup = dynamic_cast<LPopupButton*>(am::PagePane('aIms'))) {
            StStopBroadcaster quiet(popup);
            const SInt32 value = popup->GetValue();
            popup->SetMenuID(usable ? kMenuImageSourceFAU : kMenuImageSourceBook);
            popup->SetMenuMinMax();
            // The old position stays if the new menu still reaches it. Position 4 in a menu with
            // one entry falls back to 1.
            popup->SetValue(value <= popup->GetMaxValue() ? value : 1);
        }
    return usable || !am::OnFilm();
}

// With inInitial the stored state is brought up: a lamp error does not stop the call and the
// purposes are not rebuilt. inByUser allows a new resolution type to be chosen when the light path
// changes.
void CAdvMain::OnImageSource(long inIndex, bool inInitial, unsigned char inByUser)
{
    if (!sImageSourceItems.HasPosition(SInt32(inIndex)))
        return;
    StStopListener quiet(this);
    StCQDProcsState procs;
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    // Read before anything is stored. A refusal needs the old pair to restore the popup, and
    // SetResolutionType is given it as the state being left.
    const UInt32 light = am::Cap(ICAP_LIGHTPATH), film = am::Cap(am::kCapFilmType);
    bool discarded = false;
    // At the start a stored film source without a usable film unit falls back to the glass. The
    // call is also what sets the source menu, so it must run even when the answer is true.
    if (inInitial && !AvailableFAU(true))
        inIndex = sImageSourceItems.GetIndex(0);
    const UInt32 next = sImageSourceItems.GetValue(SInt32(inIndex));
    // The film positions share one light path, so going from one film type to another leaves this
    // false. OnFilmType notices that difference itself.
    const bool changed = next != light;
    CImageView* view = am::PreviewView();
    if (changed && am::HasPreview()) {
        // The popup already shows the new choice when the question comes up. A zero answer
        // therefore puts the old position back and leaves the light path alone.
        if (am::SourceShown() && !ShowMessage(-20030, nullptr, false, true)) {
            am::SetPopupQuietly('aIms', SourceIndex(light, film));
            return;
        }
        discarded = true;
        if (view && view->GetMultiCropMode())
            OnResetMultipleCrop();
    }
    if (inInitial || changed) {
        CIop* iop = CIop::GetIop();
        CScanner* scanner = iop ? iop->GetScanner() : nullptr;
        // The lamp is switched before the light path is stored, so a failure can still be backed
        // out. Without a scanner the result counts as 0 and the change goes on.
        const SInt16 result = scanner ? scanner->ChangeTheLamp(next == 1, film, false) : 0;
        if (result != 0 && !inInitial) {
            ShowMessage(result, nullptr, false, true);
            CIop::SetExitDriverFlag(0);
            am::SetPopupQuietly('aIms', SourceIndex(light, film));
            return;
        }
    }
    am::SetPopupQuietly('aIms', inIndex);
    // OnFilmType returns at once unless the light path is film, so this must be stored before the
    // film branch below calls it.
    am::SetCap(ICAP_LIGHTPATH, next);
    if (CLumivastUI* window = am::Window()) {
        LPane* sections = am::PagePane('imaP');
        // The pane is hidden while the resolution items are rebuilt and comes back only if it was
        // visible before.
        const bool shown = sections && sections->GetVisibleState() != triState_Off;
        if (shown)
            sections->Hide();
        window->BuildItemResolution(changed, nullptr);
        if (shown)
            sections->Show();
    }
    if (next != 0) {
        SetThumbnailIcons(am::FilmThumbnailMode());
        // Position 1 is the glass, so source position 3 is film type 2. Passing changed makes
        // OnFilmType do its full work even if the film type is the same as before.
        OnFilmType(inIndex - 1, changed, inByUser, inInitial);
        if (changed)
            OnScaleArrow(100, true, true);
        if (CLumivastUI* window = am::Window()) {
            StDisableUpdate hold(window);
            StHideThumbnailControls hidden;
            window->SetThumbnailView();
            if (view)
                view->SetRemovalCropMode(0);
        }
        am::RemoveMessage(am::kMsgThumbnailCheck);
    } else {
        {
            StHideThumbnailControls hidden;
            SetThumbnailIcons(false);
            if (CLumivastUI* window = am::Window())
                window->SetFilmViewMode(discarded);
            ResetAGSetting(false, 0);
        }
        const SInt32 paper = mSupportedSizeItems->GetIndex(UInt16(am::Cap(ICAP_SUPPORTEDSIZES)));
        // A code outside the list keeps the first paper.
        const long paperIndex = paper >= 1 ? paper : 1;
        // The initial call applies the paper but keeps the crop; later calls reset the crop and
        // apply the paper only if the light path changed. A paper that is in the list brings up no
        // question, because its position equals the current one.
        if (inInitial)
            OnPaperSize(paperIndex, true, false, true, true);
        else
            OnPaperSize(paperIndex, changed, true, true, true);
        {
            StDisableUpdate hold(am::Window());
            // List and menu are exchanged together and before ReselectResolution, so that a
            // position means the same resolution in both.
            SetResolutionItems(&sResolutionItemsPlat);
            SetResolutionMenu(kMenuResolutionFlatbed);
            DoAdjustColorMenu(false);
            if (inByUser && changed)
                SetResolutionType(light, film);
        }
        ReselectResolution();
        const auto mode = EColorMode(am::Cap(am::kCapColorMode));
        // A colour mode that the list has only needs its popup set. One that is missing is
        // replaced through OnColorMode by the nearest mode on offer.
        if (const SInt32 index = mColorModeItems->GetIndex(mode); index >= 1)
            am::SetPopupQuietly('aCMd', index);
        else
            OnColorMode(NearestColorModeIndex(mode), true, false);
        if (CLumivastUI* window = am::Window(); window && !window->IsZoomInMode() && view)
            view->SetRemovalCropMode(1);
        if (CIop* iop = CIop::GetIop())
            iop->SetCurrentProfile();
    }
    if (changed) {
        if (am::Window() && am::Window()->IsAdvancedMode())
            ChangeToAdaptationItem();
        ChangeAdaptationItemMenu();
        SetUpAdaptationMenu();
    }
    if (!inInitial) {
        // Listening is opened again just for the purpose rebuild, inside the longer scope in which
        // it is stopped.
        StStartListener listen(this);
        BuildPurposeItem(changed, true, changed, changed, false);
    }
    if (CLumivastUI* window = am::Window())
        window->UpdateControls();
    // GetInfo refreshes further rows for these tags, such as the paper size for iSrc, so those are
    // not named here.
    am::UpdateInfo('iSrc');
    am::UpdateInfo('Colr');
    am::UpdateInfo('dSiz');
}

// Called by OnImageSource after a light path change, when the lamp has already been switched, or
// for a new film type on the same light path. Only the second case asks about the zoomed preview
// and switches the lamp here.
void CAdvMain::OnFilmType(long inIndex, unsigned char inFromSourceChange, unsigned char inByUser, bool inInitial)
{
    if (!am::OnFilm() || !sFilmTypeItems.HasPosition(SInt32(inIndex)))
        return;
    StStopListener quiet(this);
    const UInt32 film = am::Cap(am::kCapFilmType), next = sFilmTypeItems.GetValue(SInt32(inIndex));
    const bool thumbnails = am::FilmThumbnailMode();
    const bool work = inFromSourceChange || next != film;
    // After a source change work is true and this is false, even if the film type differs. Another
    // film type on the film path sets both, and the same one again sets neither.
    const bool typeChanged = !inFromSourceChange && next != film;
    CLumivastUI* window = am::Window();
    if (work) {
        // A zoomed preview outside thumbnail mode is left before the type changes, and only with
        // the user's consent. A refusal returns with the old film type still in force.
        if (!inFromSourceChange && am::HasPreview() && window && window->IsZoomInMode() && !thumbnails) {
            if (!ShowMessage(-20063, nullptr, false, true)) {
                am::SetPopupQuietly('aIms', SourceIndex(1, film));
                return;
            }
            window->OnZoomPreview();
        }
        if (typeChanged) {
            CIop* iop = CIop::GetIop();
            CScanner* scanner = iop ? iop->GetScanner() : nullptr;
            // The scanner is asked with the new type before that type is stored, so an error
            // leaves the old one in the capability and only the popup is restored.
            if (const SInt16 result = scanner ? scanner->ChangeTheLamp(true, next, true) : 0; result != 0) {
                ShowMessage(result, nullptr, false, true);
                CIop::SetExitDriverFlag(0);
                am::SetPopupQuietly('aIms', SourceIndex(1, film));
                return;
            }
            if (am::Cap(am::kCapSavedAutoGain))
                ResetAGSetting(false, 1);
        }
    }
    // Read before the store below, so that the polarity before and after can be compared.
    const UInt32 negativeBefore = am::Cap(ICAP_AUTOBRIGHT);
    {
        StDisableUpdate hold(window);
        am::SetCap(am::kCapFilmType, next);
        // This capability carries the polarity here, 1 for a negative film and 0 otherwise.
        // HandleFilmViewModeChanged reads it back to set up the main image.
        am::SetCap(ICAP_AUTOBRIGHT, am::IsNegativeFilm(next) ? 1 : 0);
        if (window)
            window->SetFilmViewMode(inFromSourceChange);
        LPane* popup = am::PagePane('aIms');
        const bool shown = popup && popup->GetVisibleState() != triState_Off;
        if (shown)
            popup->Hide();
        // The reverse of the step in OnImageSource: film type 2 is source position 3.
        am::SetPopupQuietly('aIms', inIndex + 1);
        if (shown)
            popup->Show();
    }
    const UInt32 negative = am::Cap(ICAP_AUTOBRIGHT);
    CPageSimple* simple = window ? window->GetPageSimple() : nullptr;
    const bool simpleChanging = simple && simple->IsImageSourceChanging();
    if ((inInitial || inFromSourceChange) && window) {
        // True only if the polarity stayed the same and neither the user nor the simple page
        // started the change. A start with a negative film already stored compares 1 with 1 and
        // gives true.
        const bool keep = negative == negativeBefore && !inByUser && !simpleChanging;
        window->SetFilmType(inFromSourceChange, inFromSourceChange, keep);
    }
    SetResolutionItems(&sResolutionItems);
    SetResolutionMenu(kMenuResolutionFilm);
    DoAdjustColorMenu(false);
    if (inByUser && work) {
        StDisableImageProDlg quietProgress(window);
        // The first value is the light path being left: 0 when coming from the glass, 1 when
        // moving between film types. The film type passed is the old one too.
        SetResolutionType(inFromSourceChange ? 0 : 1, film);
    }
    // The popup has the film's menu now: its entry of the resolution in force.
    ReselectResolution();
    const auto mode = EColorMode(am::Cap(am::kCapColorMode));
    if (const SInt32 index = mColorModeItems->GetIndex(mode); index >= 1)
        am::SetPopupQuietly('aCMd', index);
    else
        OnColorMode(NearestColorModeIndex(mode), true, false);
    if (CIop* iop = CIop::GetIop())
        iop->SetCurrentProfile();
    if (typeChanged) {
        // Messages still waiting, among them an earlier film type change, are dropped first.
        // Several quick choices thus end in one round of processing for the last type.
        for (int32_t message : {am::kMsgLivePreview, am::kMsgChangeFilmType, am::kMsgImageChanged, am::kMsgToneChanged})
            am::RemoveMessage(message);
        am::SendMessage(this, am::kMsgChangeFilmType, negative, MakeUInt32_(inByUser || simpleChanging ? 1 : 0, 1));
    } else if (inByUser || simpleChanging) {
        am::RemoveMessage(am::kMsgDummyProcessing);
        am::SendMessage(this, am::kMsgDummyProcessing, 0, 0);
    }
}

// Resets the threshold and tone for the new film, then gives the frames their polarity and asks
// for a live preview of each. Nothing happens if the light path has left film by the time it runs.
void CAdvMain::HandleChangeFilmType(unsigned char inNegative, unsigned char inShowProgress)
{
    CLumivastUI* window = am::Window();
    if (!window || !am::OnFilm())
        return;
    CImage* main = window->GetImage(1);
    StDisableRefresh still(main);
    const UInt32 threshold = am::DefaultThreshold();
    CCapMgr::SetCapValue(ICAP_THRESHOLD, threshold, TWTY_UINT32);
    CAdvTone* tone = am::Tone();
    if (tone) {
        tone->ToneAllReset();
        tone->OnAutoToneReset();
    }
    const SInt32 count = window->GetImageViewCount();
    if (am::FilmThumbnailMode() && tone) {
        for (SInt32 i = 1; i <= count; ++i) {
            CImageView* frame = window->GetIndImageView(i);
            if (!frame)
                continue;
            StDisableDrawSelf hold(frame);
            // The resets work on the tone section's target, so each frame becomes the target in
            // turn. The main image must be put back after the loop, or later tone changes would go
            // to the last frame.
            tone->SetTargetImage(frame->GetImage(), frame);
            tone->ToneAllReset();
            tone->OnAutoToneReset();
        }
        tone->SetTargetImage(main, nullptr);
    }
    // The window's image-processing progress arrives with its preview flow (W04).
    (void)inShowProgress;
    // Runs outside thumbnail mode as well. A view without a CFImage gets neither polarity nor
    // preview.
    for (SInt32 i = 1; i <= count; ++i) {
        CImageView* frame = window->GetIndImageView(i);
        auto* image = frame ? dynamic_cast<CFImage*>(frame->GetImage()) : nullptr;
        if (!image)
            continue;
        image->SetIsNegativeFilm(inNegative);
        // The frame travels as a bare pointer, so it must still exist when the message is handled.
        am::SendMessage(this, am::kMsgLivePreview, MakeUInt32_(1, 0), reinterpret_cast<uintptr_t>(frame));
    }
}

void CAdvMain::OnFilmSize(long inIndex, unsigned char inUpdate)
{
    if (!sSupportedFilmSizeItems.HasPosition(SInt32(inIndex)))
        return;
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    CLumivastUI* window = am::Window();
    CImageView* view = am::PreviewView();
    const bool film = am::OnFilm();
    // Only another film size clears the stored crop and resets the output sizes. The comparison
    // needs the old capability value, so it stands before the store.
    if (film && window && SInt32(inIndex) != sSupportedFilmSizeItems.GetIndex(am::Cap(am::kCapFilmSize))) {
        window->SetCapsCropArea(TRect<UInt32>());
        window->ResetOutputSizeItem(true, true, true, false);
    }
    am::SetCap(am::kCapFilmSize, sSupportedFilmSizeItems.GetValue(SInt32(inIndex)));
    am::SetPopupQuietly('aFSz', inIndex);
    // On the glass, or without a window, the size is just kept in the capability and the popup.
    if (!film || !window)
        return;
    window->SetFilmSizeCrop(true, true);
    // Follows SetFilmSizeCrop, because the proportions are taken up again on the crop which that
    // call sets.
    if (UUI::GetValue(am::Page(), 'KPro') == 1)
        KeepProportions(true, view, 0);
    if (inUpdate) {
        StDisableAutoToneMenu autoTone(window);
        am::UpdateInfo('PSiz');
        window->UpdateControls();
        window->UpdatePort();
    }
}

void CAdvMain::OnPaperSize(long inIndex, unsigned char inApply, unsigned char inResetCrop, unsigned char inResetItems,
                           unsigned char inConfirm)
{
    if (!mSupportedSizeItems->HasPosition(SInt32(inIndex)))
        return;
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    // Below 1 if the stored paper code is not in the list. Read before the new code is stored,
    // because the comparisons below need the old position.
    const SInt32 current = mSupportedSizeItems->GetIndex(UInt16(am::Cap(ICAP_SUPPORTEDSIZES)));
    CLumivastUI* window = am::Window();
    if (inConfirm && SInt32(inIndex) != current && window && window->GetPreviewImage()) {
        // The desktop is deactivated around the modal message and activated again before the
        // answer is acted on.
        UDesktop::Deactivate();
        const bool confirmed = ShowMessage(-20016, nullptr, false, true) != 0;
        UDesktop::Activate();
        if (!confirmed) {
            // Going back to the current position cannot ask again, since index and current are
            // then equal, so the recursion ends after one step. An unlisted paper leaves the popup
            // at 0.
            if (current >= 1)
                OnPaperSize(current, false, true, true, true);
            else
                am::SetPopupQuietly('aPSz', 0);
            return;
        }
    }
    {
        StDisableUpdate hold(window);
        StStopListener quiet(this);
        am::SetCap(ICAP_SUPPORTEDSIZES, mSupportedSizeItems->GetValue(SInt32(inIndex)));
        LPane* popup = am::PagePane('aPSz');
        const bool shown = popup && popup->GetVisibleState() != triState_Off;
        if (shown)
            popup->Hide();
        am::SetPopupQuietly('aPSz', inIndex);
        if (shown)
            popup->Show();
    }
    if (inApply && window)
        window->SetPaperSize(inResetCrop, inResetCrop, inResetItems,
                             inResetCrop && inResetItems && SInt32(inIndex) != current);
    am::UpdateInfo('PSiz');
    if (window)
        window->UpdateControls();
}

// Passes the current item of each correction group to the image section. The mask keeps the index
// at 0 or 1, and an item that its table does not have becomes position 1.
void CAdvMain::SetUpAdaptationMenu()
{
    CAdvImage* image = am::Page() ? am::Page()->GetAdvImage() : nullptr;
    if (!image)
        return;
    auto positionOr1 = [](SInt32 inIndex) { return inIndex >= 1 ? inIndex : 1; };
    image->OnRemoveDust(positionOr1(sRemoveDustItems.GetIndex(mRemoveDust.items[mRemoveDust.current & 1])), false);
    image->OnDeroD(positionOr1(sDeroDTableItems.GetIndex(mDeroD.items[mDeroD.current & 1])), false);
    image->OnVuvuR(positionOr1(sVuvuRTableItems.GetIndex(mVuvuR.items[mVuvuR.current & 1])), false);
    image->OnBackLight(positionOr1(sBackLightTableItems.GetIndex(mBackLight.items[mBackLight.current & 1])), false);
}

void CAdvMain::SettingKeepProIcon(unsigned char inKeep)
{
    SInt32 icon = inKeep ? 20002 : 20003;
    // Keeping proportions shows as on only for a free-crop size. With no popup, or none of its
    // entries chosen, the request stands as given.
    if (inKeep && mOutputSizePopup && mOutputSizePopup->GetValue() >= 1) {
        const COutputSizeItem* item = ReturnAdvOutputSizeItem();
        if (!item || !item->IsFreeCropItem())
            icon = 20003;
    }
    if (!am::Page())
        return;
    UIcons::SetIcon(am::Page(), 'KPro', icon);
    if (LPane* button = am::PagePane('KPro')) {
        StStopBroadcaster quiet(dynamic_cast<LBroadcaster*>(button));
        // The value is taken from the icon, so the two agree even where the request to keep was
        // turned down above.
        button->SetValue(icon == 20002 ? 1 : 0);
    }
}

// In the full film view it puts the main image back into the preview and brings polarity,
// processing, crop and controls up to date in that order. In thumbnail mode the window does the
// switch.
void CAdvMain::HandleFilmViewModeChanged()
{
    SetUnitsFlag(0xFF000004);
    CLumivastUI* window = am::Window();
    if (!window)
        return;
    if (!am::FilmThumbnailMode()) {
        CImageView* view = am::PreviewView();
        CImage* image = window->GetImage(1);
        if (view && image) {
            // These guards last to the end of the block, so the image, crop and controls are all
            // settled before they let go.
            StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
            StDisableRefresh still(image);
            StDisableLivePreview live(this);
            StDisableUpdate hold(window);
            view->SetImage(image);
            {
                StDisableUpdateControls controls(window);
                // The output sizes are left alone if scale updates are already being ignored.
                // Ignoring starts here and must be ended after the crop was passed on, or it would
                // outlast this switch.
                if (!mIgnoreScaleUpdate)
                    window->ResetOutputSizeItem(false, true, false, false);
                IgnoreUpdateScale(1);
            }
            if (auto* film = dynamic_cast<CFImage*>(image))
                film->SetIsNegativeFilm(UInt8(am::Cap(ICAP_AUTOBRIGHT)));
            {
                StDisableDrawSelf drawing(view);
                ApplyStadProcessing(false, nullptr, true, !window->IsStadAvailable(view, true, true));
            }
            TRect<double> crop;
            // The crop is read from the view after its image was replaced and reported as changed,
            // so the page works from the crop now in force.
            view->GetCropRect(crop);
            OnCropChanged(&crop);
            IgnoreUpdateScale(0);
            window->SetThumbnailModeChanging(false);
            StEnableAutoToneMenu autoTone(window);
            window->UpdateControls();
        }
    } else {
        window->EnterThumbnailMode(false);
    }
    if (am::SourceShown() && !am::FilmThumbnailMode()) {
        if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
            info->FinishDisplay();
        if (CImageView* view = am::PreviewView())
            view->Refresh();
    }
}
