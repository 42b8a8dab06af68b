// The state of the window's images between a preview and a scan: whether automatic tone (STAD)
// and back-light correction are offered and applied, the images processed again after a setting
// changed, with the film's image-processing progress in dialog 209, and the tone-reset and
// restoration tests.
//
// The frame views are the film thumbnails' views in thumbnail mode, otherwise the preview view.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/ColorModes.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/film/CFImage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/windows/CPreProgDialog.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/events/MacEvents.h"
#include "platform/twain/TWAIN.h"

#include <optional>
#include <vector>

using namespace mainwindow;

namespace {

// Image state: bit 0 no back-light correction offered; bit 31 to be processed again.
constexpr UInt32 kNoBackLight = 0x1;
constexpr UInt32 kProcessAgain = 0x80000000;
// Both dimensions must reach this value, before and after conversion to output size; the tests use
// a strict less-than, so exactly 64 passes.
constexpr double kBackLightMinimum = 64;
// Passed on while progress is shown; the destructor of TIPCallback then sets 20 again.
constexpr long kProgressLines = 40;

// After frames were processed again: the preview view drawn anew and the histograms asked for.
void RefreshPreviewAndHistograms(CImageView* inPreviewView, CPageAdvanced* inPage)
{
    if (inPreviewView)
        inPreviewView->Refresh();
    if (CAdvTone* tone = inPage ? inPage->GetAdvTone() : nullptr)
        tone->UpdateHistogram(0);
}

// The frame views that hold an image, each with it.
std::vector<std::pair<CImageView*, CImage*>> FrameViews(CImageView* inPreviewView)
{
    // The pairs hold plain pointers and own nothing, so the list is for use within one call, while
    // the thumbnails and the preview image stay in place.
    std::vector<std::pair<CImageView*, CImage*>> views;
    if (ThumbnailMode()) {
        const SInt32 count = CThumbnailListView::GetImageCount();
        // Thumbnails are numbered from 1. One without a view or an image is left out, so the list
        // can be shorter than the thumbnail count.
        for (SInt32 n = 1; n <= count; ++n) {
            SThumbnail thumbnail;
            if (CThumbnailListView::GetIndThumbnail(n, thumbnail, nullptr) && thumbnail.view && thumbnail.image)
                views.emplace_back(thumbnail.view, thumbnail.image);
        }
    } else if (inPreviewView && inPreviewView->GetImage()) {
        views.emplace_back(inPreviewView, inPreviewView->GetImage());
    }
    return views;
}

}  // namespace

// A false result does not prove that a usable area exists: a missing view, image or tone section,
// and multi-crop mode, give false as well. A null view stands for the preview view.
bool CLumivastUI::IsInvalidStadArea(CImageView* inView)
{
    CImageView* view = inView ? inView : mImageView;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    if (!view || !view->GetImage() || view->GetMultiCropMode() || !tone)
        return false;
    return tone->GetStadRect(view).IsEmpty();
}

// The two flags widen the question from "could automatic tone be offered here" to "is it switched
// on" and "is its area non-empty". Film needs an image that is a CFImage; otherwise the answer is
// no.
bool CLumivastUI::IsStadAvailable(CImageView* inView, unsigned char inCheckSwitch, unsigned char inCheckArea)
{
    CImageView* view = inView ? inView : mImageView;
    CImage* image = view ? view->GetImage() : nullptr;
    if (!image)
        return false;
    const bool film = Film();
    if (film) {
        auto* filmImage = dynamic_cast<CFImage*>(image);
        if (!filmImage)
            return false;
        if (inCheckSwitch) {
            // Once the stored flag is set, the capability decides for every frame; until then each
            // film image answers with its own mode.
            const bool on = Cap(kCapFilmAGStored) != 0 ? Cap(kCapFilmAG) != 0 : filmImage->GetAGMode() != 0;
            if (!on)
                return false;
        }
    }
    if (Cap(kCapColorSetting) != 0 || Cap(kCapColorModeId) == kColorModeBlackWhite)
        return false;
    // This comes before the switch and area tests, so a reflective multi-crop view counts as
    // available even with kCapAutoTone at 0. Film in multi-crop mode still goes through the switch
    // test.
    if (!film && view->GetMultiCropMode())
        return true;
    if (inCheckSwitch && Cap(kCapAutoTone) == 0)
        return false;
    if (inCheckArea && !view->GetMultiCropMode() && IsInvalidStadArea(view))
        return false;
    return true;
}

