// The film-frame search: the holder on a film preview, the frames in it, handed back as frame
// records the thumbnail thread turns into thumbnails and scan areas.
#pragma once

#include "framework/detection/CapsParameter.h"
#include "framework/detection/CapsTypes.h"

#include <cstdint>

namespace caps {

// One frame. The search sets the scan area (x, y, width, height) equal to the frame as found
// (frameX ...); CAPS2_SelectScanArea rewrites the scan area from it. Sizes are inclusive spans
// (right - left + 1).
struct CAPS2_FRAME_INFO {
    uint16_t number; // 1-based; nonzero marks a frame
    uint16_t x;
    uint16_t y;
    uint16_t width;
    uint16_t height;
    uint16_t baseRed; // film base of the frame's strip; 0 where none was measured
    uint16_t baseGreen;
    uint16_t baseBlue;
    uint16_t filmType; // FilmFormat
    uint16_t negPos;   // kPositiveFilm or kNegativeFilm
    uint16_t frameX;
    uint16_t frameY;
    uint16_t frameWidth;
    uint16_t frameHeight;
    double edgeLeft; // edge strengths; kUnmeasuredEdge where none was measured
    double edgeRight;
    double edgeTop;
    double edgeBottom;
};

struct CAPS2_SEARCH_RESULT {
    uint16_t count; // records written; the others keep what the caller left in them
    CAPS2_FRAME_INFO frame[kMaxFrames];
};

// Statuses of the search.
inline constexpr int kSearchDone = 0;        // also with no frame found
inline constexpr int kSearchBadRowBytes = 3; // rowBytes < width * 6
inline constexpr int kSearchNoMemory = 224;
inline constexpr int kSearchNoHolder = 225;  // count set to 0

// Readings of `mode`: bit 0 positive film, bit 1 negative film.
inline constexpr int kReadPositive = 1;
inline constexpr int kReadNegative = 2;
inline constexpr int kReadBoth = 3;

// Finds the frames on the preview after CAPS2_Initialize has read the settings into `param`.
// The preview is not changed; for model 6120 the search works on a turned copy and rewrites
// info's width, height and rowBytes to the turned image's, while the frames come back in the
// preview's own coordinates. Everything the search takes is given back on every path.
int CAPS2_SearchOnPreview(CAPS2_IMAGE_INFO* info, unsigned char* data, CAPS2_SEARCH_RESULT* result, int mode);

} // namespace caps
