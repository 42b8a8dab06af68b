// The film multi-scan object's life, its overrides that only choose between the film behaviour
// and the multi-scan object's own, the frames' records, and the preview progress dialog 202.
#include "framework/film/CFMultiMode.h"

#include "framework/detection/CThumbnailThread.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CFImage.h"
#include "framework/film/CIndexImage.h"
#include "framework/film/FilmMultiSupport.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/twain/TPM.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/toolkit/CLVWindow.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/MacTime.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LWindow.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"

#include <memory>

using namespace multicaps;
using namespace filmmulti;

namespace {

// Keeps the list of film frames for a multi-scan and switches each override between film behaviour
// and the base class by asking FilmPath. Thumbnails arrive as messages, are corrected and appended
// to mFrames; alternatively a window hands over a ready list through SetMultiCropParam.
// mCurrentFrame is a one-based position in that list, and mOwnsFrameImages records whether
// FreeBuffer must delete the images. The progress dialog is not stored: it is looked up by its ID
// on each use, so the progress calls do nothing to a bar that is not there.
constexpr PaneIDT kPreviewBar = 'MuPg';
constexpr PaneIDT kPreviewText = 'MuTx';
constexpr SInt16 kItemPreviewText = 1;
// Measured in system ticks of about 1/60 second, so the full bar stays visible for roughly half a
// second.
constexpr UInt32 kEndPause = 30;

// Accepts a null window, so callers can pass the result of a window search straight in.
LControl* PreviewBar(LWindow* window)
{
    return window ? dynamic_cast<LControl*>(window->FindPaneByID(kPreviewBar)) : nullptr;
}

} // namespace

// When set, this function replaces the system tick count in Ticks; null means the real clock.
CFMultiMode::TickSource CFMultiMode::sTicks = nullptr;

UInt64 CFMultiMode::Ticks() { return sTicks ? sTicks() : UInt64(TickCount()); }

CFMultiMode::~CFMultiMode() { FreeBuffer(); }

// ---- Own operations ----

bool CFMultiMode::IsIndexMode() { return FilmPath() && mIndexMode && DoneMultiMode(kMultiIndexMode); }

// Only the value 1 of mMultiCrop qualifies. The answer decides whether resolutions come from the
// individual image or from the base class and wizard settings.
bool CFMultiMode::IsUIOnThumbnailScanMode() { return mMultiCrop == 1 && FilmPath() && !UIOff(); }

void CFMultiMode::OnSetFilmType(long negative)
{
    caps::SetRaw(ICAP_AUTOBRIGHT, negative ? 1 : 0);
    const bool grey = IsGrayMode(ColorMode());
    // Four film types result: 0 colour negative, 1 colour positive, 2 grey negative, 3 grey
    // positive. CreateNewImage relies on this when it treats 0 and 2 as negative. The profile is
    // set last, once the new type is in place.
    caps::SetRaw(kFilmTypeCap, negative ? (grey ? 2 : 0) : (grey ? 3 : 1));
    if (CIop* iop = CIop::GetIop())
        iop->SetCurrentProfile();
}

// An error already on the scanner is kept, so a cancel does not hide the real cause. The scan is
// finished in either case, and mouse clicks still queued are thrown away so they cannot act on
// whatever window comes next.
void CFMultiMode::DoCancel()
{
    if (mScanner) {
        if (mScanner->GetScanError() == noErr)
            mScanner->SetScanError(userCanceledErr);
        mScanner->FinishScan();
    }
    FlushEvents(mDownMask, 0);
}

// Numbers count from 1: with three frames, 1 to 3 give a record, while 0 and 4 give null. Callers
// have to test for that.
SFMultiInfo* CFMultiMode::CurrentFrame()
{
    // The last pending answer moves the number past the count: there is no frame then.
    if (mCurrentFrame == 0 || mCurrentFrame > mFrames.GetCount())
        return nullptr;
    return &mFrames[ArrayIndexT(mCurrentFrame)];
}

// Null both when there is no current frame and when its image is not a film image.
CFImage* CFMultiMode::CurrentFilmFrame()
{
    SFMultiInfo* frame = CurrentFrame();
    return frame ? dynamic_cast<CFImage*>(frame->image) : nullptr;
}

