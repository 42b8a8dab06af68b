// The film preview a scan without the user interface runs first, so that the film's automatic
// gain is known before the final scan, and the gamma of such a scan.
#include "framework/film/CFIop.h"

#include "devicemodule/api/tagsAgData.h"
#include "framework/engine/CPreviewThread.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CThread.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CFImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/GammaInfo.h"
#include "framework/twain/PaperSizes.h"
#include "platform/core/TextUtils.h"
#include "platform/events/MacEvents.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cstring>

namespace {

// Runs one low-level film pass to completion inside a single call and turns what it measured into
// the settings of the final scan. OnFilmPreview prepares lamp, area, gamma and image, starts the
// scanner, then loops on events; each turn gives time to SpendTime, which checks lines and errors
// and ends the loop by stopping the idling. FinishOffPreview then passes the scanner's gain record
// to CFImage. The preview image is the shared state: the frame selection is put on it first, and
// MakeUIOffGammaInfo, called for the final scan, reads that selection to build the tables.
constexpr UInt32 kGammaEntries = 65536;

bool IsFilm() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE; }

// Lets a status-returning call be wrapped in one expression inside a try block; the LException
// carries the same code, so the catch can hand it back unchanged.
SInt16 ThrowIfError(SInt16 err)
{
    if (err != noErr)
        throw LException(err);
    return err;
}

} // namespace

// The scanner keeps its own pointer to the preview image, so it is detached before the delete;
// otherwise the scanner would hold a dangling pointer. An image that belongs to someone else is
// left attached.
void CFIop::DeleteFilmPreviewImage()
{
    if (CScanner* scanner = GetScanner()) {
        CImage* current = nullptr;
        scanner->GetPreviewImage(&current);
        if (current == mFilmPreviewImage)
            scanner->SetPreviewImage(nullptr);
    }
    delete mFilmPreviewImage;
    mFilmPreviewImage = nullptr;
}

