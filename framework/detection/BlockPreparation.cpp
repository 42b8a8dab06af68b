/*
 * Runs the chain from the caller's pixels to the packed bits on one temporary 24-bit picture:
 * copy, mark, clean twice, pack. Each step rewrites the green bytes the next one reads, so the
 * order is fixed, and the first error ends the chain before `out` is written.
 */
#include "framework/detection/BlockPreparation.h"

#include "framework/detection/BlockLabeling.h"
#include "framework/detection/BlockSelectionCodes.h"
#include "platform/core/MacErrors.h"
#include "framework/detection/StWorkBlock.h"

#include <algorithm>
#include <limits>

namespace blocksel {

namespace {

int32_t ScaleFrom75(int32_t value, int32_t resolution)
{
    // The product is taken in 64 bits and clamped, so a large value from the record cannot
    // overflow: 10 at 150 dpi gives 20.
    int64_t scaled = int64_t(value) * resolution / 75;
    return int32_t(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                       std::numeric_limits<int32_t>::max()));
}

OSErr AsShortage(OSErr err)
{
    // Other Memory Manager codes pass through unchanged.
    return err == memFullErr ? kBlockSelectionNoMemory : err;
}

} // namespace

SMarkLevels MarkLevels(const SBinalizeThrData& data, bool secondEdge, int32_t resolution)
{
    const int32_t* v = data.values;
    return SMarkLevels{secondEdge ? v[1] : v[0],
                       v[2],
                       v[3],
                       ScaleFrom75(v[4], resolution),
                       ScaleFrom75(v[5], resolution),
                       ScaleFrom75(v[6], resolution),
                       ScaleFrom75(v[7], resolution),
                       ScaleFrom75(v[8], resolution)};
}

OSErr PrepareBlockBits(const SBlockSource& source, const SMarkLevels& levels, uint8_t threshold,
                       uint32_t removeBits, const SBitPicture& out)
{
    StWorkBlock<uint8_t> pixels(uint64_t(source.width) * uint64_t(source.height) * 3);
    if (!pixels)
        return AsShortage(WorkBlockShortage());
    const SWorkPicture work{pixels.get(), source.width, source.height};
    MakePix24(source, work);
    if (OSErr err = WhiteBlack(work, levels.edge, levels.saturation, levels.luminance, levels.darkBacking))
        return AsShortage(err);
    if (OSErr err = Labeling(work, levels.minimumSize, levels.top, levels.left, levels.bottom, levels.right))
        return AsShortage(err);
    // The second run has no bands, so no area shares the border label. What the first run left of
    // the border areas is measured on its own, and remnants under the minimum size go.
    if (OSErr err = Labeling(work, levels.minimumSize, 0, 0, 0, 0))
        return AsShortage(err);
    Binalize(work, threshold, removeBits, source.resolution, out);
    return noErr;
}

} // namespace blocksel
