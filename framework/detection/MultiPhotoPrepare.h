// The first two stages of the multi-photo search: the source reduced to the work image
// (Pixel48, at BasisResolution) with its dark borders cleaned up, and the work image turned
// into two levels, one byte a pixel: 255 background (the bright, flat, unsaturated page), 0
// photo.
#pragma once

#include "framework/detection/CapsTypes.h"
#include "framework/detection/StWorkBlock.h"
#include "framework/detection/MultiPhotoParameter.h"
#include "framework/detection/MultiPhotoTypes.h"

#include <cstdint>

namespace caps::mc {

struct WorkImage {
    int width = 0;
    int height = 0;
    StWorkBlock<Pixel48> pixels; // row by row, width pixels a row

    Pixel48& at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

struct Bilevel {
    int width = 0;
    int height = 0;
    StWorkBlock<uint8_t> bytes;

    uint8_t& at(int x, int y) const { return bytes[size_t(y) * size_t(width) + size_t(x)]; }
};

// Entry i = 65535 * (i / 255)^1.8: the 8-bit samples of the source in the linear light the
// thresholds are set in.
void FillExpansionTable(uint16_t (&table)[256]);

// Reduction and border clean-up (ImagePreprocessing). 224 when the settings or the image
// cannot serve (MultiPhotoChecks.h), when bitsPerPixel is neither 8 nor 24, or when memory is
// short; 0 with work filled.
int ImagePreprocessing(const MC_IMAGE_INFO& info, const void* data, const MC_PARAM& p, WorkImage& work);

// The border clean-up alone, on a work image (the reduction calls it).
void CleanDarkBorders(WorkImage& work, const MC_PARAM& p);

// Binarisation (WhiteBlack4Book): Sobel, saturation and luminance thresholds, a cross vote and
// the margin fills. 224 when memory is short.
int WhiteBlack4Book(const WorkImage& work, const MC_PARAM& p, Bilevel& out);

} // namespace caps::mc