// Gives the selection relative to the image's own corner, or an all-zero Rect when nothing is
// selected. Fractions are cut: a top of 30.7 on bounds starting at 10 becomes 20.
Rect CFMultiMode::FrameSelection(CImage& frame)
{
    const TRect<double>& s = frame.GetSelectInfo();
    if (!(s.right > s.left) || !(s.bottom > s.top))
        return Rect{0, 0, 0, 0};
    const Rect& b = frame.GetBounds();
    return Rect{SInt16(s.top - b.top), SInt16(s.left - b.left), SInt16(s.bottom - b.top), SInt16(s.right - b.left)};
}

// Works out the requested resolution, lets the scanner class turn it into the real x and y, and
// returns the requested one. An inputResolution of 0xFFFFFFFF means the stored setting is read; a
// non-zero input wins over the scale, and zero falls back to the base resolution times
// scalePercent.
UInt32 CFMultiMode::GetRealScanResolution(UInt32& x, UInt32& y, UInt32 scalePercent, UInt32 inputResolution,
                                          CImage* image)
{
    const UInt32 input = inputResolution == 0xFFFFFFFF ? caps::U32(kInputResolution) : inputResolution;
    UInt32 base = 0;
    if (IsUIOnThumbnailScanMode())
        base = GetMultiCropResolution(image);
    else if (mMultiCrop || UIOff())
        base = CMultiMode::GetMultiCropResolution(nullptr);
    else
        base = GetMultiWizardResolution();
    const bool crop = mMultiCrop || UIOff();
    const auto descreen = UInt8(caps::U32(crop ? UInt32(kFilterDescreen) : UInt32(kMultiDescreen)) != 0);
    const auto dust = UInt8(caps::U32(kRemoveDust) != UInt32(kVoraOff));
    // A base of 300 at 150 percent gives 450. The product is formed in 64 bits so that large
    // values do not overflow before the division.
    const UInt32 requested = input != 0 ? input : UInt32(UInt64(base) * scalePercent / 100);
    CScanner::GetRealScanRes(1, false, requested, CIop::IsValidDescreen(descreen, 0),
                             CIop::IsValidRemoveDust(dust, descreen, 0, 0), x, y);
    return requested;
}

// ---- Messages ----

void CFMultiMode::ListenToMessage(MessageT message, void* ioParam)
{
    // The type behind ioParam depends on the message, so each case casts for itself and ignores
    // null. Both cancel messages end in DoCancel, and unknown ones go to the base class.
    switch (message) {
    case kMsgPreProgCancel:
    case kMsgPreviewCancel: DoCancel(); break;
    case kMsgThumbnailFilmNeg:
        if (ioParam)
            OnSetFilmType(*static_cast<SInt32*>(ioParam));
        break;
    case kMsgThumbnailImage:
        if (ioParam)
            SetThumbnailImage(*static_cast<SThumbnailInfo*>(ioParam));
        break;
    default: CMultiMode::ListenToMessage(message, ioParam); break;
    }
}

