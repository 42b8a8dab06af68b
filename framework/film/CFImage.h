// The film image: an image of a film class with its automatic-gain record, its first-gamma
// tables and its live preview. Until the film image is built this declares the least the film
// controller calls.
#pragma once

#include "framework/image/CImage.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/quickdraw/QDTypes.h"

struct tagsAgData;

class CFImage : public CImage {
public:
    // Throws when it cannot be made.
    CFImage(bool negative, const Rect& bounds, SInt32 resolution, SInt32 bitsPerSample,
            SInt32 samplesPerPixel, SInt32 rotate, SInt32 imageClass, SInt32 mirror, UInt32 filmBase1,
            UInt32 filmBase2, UInt32 filmBase3);

    // A film image from its flattened stream (header in host order); null for a damaged one.
    static CImage* CreateImage(unsigned char* stream, UInt32 length);

    // The film scan of every film image: its resolutions, sample depth and automatic gain.
    static void SetFilmScanInfo(UInt32 xResolution, UInt32 yResolution, UInt32 bitsPerSample,
                                tagsAgData* record);
    // The automatic gain over the rectangle (the whole image when empty), and the first-gamma
    // tables written into the buffer.
    void LivePreview(const TRect<double>& area, UInt16* firstGamma);
    const tagsAgData* GetAGData() const;
    // Whether the image's automatic gradation is on.
    bool GetAGMode() const;
};
