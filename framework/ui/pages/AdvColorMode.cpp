// The colour mode of the main section: the list and menu each light path and crop mode offer,
// what a change does to the colour setting, the shown images, the threshold, the tone and the
// status bar; and the automatic-tone and automatic-gain follow-ups other inputs share.
#include "framework/engine/CScanner.h"
#include "framework/engine/CTarvoParam.h"
#include "framework/film/CFImage.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/AdvMainSupport.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/UUI.h"

namespace am = advmain;

namespace {

// Resource ids of the menus that go with the item lists. A list index is used directly as the
// popup's value, so each menu must have its items in the same order as the list chosen with it.
constexpr ResIDT kMenuColoFilm = 16018;
constexpr ResIDT kMenuMultiColoFilm = 16034;
constexpr ResIDT kMenuColorModeCIS = 16022;
constexpr ResIDT kMenuColorModeCCD = 16023;
constexpr ResIDT kMenuStdColorModeCIS = 16024;
constexpr ResIDT kMenuStdColorModeCCD = 16025;

// 2 colour, 1 grey, 0 black and white.
int ColorClass(EColorMode inMode) { return IsColorMode(inMode) ? 2 : IsGrayMode(inMode) ? 1 : 0; }

bool IsCCD() { return CScanner::GetDeviceType(kDeviceTypeCCDSensor) != 0; }

// Does nothing when the page has no such popup or already shows this menu. The control's range is
// set again after the swap because the new menu may have a different number of items, and the
// popup is kept quiet so the change isn't taken for a user's choice.
void SetColorModeMenu(ResIDT inMenuID)
{
    if (auto* popup = dynamic_cast<LPopupButton*>(am::PagePane('aCMd'))) {
        StStopBroadcaster quiet(popup);
        if (popup->GetMenuID() != inMenuID) {
            popup->SetMenuID(inMenuID);
            popup->SetMenuMinMax();
        }
    }
}

}  // namespace

