/*
 * Paints film strips of known geometry into a preview. PictureRect gives the rectangles that are
 * drawn and can also serve as the expected positions, which keeps the two in step. DrawHolder
 * fills the whole preview, so it has to come before DrawStrip, which lays down the base, then the
 * pictures with softened edges, then the lamp's falloff. Noise depends only on position and seed,
 * so a drawing repeats exactly.
 */
#include "SyntheticFilm.h"

#include <algorithm>
#include <cmath>

namespace caps::test {

namespace {

// Shifts and wrapping unsigned multiplications spread small differences in the input, such as
// between neighbouring pixels, over all bits.
uint32_t Hash(uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// A repeatable noise for a pixel: the sum of three even draws, so mostly within +-100 and
// rarely out to +-225, as a sensor's noise is.
int Noise(int x, int y, unsigned seed)
{
    uint32_t h = Hash(uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ seed * 83492791u);
    int sum = 0;
    for (int i = 0; i < 3; ++i, h = Hash(h + 0x9e3779b9u))
        sum += int(h % 151) - 75;
    return sum;
}

// Cuts off fractions and keeps 1 as the floor, so it never returns 0.
uint16_t Clamp16(double v) { return uint16_t(std::clamp(v, 1.0, 65535.0)); }

// One draw is added to all three channels, so a grey pixel stays grey.
Pixel48 Noisy(Pixel48 p, int x, int y, unsigned seed)
{
    int n = Noise(x, y, seed);
    return Pixel48{Clamp16(p.red + n), Clamp16(p.green + n), Clamp16(p.blue + n)};
}

bool Contains(const std::vector<int>& list, int v) { return std::find(list.begin(), list.end(), v) != list.end(); }

} // namespace

CapsRect MakeRect(int left, int top, int right, int bottom)
{
    CapsRect r{};
    r.left = left, r.top = top, r.right = right, r.bottom = bottom;
    return r;
}

StripLayout Strip35(int left, int firstFrame, int frames)
{
    StripLayout s;
    s.left = left;
    s.right = left + 208;
    s.margin = 10;
    s.firstFrame = firstFrame;
    s.frames = frames;
    s.top = firstFrame - 8;
    // The last frame has no gap below it, hence one gap is taken off; 8 rows of base remain above
    // the first picture and below the last.
    s.bottom = firstFrame + frames * (s.frameLength + s.gap) - s.gap + 8;
    return s;
}

void DrawHolder(TestPreview& preview, uint16_t grey)
{
    for (int y = 0; y < preview.height(); ++y)
        for (int x = 0; x < preview.width(); ++x)
            preview.Set(x, y, Noisy(Pixel48{grey, grey, grey}, x, y, 7));
}

void DrawPicture(TestPreview& preview, const CapsRect& r, bool negative, unsigned seed)
{
    for (int y = std::max(r.top, 0); y < std::min(r.bottom, preview.height()); ++y) {
        for (int x = std::max(r.left, 0); x < std::min(r.right, preview.width()); ++x) {
            // Runs from -1 to 1; the seed shifts its phase, so pictures with different seeds
            // differ.
            const double wave = std::sin(x / 7.0 + seed) * std::cos((y - r.top) / 11.0);
            if (negative) {
                const double density = 0.46 + 0.34 * wave; // 12 % to 80 % of the base
                preview.Set(x, y, Noisy(Pixel48{Clamp16(kNegativeBase.red * density), Clamp16(kNegativeBase.green * density),
                                                Clamp16(kNegativeBase.blue * density)},
                                        x, y, seed));
            } else {
                // Green spans 5000 to 55000 and red reaches 57750, so the noise stays clear of the
                // 16-bit limit.
                const double v = 30000 + 25000 * wave;
                preview.Set(x, y, Noisy(Pixel48{Clamp16(v * 1.05), Clamp16(v), Clamp16(v * 0.9)}, x, y, seed));
            }
        }
    }
}

CapsRect PictureRect(const StripLayout& s, int i)
{
    // With firstFrame 160, frameLength 441 and gap 48, picture 1 starts at row 160 + 489 = 649 and
    // ends before row 1090.
    const int top = s.firstFrame + i * (s.frameLength + s.gap);
    return MakeRect(s.left + s.margin, top, s.right - s.margin, top + s.frameLength);
}

CapsRect StripArea(const StripLayout& s) { return MakeRect(s.left, s.top, s.right, s.bottom); }

void DrawStrip(TestPreview& preview, const StripLayout& s, bool negative, unsigned seed)
{
    const Pixel48 base = negative ? kNegativeBase : kUnexposedSlide;
    for (int y = std::max(s.top, 0); y < std::min(s.bottom, preview.height()); ++y)
        for (int x = std::max(s.left, 0); x < std::min(s.right, preview.width()); ++x)
            preview.Set(x, y, Noisy(base, x, y, seed + 11));
    for (int i = 0; i < s.frames; ++i) {
        if (Contains(s.blank, i))
            continue;
        CapsRect r = PictureRect(s, i);
        // The extended bottom is exactly the next picture's top, so the two meet without
        // overlapping.
        if (Contains(s.joined, i))
            r.bottom += s.gap; // the picture runs over the gap below it
        DrawPicture(preview, r, negative, seed + unsigned(i));
        // The lens softens each edge over a row or column: half picture, half base.
        auto soften = [&](int x, int y) {
            if (x < 0 || y < 0 || x >= preview.width() || y >= preview.height())
                return;
            const Pixel48 p = preview.Get(x, y);
            preview.Set(x, y, Pixel48{uint16_t((p.red + base.red) / 2), uint16_t((p.green + base.green) / 2),
                                      uint16_t((p.blue + base.blue) / 2)});
        };
        for (int x = r.left; x < r.right; ++x)
            soften(x, r.top), soften(x, r.bottom - 1);
        // Leaves out the first and last rows: the loop above has softened the corners, and a
        // second pass would blend them again.
        for (int y = r.top + 1; y < r.bottom - 1; ++y)
            soften(r.left, y), soften(r.right - 1, y);
    }
    // The lamp is brightest in the middle of the unit and falls off by 3 % towards its ends.
    const double middle = preview.height() / 2.0;
    // Comes last so that base, pictures and softened edges dim alike; the holder beside the strip
    // keeps its grey. In a preview of 1890 rows the factor is 1 at row 945 and 0.97 at row 0.
    for (int y = std::max(s.top, 0); y < std::min(s.bottom, preview.height()); ++y) {
        const double f = 1.0 - 0.03 * std::abs(y - middle) / middle;
        for (int x = std::max(s.left, 0); x < std::min(s.right, preview.width()); ++x) {
            const Pixel48 p = preview.Get(x, y);
            preview.Set(x, y, Pixel48{Clamp16(p.red * f), Clamp16(p.green * f), Clamp16(p.blue * f)});
        }
    }
}

} // namespace caps::test
