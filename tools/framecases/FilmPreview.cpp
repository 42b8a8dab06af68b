/*
 * Samples a simulated film scene into the packed 16-bit preview that the frame search reads, and
 * draws a search result back over such a preview as a picture. Scene dots and preview pixels share
 * one mapping, an origin at the film unit's corner and 16 dots a pixel, which sampling applies
 * forwards and the rectangle conversion backwards; changing it in one place alone would shift the
 * true frames against the picture.
 */
#include "tools/framecases/FilmPreview.h"

#include "testsupport/PngFile.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>

namespace framecases {

caps::Pixel48 FilmPreviewPixel(const sim::FilmScene& scene, int px, int py)
{
    double sum[3] = {0, 0, 0};
    for (int sy = 0; sy < 2; ++sy)
        for (int sx = 0; sx < 2; ++sx) {
            // The offsets 4 and 12 are the centres of the pixel's 8-dot quarters: pixel 0 samples
            // dots 9220 and 9228 across.
            const sim::Colour c = scene.visible(kUnitLeftDots + px * kDotsPerPreviewPixel + 4 + 8 * sx,
                                                kUnitTopDots + py * kDotsPerPreviewPixel + 4 + 8 * sy);
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += c.channel(ch);
        }
    // Clamping before scaling keeps light brighter than bare from passing 62000, so the value fits
    // 16 bits; a mean of 0.5 gives 31000.
    auto level = [&](int ch) { return uint16_t(std::lround(std::clamp(sum[ch] / 4, 0.0, 1.0) * kBareLightLevel)); };
    return caps::Pixel48{level(0), level(1), level(2)};
}

FilmPreview RenderFilmPreview(const sim::FilmScene& scene)
{
    FilmPreview p;
    p.info = caps::CAPS2_IMAGE_INFO{uint16_t(kUnitPreviewWidth), uint16_t(kUnitPreviewHeight), 200, 200,
                                    uint16_t(kUnitPreviewWidth * 6)};
    p.data.resize(size_t(p.info.rowBytes) * kUnitPreviewHeight);
    for (int py = 0; py < kUnitPreviewHeight; ++py)
        for (int px = 0; px < kUnitPreviewWidth; ++px) {
            const caps::Pixel48 pixel = FilmPreviewPixel(scene, px, py);
            std::memcpy(&p.data[size_t(py) * p.info.rowBytes + size_t(px) * 6], &pixel, 6);
        }
    return p;
}

// Nothing is clipped, so a frame reaching outside the unit gets coordinates outside the preview. A
// left side at dot 9296 becomes (9296 - 9216) / 16 = 5.
caps::CapsRect PreviewRectOf(const sim::DotRect& d)
{
    return {int32_t(std::lround((d.left - kUnitLeftDots) / kDotsPerPreviewPixel)),
            int32_t(std::lround((d.top - kUnitTopDots) / kDotsPerPreviewPixel)),
            int32_t(std::lround((d.right - kUnitLeftDots) / kDotsPerPreviewPixel)),
            int32_t(std::lround((d.bottom - kUnitTopDots) / kDotsPerPreviewPixel)),
            0, 0, 0, 0};
}

bool WriteFramesPng(const unsigned char* data, const caps::CAPS2_IMAGE_INFO& info, const caps::CAPS2_SEARCH_RESULT& result,
                    const std::string& path, const std::vector<caps::CapsRect>& truth, double gain)
{
    const int w = info.width, h = info.height;
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            caps::Pixel48 p;
            std::memcpy(&p, data + size_t(y) * info.rowBytes + size_t(x) * 6, 6);
            uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
            const uint16_t samples[3] = {p.red, p.green, p.blue};
            for (int c = 0; c < 3; ++c)
                q[c] = uint8_t(std::min(255.0, samples[c] * gain / 256));
        }
    // Points outside the picture are dropped here, so the marks and outlines below need no
    // clipping of their own.
    auto plot = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
        q[0] = r, q[1] = g, q[2] = b;
    };
    // The true frames: a blue corner mark of 8 pixels each way at every corner.
    for (const caps::CapsRect& t : truth) {
        // Each entry holds a corner pixel and the directions leading into the frame; right and
        // bottom are exclusive, hence the - 1.
        for (int k = 0; k < 8; ++k)
            for (auto [cx, cy, dx, dy] : {std::array{t.left, t.top, 1, 1}, std::array{t.right - 1, t.top, -1, 1},
                                          std::array{t.left, t.bottom - 1, 1, -1}, std::array{t.right - 1, t.bottom - 1, -1, -1}}) {
                plot(cx + dx * k, cy, 40, 120, 255);
                plot(cx, cy + dy * k, 40, 120, 255);
            }
    }
    // Outlines are drawn after the corner marks and cover them where the two coincide.
    for (int i = 0; i < result.count; ++i) {
        const caps::CAPS2_FRAME_INFO& f = result.frame[i];
        const bool negative = f.negPos == caps::kNegativeFilm;
        const uint8_t r = negative ? 0 : 255, g = negative ? 255 : 0;
        const int x0 = f.x, y0 = f.y, x1 = f.x + f.width - 1, y1 = f.y + f.height - 1;
        // The second line lies inside the first, so the outer edge stays the scan area's own.
        for (int t = 0; t < 2; ++t) { // two pixels wide
            for (int x = x0; x <= x1; ++x)
                plot(x, y0 + t, r, g, 0), plot(x, y1 - t, r, g, 0);
            for (int y = y0; y <= y1; ++y)
                plot(x0 + t, y, r, g, 0), plot(x1 - t, y, r, g, 0);
        }
    }
    return testsupport::WritePng(path, uint32_t(w), uint32_t(h), 3, rgb);
}

} // namespace framecases