// Takes a 1-based position in the current item list, stores the mode and the colour setting that
// goes with it, and updates the popup and status bar. If the class of mode changes (colour, grey,
// black and white), it also resets threshold, tone and gain and converts each shown image. A
// position outside the list is ignored.
void CAdvMain::OnColorMode(long inIndex, unsigned char inShowProgress, unsigned char inEnableAutoToneMenu)
{
    if (!mColorModeItems->HasPosition(SInt32(inIndex)))
        return;
    // These holds last until the method returns, by the early exit as well, so the preview and the
    // info rows don't follow the half-finished states in between.
    StDisableLivePreview live(this);
    StReadParamFile params;
    StStopListener quiet(this);
    StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
    const auto old = EColorMode(am::Cap(am::kCapColorMode));
    const EColorMode next = mColorModeItems->GetValue(SInt32(inIndex));
    // The same mode ends here only while a source is shown. Otherwise the work below runs even for
    // an unchanged mode.
    if (am::SourceShown() && next == old) {
        am::UpdateInfo('Colr');
        return;
    }
    am::SetCap(am::kCapColorMode, next);
    // The colour modes and the grey modes each keep their own colour setting.
    if (IsColorMode(old) && !IsColorMode(next)) {
        // The current setting is put aside before it is overwritten, and coming back to a colour
        // mode restores it from there. The grey setting is read in these branches but not stored,
        // and black and white gets 0.
        am::SetCap(am::kCapColorSettingColour, am::Cap(am::kCapColorSetting));
        am::SetCap(am::kCapColorSetting, IsGrayMode(next) ? am::Cap(am::kCapColorSettingGrey) : 0);
    } else if (!IsColorMode(old) && IsColorMode(next)) {
        am::SetCap(am::kCapColorSetting, am::Cap(am::kCapColorSettingColour));
    } else if (!IsColorMode(next)) {
        am::SetCap(am::kCapColorSetting, IsGrayMode(next) ? am::Cap(am::kCapColorSettingGrey) : 0);
    }
    am::SetPopupQuietly('aCMd', inIndex);
    StatusColorMode();
    CLumivastUI* window = am::Window();
    // Going from 24-bit colour to a deeper colour mode stays in class 2 and keeps threshold and
    // tone. Going from grey to black and white is 1 to 0 and resets them.
    if (ColorClass(old) != ColorClass(next)) {
        StDisableUpdateControls controls(window);
        const auto setting = EColorSetting(am::Cap(am::kCapColorSetting));
        const UInt32 threshold = am::DefaultThreshold();
        CCapMgr::SetCapValue(ICAP_THRESHOLD, threshold, TWTY_UINT32);
        CAdvTone* tone = am::Tone();
        const bool hasPreview = window && window->GetPreviewImage();
        // Without a preview image the tone section is detached from any image first, so the resets
        // touch its settings alone. With one, the loop below resets the tone for each image.
        if (!hasPreview && tone) {
            tone->SetTargetImage(nullptr, nullptr);
            tone->ToneAllReset();
            tone->OnAutoToneReset();
        }
        // Messages already queued for tone and image changes are dropped; the images are processed
        // here with the new values.
        am::RemoveMessage(am::kMsgToneChanged);
        am::RemoveMessage(am::kMsgImageChanged);
        bool gainReset = false;
        // Live preview is turned off for this call, because the loop below runs it for each view
        // once the image has been converted.
        if (am::Cap(am::kCapSavedAutoGain)) {
            gainReset = true;
            ResetAGSetting(false, 1);
        }
        if (hasPreview) {
            CIop* iop = CIop::GetIop();
            CScanner* scanner = iop ? iop->GetScanner() : nullptr;
            const SCMMProfInfo* input = scanner ? scanner->GetCMProf(kInputProfile, true) : nullptr;
            const SCMMProfInfo* output = scanner ? scanner->GetCMProf(kOutputProfile, true) : nullptr;
            (void)inShowProgress;  // the window's progress arrives with its preview flow (W04)
            // Views count from 1. The tone section has one target image at a time, so each image
            // is made the target before the tone calls that work on it.
            for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
                CImageView* view = window->GetIndImageView(i);
                CImage* image = view ? view->GetImage() : nullptr;
                if (!image)
                    continue;
                if (tone)
                    tone->SetTargetImage(image, view);
                StDisableRefresh still(image);
                // Converted first, so that the setting and threshold go to an image already in the
                // new mode. The processing pass further down then covers the full height, from 0
                // to the bottom of its bounds.
                image->ConvertColor(next, false);
                image->SetColorSetting(setting, false, input, output);
                image->SetThreshold(threshold, false);
                image->ResetStadError();
                window->SetMirelImageState(image);
                if (gainReset) {
                    // This operation's own hold lets go for the live preview.
                    mLivePreviewLock.Release();
                    DoLivePreview(view, true, false);
                    // Takes the hold again, so the count is right for the next view and for the
                    // release when the method ends.
                    mLivePreviewLock.AddRef();
                }
                if (tone) {
                    tone->ToneAllReset();
                    tone->OnAutoToneReset();
                }
                // Asked not to reprocess, because the full pass comes on the next line.
                ApplyStadProcessing(false, view, false, false);
                image->ImageProcessing(0, image->GetBounds().bottom, true, true);
                view->Refresh();
            }
            // The tone section must not go on pointing at the last image of the loop.
            if (tone)
                tone->SetTargetImage(nullptr, nullptr);
            if (CImageView* view = am::PreviewView())
                view->Refresh();
        }
    }
    if (CAdvTone* tone = am::Tone())
        tone->UpdateHistogram(false);
    if (window) {
        StDisableUpdate hold(window);
        // The automatic-tone menu is enabled just for the length of this update; the guard ends
        // with the block.
        if (inEnableAutoToneMenu) {
            StEnableAutoToneMenu autoTone(window);
            window->UpdateControls();
        } else {
            window->UpdateControls();
        }
    }
    am::UpdateInfo('SaAu');
    am::UpdateInfo('Colr');
    am::UpdateInfo('grcG');
    if (window)
        window->UpdatePort();
}

