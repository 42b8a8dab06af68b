// Film previews of the virtual film adapter's holders, as the frame detection sees them (made
// by tools/framecases/FilmPreview.h: the film unit at 200 dpi, 535 x 1890, 48-bit, bare light at
// 62000), in a test's preview buffer; and pictures of a preview with the frames found drawn on it.
#pragma once

#include "framework/detection/FrameSearch.h"
#include "sim/FilmScene.h"
#include "tools/framecases/FilmPreview.h"

#include "TestPreview.h"

#include <string>

namespace caps::test {

using framecases::kBareLightLevel;
using framecases::kDotsPerPreviewPixel;
using framecases::kUnitLeftDots;
using framecases::kUnitPreviewHeight;
using framecases::kUnitPreviewWidth;
using framecases::kUnitTopDots;
using framecases::PreviewRectOf;

TestPreview RenderFilmPreview(const sim::FilmScene& scene);

// The preview as an 8-bit PNG (the high byte of each sample) with each frame's scan area outlined
// in red (green for a negative frame), into `path`; false when it cannot be written.
bool WriteFramesPng(const TestPreview& preview, const CAPS2_SEARCH_RESULT& result, const std::string& path);

} // namespace caps::test