// Compares the area the tone section gives now with the one last recorded on the image. With
// inCheckMode set, images outside STAD mode and multi-crop views report no change.
bool CLumivastUI::IsStadCropChanged(CImageView* inView, unsigned char inCheckMode)
{
    CImageView* view = inView ? inView : mImageView;
    CImage* image = view ? view->GetImage() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    if (!image || !tone)
        return false;
    if (inCheckMode && !(image->IsStadMode() && !view->GetMultiCropMode()))
        return false;
    return tone->GetStadRect(view) != TRect<double>(image->GetLastStadRect());
}

void CLumivastUI::StadProcessing()
{
    if (!ProgramStarted())
        return;
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr;
    const bool film = Film();
    for (const auto& [view, image] : FrameViews(mImageView)) {
        // Settles whether back-light correction is offered before the frame is processed below.
        SetMirelImageState(image);
        if (IsStadCropChanged(view, 0)) {
            // A moved crop makes both the recorded area and the error kept from it stale, so they
            // are dropped together.
            image->ResetLastStadRect();
            image->ResetStadError();
        }
        // Read before the reset below, so ApplyStadProcessing gets the state from before that
        // reset.
        const bool heldOff = tone && tone->AutoToneDisabled();
        // The area check is left off in the first call on purpose: with it on, an empty area would
        // already make automatic tone unavailable, and the reset for that very case could not run.
        if (IsStadAvailable(view, 1, 0) && IsInvalidStadArea(view) && tone && !heldOff)
            tone->OnAutoToneReset();
        // Film without a stored setting, outside the final zoom mode, goes through the live
        // preview instead; the frame then skips the processing, histogram and refresh below.
        if (film && Cap(kCapFilmAGStored) == 0 && !IsFinalZoomMode(-1)) {
            if (main)
                main->ExecuteLivePreview();
            continue;
        }
        const bool reprocess = Cap(kCapDeroD) != 0 || image->GetMirel() != kBackLightOff;
        if (main)
            main->ApplyStadProcessing(UInt8(heldOff), view, UInt8(reprocess), 0);
        if (tone)
            tone->UpdateHistogram(0);
        view->Refresh();
    }
}

