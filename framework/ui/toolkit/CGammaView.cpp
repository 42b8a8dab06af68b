/*
 * Keeps copies of tone curves and histograms and paints them as a plot. The setters copy the
 * caller's table into the object and, on request, ask for a redraw; nothing is painted until
 * DrawSelf runs. DrawSelf layers the picture from back to front: well, grid, bars, grid again,
 * then the threshold or the curves. The display mode read from the stream picks the layers, while
 * mColorSet and mActiveChannel decide which curves appear and which one ends on top.
 */
#include "framework/ui/toolkit/CGammaView.h"

#include "framework/ui/toolkit/CurvePainting.h"
#include "framework/ui/toolkit/StOffscreen.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UGAColorRamp.h"
#include "platform/powerplant/UGraphicUtils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr RGBColor kGammaChannelColors[CGammaView::kChannels] = {
    {30583, 30583, 30583}, {65535, 0, 0}, {0, 65535, 0}, {0, 0, 65535}};

} // namespace

CGammaView::CGammaView(LStream* inStream) : TRefreshOnLook<LView>(inStream)
{
    *inStream >> mDisplayMode;
    // Identity tables: until a curve is set, a channel draws as a straight diagonal, so the plot
    // never reads uninitialised entries.
    for (auto& curve : mCurves)
        for (int i = 0; i < 256; ++i)
            curve[i] = (unsigned char)i;
}

void CGammaView::Changed(Boolean inRedraw)
{
    if (inRedraw)
        Refresh();
}

void CGammaView::SetCurve(const unsigned char* inRed, const unsigned char* inGreen, const unsigned char* inBlue,
                          Boolean inRedraw)
{
    const unsigned char* tables[3] = {inRed, inGreen, inBlue};
    // A null table leaves that channel's curve as it was. The master, channel 0, is not touched
    // here.
    for (int ch = 1; ch <= 3; ++ch)
        if (tables[ch - 1])
            std::memcpy(mCurves[ch], tables[ch - 1], 256);
    // Switches DrawCurves to showing channels 1 to 3 together; the master curve is then not drawn,
    // even when channel 0 is active.
    mColorSet = true;
    Changed(inRedraw);
}

void CGammaView::SetCurve(SInt16 inChannel, const unsigned char* inCurve, Boolean inRedraw)
{
    if (!ValidChannel(inChannel) || !inCurve)
        return;
    std::memcpy(mCurves[inChannel], inCurve, 256);
    // Setting a single curve ends the three-colour display, so with channel 0 active DrawCurves
    // goes back to the master alone.
    mColorSet = false;
    Changed(inRedraw);
}

void CGammaView::SetHistogram(SInt16 inChannel, const UInt32* inHistogram, Boolean inRedraw)
{
    if (!ValidChannel(inChannel) || !inHistogram)
        return;
    std::memcpy(mHistograms[inChannel], inHistogram, sizeof mHistograms[inChannel]);
    // One channel's histogram is enough to turn the bars on. A channel without one keeps its zero
    // counts and draws no rise.
    mNoHistogram = false;
    Changed(inRedraw);
}

void CGammaView::GetHistogram(SInt16 inChannel, UInt32* outHistogram) const
{
    if (ValidChannel(inChannel) && outHistogram)
        std::memcpy(outHistogram, mHistograms[inChannel], sizeof mHistograms[inChannel]);
}

void CGammaView::SetThreshold(SInt32 inLevel, Boolean inRedraw)
{
    mThreshold = inLevel;
    Changed(inRedraw);
}

void CGammaView::SetActiveChannel(SInt16 inChannel)
{
    // Neither redraws nor reports a bad channel. A caller that wants the new order on screen has
    // to ask for a refresh itself.
    if (ValidChannel(inChannel))
        mActiveChannel = inChannel;
}

const unsigned char* CGammaView::GetCurve(SInt16 inChannel) const
{
    return ValidChannel(inChannel) ? mCurves[inChannel] : nullptr;
}

UInt32 CGammaView::HistogramScale() const
{
    UInt32 sum = 0;
    for (UInt32 count : mHistograms[mActiveChannel])
        sum += count;
    // With 100000 counts in total the scale is 2000, so a level holding 2% of them reaches the
    // full height and a larger one is cut off. The minimum of 1 keeps DrawHistogram from dividing
    // by zero on an empty histogram.
    return std::max<UInt32>(sum / 50, 1);
}

Rect CGammaView::Inside() const
{
    Rect r{};
    CalcLocalFrameRect(r);
    InsetRect(&r, 2, 2);
    return r;
}

