#include "framework/detection/MultiPhotoPrepare.h"

#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/RegionStats.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace caps::mc {

namespace {

int LuminanceOf(const Pixel48& p) { return Luminance(p.red, p.green, p.blue); }

int SaturationOf(const Pixel48& p)
{
    return std::max({p.red, p.green, p.blue}) - std::min({p.red, p.green, p.blue});
}

// The mean of one step x step block of the source, per channel, through the table.
Pixel48 ReducedPixel(const uint8_t* data, int rowBytes, int bytesPerPixel, int x0, int y0, WorkSteps steps,
                     const uint16_t (&table)[256])
{
    uint32_t sum[3] = {0, 0, 0};
    for (int y = y0; y < y0 + steps.y; ++y) {
        const uint8_t* row = data + size_t(y) * size_t(rowBytes) + size_t(x0) * size_t(bytesPerPixel);
        for (int x = 0; x < steps.x; ++x, row += bytesPerPixel) {
            if (bytesPerPixel == 3) {
                sum[0] += row[0];
                sum[1] += row[1];
                sum[2] += row[2];
            } else {
                sum[0] += row[0];
            }
        }
    }
    const uint32_t area = uint32_t(steps.x) * uint32_t(steps.y);
    if (bytesPerPixel == 1) {
        const uint16_t grey = table[sum[0] / area];
        return Pixel48{grey, grey, grey};
    }
    return Pixel48{table[sum[0] / area], table[sum[1] / area], table[sum[2] / area]};
}

// Left ends of the rows below the top reach: a row whose first `edge` pixels hold one darker
// than bkth takes, from its left end to the first luminance step of defth or more (looking
// outwards from column len), the colour found just inside that step.
void CleanLeftBorder(WorkImage& work, const MC_PARAM& p)
{
    for (int y = p.ImagePreprocessing_len; y <= work.height - 2; ++y) {
        int darkest = 65536;
        for (int x = 0; x < p.ImagePreprocessing_edge; ++x)
            darkest = std::min(darkest, LuminanceOf(work.at(x, y)));
        if (darkest >= p.ImagePreprocessing_bkth)
            continue;
        int x = p.ImagePreprocessing_len;
        while (x >= 0 && std::abs(LuminanceOf(work.at(x, y)) - LuminanceOf(work.at(x + 1, y))) < p.ImagePreprocessing_defth)
            --x;
        for (; x >= 0; --x)
            work.at(x, y) = work.at(x + 1, y);
    }
}

// Top ends of the columns: as the left ends, but the walk up from row len goes on while the
// steps are large, and every column is looked at.
void CleanTopBorder(WorkImage& work, const MC_PARAM& p)
{
    for (int x = 0; x < work.width; ++x) {
        int darkest = 65536;
        for (int y = 0; y < p.ImagePreprocessing_edge; ++y)
            darkest = std::min(darkest, LuminanceOf(work.at(x, y)));
        if (darkest >= p.ImagePreprocessing_bkth)
            continue;
        int y = p.ImagePreprocessing_len;
        while (y >= 0 && std::abs(LuminanceOf(work.at(x, y + 1)) - LuminanceOf(work.at(x, y))) > p.ImagePreprocessing_defth)
            --y;
        for (; y >= 0; --y)
            work.at(x, y) = work.at(x, y + 1);
    }
}

// Sobel, luminance and saturation thresholds: 255 where the page is bright, flat and grey.
void Threshold(const StWorkBlock<int32_t>& lum, const StWorkBlock<int32_t>& sat, int w, int h, const MC_PARAM& p,
               Bilevel& out)
{
    auto L = [&](int x, int y) { return lum[size_t(y) * size_t(w) + size_t(x)]; };
    for (int y = 1; y <= h - 2; ++y) {
        for (int x = 1; x <= w - 2; ++x) {
            const int64_t gx = int64_t(L(x + 1, y - 1) - L(x - 1, y - 1)) + 2 * int64_t(L(x + 1, y) - L(x - 1, y)) +
                               int64_t(L(x + 1, y + 1) - L(x - 1, y + 1));
            const int64_t gy = int64_t(L(x - 1, y + 1)) + 2 * int64_t(L(x, y + 1)) + L(x + 1, y + 1) -
                               (int64_t(L(x - 1, y - 1)) + 2 * int64_t(L(x, y - 1)) + L(x + 1, y - 1));
            const bool background = L(x, y) > p.WhiteBlack_vth && std::llabs(gx) < p.WhiteBlack_eth &&
                                    std::llabs(gy) < p.WhiteBlack_eth && sat[size_t(y) * size_t(w) + size_t(x)] < p.WhiteBlack_sth;
            out.at(x, y) = background ? 255 : 0;
        }
    }
}

// Each inner byte becomes the majority of itself and its four neighbours, in place: the left
// and upper ones have voted already.
void CrossVote(Bilevel& b)
{
    for (int y = 1; y <= b.height - 2; ++y)
        for (int x = 1; x <= b.width - 2; ++x) {
            const int sum = b.at(x, y) + b.at(x - 1, y) + b.at(x, y - 1) + b.at(x + 1, y) + b.at(x, y + 1);
            b.at(x, y) = sum > 510 ? 255 : 0;
        }
}

// The margins: from the start reach outwards, photo bytes up to the end reach are skipped and
// the margin takes the byte found beyond them.
void FillMargins(Bilevel& b, int s, int e)
{
    const int w = b.width, h = b.height;
    for (int y = 0; y < h; ++y) {
        int x = s;
        while (x < e && b.at(x, y) == 0)
            ++x;
        for (; x >= 0; --x)
            b.at(x, y) = b.at(x + 1, y);
    }
    for (int y = 0; y < h; ++y) {
        int x = w - s - 1;
        while (x > w - e - 1 && b.at(x, y) == 0)
            --x;
        for (; x <= w - 1; ++x)
            b.at(x, y) = b.at(x - 1, y);
    }
    for (int x = 0; x < w; ++x) {
        int y = s;
        while (y < e && b.at(x, y) == 0)
            ++y;
        for (; y >= 0; --y)
            b.at(x, y) = b.at(x, y + 1);
    }
    for (int x = 0; x < w; ++x) {
        int y = h - s - 1;
        while (y > h - e - 1 && b.at(x, y) == 0)
            --y;
        for (; y <= h - 1; ++y)
            b.at(x, y) = b.at(x, y - 1);
    }
}

} // namespace

