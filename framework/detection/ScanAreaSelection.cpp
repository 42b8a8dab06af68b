/*
 * Derives a frame record's scan area from its found position and size, which are read but not
 * rewritten here. The mode picks the rule, and with it which variadic arguments are read. The edge
 * rule treats width and height as two independent runs of the same one-dimensional placement,
 * while the ratio rule tries full height before full width. Results go back into the record, and
 * the returned status tells whether a rule applied.
 */
#include "framework/detection/ScanAreaSelection.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>

namespace caps {

namespace {

// Edges this strong stay where they were found when the area grows.
constexpr double kStrongEdge = 15;

// One direction of the edge rule: the position and size of the area along it.
void PlaceByEdges(int32_t found, int32_t size, int32_t target, double& edgeBefore, double& edgeAfter, uint16_t& position,
                  uint16_t& length)
{
    // A found size above the target is cut equally at both ends, whatever the edge strengths: size
    // 110 and target 100 start the area 5 further in.
    if (size > target) {
        position = uint16_t(found + (size - target) / 2);
        length = uint16_t(target);
        return;
    }
    const int32_t grow = target - size;
    // Both flags are taken before the strengths are overwritten below, because they are needed
    // again after the shares are worked out.
    const bool strongBefore = edgeBefore > kStrongEdge, strongAfter = edgeAfter > kStrongEdge;
    if (strongBefore)
        edgeBefore = kUnmeasuredEdge;
    if (strongAfter)
        edgeAfter = kUnmeasuredEdge;
    const double sum = edgeBefore + edgeAfter;
    int32_t before = 0, after = 0;
    // With size 100, target 110 and strengths 4 before and 6 after, the area grows by 6 before and
    // 4 after. A zero sum would divide by zero, so the found size then stays.
    if (sum != 0) {
        // Of two weak edges the weaker one moves further out.
        before = int32_t(0.5 + grow * edgeAfter / sum);
        after = int32_t(0.5 + grow * edgeBefore / sum);
    }
    if (strongBefore)
        before = 0;
    if (strongAfter)
        after = 0;
    position = uint16_t(found - before);
    length = uint16_t(size + before + after);
}

// The range test comes before the cast, since converting an out-of-range double to an integer is
// undefined; NaN fails it too and gives -1.
int64_t Truncated(double v) { return v >= 0 && v < 2147483648.0 ? int64_t(v) : -1; }

} // namespace

int CAPS2_SelectScanArea(CAPS2_FRAME_INFO* frame, int mode, ...)
{
    const int32_t fx = frame->frameX, fy = frame->frameY, fw = frame->frameWidth, fh = frame->frameHeight;
    va_list arguments;
    va_start(arguments, mode);
    int status = kScanAreaDone;
    switch (mode) {
    case kScanAreaFrame:
        frame->x = uint16_t(fx);
        frame->y = uint16_t(fy);
        frame->width = uint16_t(fw);
        frame->height = uint16_t(fh);
        break;
    case kScanAreaRatio: {
        const double ratio = va_arg(arguments, double);
        const int32_t w5 = fw / 5 * 5, h5 = fh / 5 * 5;
        // Truncated toward zero; a ratio that is not positive, or a side beyond 32 bits, fits
        // no area.
        const int64_t wr = Truncated(ratio > 0 ? h5 / ratio : -1), hr = Truncated(ratio > 0 ? w5 * ratio : -1);
        // A 1203 by 804 frame with ratio 1.5 gives h5 800 and wr 533, placed 335 in from the left
        // and 2 down.
        if (wr >= 0 && fw >= wr) {
            const int32_t w = int32_t(wr);
            frame->x = uint16_t(fx + (fw - w) / 2);
            frame->y = uint16_t(fy + (fh - h5) / 2);
            frame->width = uint16_t(w);
            frame->height = uint16_t(h5);
        } else if (hr >= 0 && fh >= hr) {
            const int32_t h = int32_t(hr);
            frame->x = uint16_t(fx + (fw - w5) / 2);
            frame->y = uint16_t(fy + (fh - h) / 2);
            frame->width = uint16_t(w5);
            frame->height = uint16_t(h);
        } else {
            status = kScanAreaNoFit;
        }
        break;
    }
    case kScanAreaByEdges: {
        // Height is read before width, matching the order callers pass them; separate statements
        // keep that order fixed.
        const int32_t th = std::max(va_arg(arguments, int), 0);
        const int32_t tw = std::max(va_arg(arguments, int), 0);
        PlaceByEdges(fx, fw, tw, frame->edgeLeft, frame->edgeRight, frame->x, frame->width);
        PlaceByEdges(fy, fh, th, frame->edgeTop, frame->edgeBottom, frame->y, frame->height);
        break;
    }
    case kScanAreaResized: {
        const int32_t h = std::max(va_arg(arguments, int), 0);
        const int32_t w = std::max(va_arg(arguments, int), 0);
        frame->x = uint16_t(fx - (frame->width - w) / 2);
        frame->y = uint16_t(fy - (frame->height - h) / 2);
        frame->width = uint16_t(w);
        frame->height = uint16_t(h);
        break;
    }
    default:
        status = kScanAreaBadMode;
        break;
    }
    // Each case leaves by break, not return, so that va_end runs on every path.
    va_end(arguments);
    return status;
}

int CAPS2_AdjustImage(CAPS2_IMAGE_INFO*, unsigned char**, int) { return 0; }

} // namespace caps
