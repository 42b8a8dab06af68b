/*
 * Works out from a grey cut-out which print it shows and how well it was cut. FindMarks locates
 * the four registration marks, one in each quarter, with the means that Sums gives quickly. FitCut
 * takes the print's size, tilt and centre from them, picks the nearest print by size, and measures
 * how far the print's corners lie from the cut's. Likeness then compares the cut with the colours
 * PrintColour gives, upright and upside down. FivePrints supplies a layout of prints that all
 * carry marks.
 */
#include "testsupport/PrintMarks.h"

#include <algorithm>
#include <cmath>

namespace caps::test {

std::vector<PhotoSpec> FivePrints()
{
    // FitCut tells prints apart by the size of the picture inside the border, so these sizes must
    // stay distinct. The nearest two, 3.5 by 2.5 and 3.0 by 2.0, differ by 1 inch in width and
    // height together.
    return {
        // A postcard whose left corner touches the glass's edge. Its picture keeps clear of the
        // card's grey: a scan in grey tells a print from the card only by brightness there, and
        // a flat stretch of the card's level along a print's edge joins the two.
        {2.80, 2.10, 5.5, 3.5, 1.5, PhotoContent::sunset, 0, true},
        {7.10, 2.10, 2.4, 3.0, 4, PhotoContent::highKey, 0.2, true},
        {2.30, 5.90, 3.5, 2.5, -7, PhotoContent::dark, 0, true},
        {6.40, 5.60, 3.0, 2.0, 10, PhotoContent::stripes, 0, true},
        // 3 mm below the stripes at its closest.
        {5.90, 8.43, 2.5, 3.5, 10, PhotoContent::portrait, 0, true},
    };
}

namespace {

// Sums of the picture over rectangles.
struct Sums {
    int width, height;
    // Entry (x, y) is the sum of the pixels above row y and left of column x, so row 0 and column
    // 0 stay zero and lookups at the picture's edge need no special case.
    std::vector<double> table; // (width + 1) x (height + 1)
    explicit Sums(const GreyPicture& p) : width(p.width), height(p.height), table(size_t(p.width + 1) * size_t(p.height + 1))
    {
        for (int y = 0; y < height; ++y) {
            double row = 0;
            for (int x = 0; x < width; ++x) {
                row += p.At(x, y);
                // The entry above plus this row so far; rows must be filled from the top down.
                At(x + 1, y + 1) = At(x + 1, y) + row;
            }
        }
    }
    double& At(int x, int y) { return table[size_t(y) * size_t(width + 1) + size_t(x)]; }
    double Get(int x, int y) const { return table[size_t(y) * size_t(width + 1) + size_t(x)]; }
    // The mean over the square of half-side r pixels around pixel (x, y), or -1 off the picture.
    double Mean(int x, int y, int r, double* area = nullptr) const
    {
        if (x - r < 0 || y - r < 0 || x + r + 1 > width || y + r + 1 > height)
            return -1;
        // The whole block up to the far corner, less the strips above and to the left, plus the
        // corner taken off twice. It costs four lookups whatever r is.
        const double sum = Get(x + r + 1, y + r + 1) - Get(x - r, y + r + 1) - Get(x + r + 1, y - r) + Get(x - r, y - r);
        const double n = double(2 * r + 1) * double(2 * r + 1);
        if (area)
            *area = n;
        return sum / n;
    }
    double Sum(int x, int y, int r) const
    {
        double n = 0;
        const double m = Mean(x, y, r, &n);
        // A black square has a mean of 0 and is still valid; a value below 0 means off the
        // picture.
        return m < 0 ? -1 : m * n;
    }
};

} // namespace

bool FindMarks(const GreyPicture& picture, double dpi, PagePoint (&marks)[4])
{
    if (picture.width < 4 || picture.height < 4 || dpi <= 0)
        return false;
    const Sums sums(picture);
    // Squares inside the dot, just outside it, and inside the white ring.
    const int dot = std::max(1, int(kMarkDot * 0.35 * dpi));
    // The squares' corners stay inside the round shapes: 0.35 * 1.41 = 0.49 of the dot's width and
    // 0.34 * 1.41 = 0.48 of the ring's, both under half. The max calls keep the three sizes rising
    // at low dpi, so the ring's area is not zero. At 120 dpi they are 4, 8 and 10.
    const int clear = std::max(dot + 1, int(std::ceil(kMarkDot * 0.6 * dpi)));
    const int ring = std::max(clear + 1, int(kMarkRing * 0.34 * dpi));
    const int halfW = picture.width / 2, halfH = picture.height / 2;
    for (int q = 0; q < 4; ++q) {
        // Quarters go clockwise from the top left, the order of kMarkPoints, so marks[q] matches
        // its point as long as the cut is roughly level.
        const int x0 = (q == 1 || q == 2) ? halfW : 0, y0 = q >= 2 ? halfH : 0;
        double best = 0;
        int bx = -1, by = -1;
        for (int y = y0; y < y0 + halfH; ++y)
            for (int x = x0; x < x0 + halfW; ++x) {
                const double inner = sums.Mean(x, y, dot);
                if (inner < 0 || inner > 100)
                    continue;
                // The smaller square fits wherever the larger does, so testing outer alone is
                // enough.
                const double outer = sums.Sum(x, y, ring), hole = sums.Sum(x, y, clear);
                if (outer < 0)
                    continue;
                // The mean between the two squares. At 120 dpi that is 21 * 21 - 17 * 17 = 152
                // pixels.
                const double ringMean = (outer - hole) / (double(2 * ring + 1) * (2 * ring + 1) - double(2 * clear + 1) * (2 * clear + 1));
                const double score = ringMean - inner;
                if (score > best) {
                    best = score;
                    bx = x;
                    by = y;
                }
            }
        // The white must be at least 100 levels brighter than the dot; one quarter without such a
        // place fails the whole search.
        if (bx < 0 || best < 100)
            return false;
        // The centre of the dot's darkness.
        const double threshold = (sums.Mean(bx, by, dot) + 255) / 2;
        const int reach = clear;
        double cx = bx + 0.5, cy = by + 0.5;
        // The second pass centres its window on the first result, so a dot cut off by the first
        // window is weighed whole.
        for (int pass = 0; pass < 2; ++pass) {
            double sw = 0, sx = 0, sy = 0;
            for (int y = int(cy) - reach; y <= int(cy) + reach; ++y)
                for (int x = int(cx) - reach; x <= int(cx) + reach; ++x) {
                    if (x < 0 || y < 0 || x >= picture.width || y >= picture.height)
                        continue;
                    // Pixels at or above the threshold weigh nothing, so the white ring does not
                    // pull the centre; darker ones pull more, which places it to a fraction of a
                    // pixel.
                    const double w = std::max(0.0, threshold - picture.At(x, y));
                    sw += w;
                    sx += w * (x + 0.5);
                    sy += w * (y + 0.5);
                }
            if (sw <= 0)
                return false;
            cx = sx / sw;
            cy = sy / sw;
        }
        marks[q] = PagePoint{cx, cy};
    }
    return true;
}

namespace {

// The same weights as PhotoPage::Grey, but keeping the fraction.
double Luminance(const std::array<uint8_t, 3>& c) { return (3.0 * c[0] + 6.0 * c[1] + c[2]) / 10.0; }

// Pearson's correlation of the cut-out's grey with the print's at a grid of its points.
double Likeness(const GreyPicture& picture, const PhotoSpec& print, double w, double h, double inset, PagePoint centre,
                double ux, double uy, double dpi, bool turned)
{
    double n = 0, sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
    constexpr int kGrid = 40;
    for (int j = 0; j < kGrid; ++j)
        for (int i = 0; i < kGrid; ++i) {
            // The points keep to the middle 90 percent of each side, so a slightly misplaced cut
            // does not bring in what lies beyond the print's edge.
            const double u = 0.05 + 0.9 * (i + 0.5) / kGrid, v = 0.05 + 0.9 * (j + 0.5) / kGrid;
            // Inches from the print's centre, along its top and down its side.
            const double a = (u - 0.5) * w, d = (v - 0.5) * h;
            // (ux, uy) points along the print's top; its side runs along (-uy, ux), a quarter turn
            // clockwise.
            const double x = centre.x + (a * ux - d * uy) * dpi, y = centre.y + (a * uy + d * ux) * dpi;
            const int px = int(std::floor(x)), py = int(std::floor(y));
            if (px < 0 || py < 0 || px >= picture.width || py >= picture.height)
                continue;
            // The print's own coordinates, from 0 to 1 over the whole print.
            double pu = (inset + u * w) / print.width, pv = (inset + v * h) / print.height;
            // A half turn maps (0.2, 0.3) to (0.8, 0.7).
            if (turned) {
                pu = 1 - pu;
                pv = 1 - pv;
            }
            const double expected = Luminance(PrintColour(print, pu, pv)), seen = picture.At(px, py);
            n += 1;
            sa += expected;
            sb += seen;
            saa += expected * expected;
            sbb += seen * seen;
            sab += expected * seen;
        }
    if (n < 2)
        return 0;
    const double va = saa - sa * sa / n, vb = sbb - sb * sb / n;
    // A flat cut or print has no variance and scores 0 instead of dividing by zero.
    return va > 0 && vb > 0 ? (sab - sa * sb / n) / std::sqrt(va * vb) : 0;
}

} // namespace

bool FitCut(const GreyPicture& picture, double dpi, const std::vector<PhotoSpec>& prints, bool pictureOnly,
            CutFit& fit)
{
    fit = CutFit{};
    PagePoint m[4];
    if (!FindMarks(picture, dpi, m))
        return false;
    // The marks lie at 0.2 and 0.8 of the picture inside the border each way.
    const double ax = ((m[1].x - m[0].x) + (m[2].x - m[3].x)) / 2, ay = ((m[1].y - m[0].y) + (m[2].y - m[3].y)) / 2;
    const double dx = ((m[3].x - m[0].x) + (m[2].x - m[1].x)) / 2, dy = ((m[3].y - m[0].y) + (m[2].y - m[1].y)) / 2;
    // The marks are 0.8 - 0.2 = 0.6 of the picture apart: 330 pixels at 100 dpi are 3.3 inches, so
    // the picture is 5.5 wide.
    const double across = std::hypot(ax, ay) / dpi / 0.6, down = std::hypot(dx, dy) / dpi / 0.6;
    double bestMiss = 1e9;
    for (size_t i = 0; i < prints.size(); ++i) {
        // The border comes off whatever pictureOnly says, as the marks are placed within it. The
        // list must not be empty, since fit.print indexes it below.
        const double w = prints[i].width - 2 * prints[i].border, h = prints[i].height - 2 * prints[i].border;
        const double miss = std::fabs(w - across) + std::fabs(h - down);
        if (miss < bestMiss) {
            bestMiss = miss;
            fit.print = int(i);
        }
    }
    const PhotoSpec& print = prints[size_t(fit.print)];
    const double ux = ax / std::hypot(ax, ay), uy = ay / std::hypot(ax, ay);
    // Degrees, clockwise on the picture because y grows downwards.
    fit.turn = std::atan2(uy, ux) * 180 / M_PI;
    const PagePoint centre{(m[0].x + m[1].x + m[2].x + m[3].x) / 4, (m[0].y + m[1].y + m[2].y + m[3].y) / 4};
    const double inset = pictureOnly ? print.border : 0;
    const double w = print.width - 2 * inset, h = print.height - 2 * inset;
    const double cut[4][2] = {{0, 0}, {double(picture.width), 0}, {double(picture.width), double(picture.height)},
                              {0, double(picture.height)}};
    const double signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int k = 0; k < 4; ++k) {
        const double a = signs[k][0] * w / 2, d = signs[k][1] * h / 2;
        const double x = centre.x + (a * ux - d * uy) * dpi, y = centre.y + (a * uy + d * ux) * dpi;
        // The worst corner counts, in inches, so cuts at different dpi compare.
        fit.cornerMiss = std::max(fit.cornerMiss, std::hypot(x - cut[k][0], y - cut[k][1]) / dpi);
    }
    fit.likeness = Likeness(picture, print, w, h, inset, centre, ux, uy, dpi, false);
    // The four marks look the same after a half turn, so the picture itself has to show which way
    // up the cut is.
    fit.turnedLikeness = Likeness(picture, print, w, h, inset, centre, ux, uy, dpi, true);
    return true;
}

} // namespace caps::test
