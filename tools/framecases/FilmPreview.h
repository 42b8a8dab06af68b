// Film previews of the virtual film adapter as the frame detection sees them: the film-unit scan
// frame (9216, 3264 to 17776, 33504 at 3200 dpi) at 200 dpi, 535 x 1890, 48-bit, bare light at
// 62000; and pictures of a preview with the frames found drawn on it.
#pragma once

#include "framework/detection/FrameSearch.h"
#include "sim/FilmScene.h"

#include <string>
#include <vector>

namespace framecases {

inline constexpr int kUnitLeftDots = 9216, kUnitTopDots = 3264;
inline constexpr int kUnitPreviewWidth = 535, kUnitPreviewHeight = 1890;
inline constexpr int kDotsPerPreviewPixel = 16; // 3200 / 200 dpi
inline constexpr double kBareLightLevel = 62000;
inline constexpr double kPreviewPixelsPerMm = 200 / 25.4;

// Preview pixel (px, py): the mean of 2 x 2 samples of the scene's visible light over its
// 16 x 16 dots.
caps::Pixel48 FilmPreviewPixel(const sim::FilmScene& scene, int px, int py);

// The whole preview, rows packed (six bytes a pixel), with the record that describes it.
struct FilmPreview {
    caps::CAPS2_IMAGE_INFO info{};
    std::vector<unsigned char> data;
};
FilmPreview RenderFilmPreview(const sim::FilmScene& scene);

// A rectangle of dots on the film area as preview pixels (right and bottom exclusive).
caps::CapsRect PreviewRectOf(const sim::DotRect& dots);

// The preview as an 8-bit PNG (the high byte of each sample, brightened by `gain` so that dark
// film shows) with each frame's scan area outlined in red (green for a negative frame), and the
// true frames, when given, marked at their corners in blue; false when it cannot be written.
bool WriteFramesPng(const unsigned char* data, const caps::CAPS2_IMAGE_INFO& info, const caps::CAPS2_SEARCH_RESULT& result,
                    const std::string& path, const std::vector<caps::CapsRect>& truth = {}, double gain = 1);

} // namespace framecases