SInt16 CFIop::OnFilmPreview()
{
    mPreviewRunning = 1;
    SInt16 status = noErr;
    CScanner* scanner = GetScanner();
    // Every LException thrown in this block ends as a status below, so a refused lamp and a lost
    // scan share one exit that shows the message and closes the progress window.
    try {
        if (!scanner)
            throw LException(-108);
        ThrowIfError(scanner->ChangeTheLamp(true, UInt32(CCapMgr::GetCapValue(kCapFilmType, kCapNoType)), false));
        // This member outlives the preview: SelectScanFrameOnPreview uses it later as the scale
        // from scan pixels to preview pixels.
        mPreviewResolution = UInt32(CScanner::GetDPI(0, 0));
        scanner->GetPreScanDPI(mPreviewResolution, 0, false);
        unsigned char name[256] = {0};
        scanner->GetDeviceName(name);
        CImage::SetDeviceName(reinterpret_cast<char*>(name));

        UInt32 areaResolution = 0;
        TRect<UInt32> filmArea;
        scanner->GetFilmScanArea(&areaResolution, &filmArea);
        TRect<UInt32> converted;
        GetContrastBounds<UInt32>(SInt16(areaResolution), SInt16(areaResolution), filmArea,
                                  SInt16(mPreviewResolution), SInt16(mPreviewResolution), converted);
        // Only the size of the converted area is kept, with its origin moved to zero. Edges at 50
        // and 350, for example, become 0 and 300, so preview coordinates count from the corner of
        // the film area.
        const TRect<double> area(0, 0, double(converted.right - converted.left),
                                 double(converted.bottom - converted.top));
        // An empty film area would scan nothing and divide the progress by zero.
        if (!(area.right > 0) || !(area.bottom > 0))
            throw LException(paramErr);

        GammaInfo info;
        // True selects the preview branch, which writes one-to-one tables. The other branch needs
        // a finished preview image, and this pass is only about to make one.
        ThrowIfError(MakeUIOffGammaInfo(info, true));
        SetDownloadGammaAndMasking(info);
        ThrowIfError(SetScanParameter(true, mPreviewResolution, &area));

        DeleteFilmPreviewImage();
        // Mind the order of the edges: Rect takes top, left, bottom, right, while the TRect above
        // takes left, top, right, bottom.
        Rect bounds{0, 0, SInt16(area.bottom), SInt16(area.right)};
        mFilmPreviewImage = CreateNewImage(bounds, SInt32(mPreviewResolution), 0);
        if (!mFilmPreviewImage) {
            // MemError can report noErr even though no image came back. The fallback to -108 keeps
            // this failure from looking like success further down.
            const OSErr err = MemError();
            throw LException(err != noErr ? err : -108);
        }
        scanner->SetPreviewImage(mFilmPreviewImage);
        CreateProgressWindow(false);
        const SInt16 started = scanner->Preview();
        if (started != noErr) {
            DeleteFilmPreviewImage();
            status = started;
        } else {
            m_cancel = 0;
            mFilmPreviewImage->ConvertColor(kColorModeColor24, false);
            mFilmPreviewImage->MirrorImage(false, false, nullptr);
            mFilmPreviewImage->NegaPosiImage(false, false);
            mFilmPreviewImage->SetThreshold(128, false);
            mFilmPreviewImage->SetColorSetting(kColorSettingNormal, false, nullptr, nullptr);
            mFilmPreviewImage->SetUnsharp(false, false);
            // From here SpendTime owns the end of the wait: the loop runs until it calls
            // StopIdling. A cancel has to show up as a scan error for SpendTime to notice it.
            StartIdling();
            while (IsIdling()) {
                EventRecord event{};
                // A sleep of zero ticks makes the call return without waiting for an event, so the
                // idlers below get their turn even when nothing happens on screen.
                WaitNextEvent(0xFBFF, &event, 0, nullptr);
                ProcessNextEvent(&event);
                if (!IsDsEvent(&event))
                    ProcessCommand(kCmdClientEvent, &event);
                IsScanCancel();
                // Without the user interface the controller has no idle timer: the wait gives the
                // periodical and the preview thread their turn itself. The error is read after
                // that turn, which may be the one that ends the wait.
                if (IsIdling()) {
                    EventRecord idle;
                    LPeriodical::MakeNullEvent(idle);
                    LPeriodical::DevoteTimeToIdlers(idle);
                    CThread::Yield(nullptr);
                }
                status = scanner->GetScanError();
            }
        }
    } catch (const LException& e) {
        status = SInt16(e.GetErrorCode());
    }
    mPreviewRunning = 0;
    if (status == noErr) {
        // The selection has to be on the image before the scan gamma is built, because the
        // final-scan branch of MakeUIOffGammaInfo takes its measuring area from it.
        SelectScanFrameOnPreview();
        return SetUIOffScanGamma();
    }
    // -128 is the user's own cancel, which needs no message; the window is still closed and the
    // code still returned.
    if (status != -128)
        ShowMessage(status, nullptr, false, true);
    CloseProgressWindow();
    SetExitDriverFlag(false);
    return status;
}

// Runs once per turn of the wait in OnFilmPreview. The error is tested first, so a failed scan
// does not move the progress any more. Both endings stop the idling before they collect the gain
// record.
void CFIop::SpendTime(const EventRecord&)
{
    CScanner* scanner = GetScanner();
    const bool failed = !scanner || scanner->GetScanError() != 0;
    if (failed || GetPrevImage()) {
        StopIdling();
        FinishOffPreview();
        return;
    }
    // A preview pass that ended without delivering the whole image ends the wait too. The pass
    // may have delivered its last band and stopped since the lines were counted above: they are
    // counted again.
    CPreviewThread* thread = scanner->GetPreviewThread();
    if (!thread || thread->GetState() == kStoppedThreadState) {
        StopIdling();
        // The pass stopped with lines missing and no error of its own. Setting one makes
        // OnFilmPreview fail instead of measuring the gain on a partly filled image.
        if (scanner->GetScanError() == 0 && !GetPrevImage())
            scanner->SetScanError(-20015);
        FinishOffPreview();
    }
}

