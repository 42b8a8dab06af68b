// The histogram window on the preview: its eyedroppers (the preview's point tools), the values
// of the pixel under the pointer, the picks, and the histograms of the crop.
#include "framework/ui/windows/CHistWindow.h"

#include "framework/engine/CMessageSender.h"
#include "framework/image/CImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/ToneMessages.h"
#include "framework/ui/windows/ToneReadouts.h"

#include <algorithm>
#include <cmath>

namespace {

// Connects the eyedropper buttons to the preview's point tools, reads pixels from the preview and
// passes the results on to the points, the grey balance and the readout fields. A pressed button
// puts its tool into the view state of mAdvTone; a later pick checks that state before it reads
// the area, then gives the view its earlier state back and raises the buttons. The choice of
// eyedropper is held both in the view state and in the button values, so the two have to change
// together. The histograms take a separate path, from the target image through the counting to the
// curve view.
struct SEyedropper {
    PaneIDT button;
    EViewState tool;
};
constexpr SEyedropper sEyedroppers[] = {{CHistWindow::kBlackDropper, kViewBlackPoint},
                                        {CHistWindow::kMiddleDropper, kViewMiddlePoint},
                                        {CHistWindow::kWhiteDropper, kViewWhitePoint},
                                        {CHistWindow::kGreyDropper, kViewGrayPoint}};

EViewState ToolOf(PaneIDT inButton)
{
    for (const SEyedropper& e : sEyedroppers)
        if (e.button == inButton)
            return e.tool;
    // A button outside the table gives the crop tool, so the caller has a view state to work with
    // in every case.
    return kViewCrop;
}

// A length of the picked area as whole pixels, at least one.
unsigned long PixelsOf(double inLength) { return inLength >= 1.0 ? (unsigned long)(inLength) : 1ul; }
// An edge of the picked area as a pixel index, negative ones at 0.
unsigned long IndexOf(double inEdge) { return inEdge > 0.0 ? (unsigned long)(inEdge) : 0ul; }

}  // namespace

// ---- The eyedroppers.

bool CHistWindow::IsEyedropperPressed(PaneIDT inButton) { return UUI::GetValue(this, inButton) != 0; }

void CHistWindow::OnEyedropper(PaneIDT inButton, SInt32 inValue)
{
    if (!mAdvTone)
        return;
    if (inValue != 0) {
        // One eyedropper at a time, as the preview has one tool.
        ReleaseEyedroppers(inButton);
        mAdvTone->SetViewState(ToolOf(inButton));
    } else if (mAdvTone->GetViewState() == ToolOf(inButton)) {
        // Reached only while the view still has this button's tool; if another tool has replaced
        // it, a late release leaves the newer one alone.
        LeavePointTool();
    }
}

void CHistWindow::ReleaseEyedroppers(PaneIDT inExcept)
{
    for (const SEyedropper& e : sEyedroppers)
        if (e.button != inExcept && IsEyedropperPressed(e.button)) {
            // The button comes up without a message, so the change is not taken for a release by
            // the user, which would end the tool being chosen.
            StStopBroadcaster quiet(this, e.button);
            UUI::SetValue(this, e.button, 0);
        }
}

void CHistWindow::LeavePointTool()
{
    ReleaseEyedroppers();
    if (!mAdvTone)
        return;
    CImageView* view = mAdvTone->GetTargetImageView();
    // Crop is the fallback without a view. A view in a point tool goes back to the state before
    // it, and one already in another state keeps that state.
    EViewState tool = kViewCrop;
    if (view)
        tool = CImageView::IsPointToolMode(view->GetViewState()) ? view->GetbeforeState() : view->GetViewState();
    mAdvTone->SetViewState(tool);
}

// ---- The pointer and the picks.

void CHistWindow::OnPointChanging(const Point* inPoint)
{
    // Only a real point is tested against the tool. Null goes on to the clearing below, so the
    // readout empties even when the tool has already gone.
    if (inPoint && (!mAdvTone || !CImageView::IsPointToolMode(mAdvTone->GetViewState())))
        return;
    UInt32 x = 0, y = 0;
    CImage* image = inPoint ? PointedPixel(*inPoint, x, y) : nullptr;
    if (!image) {
        // The fields of both modes are emptied, so no value stays behind after a change between
        // colour and grey.
        ClearSamples(this, {kRedValue, kGreenValue, kBlueValue, kGreyValue});
        return;
    }
    const SPixelSamples pixel = UnpackPixel(image->GetPixel(x, y, 1, 1));
    if (IsColorMode(ToneColorMode())) {
        ShowSample(this, kRedValue, pixel.red);
        ShowSample(this, kGreenValue, pixel.green);
        ShowSample(this, kBlueValue, pixel.blue);
    } else {
        ShowSample(this, kGreyValue, pixel.green);
    }
}

