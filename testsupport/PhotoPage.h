// Synthetic pages for the multi-photo and multi-scan tests: prints of different sizes, tilts and
// content lying on paper or the lid (white, or a darker grey), rendered as a scanner would see
// them (anti-aliased edges, the paper's grain), with the true corners of every print; marks on a
// print let a test find it again, upright or not, in a cut-out. Also the pictures the tests
// write for people to look at.
#pragma once

#include "framework/detection/MultiPhotoTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace caps::test {

enum class PhotoContent {
    landscape, // sky, hills and a sun
    portrait,  // a face on a brown background
    stripes,   // bold coloured diagonal stripes
    dark,      // a night scene, nearly black
    bordered,  // a landscape inside a white border 0.2 inch wide
    greyscale, // a black-and-white print of soft grey shapes
    highKey,   // a bright, pale beach scene, nearly white all over
    sunset,    // an orange evening sky (grey 180 to 220) over a dark sea (40 to 65), a red sun
};

struct PhotoSpec {
    double centreX, centreY; // inches from the page's top left
    double width, height;    // inches, as the print stands upright
    double angle;            // degrees, clockwise on the page
    PhotoContent content;
    double border = 0;       // inches of white border around the picture
    bool marks = false;      // registration marks on the picture (MarkCentres)
};

// The registration marks: a black dot of kMarkDot inches across in a white disc of kMarkRing,
// at these points of the picture (inside any border), across and down from 0 to 1.
inline constexpr double kMarkDot = 0.1;
inline constexpr double kMarkRing = 0.26;
inline constexpr double kMarkPoints[4][2] = {{0.2, 0.2}, {0.8, 0.2}, {0.8, 0.8}, {0.2, 0.8}};

struct PagePoint {
    double x, y;
};

struct PhotoPage {
    int width = 0, height = 0, dpi = 0;
    std::vector<uint8_t> rgb; // 3 bytes a pixel, no padding
    // Per print, in page pixels: its top-left, top-right, bottom-right and bottom-left corners as
    // printed (clockwise on the page).
    std::vector<std::array<PagePoint, 4>> corners;

    MC_IMAGE_INFO Info() const;
    // The page as 8-bit grey (the detector's luminance of each pixel).
    std::vector<uint8_t> Grey() const;
};

PhotoPage RenderPage(double widthInches, double heightInches, int dpi, const std::vector<PhotoSpec>& photos,
                     uint8_t paper = 238);

// The print's colour at (u, v), its own coordinates from 0 to 1 across and down.
std::array<uint8_t, 3> PhotoColour(PhotoContent content, double u, double v, double widthInches, double heightInches);
// The same with the print's own border and marks.
std::array<uint8_t, 3> PrintColour(const PhotoSpec& print, double u, double v);

// The outline of a found photo (corners in work pixels, each scale page pixels) drawn onto a
// page's pixels, three pixels wide.
void DrawOutline(PhotoPage& page, const MC_PICTURE_INFO& picture, double scale, std::array<uint8_t, 3> colour);

// The largest distance, in work pixels, between the corners found and the print's corners (page
// pixels, each scale to a work pixel), over the best turn of the found corners against the
// print's; the print's corners are clockwise, as the found ones are.
double CornerError(const MC_PICTURE_INFO& found, const std::array<PagePoint, 4>& print, double scale);

// An image file for people to look at (1 or 3 channels, 8 bits). False when it cannot be written.
bool WritePicture(const std::string& path, int width, int height, int channels, const uint8_t* data, int rowBytes);

// The folder the tests write their pictures to (build/multiphoto under ctest), made when missing.
std::string PictureFolder();

} // namespace caps::test
