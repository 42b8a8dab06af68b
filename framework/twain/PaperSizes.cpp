#include "framework/twain/PaperSizes.h"

#include <iterator>

namespace {

// ISO and JIS sizes are their millimetres at 1600 dpi, rounded; A4 and US Letter are a few
// pixels larger than nominal so that a page laid on the glass is not cut at its edge. The
// glass itself is 8.5 by 11.7 inches.
constexpr SPaperSize sPaperSizeTable[] = {
    {0, 13602, 18714},   // TWSS_NONE: the whole glass
    {1, 13230, 18711},   // A4, 210 x 297 mm
    {2, 11465, 16189},   // B5 (JIS), 182 x 257 mm
    {3, 13608, 17602},   // US Letter, 8.5 x 11 in
    {4, 13608, 22402},   // US Legal, 8.5 x 14 in
    {5, 9323, 13230},    // A5, 148 x 210 mm
    {6, 15748, 22236},   // B4 (ISO), 250 x 353 mm
    {7, 7874, 11087},    // B6 (ISO), 125 x 176 mm
    {11, 18711, 26457},  // A3, 297 x 420 mm
    {13, 6614, 9323},    // A6, 105 x 148 mm
    {14, 14425, 20409},  // C4, 229 x 324 mm
    {16, 7181, 10205},   // C6, 114 x 162 mm
    {22, 4661, 6614},    // A7, 74 x 105 mm
    {24, 2331, 3276},    // A9, 37 x 52 mm
    {25, 1638, 2331},    // A10, 26 x 37 mm
    {53, 3200, 5600},    // business card, 2 x 3.5 in
};

} // namespace

SPaperSize LVPaperSize(UInt16 code)
{
    for (const SPaperSize& size : sPaperSizeTable)
        if (size.code == code)
            return size;
    return sPaperSizeTable[0];
}
