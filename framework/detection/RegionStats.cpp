/*
 * Measures brightness and colour over a rectangle of a 48-bit image. The statistics share one
 * path: ClipRegion cuts the rectangle to the image, ForEachPixel hands each remaining pixel to a
 * small function, and that function gathers sums or extremes. Clipping has to come first, because
 * the walk itself checks no bounds.
 */
#include "framework/detection/RegionStats.h"

#include <algorithm>
#include <cmath>

namespace caps {

// ForEachPixel steps six bytes a pixel and copies sizeof(Pixel48); padding in the type would make
// it read into the next pixel.
static_assert(sizeof(Pixel48) == 6, "a preview pixel is six bytes");

namespace {

// Calls visit(pixel) for every pixel of the clipped region, rows outside, columns inside.
template <class Visit> void ForEachPixel(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const Region& r, Visit visit)
{
    for (int y = r.y0; y < r.y1; ++y) {
        const unsigned char* row = data + size_t(y) * info->rowBytes;
        for (int x = r.x0; x < r.x1; ++x) {
            Pixel48 pixel;
            // The image is plain bytes with a row length of its own, so a pixel may lie at an
            // address unsuited to 16-bit access; copying it avoids that.
            __builtin_memcpy(&pixel, row + size_t(x) * 6, sizeof pixel);
            visit(pixel);
        }
    }
}

} // namespace

Region ClipRegion(const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    // Columns -5 to 10 on an image 8 wide become 0 to 8. A region that is reversed or wholly
    // outside is then folded to zero extent, so the loops over it do not run.
    Region r{std::max(x0, 0), std::max(y0, 0), std::min(x1, int(info->width)), std::min(y1, int(info->height))};
    if (r.Empty())
        r.x1 = r.x0, r.y1 = r.y0;
    return r;
}

// The weights add up to 10, so the result cannot exceed the largest sample: three samples of 65535
// give 655350 / 10 = 65535.
uint16_t CalcLuminance(const Pixel48* p) { return Luminance(p->red, p->green, p->blue); }

int CalcMax(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    int largest = 0;
    ForEachPixel(data, info, ClipRegion(info, x0, y0, x1, y1), [&](const Pixel48& p) {
        int l = CalcLuminance(&p);
        if (l > largest)
            largest = l;
    });
    return largest;
}

int CalcMin(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    int smallest = 65535;
    ForEachPixel(data, info, ClipRegion(info, x0, y0, x1, y1), [&](const Pixel48& p) {
        int l = CalcLuminance(&p);
        if (l < smallest)
            smallest = l;
    });
    return smallest;
}

double CalcMean(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    Region r = ClipRegion(info, x0, y0, x1, y1);
    // Without this an empty region would divide by a count of 0.
    if (r.Empty())
        return 0.0;
    double sum = 0.0;
    ForEachPixel(data, info, r, [&](const Pixel48& p) { sum += CalcLuminance(&p); });
    return sum / double(r.Count());
}

double CalcSigma(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    Region r = ClipRegion(info, x0, y0, x1, y1);
    if (r.Empty())
        return 0.0;
    // One pass is enough, as the variance is the mean of the squares less the square of the mean.
    // Luminances 10 and 20 give 500 / 2 - 15 * 15 = 25, a deviation of 5.
    double sum = 0.0;
    double squares = 0.0;
    ForEachPixel(data, info, r, [&](const Pixel48& p) {
        double l = CalcLuminance(&p);
        sum += l;
        squares += l * l;
    });
    double n = double(r.Count());
    double mean = sum / n;
    // Rounding can leave a flat region a hair below zero.
    return std::sqrt(std::max(squares / n - mean * mean, 0.0));
}

namespace {

// Channel by channel the sample that better() prefers to the one kept, from start.
template <class Better>
PixelStat ChannelExtremes(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const Region& r, uint16_t start, Better better)
{
    // An empty region leaves the starting value in all three channels.
    PixelStat s{start, start, start, 0};
    ForEachPixel(data, info, r, [&](const Pixel48& p) {
        if (better(p.red, s.red))
            s.red = p.red;
        if (better(p.green, s.green))
            s.green = p.green;
        if (better(p.blue, s.blue))
            s.blue = p.blue;
    });
    // The channels are chosen separately, so the triple need not be a pixel of the region. The
    // largest of (100, 0, 0) and (0, 0, 50) are (100, 0, 50), with luminance 350 / 10 = 35.
    s.luminance = Luminance(s);
    return s;
}

} // namespace

PixelStat CalcMaxRGB(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    return ChannelExtremes(data, info, ClipRegion(info, x0, y0, x1, y1), 0, [](uint16_t a, uint16_t b) { return a > b; });
}

PixelStat CalcMinRGB(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    return ChannelExtremes(data, info, ClipRegion(info, x0, y0, x1, y1), 65535, [](uint16_t a, uint16_t b) { return a < b; });
}

PixelStat CalcMeanRGB(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    Region r = ClipRegion(info, x0, y0, x1, y1);
    if (r.Empty())
        return PixelStat{0, 0, 0, 0};
    double red = 0.0, green = 0.0, blue = 0.0;
    ForEachPixel(data, info, r, [&](const Pixel48& p) {
        red += p.red;
        green += p.green;
        blue += p.blue;
    });
    double n = double(r.Count());
    // The luminance is taken from the already truncated means, so it can differ slightly from
    // CalcMean over the same region.
    PixelStat s{uint16_t(red / n), uint16_t(green / n), uint16_t(blue / n), 0};
    s.luminance = Luminance(s);
    return s;
}

PixelStat CalcMonochrome(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1)
{
    Region r = ClipRegion(info, x0, y0, x1, y1);
    if (r.Empty())
        return PixelStat{0, 0, 0, 0};
    double red = 0.0, green = 0.0, blue = 0.0;
    ForEachPixel(data, info, r, [&](const Pixel48& p) {
        // The grey is truncated to a whole number. A pixel (90, 100, 110) has grey 100 and adds
        // 10, 0 and 10; one with equal channels adds nothing.
        int grey = (int(p.red) + p.green + p.blue) / 3;
        red += std::abs(grey - int(p.red));
        green += std::abs(grey - int(p.green));
        blue += std::abs(grey - int(p.blue));
    });
    double n = double(r.Count());
    return PixelStat{uint16_t(red / n), uint16_t(green / n), uint16_t(blue / n), 0};
}

// A negative answer puts the first value in front, so 5 against 3 gives -1 and the larger value
// leads. Both pointers must address uint16_t elements.
int comp_g(const void* a, const void* b)
{
    uint16_t first = *static_cast<const uint16_t*>(a);
    uint16_t second = *static_cast<const uint16_t*>(b);
    return first > second ? -1 : first < second ? 1 : 0;
}

int comp_l(const void* a, const void* b)
{
    uint16_t first = *static_cast<const uint16_t*>(a);
    uint16_t second = *static_cast<const uint16_t*>(b);
    return first > second ? 1 : first < second ? -1 : 0;
}

} // namespace caps
