/*
 * Finds the quarter turn in which a print looks most like a cut-out. MatchPrint averages luminance
 * over the same grid for both pictures, sampling the print's colour function and reading the
 * cut-out's pixels, then keeps the turn with the smallest mean difference. Since only cell means
 * are compared, the two need not have the same size.
 */
#include "PrintMatch.h"

#include <cmath>

namespace caps::test {

namespace {

constexpr int kCells = 12;
constexpr int kSamplesPerCell = 6;

// The mean luminance of cell (i, j) of the print turned by `turn` quarter turns clockwise.
double PrintCell(const PhotoSpec& print, int turn, int i, int j)
{
    double sum = 0;
    for (int sy = 0; sy < kSamplesPerCell; ++sy)
        for (int sx = 0; sx < kSamplesPerCell; ++sx) {
            // (a, b): the point across and down the turned print, from 0 to 1.
            const double a = (i + (sx + 0.5) / kSamplesPerCell) / kCells;
            const double b = (j + (sy + 0.5) / kSamplesPerCell) / kCells;
            double u = a, v = b;
            switch (turn) {
            // Maps the turned point back to the unturned print. For one turn, the top left (0, 0)
            // becomes (0, 1), the print's bottom left.
            case 1: u = b, v = 1 - a; break;
            case 2: u = 1 - a, v = 1 - b; break;
            case 3: u = 1 - b, v = a; break;
            }
            const auto c = PhotoColour(print.content, u, v, print.width, print.height);
            // These weights must match those in CutoutCell, or equal colours would differ.
            sum += (3 * c[0] + 6 * c[1] + c[2]) / 10.0;
        }
    return sum / (kSamplesPerCell * kSamplesPerCell);
}

double CutoutCell(const uint8_t* data, int width, int height, int rowBytes, int channels, int i, int j)
{
    // Integer bounds leave no gaps: at width 100, cell 0 covers 0 to 7 and cell 1 covers 8 to 15.
    const int x0 = i * width / kCells, x1 = (i + 1) * width / kCells;
    const int y0 = j * height / kCells, y1 = (j + 1) * height / kCells;
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = data + size_t(y) * size_t(rowBytes) + size_t(x) * size_t(channels);
            sum += channels == 3 ? (3 * p[0] + 6 * p[1] + p[2]) / 10.0 : p[0];
            ++count;
        }
    // Below 12 pixels a side, some cells are empty and count as 0.
    return count ? sum / count : 0;
}

} // namespace

PrintMatch MatchPrint(const PhotoSpec& print, const uint8_t* cutout, int width, int height, int rowBytes, int channels)
{
    PrintMatch best;
    for (int turn = 0; turn < 4; ++turn) {
        double difference = 0;
        for (int j = 0; j < kCells; ++j)
            for (int i = 0; i < kCells; ++i)
                difference += std::fabs(PrintCell(print, turn, i, j) -
                                        CutoutCell(cutout, width, height, rowBytes, channels, i, j));
        difference /= kCells * kCells;
        // On a tie the earlier turn stays.
        if (difference < best.difference)
            best = PrintMatch{turn, difference};
    }
    return best;
}

} // namespace caps::test
