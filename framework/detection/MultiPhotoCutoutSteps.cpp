/*
 * Samples a tilted photo into an upright image, finds its sides, crops to them and averages blocks
 * of four pixels into one. Rotate makes the first block of a CutImage; Trimming and Resampling
 * each fill a new one before they dispose of the old, so a failure there leaves the CutImage as it
 * was. TrimmedBox decides the crop: Snakes narrows a Box by walking inwards over line means, and
 * CheckWhiteFrame tells whether a second walk, for the white border, may follow. Pixel8 and
 * Pixel24 share all of this through Kind.
 */
#include "framework/detection/MultiPhotoCutoutSteps.h"

#include "framework/detection/StWorkBlock.h"
#include "framework/detection/MultiPhotoSelection.h"
#include "framework/detection/RegionStats.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace caps::mc {

namespace {

template <typename P>
struct Kind;
template <>
struct Kind<Pixel8> {
    static constexpr int bytes = 1;
    static int LuminanceAt(const uint8_t* p) { return p[0]; }
};
template <>
struct Kind<Pixel24> {
    static constexpr int bytes = 3;
    static int LuminanceAt(const uint8_t* p) { return Luminance(p[0], p[1], p[2]); }
};

// Fixed point of the sampling: 12 fraction bits.
constexpr int kFractionBits = 12;
// One source pixel is 4096 units, so 2048 is half a pixel.
constexpr int64_t kOne = int64_t(1) << kFractionBits;
constexpr int64_t kFractionMask = kOne - 1;
constexpr uint8_t kOffImage = 128;
// Corners further out than this (in source pixels) cannot come from a scan.
constexpr int64_t kFarthestCorner = int64_t(1) << 24;

// Does no bounds check: callers clip x and y first, and a negative one would wrap in size_t.
const uint8_t* PixelAt(const MC_IMAGE_INFO& info, const uint8_t* data, int64_t x, int64_t y, int bytes)
{
    return data + size_t(y) * info.rowBytes + size_t(x) * size_t(bytes);
}

// Weights the pixel a, its right neighbour b, the one below c and the diagonal d by the fractions
// fx and fy. With a = c = 100, b = d = 200, fx = 2048 and fy = 0 the sum is 100 x 2048, which
// shifts down to 50 and gives 150.
uint8_t Bilinear(int a, int b, int c, int d, int fx, int fy)
{
    return uint8_t(a + (((a - b - c + d) * ((fx * fy) >> kFractionBits) - (a - b) * fx - (a - c) * fy) >> kFractionBits));
}

// Mean of one line (a column over the box's rows, or a row over its columns).
template <typename P>
bool ColumnMean(const MC_IMAGE_INFO& info, const uint8_t* data, const Box& box, int64_t x, double& mean)
{
    return CalcMean<P>(info, data, x, box.top, x + 1, box.bottom, mean);
}
template <typename P>
bool RowMean(const MC_IMAGE_INFO& info, const uint8_t* data, const Box& box, int64_t y, double& mean)
{
    return CalcMean<P>(info, data, box.left, y, box.right, y + 1, mean);
}

// One side's walk over lines first, first + direction, ... up to (not including) end, cut to
// the lines 0 to lineCount - 1: the line with the largest step to the line before it (the
// first line is compared with itself); the walk ends once that step exceeds limit.
template <typename MeanOf>
bool StrongestStep(int64_t first, int64_t end, int direction, int64_t lineCount, double limit, MeanOf meanOf,
                   int64_t& position)
{
    // Only the near end is cut on each side of the image, so a walk that starts outside it begins
    // at the first real line, and one that lies wholly outside runs no round.
    if (direction > 0) {
        first = std::max<int64_t>(first, 0);
        end = std::min(end, lineCount);
    } else {
        first = std::min(first, lineCount - 1);
        end = std::max<int64_t>(end, -1);
    }
    bool found = false, havePrevious = false;
    double previous = 0, largest = 0;
    for (int64_t line = first; direction > 0 ? line < end : line > end; line += direction) {
        double mean;
        if (!meanOf(line, mean))
            return found; // the lines across are empty: every line is
        if (!havePrevious) {
            previous = mean;
            havePrevious = true;
        }
        const double step = std::fabs(previous - mean);
        // Strictly larger, so the first of several equal steps wins and a flat area finds nothing.
        // Line means of 250, 250, 120 and 118 with a limit of 50 give the third line, where the
        // step is 130, and the fourth is not read.
        if (step > largest) {
            largest = step;
            position = line;
            found = true;
        }
        previous = mean;
        if (largest > limit)
            break;
    }
    return found;
}

// Chooses when a walk may stop early. A band darker than darkLevel gets 256, which no step between
// 8-bit means can exceed; a brighter or an empty band gets stepLimit.
template <typename P>
double Limit(const MC_IMAGE_INFO& info, const uint8_t* data, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
             const SnakesSearch& search)
{
    double band;
    if (CalcMean<P>(info, data, x0, y0, x1, y1, band) && band < search.darkLevel)
        return 256.0; // more than any step: the whole reach is searched
    return search.stepLimit;
}

// Averages one band along each side of the box, set in by the given offsets. The four means count
// equally whatever the length of their sides, and one band that falls off the image makes the
// whole measurement fail.
template <typename P>
bool MeansOfFourBands(const MC_IMAGE_INFO& info, const uint8_t* data, const Box& box, Offsets band, Offsets in,
                      double& mean)
{
    double left, right, top, bottom;
    if (!CalcMean<P>(info, data, box.left + in.x, box.top, box.left + in.x + band.x, box.bottom, left) ||
        !CalcMean<P>(info, data, box.right - in.x - band.x, box.top, box.right - in.x, box.bottom, right) ||
        !CalcMean<P>(info, data, box.left, box.top + in.y, box.right, box.top + in.y + band.y, top) ||
        !CalcMean<P>(info, data, box.left, box.bottom - in.y - band.y, box.right, box.bottom - in.y, bottom))
        return false;
    mean = (left + right + top + bottom) / 4;
    return true;
}

// Right below left, or bottom above top: the sides crossed.
void RestoreCrossed(Box& box, const Box& fallback)
{
    // Each axis is put back on its own, so a good pair of sides survives a crossed one. Equal
    // sides do not count as crossed.
    if (box.right < box.left) {
        box.left = fallback.left;
        box.right = fallback.right;
    }
    if (box.bottom < box.top) {
        box.top = fallback.top;
        box.bottom = fallback.bottom;
    }
}

// Turns a setting in work pixels into image pixels for each axis: 3 with steps of 4 and 2 gives 12
// and 6.
Offsets Scaled(WorkSteps steps, int32_t value) { return Offsets{int64_t(steps.x) * value, int64_t(steps.y) * value}; }

} // namespace