// Leaving early sets no selection, which MakeUIOffGammaInfo reads as the whole image.
void CFIop::SelectScanFrameOnPreview()
{
    if (!mFilmPreviewImage)
        return;
    // The frame edges are pixels at the scan's resolutions from the film unit's corner, where
    // the preview starts too.
    const double xRes = double(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    const double yRes = double(CCapMgr::GetCapValue(ICAP_YRESOLUTION, TWTY_UINT32));
    if (!(xRes > 0) || !(yRes > 0))
        return;
    // With a scan at 300 and a preview at 100 the factor is 1/3, so a frame edge at pixel 1500
    // lands on preview pixel 500. The clamp keeps a frame larger than the preview within the
    // image.
    const double toX = double(mPreviewResolution) / xRes, toY = double(mPreviewResolution) / yRes;
    const double width = mFilmPreviewImage->GetWidth(), height = mFilmPreviewImage->GetHeight();
    TRect<double> frame(std::clamp(caps::Double(kCapFrameLeft) * toX, 0.0, width),
                        std::clamp(caps::Double(kCapFrameTop) * toY, 0.0, height),
                        std::clamp(caps::Double(kCapFrameRight) * toX, 0.0, width),
                        std::clamp(caps::Double(kCapFrameBottom) * toY, 0.0, height));
    mFilmPreviewImage->SetSelectInfo(frame);
}

// Reports progress on every call, also when the answer is false. Without a scanner the count stays
// 0 and the progress is set to 0.
bool CFIop::GetPrevImage()
{
    CScanner* scanner = GetScanner();
    short lines = 0;
    const unsigned char* data = scanner ? scanner->GetPreviewImage(&lines) : nullptr;
    SetProgress(lines);
    return data && mFilmPreviewImage && lines == mFilmPreviewImage->GetHeight();
}

void CFIop::FinishOffPreview()
{
    // Zeroed first, so that SetFilmScanInfo gets a defined record even when there is no scanner to
    // fill it.
    tagsAgData record{};
    if (CScanner* scanner = GetScanner())
        scanner->GetUploadAGData(&record);
    SetFilmScanInfo(&record);
}

void CFIop::SetFilmScanInfo(tagsAgData* record)
{
    const UInt32 setting = UInt32(CCapMgr::GetCapValue(kCapColorSetting, kCapNoType));
    const auto mode = EColorMode(CCapMgr::GetCapValue(kCapColorModeId, kCapNoType));
    // The key picks the flow row that decides the bit depth: 7 for colour setting 1 and 6 for the
    // others, then the colour class of the current mode.
    const SFlowHeader key{setting == 1 ? 7u : 6u, 1,
                          IsColorMode(mode) ? kFlowColor : IsGrayMode(mode) ? kFlowGray8 : kFlowBlackWhite};
    const SScanFlow* row = CScanFlow::GetScanFlow() ? CScanFlow::GetScanFlow()->Get(key) : nullptr;
    // Capability 0x801C acts as a percentage of the scan resolution: 300 with 200 gives 600.
    // Multiplying before dividing keeps the precision, and the remainder is dropped, so 150 with
    // 33 gives 49.
    const UInt32 target = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32)) *
                          UInt32(CCapMgr::GetCapValue(0x801C, kCapNoType)) / 100;
    const auto descreen = UInt8(CCapMgr::GetCapValue(0x8417, kCapNoType));
    const bool descreenValid = IsValidDescreen(descreen, false);
    const bool dustValid = IsValidRemoveDust(CCapMgr::GetCapValue(kCapRemoveDust, kCapNoType) != 3, descreen,
                                             false, false);
    UInt32 x = 0;
    UInt32 y = 0;
    CScanner::GetRealScanRes(1, false, target, descreenValid, dustValid, x, y);
    // A missing row counts as 8 bits, like every format other than 1 and 3.
    const UInt32 bits = row && (row->scanFormat == 1 || row->scanFormat == 3) ? 16 : 8;
    CFImage::SetFilmScanInfo(x, y, bits, record);
}