void CGammaView::DrawHistogram(const Rect& inInside) const
{
    StClipRgnState clip;
    // Bars above the 2% mark are longer than the plot is high, so the clip has to be in place
    // before they are drawn.
    clip.ClipToIntersection(inInside);
    const UInt32 w = UInt32(std::max(inInside.right - inInside.left, 0));
    const UInt32 h = UInt32(std::max(inInside.bottom - inInside.top, 1));
    const UInt32 scale = HistogramScale();
    SetRampColor(13);
    for (UInt32 i = 0; i < 256; ++i) {
        // The 256 levels are spread over the width: at 512 pixels level 128 starts at 256, and at
        // 128 pixels two neighbouring levels share a column.
        const SInt16 x = SInt16(inInside.left + i * w / 256);
        // In 64 bits: a count of many millions times the height passes 32.
        const UInt64 rise = UInt64(h - 1) * mHistograms[mActiveChannel][i] / scale;
        // Both limits keep the end point within the 16-bit coordinates; without them a very tall
        // bar could wrap round and be drawn downwards.
        const SInt32 top = SInt32(inInside.bottom) - SInt32(std::min<UInt64>(rise, 0x7FFF));
        MoveTo(x, inInside.bottom);
        LineTo(x, SInt16(std::max<SInt32>(top, -32768)));
    }
}

void CGammaView::DrawThreshold(const Rect& inInside) const
{
    const SInt32 w = std::max(inInside.right - inInside.left, 0);
    const SInt16 x = SInt16(inInside.left + mThreshold * w / 256);
    RGBForeColor(&kGammaChannelColors[1]);
    MoveTo(x, inInside.top);
    LineTo(x, SInt16(inInside.bottom - 1));
    const Rect left{inInside.top, inInside.left, inInside.bottom, x};
    UGraphicUtils::BlendGraphic(left, UGAColorRamp::GetColor(9), RGBColor{0, 0, 0});
}

void CGammaView::PaintChannel(SInt16 inChannel, const Rect& inInside) const
{
    const SInt32 w = inInside.right - inInside.left, h = inInside.bottom - inInside.top;
    Point points[256];
    // Value 0 lies on the last row, bottom - 1, and 255 on the top row: with a height of 101 that
    // is bottom - 100 - 1. Index 255 lands on the right edge itself.
    for (int i = 0; i < 256; ++i)
        points[i] = Point{SInt16(inInside.bottom - (h - 1) * mCurves[inChannel][i] / 255 - 1),
                          SInt16(inInside.left + w * i / 255)};
    RGBForeColor(&kGammaChannelColors[inChannel]);
    PaintCurve(points, 256, w >= 256 || h >= 256);
}

void CGammaView::DrawCurves(const Rect& inInside) const
{
    if (mColorSet) {
        for (SInt16 ch = 1; ch <= 3; ++ch)
            PaintChannel(ch, inInside);
        // Painted a second time so that the active curve lies over the other two where they cross.
        if (mActiveChannel != 0)
            PaintChannel(mActiveChannel, inInside);
    } else if (mActiveChannel != 0) {
        for (SInt16 ch = 1; ch <= 3; ++ch)
            if (ch != mActiveChannel)
                PaintChannel(ch, inInside);
        PaintChannel(mActiveChannel, inInside);
    } else {
        PaintChannel(0, inInside);
    }
}

void CGammaView::DrawSelf()
{
    Rect frame{};
    CalcLocalFrameRect(frame);
    StOffscreen offscreen(frame);
    StColorPenState pen;
    PenNormal();
    const Rect inside = Inside();
    DrawPlotWell(this, frame, IsActive() && IsEnabled(), 2);
    SetRampColor(0);
    DrawPlotGrid(inside);
    const bool withHistogram = mDisplayMode == kHistogramAndCurves || mDisplayMode == kHistogramAndThreshold;
    if (withHistogram && !mNoHistogram)
        DrawHistogram(inside);
    // The second grid pass shows the lines across the bars. addMax keeps the larger of old and new
    // for each colour component, so the grid can brighten a pixel but not darken it. The pen must
    // return to patCopy before the threshold or curves are drawn.
    SetRampColor(11);
    PenMode(addMax);
    DrawPlotGrid(inside);
    PenMode(patCopy);
    if (mDisplayMode == kHistogramAndThreshold)
        DrawThreshold(inside);
    else
        DrawCurves(inside);
    DontRefresh();
}
