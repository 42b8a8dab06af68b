// The final list of a strip holder (the reading chosen strip by strip) and the single frame of
// a large-format holder.
#include "framework/detection/FilmPositions.h"

#include "framework/detection/ProfileScan.h"
#include "framework/detection/RegionStats.h"
#include "framework/engine/MemoryBlocks.h"

#include <algorithm>

namespace caps {

namespace {

// Builds the frame lists handed on after detection, each in a new kNewPtr block that passes to the
// caller. One path walks the strips in order, picks a reading for each and appends its frames
// until kMaxFrames is reached. The other measures brightness in the middle of a holder window and,
// when it is dark enough, gives that window back as a single frame. Null means the block could not
// be had; an empty list means no frame was found.
FilmPosition* NewList() { return reinterpret_cast<FilmPosition*>(kNewPtr(sizeof(FilmPosition))); }

} // namespace

FilmPosition* GetFilmPositionFinal(const FilmPosition* positives, const FilmPosition* negatives, int strips, int mode)
{
    // The loop below reads count before anything here sets it, so the block has to arrive zeroed.
    FilmPosition* result = NewList();
    if (!result)
        return nullptr;
    bool negative = false; // the first strip's choice when nothing decides it
    for (int i = 0; i < strips; ++i) {
        const int positiveCount = std::clamp(positives[i].count, 0, kMaxFrames);
        const int negativeCount = std::clamp(negatives[i].count, 0, kMaxFrames);
        if (mode == 1) {
            negative = false;
        } else if (mode == 2) {
            negative = true;
        } else if (mode == 3) {
            // A tie goes to negative: 3 and 3 gives negative, 2 negative against 4 positive gives
            // positive. With 0 and 0 the earlier choice stands, but nothing is appended.
            if (negativeCount >= 1 && negativeCount >= positiveCount)
                negative = true;
            else if (positiveCount > 0)
                negative = false;
        }
        const FilmPosition& chosen = negative ? negatives[i] : positives[i];
        const int count = negative ? negativeCount : positiveCount;
        for (int f = 0; f < count && result->count < kMaxFrames; ++f) {
            const int slot = result->count++;
            result->strip[slot] = i;
            result->rect[slot] = chosen.rect[f];
            result->format[slot] = chosen.format[f];
            result->base[slot] = chosen.base[f];
            result->negPos[slot] = negative ? kNegativeFilm : kPositiveFilm;
        }
    }
    return result;
}

FilmPosition* SetFramePosition(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsParameter* p,
                               int holder)
{
    FilmPosition* result = NewList();
    if (!result)
        return nullptr;
    if (holder != kHolderLarge && holder != kHolderLarge2)
        return result;

    // The measured middle of the holder's window: dark where film lies in it.
    const CapsRect& window = holder == kHolderLarge ? p->Film4X5 : p->Blowne4X5SET;
    const int64_t side = holder == kHolderLarge ? 30 : 250;
    // The sums run in 64 bits and are clamped afterwards, so extreme settings cannot overflow. A
    // window from 100 to 1100 is measured over columns 130 to 1070 for kHolderLarge, and 350 to
    // 850 for the other holder.
    const Region middle = ClipRegion(info, ClampToInt32(int64_t(window.left) + side), ClampToInt32(int64_t(window.top) + 30),
                                     ClampToInt32(int64_t(window.right) - side), ClampToInt32(int64_t(window.bottom) - 30));
    if (middle.Empty())
        return result;
    if (CalcMean(data, info, middle.x0, middle.y0, middle.x1, middle.y1) > p->MountFAULuminance)
        return result;

    // The frame is the window, as far as it lies on the preview.
    const Region frame = ClipRegion(info, window.left, window.top, window.right, window.bottom);
    CapsRect& r = result->rect[0];
    r.left = frame.x0;
    r.top = frame.y0;
    r.right = frame.x1;
    r.bottom = frame.y1;
    r.edgeLeft = r.edgeRight = r.edgeTop = r.edgeBottom = kUnmeasuredEdge;
    result->format[0] = holder == kHolderLarge ? kFormatLarge : kFormat35Full;
    // LargeFrame keeps this marker in kReadBoth mode when DetectNegPosType returns without a
    // verdict.
    result->negPos[0] = kPositiveFilm;
    result->count = 1;
    return result;
}

} // namespace caps