// The mean covers columns x0 to x1 - 1 and rows y0 to y1 - 1, cut to the image. When nothing is
// left it returns false and does not touch mean, so callers must test the result before they use
// it.
template <typename P>
bool CalcMean(const MC_IMAGE_INFO& info, const uint8_t* data, int64_t x0, int64_t y0, int64_t x1, int64_t y1,
              double& mean)
{
    x0 = std::max<int64_t>(x0, 0);
    y0 = std::max<int64_t>(y0, 0);
    x1 = std::min<int64_t>(x1, info.width);
    y1 = std::min<int64_t>(y1, info.height);
    if (x1 <= x0 || y1 <= y0)
        return false;
    double sum = 0;
    for (int64_t y = y0; y < y1; ++y) {
        const uint8_t* p = PixelAt(info, data, x0, y, Kind<P>::bytes);
        uint64_t row = 0;
        for (int64_t x = x0; x < x1; ++x, p += Kind<P>::bytes)
            row += uint64_t(Kind<P>::LuminanceAt(p));
        sum += double(row);
    }
    mean = sum / (double(x1 - x0) * double(y1 - y0));
    return true;
}

template <typename P>
P GetPixelColor(const MC_IMAGE_INFO& info, const uint8_t* data, int64_t x, int64_t y)
{
    // The shift rounds towards minus infinity, so a point just left of or above the image gets
    // index -1 and counts as outside instead of landing on pixel 0.
    const int64_t ix = x >> kFractionBits, iy = y >> kFractionBits;
    P out;
    auto* channels = reinterpret_cast<uint8_t*>(&out);
    // The right and lower neighbours are read too, so the last column and row cannot be a starting
    // pixel: at a width of 100, ix may be at most 98.
    if (ix < 0 || iy < 0 || ix + 1 >= info.width || iy + 1 >= info.height) {
        std::memset(channels, kOffImage, sizeof out);
        return out;
    }
    const int fx = int(x & kFractionMask), fy = int(y & kFractionMask);
    const uint8_t* a = PixelAt(info, data, ix, iy, Kind<P>::bytes);
    const uint8_t* b = a + Kind<P>::bytes;
    const uint8_t* c = a + info.rowBytes;
    const uint8_t* d = c + Kind<P>::bytes;
    for (int ch = 0; ch < Kind<P>::bytes; ++ch)
        channels[ch] = Bilinear(a[ch], b[ch], c[ch], d[ch], fx, fy);
    return out;
}

