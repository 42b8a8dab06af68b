/*
 * Builds the cell patterns the filters sample around a pixel and cuts images into zones by how far
 * those patterns reach. A shape is first marked in a square matrix, then its run ends, weight and
 * reach are derived, and last its cells are listed in row order. FilterCalcBasicOffset turns
 * listed cells into byte offsets for one buffer layout, so it must follow the shape's construction
 * and precede FilterRealOffsets, which corrects them for a row whose cells lie in two buffers. The
 * reach kept in a shape is of the kind DivideImage takes for its border widths, and ResizeZone
 * then trims a zone to an area.
 */
#include "framework/filters/unsharp/AusmShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ausm {

namespace {

// Needed before each build because the total weight is added up and the reach only grows. The old
// cells may stay in the lists, as a count of 0 hides them.
void Clear(tagFILTER_INFO* s)
{
    std::memset(s->weight, 0, sizeof s->weight);
    std::memset(s->attribute, 0, sizeof s->attribute);
    s->totalWeight = 0;
    s->scope = {};
    for (tagFILTER_LIST& l : s->list)
        l.count = 0;
}

// Marking a cell twice changes nothing, so shapes whose points coincide at a small radius still
// count each cell once.
void Put(tagFILTER_INFO* s, int dx, int dy)
{
    s->weight[dy + kShapeReach][dx + kShapeReach] = 1;
    s->attribute[dy + kShapeReach][dx + kShapeReach] = kCellIn;
}

// Radius as the shapes take it: at most the matrix reach.
int Axis(double r) { return std::min(kShapeReach, static_cast<int>(r)); }
// Gives a diagonal point about the same distance as an axis point: radius 10 yields sqrt(50) =
// 7.07, cut to 7.
int Diagonal(double r) { return std::min(kShapeReach, static_cast<int>(std::sqrt(r * r / 2))); }

void PutAxis(tagFILTER_INFO* s, double r)
{
    const int a = Axis(r);
    Put(s, 0, -a);
    Put(s, -a, 0);
    Put(s, a, 0);
    Put(s, 0, a);
}

void PutDiagonal(tagFILTER_INFO* s, double r)
{
    const int d = Diagonal(r);
    Put(s, -d, -d);
    Put(s, d, -d);
    Put(s, -d, d);
    Put(s, d, d);
}

// Attribute bits, total weight and reach.
void FilterSetAttribute(tagFILTER_INFO* s)
{
    for (int dy = -kShapeReach; dy <= kShapeReach; ++dy)
        for (int dx = -kShapeReach; dx <= kShapeReach; ++dx) {
            UInt8& a = s->attribute[dy + kShapeReach][dx + kShapeReach];
            if (!(a & kCellIn))
                continue;
            // The matrix edge is tested first, so the neighbour is never read outside the row. A
            // cell with no neighbour on either side gets both end bits.
            if (dx == -kShapeReach || !(s->attribute[dy + kShapeReach][dx + kShapeReach - 1] & kCellIn))
                a |= kCellLeftEnd;
            if (dx == kShapeReach || !(s->attribute[dy + kShapeReach][dx + kShapeReach + 1] & kCellIn))
                a |= kCellRightEnd;
            s->totalWeight += s->weight[dy + kShapeReach][dx + kShapeReach];
            if (dy < 0) s->scope.top = std::max<UInt32>(s->scope.top, UInt32(-dy));
            if (dy > 0) s->scope.bottom = std::max<UInt32>(s->scope.bottom, UInt32(dy));
            if (dx < 0) s->scope.left = std::max<UInt32>(s->scope.left, UInt32(-dx));
            if (dx > 0) s->scope.right = std::max<UInt32>(s->scope.right, UInt32(dx));
        }
}

void Append(tagFILTER_LIST* l, int dx, int dy, UInt32 w)
{
    l->cell[l->count++] = {dx, dy, w};
}

// The four cell lists in row-major order, each closed by a cell of weight 0.
void FilterCheckEdge(tagFILTER_INFO* s)
{
    for (int dy = -kShapeReach; dy <= kShapeReach; ++dy)
        for (int dx = -kShapeReach; dx <= kShapeReach; ++dx) {
            const UInt8 a = s->attribute[dy + kShapeReach][dx + kShapeReach];
            if (!(a & kCellIn))
                continue;
            const UInt32 w = s->weight[dy + kShapeReach][dx + kShapeReach];
            Append(&s->list[kListAll], dx, dy, w);
            // The inner cells and the right ends together make up the full list with no overlap;
            // the left ends are an extra list, so a cell may be in both it and one of the others.
            Append(a & kCellRightEnd ? &s->list[kListRightEnds] : &s->list[kListInner], dx, dy, w);
            if (a & kCellLeftEnd)
                Append(&s->list[kListLeftEnds], dx, dy, w);
        }
    // The arrays have one element more than the matrix has cells, which leaves room for this
    // closing entry even when every cell is set.
    for (tagFILTER_LIST& l : s->list) {
        l.cell[l.count] = {0, 0, 0};
        l.basicOffset[l.count] = kOffsetEnd;
    }
}

// The order is fixed: the lists are sorted by the end bits that FilterSetAttribute sets.
void Finish(tagFILTER_INFO* s)
{
    FilterSetAttribute(s);
    FilterCheckEdge(s);
}

} // namespace

