/*
 * Turns a 13 x 13 weight pattern into the cell lists and reach that descreening works from, and
 * locates pixels in the band or the kept rows. MoireExecute loads the pattern on a first band and
 * keeps the result for the whole job. CalcFilterOffset then turns each cell's dx, dy into an
 * address distance, again for every row with a centre part, because a neighbour's row may have
 * moved from one buffer to the other.
 */
#include "framework/filters/descreen/MoireFilter.h"

#include <algorithm>

#include "framework/filters/descreen/MoireTables.h"

namespace moire {
namespace {

void Append(tagFILTER_LIST& list, int dx, int dy, UInt32 weight)
{
    list.cell[list.count++] = {dx, dy, weight, 0};
}

void Close(tagFILTER_LIST& list)
{
    list.cell[list.count] = {0, 0, 0, kListEndOffset};
}

// The distances found at xStart hold for the rest of the row, because a cell's row stays within
// one buffer as the centre moves right.
void SetOffsets(tagFILTER_LIST& list, const UInt8* centre, const tagIMAGE_INFO_BUFF& buffers,
                const tagEXECUTE_INFO& exec)
{
    for (UInt32 i = 0; i < list.count; ++i) {
        tagFILTER_CELL& cell = list.cell[i];
        const UInt8* at = CalcAdrsAt2(SInt64(exec.xStart) + cell.dx, SInt64(exec.y) + cell.dy,
                                      buffers);
        cell.offset = intptr_t(reinterpret_cast<uintptr_t>(at) -
                               reinterpret_cast<uintptr_t>(centre));
    }
}

} // namespace

int SetFilterPattern(tagFILTER_INFO* info, int number)
{
    const UInt8* weights = PatternWeights(number);
    if (!weights)
        return -1;
    // The weights are copied, so a later MoireSetFilterPattern does not change info until the
    // pattern is loaded again.
    for (int r = 0; r < kPatternSide; ++r)
        for (int c = 0; c < kPatternSide; ++c)
            info->weight[r][c] = weights[r * kPatternSide + c];
    SetFilterInfo(info);
    return 0;
}

// Pattern 1 as built in, for example, gives total 52, up 2, down 3, left 2 and right 3.
void SetFilterInfo(tagFILTER_INFO* info)
{
    info->total = 0;
    info->up = info->down = info->left = info->right = 0;
    info->a.count = info->b.count = info->c.count = info->d.count = 0;
    for (int r = 0; r < kPatternSide; ++r) {
        const int dy = r - kPatternCentre;
        for (int c = 0; c < kPatternSide; ++c) {
            const UInt32 w = info->weight[r][c];
            if (w == 0)
                continue;
            const int dx = c - kPatternCentre;
            info->total += w;
            info->up = std::max(info->up, -dy);
            info->down = std::max(info->down, dy);
            info->left = std::max(info->left, -dx);
            info->right = std::max(info->right, dx);
            Append(info->a, dx, dy, w);
            // The column test comes first so that no neighbour outside the row is read. A row 1 3
            // 3 1 puts 1 3 3 in b, the last 1 in c and the first 1 in d; a lone cell goes into
            // both c and d.
            const bool endsRun = c == kPatternSide - 1 || info->weight[r][c + 1] == 0;
            const bool startsRun = c == 0 || info->weight[r][c - 1] == 0;
            Append(endsRun ? info->c : info->b, dx, dy, w);
            if (startsRun)
                Append(info->d, dx, dy, w);
        }
    }
    Close(info->a);
    Close(info->b);
    Close(info->c);
    Close(info->d);
}

// Coordinates are signed and 64 bits wide, so a neighbour above row 0 or left of column 0 compares
// as outside instead of wrapping to a large value.
const UInt8* CalcAdrsAt(SInt64 x, SInt64 y, const tagMOIRE_IMAGE_INFO_EX& info,
                        const UInt8* buffer)
{
    if (!buffer || x < SInt64(info.originColumn) ||
        x >= SInt64(info.originColumn) + SInt64(info.info.width) || y < SInt64(info.originRow) ||
        y >= SInt64(info.originRow) + SInt64(info.info.height))
        return nullptr;
    return buffer + size_t(y - info.originRow) * info.info.rowBytes +
           size_t(x - info.originColumn) * BytesPerPixel(info.info);
}

const UInt8* CalcAdrsAt2(SInt64 x, SInt64 y, const tagIMAGE_INFO_BUFF& buffers)
{
    if (const UInt8* at = CalcAdrsAt(x, y, buffers.src, buffers.srcBuffer))
        return at;
    // MoireExecute places the band directly after the last kept row, so a pixel is in at most one
    // of the two.
    return CalcAdrsAt(x, y, buffers.keep, buffers.keepBuffer);
}

void CalcFilterOffset(tagFILTER_INFO* info, const tagIMAGE_INFO_BUFF& buffers,
                      const tagEXECUTE_INFO& exec)
{
    const UInt8* centre = CalcAdrsAt2(exec.xStart, exec.y, buffers);
    SetOffsets(info->a, centre, buffers, exec);
    SetOffsets(info->b, centre, buffers, exec);
    SetOffsets(info->c, centre, buffers, exec);
    SetOffsets(info->d, centre, buffers, exec);
}

} // namespace moire
