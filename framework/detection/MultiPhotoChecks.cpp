/*
 * Holds the settings and the image record against the sizes they are used on, and answers the
 * first one that does not fit with false and a sentence saying why. The sentence sits in one
 * shared buffer that the next refusal overwrites.
 */
#include "framework/detection/MultiPhotoChecks.h"

#include <algorithm>
#include <cstdio>

namespace caps::mc {

namespace {

// Starts out zeroed, so LastRefusal() gives an empty string before the first refusal.
char sRefusal[160];

} // namespace

const char* LastRefusal() { return sRefusal; }

void KeepRefusal(const char* reason) { std::snprintf(sRefusal, sizeof sRefusal, "%s", reason); }

bool GetWorkSteps(const MC_IMAGE_INFO& info, const MC_PARAM& p, WorkSteps& steps)
{
    if (p.BasisResolution <= 0) {
        KeepRefusal("BasisResolution must be at least 1");
        return false;
    }
    // Whole-number division drops the remainder: 300 over 75 gives 4, 290 gives 3, and 70 gives 0,
    // which is refused below.
    steps.x = info.xResolution / p.BasisResolution;
    steps.y = info.yResolution / p.BasisResolution;
    if (steps.x == 0 || steps.y == 0) {
        KeepRefusal("BasisResolution lies above the resolution of the image");
        return false;
    }
    return true;
}

bool CheckImageRecord(const MC_IMAGE_INFO& info, int bytesPerPixel)
{
    if (info.width == 0 || info.height == 0) {
        KeepRefusal("the image has no pixels");
        return false;
    }
    if (int(info.rowBytes) < int(info.width) * bytesPerPixel) {
        KeepRefusal("the image's rows are shorter than its width");
        return false;
    }
    return true;
}

bool CheckWorkSettings(const MC_PARAM& p, int workWidth, int workHeight)
{
    // Testing against the shorter side covers both axes: for 100 x 80 a length of up to 78 passes.
    const int shorter = std::min(workWidth, workHeight);
    if (p.ImagePreprocessing_len < 0 || p.ImagePreprocessing_len > shorter - 2) {
        KeepRefusal("ImagePreprocessing_len reaches past the work image");
        return false;
    }
    if (p.ImagePreprocessing_edge < 0 || p.ImagePreprocessing_edge > shorter) {
        KeepRefusal("ImagePreprocessing_edge reaches past the work image");
        return false;
    }
    if (p.WhiteBlack_start_edge < 0 || p.WhiteBlack_start_edge > shorter - 2) {
        KeepRefusal("WhiteBlack_start_edge reaches past the work image");
        return false;
    }
    if (p.WhiteBlack_end_edge < 0 || p.WhiteBlack_end_edge > shorter - 2) {
        KeepRefusal("WhiteBlack_end_edge reaches past the work image");
        return false;
    }
    return true;
}

} // namespace caps::mc