void CFMultiMode::SetThumbnailImage(const SThumbnailInfo& info)
{
    // The thumbnails fill the last 30 percent of the preview dialog.
    const UInt32 height = mPreviewImage ? UInt32(mPreviewImage->GetHeight()) : 0;
    // With 10 thumbnails, number 5 gives a share of 15, so on a preview 1000 lines high the bar
    // moves to 1000 * 85 / 100 = 850. A count of zero goes straight to the end.
    const UInt32 share = info.count ? 30 * info.index / info.count : 30;
    SetMultiPreviewProgress(long(UInt64(height) * (70 + share) / 100));
    const SScanFlow* flow = SetMultiScanFlow(false);
    // Takes over the image from the message, so the early return and the throws below free it.
    // Progress has already moved by then, even for a null image.
    std::unique_ptr<CImage> image(info.image);
    if (!image)
        return;
    try {
        kDisposePtr(reinterpret_cast<char*>(mDefaultGamma));
        // The table built for the previous thumbnail is released first; one new table serves all
        // three colour channels of this image.
        mDefaultGamma = GetDefaultUserGamma(flow && flow->downloadGamma != 4 && flow->gammaStage == 0);
        if (!mDefaultGamma)
            throw LException(MemoryError());
        image->SetToneCurve(mDefaultGamma, mDefaultGamma, mDefaultGamma, false);
        auto* film = dynamic_cast<CFImage*>(image.get());
        if (!film)
            throw LException(paramErr);
        CFImage::SetHQMode(UInt8(caps::U32(kHighQuality)));
        film->SetAGMode(1);
        film->SetMERatio(100);
        // The empty area stands for the whole image, as no selection exists yet on a fresh
        // thumbnail.
        if (const SInt16 e = film->LivePreview(Rect{0, 0, 0, 0}, 0, nullptr, 0))
            throw LException(e);
        UInt8 autoTone = 0;
        const UInt32 deroD = caps::U32(kDeroD);
        const UInt32 setting = caps::U32(kColorSetting);
        // Adaptive gamma is the fallback when the first correction does not apply, for instance in
        // grey mode. With a colour setting other than 0 neither runs, and autoTone stays 0 for
        // ApplySTADGamma.
        if (deroD != 0 && IsColorMode(ColorMode()) && setting == 0) {
            image->SetDEROD(EDeroD(deroD), true, 0);
        } else if (setting == 0) {
            autoTone = image->AdaptiveGammaGenerate(nullptr, 0, 0);
        }
        image->ApplySTADGamma(autoTone, 0);
        CLumivastUI::ScaleAutoAdjust(image.get(), true);

        UInt32 r = 0;
        if (IsUIOnThumbnailScanMode())
            r = GetMultiCropResolution(image.get());
        else if (mMultiCrop || UIOff())
            r = CMultiMode::GetMultiCropResolution(nullptr);
        else
            r = GetMultiWizardResolution();
        SFMultiInfo record;
        const double res = double(image->GetResolution());
        // Sizes are stored at the output resolution, not the thumbnail's: 400 pixels at 100 become
        // 1200 at 300.
        MakeValue_(ConvertRes_<double>(image->GetWidth(), res, r), r, CImageValue::kPixels, record.width);
        MakeValue_(ConvertRes_<double>(image->GetHeight(), res, r), r, CImageValue::kPixels, record.height);
        CLumivastUI::GetInfoToMonitorGamma(record.monitorGamma, nullptr);
        record.interactive = UIOff() ? 0 : 1;
        // From here the frame record carries the image, and the ownership flag set below makes
        // FreeBuffer responsible for deleting it.
        record.image = image.release();
        mFrames.AddItem(record);
        mOwnsFrameImages = 1;
    } catch (const LException& e) {
        // Nothing is thrown out of the message handler. The code goes into the scanner's error
        // instead, where code that checks the scan finds it.
        const auto code = SInt16(e.GetErrorCode());
        ShowMessage(code, nullptr, false, true);
        if (mScanner)
            mScanner->SetScanError(code);
    } catch (const std::bad_alloc&) {
        ShowMessage(memFullErr, nullptr, false, true);
        if (mScanner)
            mScanner->SetScanError(memFullErr);
    }
}

// ---- Overrides that choose ----

void CFMultiMode::SetDisableMainUI()
{
    if (!tpm::IsPermitted(kAskAdobeUI, nullptr))
        return;
    CIop* iop = CIop::GetIop();
    if (iop && LWindow::FindWindowByID(iop->GetMainUIWindowID()))
        CLumivastUI::SetDisableUI(true);
}

// Without force the main window is enabled again only when the scan was cancelled. As with
// disabling, nothing happens if that window is not open.
void CFMultiMode::SetEnableMainUI(unsigned char force)
{
    if (!tpm::IsPermitted(kAskAdobeUI, nullptr))
        return;
    CIop* iop = CIop::GetIop();
    if (iop && LWindow::FindWindowByID(iop->GetMainUIWindowID()) && (force || iop->IsScanCancel()))
        CLumivastUI::SetDisableUI(false);
}

bool CFMultiMode::IsScanning() { return FilmPath() ? false : CMultiMode::IsScanning(); }

bool CFMultiMode::IsTransferImage() { return FilmPath() ? true : CMultiMode::IsTransferImage(); }

bool CFMultiMode::IsReadFileImage() { return FilmPath() ? IsIndexMode() : CMultiMode::IsReadFileImage(); }

