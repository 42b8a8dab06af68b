// Prints found again in the pictures a scan delivers: the five prints of the multi-scan tests'
// glass, and the measuring of a cut-out against the print it shows (its four registration
// marks give the print's place, size and turn; its picture tells upright from upside down or
// mirrored).
#pragma once

#include "testsupport/PhotoPage.h"

#include <cstdint>
#include <vector>

namespace caps::test {

// The glass of the multi-scan tests: five prints of different sizes, all tilted, on grey card
// (kGreyCard): a postcard touching the glass's left edge, a high-key print with a white border,
// a dark print, a print of bold stripes and a portrait 3 mm below it. All carry marks.
inline constexpr double kGlassWidth = 8.5, kGlassHeight = 11.7;
inline constexpr uint8_t kGreyCard = 150;
std::vector<PhotoSpec> FivePrints();

// An 8-bit grey picture, rows packed.
struct GreyPicture {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    uint8_t At(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// The centres of the four marks (pixels, pixel i spanning i to i + 1), one in each quarter of
// the picture: top left, top right, bottom right, bottom left. False when a quarter shows none.
bool FindMarks(const GreyPicture& picture, double dpi, PagePoint (&marks)[4]);

// How a cut-out shows a print.
struct CutFit {
    int print = -1;        // the print of the list whose picture size the marks give
    double turn = 0;       // degrees the print stands turned in the cut-out, clockwise
    double cornerMiss = 0; // inches, the largest distance between a corner of the cut-out and the print's
    double likeness = 0;   // correlation of the cut-out's grey with the print's as it stands
    double turnedLikeness = 0; // the same with the print turned half round
};
// False when the marks are not all found. `pictureOnly`: the cut-out should hold the picture
// inside a print's white border, the border cut off.
bool FitCut(const GreyPicture& picture, double dpi, const std::vector<PhotoSpec>& prints, bool pictureOnly,
            CutFit& fit);

} // namespace caps::test