void CHistWindow::OnPointSelected(const TRect<double>& inArea)
{
    if (!mAdvTone)
        return;
    CImageView* view = mAdvTone->GetTargetImageView();
    CImage* image = view ? view->GetImage() : nullptr;
    const EViewState tool = mAdvTone->GetViewState();
    if (!image || !CImageView::IsPointToolMode(tool))
        return;
    mAdvTone->SetTargetImage(nullptr, view);

    TRect<double> area = inArea;
    // Image coordinates become offsets into the pixels: with bounds starting at 100, an edge at
    // 130.7 becomes 30.7 and is read at index 30. A width of 0.4 still reads one pixel.
    area.OffsetRect(-double(image->GetBounds().left), -double(image->GetBounds().top));
    const SPixelSamples pixel = UnpackPixel(
        image->GetPixel(IndexOf(area.left), IndexOf(area.top), PixelsOf(area.Width()), PixelsOf(area.Height())));

    if (tool == kViewGrayPoint) {
        // The slots follow the channel numbers, so the first belongs to the master and the picked
        // colour starts at slot 1.
        const UInt32 balance[kChannels] = {0, pixel.red, pixel.green, pixel.blue};
        std::copy(std::begin(balance), std::end(balance), mBalance);
        mAdvTone->OnCalcToneCurve(true);
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->SendMessage(nullptr, tonemsg::kRecomputeHistogram, 0, 0);
    } else {
        const bool black = IsEyedropperPressed(kBlackDropper), white = IsEyedropperPressed(kWhiteDropper);
        const bool middle = IsEyedropperPressed(kMiddleDropper);
        const EColorMode mode = ToneColorMode();
        UInt32 target[kChannels] = {0, 0, 0, 0};
        SInt16 first = 0, last = -1;
        if (IsColorMode(mode)) {
            // A colour pick gives the master a fixed target, not a sample. Picking black on (40,
            // 50, 60) aims the master at 0 and red, green and blue at 40, 50 and 60.
            target[0] = black ? 0 : white ? 255 : 128;
            target[1] = pixel.red;
            target[2] = pixel.green;
            target[3] = pixel.blue;
            first = mCurrent;
            // With the master current the loop runs over channels 0 to 3, otherwise over the
            // current one alone. In a mode neither colour nor grey, last stays -1 and nothing is
            // set.
            last = mCurrent == kMaster ? kChannels - 1 : mCurrent;
        } else if (IsGrayMode(mode)) {
            target[0] = pixel.green;
            first = last = kMaster;
        }
        using Setter = UInt32 (CHistWindow::*)(SInt16, UInt32, bool, bool);
        const std::pair<bool, Setter> setters[] = {{black, &CHistWindow::SetBlackPoint},
                                                   {white, &CHistWindow::SetWhitePoint},
                                                   {middle, &CHistWindow::SetMiddlePoint}};
        for (SInt16 channel = first; channel <= last; ++channel) {
            // The setters work from the handles, so each channel is loaded first; otherwise its
            // midtone would be carried along from the previous channel's places.
            LoadHandles(channel);
            for (const auto& [pressed, set] : setters) {
                if (!pressed)
                    continue;
                // A value beyond the others' limits is taken at the limit.
                const bool update = channel == mCurrent;
                // With white at 45, a black pick of 40 breaks the gap of 10. The first call
                // refuses it and can answer no more than 35, and the second call applies that
                // answer.
                const UInt32 applied = (this->*set)(channel, target[channel], false, update);
                if (applied != target[channel])
                    (this->*set)(channel, applied, false, update);
            }
        }
        // The loop may have left the handles on another channel, such as blue while the master is
        // current, so they are put back here.
        UpdateBlackMiddleWhiteControls(mCurrent, middle);
    }
    mAdvTone->SetViewState(view->GetbeforeState());
    ReleaseEyedroppers();
}

// ---- The histogram.

void CHistWindow::CalcHistogram(const TRect<double>& inArea, bool inClear)
{
    SToneHistograms histograms;
    CImage* image = mAdvTone ? mAdvTone->GetTargetImage(nullptr, nullptr) : nullptr;
    // Clearing passes a null image on instead of returning early, so the curve view is still
    // updated.
    CountToneHistograms(image && image->GetImage() && !inClear ? image : nullptr, inArea, EToneHistogram::kProcessed,
                        histograms);
    if (IsColorMode(ToneColorMode()))
        SumColourHistograms(histograms);
    ShowToneHistograms(mCurveView, histograms, kChannels);
}

void CHistWindow::OnCalcHistogram()
{
    if (IsVisible())
        CalcHistogram(TargetCrop(mAdvTone), false);
}
