// The records of the multi-photo detector: the image it is handed (a preview or a scan of
// several photos lying on the glass), the pixels it reads, and the corner points of the photos
// it finds. Plain records; the detector is a set of plain functions (MultiPhoto*.h).
#pragma once

#include <cstdint>

namespace caps {

// An image handed to the detector: row y at data + y * rowBytes. bitsPerPixel is 8 (one grey
// byte a pixel) or 24 (bytes red, green, blue); other depths are refused. originX and originY
// place the image's top-left pixel in the coordinates of a picture record (the cut-out only).
struct MC_IMAGE_INFO {
    uint16_t width;
    uint16_t height;
    uint16_t xResolution; // dpi
    uint16_t yResolution;
    uint16_t rowBytes;
    uint16_t bitsPerPixel;
    uint16_t originX;
    uint16_t originY;
};

struct Pixel8 {
    uint8_t grey;
};

struct Pixel24 {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Pixel48 (CapsTypes.h), three 16-bit samples, is the work format of the search; luminance is
// Luminance (RegionStats.h) on the scale of the samples.

struct MC_POINT {
    int32_t x;
    int32_t y;
};

// Right and bottom inclusive.
struct MC_RECT {
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};

// One photo: the bounds of its corners, then the corners clockwise on the screen (y grows
// downwards), corner 0 the base of the fitted rectangle's first side.
struct MC_PICTURE_INFO {
    MC_RECT bounds;
    MC_POINT corner[4];
};

inline constexpr int kMaxPictureEntries = 16;

// Entry 0 is the whole area, entries 1 to count - 1 the photos found; count 1 means no usable
// set of photos. Coordinates are work-image pixels (at BasisResolution).
struct MC_SEARCH_RESULT {
    uint16_t count;
    MC_PICTURE_INFO picture[kMaxPictureEntries];
};

// Results of the detector's entries.
inline constexpr int kMcDone = 0;
inline constexpr int kMcUnsupportedDepth = 3; // the cut-out: neither 8 nor 24 bits a pixel
inline constexpr int kMcFailed = 224;

} // namespace caps