template <typename P>
int Rotate(const MC_IMAGE_INFO& info, const uint8_t* data, const MC_PICTURE_INFO& picture, WorkSteps steps,
           int64_t marginX, int64_t marginY, CutImage& out)
{
    // Corners are scaled by the y step on both axes, and this whole-number ratio stretches x to
    // the source's columns when sampling. Steps of 8 and 4 give 2.
    const int ratio = steps.x / steps.y;
    if (ratio == 0) {
        KeepRefusal("the image's x resolution lies below its y resolution");
        return kMcFailed;
    }
    const double r = ratio;
    int64_t px[4], py[4];
    for (int k = 0; k < 4; ++k) {
        px[k] = int64_t(steps.y) * (int64_t(picture.corner[k].x) - info.originX);
        py[k] = int64_t(steps.y) * (int64_t(picture.corner[k].y) - info.originY);
        // The bound keeps the 12-bit fixed-point products below far inside 64 bits.
        if (std::llabs(px[k]) > kFarthestCorner || std::llabs(py[k]) > kFarthestCorner) {
            KeepRefusal("a corner of the photo lies far outside the image");
            return kMcFailed;
        }
    }
    // Corner 0 is the upright image's top left, corner 1 its top right and corner 3 its bottom
    // left. Corner 2 is only range-checked.
    const double top = CalcLength(px[0], py[0], px[1], py[1]);
    const double side = CalcLength(px[0], py[0], px[3], py[3]);
    if (top == 0) {
        KeepRefusal("the photo's first side has no length");
        return kMcFailed;
    }
    // The direction of the top side as a fixed-point unit vector: a level side from (0, 0) to
    // (300, 0) of length 300 gives ux = 4096 and uy = 0. A zero length was refused above because
    // of this division.
    const auto ux = int64_t(double((px[1] - px[0]) * kOne) / top);
    const auto uy = int64_t(double((py[1] - py[0]) * kOne) / top);

    // The sizes stay doubles until they are checked, so that nothing wraps in 16 bits. A top of
    // 300 at ratio 2 with a margin of 20 gives 640 columns; at three bytes a pixel the row limit
    // allows 21845.
    const double width = 2.0 * double(marginX) + std::trunc(top * r);
    const double height = 2.0 * double(marginY) + std::trunc(side);
    // The record holds 16-bit sizes and row lengths.
    if (width < 1 || height < 1 || width * Kind<P>::bytes > std::numeric_limits<uint16_t>::max() ||
        height > std::numeric_limits<uint16_t>::max()) {
        KeepRefusal("the upright photo would be larger than an image record holds");
        return kMcFailed;
    }
    // Copying the source record carries over its resolutions and depth; size, row length and
    // origin are then replaced.
    out.info = info;
    out.info.width = uint16_t(width);
    out.info.height = uint16_t(height);
    out.info.rowBytes = uint16_t(out.info.width * Kind<P>::bytes);
    out.info.originX = out.info.originY = 0;
    out.data = reinterpret_cast<uint8_t*>(NewWorkBytes(uint64_t(out.info.rowBytes) * out.info.height));
    if (!out.data) {
        KeepRefusal("no memory for the upright photo");
        return kMcFailed;
    }

    // A column of the result is 1/r of a unit along the top side, since x was stretched by r in
    // the width.
    const int64_t stepX = int64_t(double(ux) / r), stepY = int64_t(double(uy) / r);
    // Starts outside corner 0 by the margins. With equal resolutions, a level photo, corner 0 at
    // (100, 50) and margins of 20, the first sample lies at (80, 30).
    int64_t rowX = px[0] * kOne - (ux - uy) * marginX;
    int64_t rowY = py[0] * kOne - (uy + ux) * marginY;
    for (int y = 0; y < out.info.height; ++y) {
        auto* pixel = reinterpret_cast<P*>(out.data + size_t(y) * out.info.rowBytes);
        int64_t x = rowX, yy = rowY;
        for (int i = 0; i < out.info.width; ++i) {
            // Only x is multiplied by r, because yy already counts source rows. Samples that leave
            // the source come back as grey 128, so the margin may reach past the scan.
            pixel[i] = GetPixelColor<P>(info, data, int64_t(double(x) * r), yy);
            x += stepX;
            yy += stepY;
        }
        // The next row lies one unit at right angles to the top side, along (-uy, ux). The side
        // towards corner 3 thus sets the height but not the direction, and a skewed photo is not
        // straightened.
        rowX -= uy;
        rowY += ux;
    }
    return kMcDone;
}

