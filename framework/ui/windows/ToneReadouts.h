// What the histogram, after-adjustment and threshold windows read from the preview: the four
// histograms of an area of an image, as processed from its raw data or as it is displayed,
// the samples of a pixel, the crop of the tone section's target view and the colour mode.
#pragma once

#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"

#include <initializer_list>

class CAdvTone;
class CGammaView;
class CImage;
class LView;

// A pixel of the image's readouts: red in bits 8 to 15, green (or the grey value) in bits 16
// to 23, blue in bits 24 to 31.
struct SPixelSamples {
    UInt8 red;
    UInt8 green;  // the grey value of a grey image
    UInt8 blue;
};
SPixelSamples UnpackPixel(UInt32 inPixel);

enum class EToneHistogram { kProcessed, kDisplayed };

// Master, red, green, blue (grey images: the grey value in all four).
struct SToneHistograms {
    UInt32 counts[4][256];
};

// The histograms of the area (image coordinates; the whole image when it is empty), the area
// kept to the image; all zero without an image.
void CountToneHistograms(CImage* inImage, const TRect<double>& inArea, EToneHistogram inKind, SToneHistograms& out);
// The master made the bin-wise sum of red, green and blue.
void SumColourHistograms(SToneHistograms& ioHistograms);
// The first inChannels histograms into the view's channels, then one redraw.
void ShowToneHistograms(CGammaView* inView, const SToneHistograms& inHistograms, SInt16 inChannels);

// The crop of the tone section's target view (empty without a view or a crop).
TRect<double> TargetCrop(CAdvTone* inAdvTone);
// The colour mode of the scan settings.
EColorMode ToneColorMode();

// The image of the view the preview last reported the pointer over, and the pixel that the
// point (image coordinates) names in it; null when there is none or the point is outside it.
CImage* PointedPixel(const Point& inPoint, UInt32& outX, UInt32& outY);

// A number or nothing into a static text.
void ShowSample(LView* inView, PaneIDT inText, SInt32 inValue);
void ClearSamples(LView* inView, std::initializer_list<PaneIDT> inTexts);