void FilterSet8(tagFILTER_INFO* s, double r)
{
    Clear(s);
    PutAxis(s, r);
    PutDiagonal(s, r);
    Finish(s);
}

// Tests against the unrounded radius and includes the centre pixel. Radius 1.5 takes the whole 3 x
// 3 square, as 1 + 1 <= 2.25.
void FilterSetCircle(tagFILTER_INFO* s, double r)
{
    Clear(s);
    for (int dy = -kShapeReach; dy <= kShapeReach; ++dy)
        for (int dx = -kShapeReach; dx <= kShapeReach; ++dx)
            if (dx * dx + dy * dy <= r * r)
                Put(s, dx, dy);
    Finish(s);
}

void FilterSet4a(tagFILTER_INFO* s, double r)
{
    Clear(s);
    PutAxis(s, r);
    Finish(s);
}

void FilterSet4b(tagFILTER_INFO* s, double r)
{
    Clear(s);
    PutDiagonal(s, r);
    Finish(s);
}

// Must be repeated when the row length or pixel size changes. With 300-byte rows and 3-byte
// pixels, the cell dx -2, dy -1 lies at -300 - 6 = -306. The closing entries are left alone.
void FilterCalcBasicOffset(tagFILTER_INFO* s, UInt32 rowBytes, UInt32 bytesPerPixel)
{
    for (tagFILTER_LIST& l : s->list)
        for (UInt32 i = 0; i < l.count; ++i) {
            l.basicOffset[i] = intptr_t(l.cell[i].dy) * intptr_t(rowBytes) +
                               intptr_t(l.cell[i].dx) * intptr_t(bytesPerPixel);
        }
}

void FilterRealOffsets(const tagFILTER_LIST& list, const UInt8* keptEnd, const UInt8* source, UInt32 bandOriginY,
                       UInt32 y, intptr_t* offsets)
{
    // Taken between integers, since pointers into separate buffers may not be subtracted. keptEnd
    // stands where the band's first row would be if the kept rows ran on, so swapping it for
    // source moves a cell between buffers; both must have the same row length.
    const intptr_t distance =
        intptr_t(reinterpret_cast<uintptr_t>(source)) - intptr_t(reinterpret_cast<uintptr_t>(keptEnd));
    const bool rowInBand = y >= bandOriginY;
    for (UInt32 i = 0; i < list.count; ++i) {
        // Signed arithmetic, because a cell above the first rows has a negative row number.
        const bool cellInBand = SInt64(y) + list.cell[i].dy >= SInt64(bandOriginY);
        intptr_t off = list.basicOffset[i];
        if (rowInBand && !cellInBand)
            off -= distance;
        else if (!rowInBand && cellInBand)
            off += distance;
        offsets[i] = off;
    }
}

// The zones never overlap and may be empty. The bottom strip is served first: 5 rows with a reach
// of 4 both ways give 4 rows at the bottom, 1 at the top and none between.
void DivideImage(const tagAUSM_IMAGE_INFO_EX& image, const tagFILTER_SCOPE& reach,
                 tagZONE_INFO* zones)
{
    for (tagAUSM_IMAGE_INFO_EX& z : zones->zone)
        z = image;
    tagAUSM_IMAGE_INFO_EX& top = zones->zone[kZoneTop];
    tagAUSM_IMAGE_INFO_EX& left = zones->zone[kZoneLeft];
    tagAUSM_IMAGE_INFO_EX& centre = zones->zone[kZoneCentre];
    tagAUSM_IMAGE_INFO_EX& right = zones->zone[kZoneRight];
    tagAUSM_IMAGE_INFO_EX& bottom = zones->zone[kZoneBottom];

    bottom.height = std::min(reach.bottom, image.height);
    bottom.originY = image.EndY() - bottom.height;
    top.originY = image.originY;
    top.height = std::min(reach.top, bottom.originY - image.originY);
    for (tagAUSM_IMAGE_INFO_EX* z : {&left, &centre, &right}) {
        z->originY = top.EndY();
        z->height = bottom.originY - top.EndY();
    }
    left.width = std::min(reach.left, image.width);
    right.width = std::min(reach.right, image.EndX() - left.EndX());
    right.originX = image.originX + image.width - right.width;
    centre.originX = left.EndX();
    centre.width = right.originX - left.EndX();
}

// An intersection that is empty gets size 0, where plain subtraction would wrap to a huge unsigned
// value.
void ResizeZone(tagAUSM_IMAGE_INFO_EX* zone, const tagAUSM_IMAGE_INFO_EX& area)
{
    const UInt32 x0 = std::max(zone->originX, area.originX);
    const UInt32 x1 = std::min(zone->EndX(), area.EndX());
    const UInt32 y0 = std::max(zone->originY, area.originY);
    const UInt32 y1 = std::min(zone->EndY(), area.EndY());
    zone->originX = x0;
    zone->width = x1 > x0 ? x1 - x0 : 0;
    zone->originY = y0;
    zone->height = y1 > y0 ? y1 - y0 : 0;
}

} // namespace ausm