void FillExpansionTable(uint16_t (&table)[256])
{
    for (int i = 0; i < 256; ++i) {
        const double value = 65535.0 * std::pow(i / 255.0, 1.8);
        table[i] = uint16_t(std::clamp(value, 0.0, 65535.0));
    }
}

void CleanDarkBorders(WorkImage& work, const MC_PARAM& p)
{
    CleanLeftBorder(work, p);
    CleanTopBorder(work, p);
}

int ImagePreprocessing(const MC_IMAGE_INFO& info, const void* data, const MC_PARAM& p, WorkImage& work)
{
    if (info.bitsPerPixel != 8 && info.bitsPerPixel != 24) {
        KeepRefusal("the image has neither 8 nor 24 bits a pixel");
        return kMcFailed;
    }
    const int bytesPerPixel = info.bitsPerPixel / 8;
    WorkSteps steps;
    if (!data || !CheckImageRecord(info, bytesPerPixel) || !GetWorkSteps(info, p, steps))
        return kMcFailed;
    const int w = info.width / steps.x, h = info.height / steps.y;
    if (w == 0 || h == 0) {
        KeepRefusal("the image is smaller than one work pixel");
        return kMcFailed;
    }
    if (!CheckWorkSettings(p, w, h))
        return kMcFailed;
    work.width = w;
    work.height = h;
    work.pixels = StWorkBlock<Pixel48>(uint64_t(w) * uint64_t(h));
    if (!work.pixels) {
        KeepRefusal("no memory for the work image");
        return kMcFailed;
    }
    uint16_t table[256];
    FillExpansionTable(table);
    const auto* source = static_cast<const uint8_t*>(data);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            work.at(x, y) = ReducedPixel(source, info.rowBytes, bytesPerPixel, x * steps.x, y * steps.y, steps, table);
    CleanDarkBorders(work, p);
    return kMcDone;
}

int WhiteBlack4Book(const WorkImage& work, const MC_PARAM& p, Bilevel& out)
{
    const int w = work.width, h = work.height;
    if (!CheckWorkSettings(p, w, h))
        return kMcFailed;
    const uint64_t count = uint64_t(w) * uint64_t(h);
    StWorkBlock<int32_t> lum(count), sat(count);
    out.width = w;
    out.height = h;
    out.bytes = StWorkBlock<uint8_t>(count);
    if (!lum || !sat || !out.bytes) {
        KeepRefusal("no memory for the binarisation");
        return kMcFailed;
    }
    for (uint64_t i = 0; i < count; ++i) {
        lum[i] = LuminanceOf(work.pixels[i]);
        sat[i] = SaturationOf(work.pixels[i]);
    }
    Threshold(lum, sat, w, h, p, out);
    CrossVote(out);
    FillMargins(out, p.WhiteBlack_start_edge, p.WhiteBlack_end_edge);
    return kMcDone;
}

} // namespace caps::mc