// Index mode alone is not enough: until the sheet object exists, the base class serves the read.
SInt16 CFMultiMode::ReadFileImage(UInt32 rows, UInt32 rowBytes, unsigned char* buffer)
{
    if (IsIndexMode() && mIndexImage)
        return mIndexImage->ReadIndexFile(rows, rowBytes, buffer);
    return CMultiMode::ReadFileImage(rows, rowBytes, buffer);
}

bool CFMultiMode::IsImageProcessing(unsigned char* flag)
{
    if (FilmPath() && IsIndexMode())
        return false;
    return CMultiMode::IsImageProcessing(flag);
}

// The flag is optional and tells the caller whether this is an index sheet; only a sheet needs its
// scan size reset.
void CFMultiMode::DoScanInitialize(unsigned char* flag)
{
    if (!FilmPath()) {
        CMultiMode::DoScanInitialize(flag);
        return;
    }
    MultiCreateProgress();
    if (IsIndexMode())
        ResetScanSize();
    if (flag)
        *flag = IsIndexMode() ? 1 : 0;
}

UInt32 CFMultiMode::GetMaxBlockNum() { return FilmPath() ? mFrames.GetCount() : CMultiMode::GetMaxBlockNum(); }

// Returns a reference, so a caller can advance the frame number directly. It may then run past the
// list, which is why CurrentFrame checks the range.
UInt32& CFMultiMode::GetCurrentNum() { return FilmPath() ? mCurrentFrame : CMultiMode::GetCurrentNum(); }

void CFMultiMode::SetMultiCropParam(void* record)
{
    if (!FilmPath()) {
        CMultiMode::SetMultiCropParam(record);
        return;
    }
    // The list is emptied before the copy, so the record passed in must not be mFrames itself. A
    // null record leaves no frames, and CurrentFrame then answers null although the number is 1.
    mFrames.RemoveAllItems();
    if (const auto* frames = static_cast<const TArray<SFMultiInfo>*>(record))
        mFrames = *frames;
    // The images stay the window's.
    mOwnsFrameImages = 0;
    mCurrentFrame = 1;
}

void CFMultiMode::GotoScan(unsigned char nextArea)
{
    if (!FilmPath()) {
        CMultiMode::GotoScan(nextArea);
        return;
    }
    DoMultipleMode(kStepTransferImage, nullptr);
}

SInt16 CFMultiMode::GetMultiScanDlog() { return FilmPath() ? kFilmFramesDialog : CMultiMode::GetMultiScanDlog(); }

// Without an image the current frame's is used, which can still be null when no frame is current.
UInt32 CFMultiMode::GetMultiCropResolution(CImage* image)
{
    if (!IsUIOnThumbnailScanMode())
        return CMultiMode::GetMultiCropResolution(image);
    if (!image)
        if (SFMultiInfo* frame = CurrentFrame())
            image = frame->image;
    return CLumivastUI::GetOutputResolution(image);
}

UInt32 CFMultiMode::GetMultiWizardResolution() { return caps::U32(kWizardResolution); }

CImage* CFMultiMode::CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate)
{
    if (!FilmPath())
        return CMultiMode::CreateNewImage(bounds, resolution, rotate);
    CScanFlow* flows = CScanFlow::GetScanFlow();
    const SScanFlow* row = flows ? flows->Get(SFlowHeader{0, 1, 1}) : nullptr;
    const SInt32 format = row ? row->scanFormat : 0;
    // Formats 1 and 3 mean 16 bits, formats 0 and 1 mean three samples, so format 3 is a 16-bit
    // single-sample image. A missing row counts as format 0: 8 bits, three samples.
    const long bits = format == 1 || format == 3 ? 16 : 8;
    const long samples = format == 0 || format == 1 ? 3 : 1;
    const UInt32 filmType = caps::U32(kFilmTypeCap);
    try {
        auto image = std::make_unique<CFImage>(filmType == 0 || filmType == 2, bounds, resolution, bits, samples, rotate,
                                               kImageFilm, 0, 0, 0, 0);
        if (caps::U32(kThumbnailCap))
            image->DisableRefresh();
        return image.release();
    } catch (...) {
        return nullptr;
    }
}

