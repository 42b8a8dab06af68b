/*
 * Turns a search's frame record into what a thumbnail needs: a rectangle clipped to the preview, a
 * rotation and a film type to report. The functions share no state and need no set order; both
 * clipping functions answer an all-zero rectangle when nothing is left.
 */
#include "framework/detection/ThumbnailFrames.h"

#include "framework/detection/CapsTypes.h"
#include "framework/engine/CScanner.h"

#include <algorithm>

namespace thumbnail {

namespace {

constexpr ECropMode kSmallestFilmFrame = 0;
constexpr UInt32 kLastReportedFilmType = caps::kFormatBlowne120;

bool IsEmpty(const Rect& r) { return r.right <= r.left || r.bottom <= r.top; }

} // namespace

Rect ClipToPreview(const Rect& inRect, const Rect& inBounds)
{
    Rect r{};
    r.top = std::clamp(inRect.top, inBounds.top, inBounds.bottom);
    r.left = std::clamp(inRect.left, inBounds.left, inBounds.right);
    // Only the upper limit is applied here. A rectangle wholly left of bounds 0 to 100, say -50 to
    // -10, gets left 0 but keeps right -10, and that crossing is what IsEmpty detects.
    r.bottom = std::min(inRect.bottom, inBounds.bottom);
    r.right = std::min(inRect.right, inBounds.right);
    return IsEmpty(r) ? Rect{0, 0, 0, 0} : r;
}

Rect FrameOnPreview(const caps::CAPS2_FRAME_INFO& inFrame, const Rect& inBounds)
{
    if (inFrame.number == 0)
        return Rect{0, 0, 0, 0};
    // A stored x of 65531 reads as -5, so a width of 100 ends at 95, not 100.
    const SInt32 left = SInt16(inFrame.x), top = SInt16(inFrame.y);
    const SInt32 right = left + SInt32(inFrame.width), bottom = top + SInt32(inFrame.height);
    // Held to 16 bits only after the clip: the bounds are QuickDraw coordinates.
    Rect r{};
    r.top = SInt16(std::clamp<SInt32>(top, inBounds.top, inBounds.bottom));
    r.left = SInt16(std::clamp<SInt32>(left, inBounds.left, inBounds.right));
    r.bottom = SInt16(std::min<SInt32>(bottom, inBounds.bottom));
    r.right = SInt16(std::min<SInt32>(right, inBounds.right));
    return IsEmpty(r) ? Rect{0, 0, 0, 0} : r;
}

double MinimumFrameSide(long inResolution)
{
    const CScanner::SCropSize smallest = CScanner::GetCropSize(kSmallestFilmFrame);
    if (smallest.resolution <= 0)
        return 0;
    // At 75 dpi, 48 pixels at 300 dpi become 12.0; double keeps any fraction.
    return double(smallest.width) * double(inResolution) / double(smallest.resolution);
}

SInt32 FrameRotation(UInt16 inFilmType, const Rect& inFrame, SInt32 inFilmRotation)
{
    switch (inFilmType) {
    case caps::kFormat35Full:
    case caps::kFormatMount: {
        const SInt16 width = SInt16(inFrame.right - inFrame.left), height = SInt16(inFrame.bottom - inFrame.top);
        // A square frame counts as upright and is rotated.
        return width > height ? 0 : inFilmRotation;
    }
    case caps::kFormatBlowne70:
    case caps::kFormatBlowne80:
    case caps::kFormatBlowne90:
    case caps::kFormatBlowne120:
        return inFilmRotation;
    default:
        return 0;
    }
}

UInt32 ReportedFilmType(UInt32 inFilmType) { return inFilmType <= kLastReportedFilmType ? inFilmType : 0; }

} // namespace thumbnail
