// Film previews of the virtual film adapter's holders, as the frame detection sees them: the
// film-unit scan frame (9216, 3264 to 17776, 33504 at 3200 dpi) at 200 dpi, 535 x 1890, 48-bit,
// bare light at 62000; and pictures of a preview with the frames found drawn on it.
#pragma once

#include "framework/detection/FrameSearch.h"
#include "sim/FilmScene.h"

#include "TestPreview.h"

#include <string>

namespace caps::test {

inline constexpr int kUnitLeftDots = 9216, kUnitTopDots = 3264;
inline constexpr int kUnitPreviewWidth = 535, kUnitPreviewHeight = 1890;
inline constexpr int kDotsPerPreviewPixel = 16; // 3200 / 200 dpi
inline constexpr double kBareLightLevel = 62000;

// Each pixel the mean of 2 x 2 samples of the scene's visible light over its 16 x 16 dots.
TestPreview RenderFilmPreview(const sim::FilmScene& scene);

// A rectangle of dots on the film area as preview pixels (right and bottom exclusive).
CapsRect PreviewRectOf(const sim::DotRect& dots);

// The preview as an 8-bit PNG (the high byte of each sample) with each frame's scan area outlined
// in red (green for a negative frame), into `path`; false when it cannot be written.
bool WriteFramesPng(const TestPreview& preview, const CAPS2_SEARCH_RESULT& result, const std::string& path);

} // namespace caps::test