// Detaches the image from the scanner before deleting it, but only if the scanner still points to
// this one.
void CFMultiMode::DeletePreviewImage()
{
    if (mScanner) {
        CImage* current = nullptr;
        mScanner->GetPreviewImage(&current);
        if (current && current == mPreviewImage)
            mScanner->SetPreviewImage(nullptr);
    }
    delete mPreviewImage;
    mPreviewImage = nullptr;
}

// Images are deleted while the records still hold their pointers, and only when this object owns
// them. Pointers and counters are reset, so the destructor can call this again after an earlier
// call. The base class clears its own part last.
void CFMultiMode::FreeBuffer()
{
    if (mOwnsFrameImages) {
        mOwnsFrameImages = 0;
        for (ArrayIndexT i = 1; i <= ArrayIndexT(mFrames.GetCount()); ++i)
            delete mFrames[i].image;
    }
    mCurrentFrame = 0;
    mFrames.RemoveAllItems();
    mThumbnailPass = 0;
    DeletePreviewImage();
    mIndexMode = 0;
    // The sheet's file goes with it.
    delete mIndexImage;
    mIndexImage = nullptr;
    CMultiMode::FreeBuffer();
}

// ---- The preview progress dialog ----

void CFMultiMode::CreateMultiPreviewProgress(LCommander* super, LListener* listener, unsigned char showNow)
{
    StCurResAndSetLVResFile driverResources;
    // Only one such dialog exists at a time. If it is already open, the remaining arguments have
    // no effect.
    if (LWindow::FindWindowByID(kFilmPreviewDialog))
        return;
    LWindow* dialog = nullptr;
    try {
        dialog = LWindow::CreateWindow(kFilmPreviewDialog, super);
    } catch (const std::bad_alloc&) {
        dialog = nullptr;
    }
    if (!dialog)
        throw LException(MemoryError());
    if (UIOff() && caps::U32(kFilmMode) == kFilmModeIndex)
        if (LPane* text = dialog->FindPaneByID(kPreviewText)) {
            Str255 shown = {0};
            GetIndString(shown, kMultiScanTexts, kItemPreviewText);
            text->SetDescriptor(shown);
        }
    if (showNow) {
        dialog->Show();
        dialog->Activate();
        UUI::UpdatePort(dialog);
    } else if (CIop* iop = CIop::GetIop()) {
        if (CScanner* scanner = iop->GetScanner())
            scanner->SetScanCallbackProc(&CIop::ShowProgressFunc, reinterpret_cast<void*>(intptr_t(kFilmPreviewDialog)));
    }
    if (listener)
        UReanimator::LinkListenerToControls(listener, dialog, kFilmPreviewDialog);
}

// The starting value also becomes the minimum, so the bar begins empty. With a range of 0 to 1000,
// a later value of 850 shows 85 percent.
void CFMultiMode::ResetMultiPreviewProgress(long value, long maximum)
{
    if (LControl* bar = PreviewBar(LWindow::FindWindowByID(kFilmPreviewDialog))) {
        bar->SetMaxValue(SInt32(maximum));
        bar->SetMinValue(SInt32(value));
        bar->SetValue(SInt32(value));
    }
}

void CFMultiMode::SetMultiPreviewProgress(long value)
{
    LWindow* dialog = LWindow::FindWindowByID(kFilmPreviewDialog);
    LControl* bar = PreviewBar(dialog);
    if (!bar)
        return;
    // Redrawing only on a change avoids needless updates when several steps round to the same
    // value.
    if (bar->GetValue() != SInt32(value)) {
        bar->SetValue(SInt32(value));
        UUI::UpdatePort(dialog);
    }
    if (bar->GetMaxValue() <= SInt32(value)) {
        UInt32 finalTicks = 0;
        Delay(kEndPause, &finalTicks);
    }
    // Handling events at each step keeps the dialog responsive while the caller is busy.
    CLVWindow::ProcessEvent();
}

// Closing a dialog that is not open does nothing, so this can be called on any exit path.
void CFMultiMode::CloseMultiPreviewProgress()
{
    if (LWindow* dialog = LWindow::FindWindowByID(kFilmPreviewDialog))
        dialog->DoClose();
}