// Moves each side of the box inwards to its strongest luminance step between start and reach, then
// by shift. A side without a step keeps its old place but is still shifted: a left step at 18 with
// a shift of 2 gives 20.
template <typename P>
void Snakes(const MC_IMAGE_INFO& info, const uint8_t* data, Box& box, const SnakesSearch& search)
{
    const int64_t w = info.width, h = info.height;
    const Offsets s = search.start, g = search.reach, a = search.shift;
    // Both lambdas hold the box by reference. The row means therefore run between the left and
    // right sides just found, which is why the columns must be searched first.
    auto columns = [&](int64_t x, double& mean) { return ColumnMean<P>(info, data, box, x, mean); };
    auto rows = [&](int64_t y, double& mean) { return RowMean<P>(info, data, box, y, mean); };
    int64_t at = 0;

    double limit = Limit<P>(info, data, box.left + s.x, box.top, box.left + g.x, box.bottom, search);
    const int64_t left = StrongestStep(box.left + s.x, box.left + g.x, 1, w, limit, columns, at) ? at : box.left;
    limit = Limit<P>(info, data, box.right - g.x, box.top, box.right - s.x, box.bottom, search);
    const int64_t right = StrongestStep(box.right - s.x, box.right - g.x, -1, w, limit, columns, at) ? at : box.right;
    box.left = left + a.x;
    box.right = right - a.x;

    limit = Limit<P>(info, data, box.left, box.top + s.y, box.right, box.top + g.y, search);
    const int64_t top = StrongestStep(box.top + s.y, box.top + g.y, 1, h, limit, rows, at) ? at : box.top;
    limit = Limit<P>(info, data, box.left, box.bottom - g.y, box.right, box.bottom - s.y, search);
    const int64_t bottom = StrongestStep(box.bottom - s.y, box.bottom - g.y, -1, h, limit, rows, at) ? at : box.bottom;
    box.top = top + a.y;
    box.bottom = bottom - a.y;
}

// Reports a white border when the outer bands are brighter than outerTh and the inner ones darker
// than innerTh. Bands that cannot be measured count as no border.
template <typename P>
int CheckWhiteFrame(const MC_IMAGE_INFO& info, const uint8_t* data, const Box& box, Offsets band, Offsets inner,
                    double outerTh, double innerTh)
{
    double outer, in;
    if (!MeansOfFourBands<P>(info, data, box, band, Offsets{0, 0}, outer) ||
        !MeansOfFourBands<P>(info, data, box, band, inner, in))
        return 0;
    return outer > outerTh && in < innerTh ? 1 : 0;
}

template <typename P>
Box TrimmedBox(const CutImage& image, int flags, const MC_PARAM& p, WorkSteps steps)
{
    const MC_IMAGE_INFO& info = image.info;
    const int64_t w = info.width, h = info.height;
    // Right and bottom are the last column and row here, because the inward walks start on them.
    const Box whole{0, 0, w - 1, h - 1};
    Box box = whole;
    Snakes<P>(info, image.data, box,
              SnakesSearch{Offsets{0, 0}, Scaled(steps, p.Trimming_range), Scaled(steps, p.Trimming_adjust), p.MaxDiff,
                           p.WhiteTh});
    RestoreCrossed(box, whole);

    const bool whiteBorder = CheckWhiteFrame<P>(info, image.data, box, Scaled(steps, p.Trimming_white_range),
                                                Scaled(steps, p.Trimming_inner_range), p.Trimming_outer_th,
                                                p.Trimming_inner_th) != 0;
    // Without the flag a detected border stays in the picture and only the photo's edges are cut.
    if (whiteBorder && (flags & 1)) {
        const Box edges = box;
        // With 255.0 as the last value the walk gives the strongest step of its whole reach, not
        // the first one past a limit.
        Snakes<P>(info, image.data, box,
                  SnakesSearch{Scaled(steps, p.Trimming_wf_start), Scaled(steps, p.Trimming_wf_range),
                               Scaled(steps, p.Trimming_wf_adjust), p.MaxDiff, 255.0});
        // A border search whose sides cross found no border: the edges stay.
        RestoreCrossed(box, edges);
    }

    // Columns left to right - 1 and rows top to bottom - 1, on the image.
    const int64_t left = std::clamp<int64_t>(box.left, 0, w), right = std::clamp<int64_t>(box.right, left, w);
    // The lower bound for bottom is top, as left is for right, so the box can be empty but not
    // negative; a negative size would wrap in Trimming's 16-bit width and height.
    const int64_t top = std::clamp<int64_t>(box.top, 0, h), bottom = std::clamp<int64_t>(box.bottom, top, h);
    return Box{left, top, right, bottom};
}

