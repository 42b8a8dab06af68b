#include "FilmAdapterPreview.h"

#include "testsupport/PngFile.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace caps::test {

TestPreview RenderFilmPreview(const sim::FilmScene& scene)
{
    TestPreview preview(kUnitPreviewWidth, kUnitPreviewHeight);
    for (int py = 0; py < kUnitPreviewHeight; ++py)
        for (int px = 0; px < kUnitPreviewWidth; ++px) {
            double sum[3] = {0, 0, 0};
            for (int sy = 0; sy < 2; ++sy)
                for (int sx = 0; sx < 2; ++sx) {
                    const sim::Colour c = scene.visible(kUnitLeftDots + px * kDotsPerPreviewPixel + 4 + 8 * sx,
                                                        kUnitTopDots + py * kDotsPerPreviewPixel + 4 + 8 * sy);
                    for (int ch = 0; ch < 3; ++ch)
                        sum[ch] += c.channel(ch);
                }
            auto level = [&](int ch) { return uint16_t(std::lround(std::clamp(sum[ch] / 4, 0.0, 1.0) * kBareLightLevel)); };
            preview.Set(px, py, Pixel48{level(0), level(1), level(2)});
        }
    return preview;
}

CapsRect PreviewRectOf(const sim::DotRect& d)
{
    return {int32_t(std::lround((d.left - kUnitLeftDots) / kDotsPerPreviewPixel)),
            int32_t(std::lround((d.top - kUnitTopDots) / kDotsPerPreviewPixel)),
            int32_t(std::lround((d.right - kUnitLeftDots) / kDotsPerPreviewPixel)),
            int32_t(std::lround((d.bottom - kUnitTopDots) / kDotsPerPreviewPixel)),
            0, 0, 0, 0};
}

bool WriteFramesPng(const TestPreview& preview, const CAPS2_SEARCH_RESULT& result, const std::string& path)
{
    const int w = preview.width(), h = preview.height();
    std::vector<uint8_t> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Pixel48 p = preview.Get(x, y);
            uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
            q[0] = uint8_t(p.red >> 8), q[1] = uint8_t(p.green >> 8), q[2] = uint8_t(p.blue >> 8);
        }
    auto plot = [&](int x, int y, bool negative) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        uint8_t* q = &rgb[(size_t(y) * w + x) * 3];
        q[0] = negative ? 0 : 255, q[1] = negative ? 255 : 0, q[2] = 0;
    };
    for (int i = 0; i < result.count; ++i) {
        const CAPS2_FRAME_INFO& f = result.frame[i];
        const bool negative = f.negPos == kNegativeFilm;
        const int x0 = f.x, y0 = f.y, x1 = f.x + f.width - 1, y1 = f.y + f.height - 1;
        for (int t = 0; t < 2; ++t) { // two pixels wide
            for (int x = x0; x <= x1; ++x)
                plot(x, y0 + t, negative), plot(x, y1 - t, negative);
            for (int y = y0; y <= y1; ++y)
                plot(x0 + t, y, negative), plot(x1 - t, y, negative);
        }
    }
    return testsupport::WritePng(path, uint32_t(w), uint32_t(h), 3, rgb);
}

} // namespace caps::test