// Decides bit 0 from two size tests, one on the selected area and one on the resulting output, and
// from the colour setting. A null image stands for the preview image.
void CLumivastUI::SetMirelImageState(CImage* inImage)
{
    CImage* image = inImage ? inImage : mPreviewImage;
    if (!image)
        return;
    // Kept before the bit is rewritten, because the last step needs to know whether it flipped.
    const bool wasOff = (image->GetImageState() & kNoBackLight) != 0;
    TRect<double> area = image->GetSelectInfo();
    if (area.IsEmpty())
        area = TRect<double>(image->GetBounds());
    TRect<double> tested = area;
    // A zoomed preview has more pixels for the same area, so the size is brought to a common
    // resolution first. For example, a reflective selection 240 wide at 300 dpi counts as about 54
    // at 67 dpi, which is below 64.
    if (mZoomIn && !ThumbnailMode()) {
        const double from = double(image->GetResolution() ? image->GetResolution() : long(mPreviewDPI));
        const double to = Film() ? 200.0 : 67.0;
        tested = TRect<double>(ConvertRes_<double>(area.left, from, to), ConvertRes_<double>(area.top, from, to),
                               ConvertRes_<double>(area.right, from, to), ConvertRes_<double>(area.bottom, from, to));
    }
    bool off = tested.Width() < kBackLightMinimum || tested.Height() < kBackLightMinimum;
    if (!off) {
        double width = 0, height = 0;
        // A free item's output size is worked out here: 200 pixels at 100 dpi, sent to 50 dpi at a
        // scale of 50 %, give 200 * 50 / 100 * 0.5 = 50, too small. Other items take their size
        // from CalcItemCropSize.
        if (IsFreeItem(image)) {
            const double output = double(GetOutputResolution(image));
            const double scale = double(image->GetScale()) / 100.0;
            width = ConvertRes_<double>(area.Width(), double(image->GetResolution()), output) * scale;
            height = ConvertRes_<double>(area.Height(), double(image->GetResolution()), output) * scale;
        } else {
            CalcItemCropSize(image, width, height);
        }
        off = width < kBackLightMinimum || height < kBackLightMinimum;
    }
    if (image->GetColorSetting() == kColorSettingMatching)
        off = true;
    image->SetImageState(kNoBackLight, off ? kNoBackLight : 0);
    // An image whose correction is off looks the same either way, so just a flip on an image that
    // uses it asks for new processing, which OnMirelImageChanged carries out.
    if (off != wasOff && image->GetMirel() != kBackLightOff)
        image->SetImageState(0, kProcessAgain);
}

// Entry i - 1 receives the level of thumbnail i. Outside thumbnail mode nothing is written, and
// entries past the last thumbnail keep their values, so the caller must fill the table beforehand.
void CLumivastUI::GetBackLightStatus(EBackLight* outLevels)
{
    if (!outLevels || !ThumbnailMode())
        return;
    // The table holds one entry per frame of the longest film holder, and no more.
    const SInt32 count = std::min<SInt32>(CThumbnailListView::GetImageCount(), kFrameBackLightCount);
    for (SInt32 i = 1; i <= count; ++i) {
        SThumbnail thumbnail;
        const bool found = CThumbnailListView::GetIndThumbnail(i, thumbnail, nullptr);
        outLevels[i - 1] = found && thumbnail.image ? thumbnail.image->GetMirel() : kBackLightOff;
    }
}

void CLumivastUI::OnMirelImageChanged()
{
    for (const auto& [view, image] : FrameViews(mImageView)) {
        if (!(image->GetImageState() & kProcessAgain))
            continue;
        image->ImageProcessing(0, image->GetHeight(), 1, 1);
        view->Refresh();
    }
    RefreshPreviewAndHistograms(mImageView, mPageAdvanced);
    // Discards mouse clicks queued during the processing, so that they do not act on the redrawn
    // window.
    FlushEvents(mDownMask, 0);
}

// Renews the marks and the controls without processing any image itself.
void CLumivastUI::CheckMirelPrintSize()
{
    if (!ProgramStarted())
        return;
    for (const auto& entry : FrameViews(mImageView))
        SetMirelImageState(entry.second);
    UpdateControls();
}

void CLumivastUI::OnImageChanged(unsigned char inAll, unsigned char inShowProgress)
{
    std::vector<std::pair<CImageView*, CImage*>> views = FrameViews(mImageView);
    if (!inAll && mImageView) {
        CImage* shown = mImageView->GetImage();
        // Without inAll, just the image shown in the preview view is kept; if no frame holds it,
        // the loop below does nothing.
        std::erase_if(views, [shown](const auto& entry) { return entry.second != shown; });
    }
    // The current image, counted from 1, and the number of images. ImageProDlgCallBackSelf
    // advances the first entry. The array is declared before the callback, so the callback is
    // removed before the array goes.
    unsigned long steps[2] = {1, views.empty() ? 1ul : views.size()};
    std::optional<TIPCallback<CLumivastUI>> callback;
    if (inShowProgress && IsVisible())
        callback.emplace(this, &CLumivastUI::ImageProDlgCallBackSelf, steps, kProgressLines);
    for (const auto& [view, image] : views) {
        image->ImageProcessing(0, image->GetHeight(), 1, 1);
        view->Refresh();
    }
    RefreshPreviewAndHistograms(mImageView, mPageAdvanced);
}