// Looks for the mode itself, then for the 8-bit grey or 24-bit colour mode of its kind, and
// settles for position 1. A 16-bit grey mode missing from the list thus gives the position of
// kColorModeGray8.
SInt32 CAdvMain::NearestColorModeIndex(EColorMode inMode) const
{
    SInt32 index = mColorModeItems->GetIndex(inMode);
    if (index < 1)
        index = mColorModeItems->GetIndex(IsColorMode(inMode) ? kColorModeColor24
                                          : IsGrayMode(inMode) ? kColorModeGray8
                                                               : inMode);
    return index >= 1 ? index : 1;
}

// Runs the stored mode through OnColorMode again against the current list. A mode the list lacks
// becomes the list's first item, not the nearest one.
void CAdvMain::AdjustColorMode()
{
    const SInt32 index = mColorModeItems->GetIndex(EColorMode(am::Cap(am::kCapColorMode)));
    OnColorMode(index >= 1 ? index : 1, true, false);
}

// Chooses the item list and its menu together from light path, bit depth and multi-crop. With
// inApply the stored mode is also fitted and shown in the popup, but the popup is quiet and
// OnColorMode isn't called, so no image is converted here.
void CAdvMain::DoAdjustColorMenu(unsigned char inApply)
{
    LPane* popup = am::PagePane('aCMd');
    StStopBroadcaster quiet(dynamic_cast<LBroadcaster*>(popup));
    const bool shown = popup && popup->GetVisibleState() != triState_Off;
    if (shown)
        popup->Hide();
    CImageView* view = am::PreviewView();
    const bool multiCrop = view && view->GetMultiCropMode();
    const bool highBit = am::Cap(am::kCapHighBit) != 0;
    ResIDT menu = 0;
    // Film is tested first, so on film multi-crop has no say. Elsewhere either multi-crop or a
    // missing high-bit setting leads to the standard list.
    if (am::OnFilm()) {
        mColorModeItems = highBit ? &sColoFilmColorModeItems : &sMultiColoFilmColorModeItems;
        menu = highBit ? kMenuColoFilm : kMenuMultiColoFilm;
    } else if (!highBit || multiCrop) {
        mColorModeItems = &sStdColorModeItems;
        menu = IsCCD() ? kMenuStdColorModeCCD : kMenuStdColorModeCIS;
    } else {
        mColorModeItems = &sColorModeItems;
        menu = IsCCD() ? kMenuColorModeCCD : kMenuColorModeCIS;
    }
    SetColorModeMenu(menu);
    if (inApply) {
        auto mode = EColorMode(am::Cap(am::kCapColorMode));
        // With high bit off a 16-bit mode can't stay: 16-bit grey becomes 8-bit grey, and the
        // others become 24-bit colour.
        if (!highBit && Is16bitMode(mode)) {
            mode = mode == kColorModeGray16 ? kColorModeGray8 : kColorModeColor24;
            am::SetCap(am::kCapColorMode, mode);
        }
        if (popup)
            popup->SetValue(mColorModeItems->GetIndex(mode));
    }
    if (shown)
        popup->Show();
    StatusColorMode();
}

// The status text is copied from the popup of the page in use, so that popup must already show the
// new mode when this is called. Text and icon are hidden while they change and shown again only if
// they were visible before.
void CAdvMain::StatusColorMode()
{
    CLumivastUI* window = am::Window();
    if (!window)
        return;
    LPane* text = window->FindPaneByID('stCM');
    LPane* icon = window->FindPaneByID('stCI');
    const bool textShown = text && text->GetVisibleState() != triState_Off;
    const bool iconShown = icon && icon->GetVisibleState() != triState_Off;
    if (textShown)
        text->Hide();
    if (iconShown)
        icon->Hide();
    const auto mode = EColorMode(am::Cap(am::kCapColorMode));
    UIcons::SetIcon(window, 'stCI', mode == kColorModeBlackWhite ? 20206 : IsGrayMode(mode) ? 20205 : 20200);
    // Stays empty when there is no popup or nothing is chosen in it, which clears the status text
    // instead of leaving the old mode there.
    Str255 name = {0};
    LPane* source = window->IsAdvancedMode() ? am::PagePane('aCMd')
                                             : (window->GetPageSimple() ? window->GetPageSimple()->FindPaneByID('sIms')
                                                                        : nullptr);
    if (auto* popup = dynamic_cast<LPopupButton*>(source); popup && popup->GetValue() >= 1)
        ::GetMenuItemText(popup->GetMacMenuH(), MenuItemIndex(popup->GetValue()), name);
    if (text)
        text->SetDescriptor(name);
    if (textShown)
        text->Show();
    if (iconShown)
        icon->Show();
    GetImageValue(mCropWidth, mCropHeight, -1);
    DrawCropSize(mCropWidth, mCropHeight);
    am::UpdateInfo('Colr');
    am::UpdateInfo('dSiz');
}