void CFIop::SetScanPaperSize()
{
    SPaperSize size = LVPaperSize(IsEnglishLocale() ? TWSS_USLETTER : TWSS_A4LETTER);
    // Swapping makes the shorter side the width, whichever way round the size table lists the
    // paper.
    if (size.width > size.height)
        std::swap(size.width, size.height);
    const double tableRes = CScanner::GetDPI(11, 0);
    const double xRes = double(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    const double zero = 0;
    // Cutting to UInt32 leaves whole pixels. A US Letter sheet of 8.5 by 11 inches comes to about
    // 2550 by 3300 at 300 dpi.
    const double height = double(UInt32(ConvertRes_<double>(size.height, tableRes, xRes)));
    const double width = double(UInt32(ConvertRes_<double>(size.width, tableRes, xRes)));
    // The frame capabilities take the address of a double, not the number itself, hence the named
    // locals.
    CCapMgr::SetCapValue(kCapFrameTop, CapValue(&zero), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameLeft, CapValue(&zero), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameBottom, CapValue(&height), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameRight, CapValue(&width), kCapNoType);
}

// The base class fills the record first, and its result stands when the light path is not film or
// when buffer, scanner or film image is missing. Otherwise the first gamma buffer is overwritten
// with film tables and handed to the scanner. Errors are shown and returned here, not thrown, so a
// caller has to test the result.
SInt16 CFIop::MakeUIOffGammaInfo(GammaInfo& info, unsigned char preScan)
{
    try {
        ThrowIfError(CIop::MakeUIOffGammaInfo(info, preScan));
        UInt16* firstGamma = GetDownloadFirstGammaBuffer();
        CScanner* scanner = GetScanner();
        if (!IsFilm() || !firstGamma || !scanner)
            return noErr;
        if (preScan) {
            // The preview delivers the film's own densities.
            for (UInt32 channel = 0; channel < 3; ++channel)
                for (UInt32 i = 0; i < kGammaEntries; ++i)
                    firstGamma[channel * kGammaEntries + i] = UInt16(i);
        } else {
            auto* film = dynamic_cast<CFImage*>(mFilmPreviewImage);
            if (!film)
                return noErr;
            // The user's selection on the preview, relative to the image; none is the whole.
            const TRect<double> selection = film->GetSelectInfo();
            Rect area{0, 0, 0, 0};
            if (selection.right > selection.left && selection.bottom > selection.top) {
                const Rect bounds = film->GetBounds();
                // LivePreview wants the area relative to the image: a selection starting at 120 on
                // an image whose bounds start at 20 becomes 100.
                area = Rect{geometry::Coordinate(selection.top - bounds.top),
                            geometry::Coordinate(selection.left - bounds.left),
                            geometry::Coordinate(selection.bottom - bounds.top),
                            geometry::Coordinate(selection.right - bounds.left)};
            }
            // The gain and tables the final scan is made with: a failure here would scan the film
            // uninverted, so it ends the scan.
            ThrowIfError(film->LivePreview(area, firstGamma));
            tagsAgData record{};
            // Read only after LivePreview has worked out the gain; the scanner then gets the
            // record together with the tables below, so both come from the same measurement.
            film->GetAGData(record);
            scanner->SetDownloadAGData(&record);
        }
        scanner->SetDownload1stGamma(firstGamma, firstGamma + kGammaEntries, firstGamma + 2 * kGammaEntries);
        return noErr;
    } catch (const LException& e) {
        const auto code = SInt16(e.GetErrorCode());
        ShowMessage(code, nullptr, false, true);
        return code;
    }
}
