/*
 * Builds neighbourhood shapes as masks and turns them into cell lists with ready byte offsets into
 * the ring of rows. A circle setter clears the shape and fills the mask, FilterScope measures its
 * reach, and FilterCalcOffset derives the lists. The ring is sized from the reach, so FilterScope
 * has to run before the ring exists and FilterCalcOffset after its row addresses are set.
 */
#include "framework/filters/grain/VuvuRFilterInfo.h"

#include <cmath>
#include <cstring>

namespace vuvur {

namespace {

bool Inside(int dx, int dy)
{
    return dx >= -kFilterReach && dx <= kFilterReach && dy >= -kFilterReach && dy <= kFilterReach;
}

void SetCircle(tagFILTER_INFO* info, double r, bool centre)
{
    FilterClear(info);
    for (int dy = -kFilterReach; dy <= kFilterReach; ++dy)
        for (int dx = -kFilterReach; dx <= kFilterReach; ++dx) {
            if (!centre && dx == 0 && dy == 0)
                continue;
            // Distance is measured between cell centres: radius 1 takes the four direct
            // neighbours, and 1.5 adds the diagonals at about 1.414. A radius above 16 is cut off
            // by the grid, and a negative one leaves the shape empty.
            if (std::sqrt(double(dx * dx + dy * dy)) <= r) {
                FilterSet(info, dx, dy, 1);
                ++info->count;
            }
        }
}

void Append(tagFILTER_LIST* list, int dx, int dy)
{
    tagFILTER_CELL& c = list->cell[list->count++];
    c.dx = dx;
    c.dy = dy;
}

void Terminate(tagFILTER_LIST* list)
{
    // The end record is not counted. It differs from a real centre cell, also dx = dy = 0, by its
    // offsets: a centre cell has 0 in every phase the ring uses.
    tagFILTER_CELL& end = list->cell[list->count];
    end.dx = 0;
    end.dy = 0;
    for (SInt32& offset : end.offset)
        offset = kNoOffset;
}

void CalcListOffsets(tagFILTER_LIST* list, const tagRASTER_INFO& raster, UInt32 bytesPerPixel)
{
    const SInt32 rows = SInt32(raster.rows);
    for (UInt16 i = 0; i < list->count; ++i) {
        tagFILTER_CELL& c = list->cell[i];
        for (SInt32 k = 0; k < kRingPhases; ++k) {
            if (k >= rows) {
                c.offset[k] = kNoOffset;
                continue;
            }
            // Here k is the slot of the pixel's row and l that of the neighbour's. One wrap is
            // enough because the ring has more rows than any |dy| in the shape. With 5 rows of 300
            // bytes and 3-byte pixels, k = 1, dy = −2, dx = 1 gives l = −1, then 4, and the offset
            // 900 + 3 = 903.
            SInt32 l = k + c.dy;
            if (l < 0)
                l += rows;
            else if (l >= rows)
                l -= rows;
            c.offset[k] = SInt32(raster.rowAddress[l] - raster.rowAddress[k]) +
                          c.dx * SInt32(bytesPerPixel);
        }
    }
    Terminate(list);
}

} // namespace

void FilterClear(tagFILTER_INFO* info)
{
    std::memset(info->mask, 0, sizeof info->mask);
    std::memset(info->scope, 0, sizeof info->scope);
    info->count = 0;
    // Counts go to zero before Terminate, which writes its end record at the current count.
    info->all.count = info->rightEdge.count = info->other.count = info->leftEdge.count = 0;
    Terminate(&info->all);
    Terminate(&info->rightEdge);
    Terminate(&info->other);
    Terminate(&info->leftEdge);
    for (SInt16& index : info->allIndex)
        index = -1;
}

void FilterSet(tagFILTER_INFO* info, int dx, int dy, UInt8 value)
{
    // The bounds test also prevents aliasing: dx = 17 would compute the index of dx = −16 in the
    // next row.
    if (Inside(dx, dy))
        info->mask[FilterCellIndex(dx, dy)] = value;
}

UInt8 FilterGet(const tagFILTER_INFO* info, int dx, int dy)
{
    return Inside(dx, dy) ? info->mask[FilterCellIndex(dx, dy)] : 0;
}

void FilterSetCircleSeep(tagFILTER_INFO* info, double r)
{
    SetCircle(info, r, false);
}

void FilterSetCircle(tagFILTER_INFO* info, double r)
{
    SetCircle(info, r, true);
}

void FilterScope(tagFILTER_INFO* info)
{
    // Reach is measured anew from the mask, so it must be called again after the mask changes.
    std::memset(info->scope, 0, sizeof info->scope);
    for (int dy = -kFilterReach; dy <= kFilterReach; ++dy)
        for (int dx = -kFilterReach; dx <= kFilterReach; ++dx) {
            if (!FilterGet(info, dx, dy))
                continue;
            UInt8* s = info->scope;
            if (-dy > s[kScopeUp])
                s[kScopeUp] = UInt8(-dy);
            if (dy > s[kScopeDown])
                s[kScopeDown] = UInt8(dy);
            if (-dx > s[kScopeLeft])
                s[kScopeLeft] = UInt8(-dx);
            if (dx > s[kScopeRight])
                s[kScopeRight] = UInt8(dx);
        }
}

void FilterCalcOffset(tagFILTER_INFO* info, const tagRASTER_INFO& raster, UInt32 bytesPerPixel)
{
    info->all.count = info->rightEdge.count = info->other.count = info->leftEdge.count = 0;
    for (SInt16& index : info->allIndex)
        index = -1;
    for (int dy = -kFilterReach; dy <= kFilterReach; ++dy)
        for (int dx = -kFilterReach; dx <= kFilterReach; ++dx) {
            if (!FilterGet(info, dx, dy))
                continue;
            info->allIndex[FilterCellIndex(dx, dy)] = SInt16(info->all.count);
            Append(&info->all, dx, dy);
            // A horizontal run from dx −1 to 1 puts 1 in rightEdge, −1 and 0 in other, and −1 in
            // leftEdge. A run of one cell is in both edge lists.
            if (dx == kFilterReach || !FilterGet(info, dx + 1, dy))
                Append(&info->rightEdge, dx, dy);
            else
                Append(&info->other, dx, dy);
            if (dx == -kFilterReach || !FilterGet(info, dx - 1, dy))
                Append(&info->leftEdge, dx, dy);
        }
    CalcListOffsets(&info->all, raster, bytesPerPixel);
    CalcListOffsets(&info->rightEdge, raster, bytesPerPixel);
    CalcListOffsets(&info->other, raster, bytesPerPixel);
    CalcListOffsets(&info->leftEdge, raster, bytesPerPixel);
}

} // namespace vuvur
