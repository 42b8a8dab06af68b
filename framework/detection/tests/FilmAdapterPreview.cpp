/*
 * Fills a preview pixel by pixel from a film scene, and passes a preview with its search result on
 * to framecases to be drawn as a PNG.
 */
#include "FilmAdapterPreview.h"

namespace caps::test {

TestPreview RenderFilmPreview(const sim::FilmScene& scene)
{
    TestPreview preview(kUnitPreviewWidth, kUnitPreviewHeight);
    for (int py = 0; py < kUnitPreviewHeight; ++py)
        for (int px = 0; px < kUnitPreviewWidth; ++px)
            preview.Set(px, py, framecases::FilmPreviewPixel(scene, px, py));
    return preview;
}

bool WriteFramesPng(const TestPreview& preview, const CAPS2_SEARCH_RESULT& result, const std::string& path)
{
    return framecases::WriteFramesPng(preview.data(), *preview.info(), result, path);
}

} // namespace caps::test