// Needs a colour mode and a colour setting of 0. Multi-crop mode rules it out for reflective
// originals but not for film.
bool CLumivastUI::IsAvailableDeroD()
{
    return mPreviewImage && IsColorMode(EColorMode(Cap(kCapColorModeId))) && Cap(kCapColorSetting) == 0 &&
           (Film() || !(mImageView && mImageView->GetMultiCropMode()));
}

// Differs from IsResetToneSetting in one case: film with thumbnails on also counts here.
bool CLumivastUI::IsResetTonetab()
{
    const bool autoTone = Cap(kCapAutoTone) != 0;
    const bool plain = Cap(kCapColorSetting) == 2;
    if (Film())
        return (autoTone && Cap(kCapFilmAG) != 0) || plain || Cap(kCapThumbnails) != 0;
    return autoTone || plain;
}

bool CLumivastUI::IsResetToneSetting()
{
    const bool autoTone = Cap(kCapAutoTone) != 0;
    if (!Film() && autoTone)
        return true;
    if (Film() && autoTone && Cap(kCapFilmAG) != 0)
        return true;
    return Cap(kCapColorSetting) == 2;
}

// Static entry for callers that can pass the window just as a plain pointer.
void CLumivastUI::ImageProDlgCallBack(unsigned long inDone, unsigned long inTotal, void* inWindow, void* inSteps)
{
    if (inWindow)
        static_cast<CLumivastUI*>(inWindow)->ImageProDlgCallBackSelf(inDone, inTotal, inSteps);
}

void CLumivastUI::ImageProDlgCallBackSelf(unsigned long inDone, unsigned long inTotal, void* inSteps)
{
    // A total of 0 would divide by zero in the percentage below.
    if (!Film() || mImageProDlgLock.Get() > 0 || inTotal == 0)
        return;
    // The dialog is created at the first report and found by its ID in later ones, so a run over
    // several images shares one window.
    if (!LWindow::FindWindowByID(CPreProgDialog::kWindowID)) {
        HideAndShowThumbView(this, 'Imge');
        CPreProgDialog* dialog = CreateProgressWindow(0, 1);
        if (dialog) {
            SetThumbnailProgress(dialog);
            dialog->Show();
            dialog->Select();
            dialog->UpdatePort();
        }
        UpdatePort();
    }
    CIop* iop = CIop::GetIop();
    const auto pump = [iop] {
        if (iop)
            iop->GetWaitNextevent();
    };
    // With step data, the images share one bar; without it, the report is shown directly as done
    // of total.
    if (auto* steps = static_cast<unsigned long*>(inSteps)) {
        unsigned long& current = steps[0];
        const unsigned long count = steps[1] ? steps[1] : 1;
        const unsigned long step = 100 / count;
        // The last image is set to 100 explicitly, since whole-number steps can fall short: three
        // images at 33 each end at 99.
        if (inDone >= inTotal && current >= count) {
            CPreProgDialog::SetProgress(100, 100, false);
            pump();
            CloseProgressWindow();
            HideAndShowThumbView(this, 'Imge');
            return;
        }
        // With three images, the second one half done shows 1 * 33 + 33 / 2, rounded down to 49.
        CPreProgDialog::SetProgress(long((current - 1) * step + step * inDone / inTotal), 100, false);
        pump();
        // Moves on to the next image's share; this relies on each image reporting its end once.
        if (inDone >= inTotal)
            ++current;
        return;
    }
    CPreProgDialog::SetProgress(long(inDone), inTotal, false);
    pump();
    if (inDone >= inTotal)
        CloseProgressWindow();
}
