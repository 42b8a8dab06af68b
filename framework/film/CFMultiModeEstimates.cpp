// What the film scan dialog (window 210) shows while the frames are delivered: the bar reset for
// each frame, the progress text, the frame counter and the time left. The time left scales the
// time the delivered frames took by the bytes the rest of the run will still produce, each
// frame's bytes worked out from its output size and format, with the infrared channel the dust
// removal scans beside it.
#include "framework/film/CFMultiMode.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/FilmMultiSupport.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/CImage.h"
#include "framework/ui/main/CLumivastUI.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LWindow.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cmath>

using namespace multicaps;
using namespace filmmulti;

namespace {

// InitializeProgressWindow refreshes the dialog's panes from the current frame number and asks
// GetProRemainTime for the last of them. That method has GetTotaleMultImageSize walk all the frame
// records, sizing each through GetCurMultImageSize and, with dust removal on,
// GetCurMultImageIRSize. It then sets the resulting bytes against mIntervalTicks, which the
// pending answer of the delivery accumulates. The figures are estimates for display and do not
// steer the scan itself.
constexpr PaneIDT kBar = 'Prog';
constexpr PaneIDT kTextPane = 'SPtx';
constexpr PaneIDT kNumberPane = 'MNum';
constexpr PaneIDT kRemainPane = 'MlnD';
constexpr SInt16 kItemGlassText = 1;
constexpr SInt16 kItemFilmText = 4;
constexpr SInt16 kItemFrameNumber = 5;
constexpr SInt16 kItemUnderMinute = 6;
constexpr SInt16 kItemMinutes = 7;
constexpr SInt16 kItemOverHour = 8;
constexpr UInt64 kLeastFrameBytes = 10240;

void SetText(LWindow* window, PaneIDT id, const unsigned char* text)
{
    if (LPane* pane = window->FindPaneByID(id)) {
        pane->SetDescriptor(text);
        pane->Refresh();
    }
}

} // namespace

// Multiplies the pixels by the bytes each one takes in the run's scan format. Format 4 packs eight
// pixels into a byte and pads each row, so 1001 pixels take 126 bytes. A missing flow or another
// format gives 0, and negative sizes count as 0.
UInt64 CFMultiMode::GetCurMultImageSize(double width, double height)
{
    const UInt64 w = width > 0 ? UInt64(width) : 0, h = height > 0 ? UInt64(height) : 0;
    const SScanFlow* flow = SetMultiScanFlow(false);
    switch (flow ? flow->scanFormat : -1) {
    case 0: return w * h * 3;
    case 1: return w * h * 6;
    case 2: return w * h;
    case 3: return w * h * 2;
    case 4: return ((w + 7) / 8) * h;
    default: return 0;
    }
}

UInt64 CFMultiMode::GetCurMultImageIRSize(double width, double height, short xResolution, short yResolution)
{
    // The infrared scan is a tenth of an inch wider.
    width += double(xResolution / 10);
    UInt32 w = ToU32(width), h = ToU32(height);
    SInt32 x = xResolution, y = yResolution;
    // The device may offer the infrared scan only at other resolutions, so x and y can change here
    // and the size is converted to match. For example, 2400 by 3600 pixels at 1200 dpi widen to
    // 2520; if 600 is chosen, that is 1260 by 1800, or 2268000 bytes at one byte per pixel.
    CScanner::GetScanResolution(CScanner::sVoraIrResolutions, CScanner::sNumOfVoraIrResolutions, true, yResolution, x,
                                y);
    if (x != xResolution || y != yResolution) {
        w = ToU32(ConvertRes_<double>(w, xResolution, x));
        h = ToU32(ConvertRes_<double>(h, yResolution, y));
    }
    return UInt64(w) * h;
}

// The caller must set done to 0 first, since this only adds to it. The size steps follow
// GetMultiScanArea, so a change to the sizing there belongs here too.
double CFMultiMode::GetTotaleMultImageSize(UInt32 upTo, double& done)
{
    if (!FilmPath())
        return 0;
    double total = 0;
    for (UInt32 i = 1; i <= mFrames.GetCount(); ++i) {
        const SFMultiInfo& record = mFrames[ArrayIndexT(i)];
        CImage* image = record.image;
        TRect<double> r;
        if (image) {
            r = image->GetSelectInfo();
            if (!(r.right > r.left) || !(r.bottom > r.top)) {
                const Rect& b = image->GetBounds();
                r.SetRect(b.left, b.top, b.right, b.bottom);
            }
        }
        const UInt32 res = GetMultiCropResolution(image);
        const auto imageRes = UInt32(image ? image->GetResolution() : 0);
        const UInt32 imageScale = image ? image->GetScale() : 100;
        double scale = imageScale / 100.0;
        double w = 0, h = 0;
        if (IsUIOnThumbnailScanMode()) {
            CLumivastUI::CalcPrintSize(record.width, record.height, CImageValue::kPixels, w, h, imageScale, image);
        } else {
            w = record.width.GetValue(CImageValue::kPixels, -1, true) * scale;
            h = record.height.GetValue(CImageValue::kPixels, -1, true) * scale;
        }
        w = Rounded(w), h = Rounded(h);
        if (const UInt32 input = caps::U32(kInputResolution); input != 0 && res != 0)
            scale = double(input) / double(res);
        UInt32 x = 0, y = 0;
        const UInt32 requested =
            GetRealScanResolution(x, y, imageScale, image ? image->GetInputResolution() : 0, image);
        UInt64 bytes = 0;
        // A record without an image has resolution 0 and skips the calculation, which also keeps
        // zero divisors out of the conversions.
        if (imageRes != 0 && res != 0 && requested != 0) {
            const UInt32 left = ConvertRes_<UInt32>(ToU32(r.left * scale), imageRes, res);
            const UInt32 top = ConvertRes_<UInt32>(ToU32(r.top * scale), imageRes, res);
            const double width = (double(left) + w) - left, height = (double(top) + h) - top;
            // The output size is carried from the requested resolution to the one the device scans
            // at. For example, 1000 by 1500 pixels requested at 300 and scanned at 600 become 2000
            // by 3000, which is 18000000 bytes in format 0.
            const double W = ConvertRes_<double>(width, requested, x);
            const double H = ConvertRes_<double>(height, requested, y);
            bytes = GetCurMultImageSize(W, H);
            if (caps::U32(kRemoveDust) != UInt32(kVoraOff))
                bytes += GetCurMultImageIRSize(W, H, short(x), short(y));
        }
        // The floor gives every frame some weight, so done cannot stay at 0 once a frame has been
        // counted.
        bytes = std::max(bytes, kLeastFrameBytes);
        if (i <= upTo)
            done += double(bytes);
        total += double(bytes);
    }
    return total;
}