template <typename P>
int Trimming(CutImage& image, int flags, const MC_PARAM& p, WorkSteps steps)
{
    const MC_IMAGE_INFO& info = image.info;
    const Box kept = TrimmedBox<P>(image, flags, p, steps);
    const auto width = uint16_t(kept.right - kept.left), height = uint16_t(kept.bottom - kept.top);
    const auto rowBytes = uint16_t(width * Kind<P>::bytes);
    auto* cropped = reinterpret_cast<uint8_t*>(NewWorkBytes(uint64_t(rowBytes) * height));
    if (!cropped) {
        KeepRefusal("no memory for the trimmed photo");
        return kMcFailed;
    }
    for (int64_t y = 0; y < height; ++y)
        std::memcpy(cropped + size_t(y) * rowBytes, PixelAt(info, image.data, kept.left, kept.top + y, Kind<P>::bytes),
                    rowBytes);
    // From here the old pixels are gone. The info reference names image.info itself, so the record
    // may change only after the copy has used its old rowBytes.
    kDisposePtr(reinterpret_cast<char*>(image.data));
    image.data = cropped;
    image.info.width = width;
    image.info.height = height;
    image.info.rowBytes = rowBytes;
    return kMcDone;
}

template <typename P>
int Resampling(CutImage& image)
{
    const MC_IMAGE_INFO& info = image.info;
    // An odd last column or row is dropped: 101 columns give 50, which also keeps the right and
    // lower neighbours inside the image.
    const int width = info.width / 2, height = info.height / 2;
    const int bytes = Kind<P>::bytes;
    const auto rowBytes = uint16_t(width * bytes);
    auto* halved = reinterpret_cast<uint8_t*>(NewWorkBytes(uint64_t(rowBytes) * uint64_t(height)));
    if (!halved) {
        KeepRefusal("no memory for the halved photo");
        return kMcFailed;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* a = PixelAt(info, image.data, 2 * x, 2 * y, bytes);
            const uint8_t* c = a + info.rowBytes;
            // Each channel is averaged on its own and rounded down: 10, 11, 11 and 11 give 43 / 4
            // = 10.
            for (int ch = 0; ch < bytes; ++ch)
                halved[size_t(y) * rowBytes + size_t(x) * bytes + ch] =
                    uint8_t((a[ch] + a[bytes + ch] + c[ch] + c[bytes + ch]) / 4);
        }
    kDisposePtr(reinterpret_cast<char*>(image.data));
    image.data = halved;
    image.info.width = uint16_t(width);
    image.info.height = uint16_t(height);
    image.info.rowBytes = rowBytes;
    image.info.xResolution = uint16_t(info.xResolution / 2);
    image.info.yResolution = uint16_t(info.yResolution / 2);
    return kMcDone;
}

// The templates are defined in this source file, so other files can link only to the forms
// instantiated here. A new step, or a changed signature, needs its line in this list.
#define MC_CUTOUT_STEPS(P)                                                                                              \
    template bool CalcMean<P>(const MC_IMAGE_INFO&, const uint8_t*, int64_t, int64_t, int64_t, int64_t, double&);    \
    template P GetPixelColor<P>(const MC_IMAGE_INFO&, const uint8_t*, int64_t, int64_t);                              \
    template int Rotate<P>(const MC_IMAGE_INFO&, const uint8_t*, const MC_PICTURE_INFO&, WorkSteps, int64_t, int64_t,  \
                           CutImage&);                                                                                \
    template void Snakes<P>(const MC_IMAGE_INFO&, const uint8_t*, Box&, const SnakesSearch&);                         \
    template int CheckWhiteFrame<P>(const MC_IMAGE_INFO&, const uint8_t*, const Box&, Offsets, Offsets, double,       \
                                    double);                                                                          \
    template Box TrimmedBox<P>(const CutImage&, int, const MC_PARAM&, WorkSteps);                                  \
    template int Trimming<P>(CutImage&, int, const MC_PARAM&, WorkSteps);                                             \
    template int Resampling<P>(CutImage&);

MC_CUTOUT_STEPS(Pixel8)
MC_CUTOUT_STEPS(Pixel24)

#undef MC_CUTOUT_STEPS

} // namespace caps::mc
