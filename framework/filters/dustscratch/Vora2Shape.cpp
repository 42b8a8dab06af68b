/*
 * Builds the neighbourhood that the line filters slide over the image. A Make function draws the
 * cells into the mask, FilterSetAttribute then marks the cells on the outline, and
 * FilterCalcOffset turns the marks into byte offset lists; each step relies on the one before. The
 * offsets fit only the row length and pixel size they were computed for.
 */
#include "framework/filters/dustscratch/Vora2Shape.h"

#include <cstring>

namespace vora2 {

namespace {

UInt8& Cell(tagFILTER_INFO* shape, int dx, int dy)
{
    return shape->mask[dy + kMaskReach][dx + kMaskReach];
}

bool IsMember(const tagFILTER_INFO* shape, int dx, int dy)
{
    return (shape->mask[dy + kMaskReach][dx + kMaskReach] & kCellMember) != 0;
}

} // namespace

void FilterMakeSquare(tagFILTER_INFO* shape, double radius)
{
    std::memset(shape->mask, 0, sizeof shape->mask);
    // The fraction is dropped: radius 2.5 gives a 5 x 5 square.
    int reach = int(radius);
    if (reach > kCellReach)
        reach = kCellReach;
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            Cell(shape, dx, dy) = kCellMember;
}

void FilterMakeCircle(tagFILTER_INFO* shape, double radius)
{
    std::memset(shape->mask, 0, sizeof shape->mask);
    // Compares squared distances: radius 2.5 gives 6.25, so (2, 1) with 5 is in, (2, 2) with 8 is
    // out, and 21 cells result.
    const double limit = radius * radius;
    for (int dy = -kCellReach; dy <= kCellReach; ++dy)
        for (int dx = -kCellReach; dx <= kCellReach; ++dx)
            if (double(dx * dx + dy * dy) <= limit)
                Cell(shape, dx, dy) = kCellMember;
}

void FilterSetAttribute(tagFILTER_INFO* shape)
{
    for (int dy = -kCellReach; dy <= kCellReach; ++dy)
        for (int dx = -kCellReach; dx <= kCellReach; ++dx) {
            if (!IsMember(shape, dx, dy))
                continue;
            UInt8 flags = kCellMember;
            // The neighbour may lie one cell outside kCellReach, so the mask needs an empty margin
            // there.
            if (!IsMember(shape, dx + 1, dy))
                flags |= kCellRightEdge;
            if (!IsMember(shape, dx - 1, dy))
                flags |= kCellLeftEdge;
            if (!IsMember(shape, dx, dy - 1))
                flags |= kCellTopEdge;
            if (!IsMember(shape, dx, dy + 1))
                flags |= kCellBottomEdge;
            // Marking in place does not disturb later neighbour tests, since the member bit stays
            // set.
            Cell(shape, dx, dy) = flags;
        }
}

void FilterCalcOffset(tagFILTER_INFO* shape, UInt32 bytesPerLine, UInt32 bytesPerPixel)
{
    shape->memberCount = shape->innerCount = shape->rightEdgeCount = 0;
    shape->leftEdgeCount = shape->borderCount = 0;
    for (int dy = -kCellReach; dy <= kCellReach; ++dy)
        for (int dx = -kCellReach; dx <= kCellReach; ++dx) {
            const UInt8 flags = Cell(shape, dx, dy);
            if (!(flags & kCellMember))
                continue;
            const intptr_t offset =
                intptr_t(dy) * intptr_t(bytesPerLine) + intptr_t(dx) * intptr_t(bytesPerPixel);
            shape->members[shape->memberCount++] = {dx, dy, offset};
            // Right edge and inner split the members between them; the left edge is a separate
            // list. The 21-cell circle has 5 right, 16 inner and 5 left cells.
            if (flags & kCellRightEdge)
                shape->rightEdge[shape->rightEdgeCount++] = offset;
            else
                shape->inner[shape->innerCount++] = offset;
            if (flags & kCellLeftEdge)
                shape->leftEdge[shape->leftEdgeCount++] = offset;
            // A corner cell with several edge marks still enters the border once.
            if (flags & (kCellRightEdge | kCellLeftEdge | kCellTopEdge | kCellBottomEdge))
                shape->border[shape->borderCount++] = offset;
        }
}

} // namespace vora2