void CAdvMain::SetMultiCropModeColorType()
{
    mColorModeItems = &sStdColorModeItems;
    SetColorModeMenu(IsCCD() ? kMenuStdColorModeCCD : kMenuStdColorModeCIS);
    const SInt32 index = mColorModeItems->GetIndex(EColorMode(am::Cap(am::kCapColorMode)));
    // Falls back to 24-bit colour when the list lacks the stored mode, where AdjustColorMode would
    // take the first item.
    OnColorMode(index >= 1 ? index : mColorModeItems->GetIndex(kColorModeColor24), true, false);
}

void CAdvMain::SelectMultiCropModeColorType()
{
    // Light path 0 is the reflective one in TWAIN, so film keeps its own list.
    if (am::Cap(ICAP_LIGHTPATH) == 0)
        SetMultiCropModeColorType();
}

// Applies or resets the automatic tone of one view, the preview if none is given. An available
// view gets OnAutoTone; without it, reflective images and film with gain are reprocessed if asked,
// unless a reset is forced; what remains has its automatic tone reset. The view's image stays the
// tone section's target afterwards, so callers clear it when done.
void CAdvMain::ApplyStadProcessing(unsigned char inSkip, CImageView* inView, unsigned char inReprocess,
                                   unsigned char inForceReset)
{
    CImageView* view = inView ? inView : am::PreviewView();
    CImage* image = view ? view->GetImage() : nullptr;
    const bool film = am::OnFilm();
    auto* filmImage = dynamic_cast<CFImage*>(image);
    // On film the gain mode is read from a CFImage, so an image of another class is left alone.
    if (film && image && !filmImage)
        return;
    // The stored gain setting wins when one was saved; otherwise the image's own gain mode
    // decides.
    const bool gain = am::Cap(am::kCapSavedAutoGain) ? am::Cap(am::kCapAutoGain) != 0 : (filmImage && filmImage->GetAGMode() != 0);
    if (!image || inSkip)
        return;
    CAdvTone* tone = am::Tone();
    if (tone)
        tone->SetTargetImage(image, view);
    CLumivastUI* window = am::Window();
    if (window && window->IsStadAvailable(view, true, true)) {
        if (tone)
            tone->OnAutoTone();
    } else if ((!film || gain) && !inForceReset) {
        if (inReprocess)
            image->ImageProcessing(0, image->GetBounds().bottom, true, true);
    } else if (tone) {
        tone->OnAutoToneReset();
    }
}

// Puts the gain back to automatic with a ratio of 100, in the film images, the stored setting and
// the corrections page alike, so that the three agree.
void CAdvMain::ResetAGSetting(unsigned char inLivePreview, unsigned char inAutoGainArg)
{
    CLumivastUI* window = am::Window();
    if (window)
        window->DeleteSaveAGFile();
    if (window)
        for (SInt32 i = 1; i <= window->GetImageViewCount(); ++i) {
            CImageView* view = window->GetIndImageView(i);
            if (auto* film = view ? dynamic_cast<CFImage*>(view->GetImage()) : nullptr) {
                film->SetAGMode(true);
                film->SetMERatio(100);
            }
        }
    {
        // This block ends before the live preview below, because the hold on live previews has to
        // be gone by then.
        StDisableUpdateControls controls(window);
        StDisableLivePreview live(this);
        CAdvImage* corrections = am::Page() ? am::Page()->GetAdvImage() : nullptr;
        if (corrections)
            corrections->OnSaveAGData(false, false);
        am::SetCap(am::kCapGainRatio, 100);
        if (corrections)
            corrections->OnAutoGain(inAutoGainArg, nullptr, false, false);
    }
    if (inLivePreview)
        DoLivePreview(nullptr, false, false);
}
