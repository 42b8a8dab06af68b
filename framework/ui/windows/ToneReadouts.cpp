/*
 * Reads tone data out of images and puts it on screen for the tone windows. An image and an area
 * go through CountToneHistograms, which clips the area and fills four tables of 256 counts; a
 * caller may then replace the master with SumColourHistograms before ShowToneHistograms hands the
 * tables to a curve view. For the pointer, PointedPixel turns a point into an image and pixel
 * offsets, and the text helpers fill or empty the fields. No state is kept here between calls.
 */
#include "framework/ui/windows/ToneReadouts.h"

#include "framework/image/CImage.h"
#include "framework/twain/CapReading.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/UUI.h"
#include "platform/core/TextUtils.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UInt32 kColorModeCapability = 0x8001;

// The area less the image's top-left, kept to the image, as whole pixels.
Rect ImagePixels(const CImage& inImage, const TRect<double>& inArea)
{
    const Rect& bounds = inImage.GetBounds();
    const double width = inImage.GetWidth(), height = inImage.GetHeight();
    TRect<double> area = inArea;
    if (area.IsEmpty())
        area = TRect<double>(0, 0, width, height);
    else
        area.OffsetRect(-double(bounds.left), -double(bounds.top));
    // Each edge is clamped by itself, so an area wholly outside collapses: left 500 and right 600
    // in an image 400 wide both become 400.
    area = TRect<double>(std::clamp(area.left, 0.0, width), std::clamp(area.top, 0.0, height),
                         std::clamp(area.right, 0.0, width), std::clamp(area.bottom, 0.0, height));
    return Rect(area);
}

}  // namespace

SPixelSamples UnpackPixel(UInt32 inPixel)
{
    // The low byte is dropped: 0x503CFA00 gives red 0xFA (250), green 0x3C (60) and blue 0x50
    // (80).
    return SPixelSamples{UInt8(inPixel >> 8), UInt8(inPixel >> 16), UInt8(inPixel >> 24)};
}

void CountToneHistograms(CImage* inImage, const TRect<double>& inArea, EToneHistogram inKind, SToneHistograms& out)
{
    std::memset(&out, 0, sizeof out);
    if (!inImage)
        return;
    const Rect pixels = ImagePixels(*inImage, inArea);
    unsigned long counts[4][256] = {};
    if (inKind == EToneHistogram::kDisplayed)
        inImage->GetOffscreenHist(pixels, counts[0], counts[1], counts[2], counts[3]);
    else
        inImage->GetHistogram(pixels, counts[0], counts[1], counts[2], counts[3]);
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 256; ++i)
            out.counts[c][i] = UInt32(std::min<unsigned long>(counts[c][i], 0xFFFFFFFFul));
}

void SumColourHistograms(SToneHistograms& ioHistograms)
{
    for (int i = 0; i < 256; ++i) {
        // Added in 64 bits, so three large counts cannot wrap before the cap is applied.
        const UInt64 sum = UInt64(ioHistograms.counts[1][i]) + ioHistograms.counts[2][i] + ioHistograms.counts[3][i];
        ioHistograms.counts[0][i] = UInt32(std::min<UInt64>(sum, 0xFFFFFFFFu));
    }
}

void ShowToneHistograms(CGammaView* inView, const SToneHistograms& inHistograms, SInt16 inChannels)
{
    if (!inView)
        return;
    for (SInt16 channel = 0; channel < inChannels && channel < 4; ++channel)
        inView->SetHistogram(channel, inHistograms.counts[channel], false);
    inView->Refresh();
}

TRect<double> TargetCrop(CAdvTone* inAdvTone)
{
    TRect<double> crop;
    if (CImageView* view = inAdvTone ? inAdvTone->GetTargetImageView() : nullptr)
        view->GetCropRect(crop);
    return crop;
}

EColorMode ToneColorMode() { return EColorMode(caps::U32(kColorModeCapability)); }

void ShowSample(LView* inView, PaneIDT inText, SInt32 inValue)
{
    Str255 text;
    NumToString(inValue, text);
    UUI::SetDescriptor(inView, inText, text, false);
}

void ClearSamples(LView* inView, std::initializer_list<PaneIDT> inTexts)
{
    const unsigned char empty[1] = {0};
    for (PaneIDT text : inTexts)
        UUI::SetDescriptor(inView, text, empty, false);
}

CImage* PointedPixel(const Point& inPoint, UInt32& outX, UInt32& outY)
{
    CImageView* view = CImageView::GetPointedImageView();
    CImage* image = view ? view->GetImage() : nullptr;
    if (!image)
        return nullptr;
    const Rect& bounds = image->GetBounds();
    // The offsets stay signed until they are checked; a point left of the image would otherwise
    // become a huge unsigned column.
    const SInt32 x = inPoint.h - bounds.left, y = inPoint.v - bounds.top;
    if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight())
        return nullptr;
    outX = UInt32(x);
    outY = UInt32(y);
    return image;
}
