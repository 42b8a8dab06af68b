// Which film holder lies on the preview, whether a frame is negative or positive film, and the
// transposed preview one model's search works on.
#pragma once

#include "framework/detection/CapsParameter.h"
#include "framework/detection/CapsTypes.h"

namespace caps {

// Holder codes of DetectFilmGuide.
enum HolderCode : int {
    kHolderStrip35 = 0,
    kHolderMount35 = 1,
    kHolderLargeGuide = 2, // also kHolderLarge of the single-frame locator
    kHolderStrip120 = 3,
    kHolderLargeGuide2 = 4, // model 2760's second form of the large guide
    kHolderDebug = 100,
    kHolderNone = 255,
    kHolderNoMemory = -1,
};

// Side of the reduced preview's blocks.
inline constexpr int kReducedBlock = 16;
// A holder whose covered blocks read brighter than this in green is not there.
inline constexpr double kNoHolderGreen = 60000.0;

// A new kNewPtr buffer with the preview mirrored about its main diagonal, info rewritten to
// its width, height and packed rowBytes; null (info untouched) when memory is short or the
// turned rows would not fit rowBytes' 16 bits. The caller frees it with kDisposePtr.
unsigned char* RotateImage(const unsigned char* data, CAPS2_IMAGE_INFO* info);

// The holder whose template's covered blocks are darkest: a HolderCode. With no template to
// compare (FilmGuideNumber 0) no holder is recognised; more than four templates count as four.
int DetectFilmGuide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsParameter* p);

// Decodes template runs into a mask of `pixels` values (0 measured, 255 not), never reading
// past the template's kFilmGuideMapBytes; pixels past its last run are not measured.
void DecodeFilmGuideMap(const uint8_t* runs, uint8_t* mask, int pixels);

// Marks the first frame of frames negative (kNegativeFilm) or positive, or leaves it when the
// frame is too bright, too dark or too flat to tell.
void DetectNegPosType(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* frames);
// The score behind it: 5 or more is negative.
int NegPosScore(const PixelStat& mean, const PixelStat& minimum, const PixelStat& maximum);

} // namespace caps