// Assumes the remaining frames run at the pace of the delivered ones. For example, 4500 ticks are
// 75 seconds; with 60000 KB done of 180000 KB, 120000 KB are left and take 150 seconds, and (150 +
// 60) / 60 cuts to 3 minutes.
void CFMultiMode::GetProRemainTime(unsigned char* text)
{
    StCurResAndSetLVResFile driverResources;
    text[0] = 0;
    const UInt32 n = GetCurrentNum();
    if (n <= 1)
        return;
    double done = 0;
    const double total = GetTotaleMultImageSize(n - 1, done);
    const double doneKB = done / 1000, totalKB = total / 1000, leftKB = totalKB - doneKB;
    const double seconds = double(GetIntervalTime()) / 60.0;
    // In KB per minute, so on the last frame a rate above leftKB means it should finish within a
    // minute.
    const double rate = seconds > 0 ? 60 * doneKB / seconds : 0;
    // The first two tests also protect the division by doneKB below and cover a run with no time
    // booked yet.
    if (seconds == 0 || doneKB <= 0 || (n == GetMaxBlockNum() && rate > leftKB)) {
        GetIndString(text, kMultiScanTexts, kItemUnderMinute);
        return;
    }
    const double left = seconds * leftKB / doneKB;
    if (left >= 3600) {
        GetIndString(text, kMultiScanTexts, kItemOverHour);
    } else if (left > 60) {
        Str255 format = {0};
        GetIndString(format, kMultiScanTexts, kItemMinutes);
        const UInt32 minutes[] = {UInt32((left + 60) / 60)};
        FormatProgressText(format, minutes, 1, text);
    } else {
        GetIndString(text, kMultiScanTexts, kItemUnderMinute);
    }
}

// Without window 210 the call goes to IndexProgressWindow. Otherwise the bar and the scanner's
// start percentage both return to 0, so a new frame's progress does not continue from the previous
// frame's.
void CFMultiMode::InitializeProgressWindow(unsigned char reset)
{
    if (!FilmPath()) {
        CMultiMode::InitializeProgressWindow(reset);
        return;
    }
    StCurResAndSetLVResFile driverResources;
    LWindow* window = LWindow::FindWindowByID(kFilmFramesDialog);
    if (!window) {
        // The sheet's transfer shows the controller's own scan dialog.
        IndexProgressWindow();
        return;
    }
    if (auto* bar = dynamic_cast<LControl*>(window->FindPaneByID(kBar))) {
        bar->SetMaxValue(100);
        bar->SetMinValue(0);
        bar->SetValue(0);
    }
    if (mScanner)
        mScanner->SetStartPercentVal(0);
    Str255 text = {0};
    GetProgressText(text);
    SetText(window, kTextPane, text);
    Str255 format = {0};
    GetIndString(format, kMultiScanTexts, kItemFrameNumber);
    const UInt32 numbers[] = {GetCurrentNum(), GetMaxBlockNum()};
    // The buffer is reused for three panes, so each text must be set before the next one is built.
    FormatProgressText(format, numbers, 2, text);
    SetText(window, kNumberPane, text);
    // On the first frame this yields an empty text, which clears anything the pane still showed.
    GetProRemainTime(text);
    SetText(window, kRemainPane, text);
    // Draws the refreshed panes now instead of waiting for the next update event.
    window->UpdatePort();
}

void CFMultiMode::GetProgressText(unsigned char* text)
{
    if (!FilmPath()) {
        CMultiMode::GetProgressText(text);
        return;
    }
    StCurResAndSetLVResFile driverResources;
    text[0] = 0;
    // The device type decides between items 1 and 4 of the same string list.
    GetIndString(text, kMultiScanTexts, CScanner::GetDeviceType(kDeviceTypeFilmFrameTables) ? kItemGlassText : kItemFilmText);
}
