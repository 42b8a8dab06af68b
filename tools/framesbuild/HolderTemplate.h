// Holder templates of the frame-detection parameter file: the reduced preview (one pixel per
// 16 x 16 block) marked 0 where the holder covers the film unit, 255 where light may pass,
// written as run lengths (one byte each, runs alternating 0 and 255, the first of 0).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace framesbuild {

inline constexpr int kBlock = 16;
inline constexpr size_t kMaxRunBytes = 4096;

// A window of the holder in preview pixels (right and bottom exclusive).
struct Window {
    int left, top, right, bottom;
};

// The mask of the reduced preview of a width x height preview: 0 for every block that lies
// more than margin pixels from every window, 255 for the others.
std::vector<uint8_t> HolderMask(int width, int height, int margin, const std::vector<Window>& windows);

// The run lengths of a mask. A run byte covers at least one pixel, so a run longer than 255
// is split by one pixel of the other value; that is allowed only inside covered runs (the
// pixel is then not measured). False, with error set, when the mask starts open, an open run
// is longer than 255 or the runs take more than kMaxRunBytes bytes.
bool EncodeRuns(const std::vector<uint8_t>& mask, std::vector<uint8_t>& runs, std::string& error);

// The mask as the holder recognition decodes it: pixels in raster order, 0 for an even run and
// 255 for an odd one, a run byte of 0 still covering one pixel, never past the runs given
// (what is left after them reads as runs of one pixel, as the zero bytes of the map do).
std::vector<uint8_t> DecodeRuns(const std::vector<uint8_t>& runs, size_t pixels);

} // namespace framesbuild
