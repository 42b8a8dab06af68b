/*
 * Builds the 8-bit RGB work picture and reduces its green bytes to a content mark. The marking
 * first takes luminance and saturation into planes of their own, because it overwrites the green
 * bytes they are computed from. A majority vote then smooths the marks, and the frame is set last.
 */
#include "framework/detection/BlockWorkPicture.h"

#include "framework/detection/StWorkBlock.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace blocksel {

namespace {

uint8_t HighByte(const uint8_t* sample)
{
    uint16_t v;
    std::memcpy(&v, sample, sizeof v);
    return uint8_t(v >> 8);
}

} // namespace

void MakePix24(const SBlockSource& source, const SWorkPicture& work)
{
    const uint8_t* in = static_cast<const uint8_t*>(source.data);
    const size_t pixels = size_t(source.width) * size_t(source.height);
    if (source.colorMode == kColorModeBlackWhite) {
        // Rows are padded to whole bytes: a width of 10 takes 2 bytes. The sample size plays no
        // part in this mode.
        const size_t rowBytes = (size_t(source.width) + 7) / 8;
        for (int32_t y = 0; y < source.height; ++y)
            for (int32_t x = 0; x < source.width; ++x) {
                bool black = in[size_t(y) * rowBytes + size_t(x) / 8] & (0x80 >> (x % 8));
                std::memset(work.pixels + (size_t(y) * size_t(source.width) + size_t(x)) * 3, black ? 0 : 255, 3);
            }
        return;
    }
    const size_t samples = IsColorMode(source.colorMode) ? 3 : 1;
    const size_t bytes = source.bytesPerSample;
    uint8_t* out = work.pixels;
    for (size_t i = 0; i < pixels; ++i, out += 3) {
        const uint8_t* pixel = in + i * samples * bytes;
        for (size_t c = 0; c < 3; ++c) {
            // Grey has one sample, so all three output bytes read the same one.
            const uint8_t* sample = pixel + (samples == 3 ? c : 0) * bytes;
            out[c] = bytes == 2 ? HighByte(sample) : *sample;
        }
    }
}

OSErr WhiteBlack(const SWorkPicture& work, int32_t edge, int32_t saturation, int32_t luminance, bool darkBacking)
{
    const int32_t w = work.width, h = work.height;
    const size_t pixels = size_t(w) * size_t(h);
    StWorkBlock<uint8_t> lumBlock(pixels), satBlock(pixels);
    if (!lumBlock || !satBlock)
        return WorkBlockShortage();
    uint8_t* lum = lumBlock.get();
    uint8_t* sat = satBlock.get();
    for (size_t i = 0; i < pixels; ++i) {
        const uint8_t* px = work.pixels + i * 3;
        // The weights add up to 10, so white stays 255 and the result fits a byte.
        lum[i] = uint8_t((3 * px[0] + 6 * px[1] + px[2]) / 10);
        sat[i] = uint8_t(std::max({px[0], px[1], px[2]}) - std::min({px[0], px[1], px[2]}));
    }
    // The outermost lines are left out, as the comparison and the vote read neighbours; they keep
    // their copied green bytes until the end.
    for (int32_t y = 1; y <= h - 2; ++y)
        for (int32_t x = 1; x <= w - 2; ++x) {
            size_t i = size_t(y) * size_t(w) + size_t(x);
            // With a luminance of 200, bright means above 200 and, on dark backing, below 55.
            const bool backingLevel = darkBacking ? lum[i] < 255 - luminance : lum[i] > luminance;
            // Comparing diagonally catches horizontal and vertical edges with a single difference.
            bool background = backingLevel && std::abs(lum[i] - lum[i - size_t(w) - 1]) < edge &&
                              sat[i] < saturation;
            work.Green(x, y) = background ? 255 : 0;
        }
    // In place: the left and upper neighbours have had their vote already.
    for (int32_t y = 1; y <= h - 2; ++y)
        for (int32_t x = 1; x <= w - 2; ++x) {
            int sum = work.Green(x, y) + work.Green(x - 1, y) + work.Green(x, y - 1) + work.Green(x + 1, y) +
                      work.Green(x, y + 1);
            // Among marks of 0 and 255, background needs three of the five: two add up to exactly
            // 510 and lose.
            work.Green(x, y) = sum > 510 ? 255 : 0;
        }
    // The frame becomes one connected content area, so whatever touches a side hangs together with
    // it when Labeling runs.
    for (int32_t x = 0; x < w; ++x)
        work.Green(x, 0) = work.Green(x, h - 1) = 0;
    for (int32_t y = 0; y < h; ++y)
        work.Green(0, y) = work.Green(w - 1, y) = 0;
    return noErr;
}

} // namespace blocksel
