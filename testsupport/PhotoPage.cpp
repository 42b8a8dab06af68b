/*
 * Paints made-up scanned pages in memory and holds helpers for measuring and viewing what a
 * detector finds on them. RenderPage fills the buffer with grainy paper, then DrawPrint lays the
 * prints on it in list order, so a later print covers an earlier one, and records their true
 * corners in the page. Colours are asked for by position as a fraction of the print: PrintColour
 * deals with border and marks, then hands the rest to PhotoColour, which picks a scene. A
 * PhotoSpec is in inches; the page's dpi turns it into pixels. CornerError measures found corners
 * against recorded ones.
 */
#include "testsupport/PhotoPage.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>

namespace caps::test {

namespace {

// Two by two samples a pixel: edges come out anti-aliased as on a scan.
constexpr int kSamples = 2;

// The grain is a hash of the position, not a random draw, so the same page comes out alike on
// every run. The unsigned products may wrap around, which is well defined.
uint8_t Grain(int x, int y)
{
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return uint8_t((h >> 24) % 5); // 0 to 4 levels
}

// t is clamped, so a value outside 0 to 1 gives one of the end colours. The differences are taken
// as int and may be negative: 200 to 190 at 0.5 gives 195.
std::array<uint8_t, 3> Mix(std::array<uint8_t, 3> a, std::array<uint8_t, 3> b, double t)
{
    std::array<uint8_t, 3> out;
    for (int c = 0; c < 3; ++c)
        out[c] = uint8_t(std::lround(a[c] + (b[c] - a[c]) * std::clamp(t, 0.0, 1.0)));
    return out;
}

std::array<uint8_t, 3> Landscape(double u, double v)
{
    const double dx = u - 0.75, dy = v - 0.22;
    if (dx * dx + dy * dy < 0.08 * 0.08)
        return {250, 215, 60};
    // The horizon waves between 0.47 and 0.63, so neither division below can meet a zero, and the
    // sun (v from 0.14 to 0.30) stays clear of it.
    const double horizon = 0.55 + 0.08 * std::sin(6.0 * u);
    if (v < horizon)
        return Mix({70, 110, 200}, {160, 190, 235}, v / horizon);
    return Mix({60, 140, 50}, {30, 80, 30}, (v - horizon) / (1 - horizon));
}

std::array<uint8_t, 3> Portrait(double u, double v)
{
    const double fx = (u - 0.5) / 0.22, fy = (v - 0.42) / 0.28;
    // An ellipse around (0.5, 0.42). Its top part, above v = 0.42 - 0.6 * 0.28 = 0.252, takes the
    // dark brown.
    if (fx * fx + fy * fy < 1)
        return fy < -0.6 ? std::array<uint8_t, 3>{60, 40, 25} : std::array<uint8_t, 3>{225, 175, 145};
    if (v > 0.78)
        return {40, 60, 140};
    return {125, 85, 55};
}

std::array<uint8_t, 3> Stripes(double u, double v)
{
    static const std::array<uint8_t, 3> colours[] = {{200, 30, 40}, {235, 220, 180}, {30, 60, 170}, {240, 200, 30}};
    // u + v runs from 0 to below 2, which gives bands 0 to 15. The double remainder below keeps
    // the index within 0 to 3 even for a negative band: -1 gives 3.
    const int band = int(std::floor((u + v) * 8));
    return colours[((band % 4) + 4) % 4];
}

std::array<uint8_t, 3> Dark(double u, double v)
{
    // A few lit windows in the night.
    const int cx = int(u * 12), cy = int(v * 9);
    // The print is a grid of 12 by 9 cells, and a lit cell fills just its upper left part. Column
    // 1, row 5 is lit: 1 * 7 + 5 * 3 = 22, a multiple of 11.
    const bool lit = (cx * 7 + cy * 3) % 11 == 0 && std::fmod(u * 12, 1) < 0.5 && std::fmod(v * 9, 1) < 0.4;
    if (lit && v > 0.5)
        return {190, 160, 80};
    return Mix({12, 12, 28}, {28, 24, 40}, v);
}

std::array<uint8_t, 3> Greyscale(double u, double v)
{
    const double dx = u - 0.35, dy = v - 0.5;
    // The disc comes out at levels 80 to 99 and the ground around it at 110 or more, so the disc's
    // edge shows all the way round.
    const uint8_t level = dx * dx + dy * dy < 0.06 ? uint8_t(70 + 40 * v) : uint8_t(110 + 90 * u);
    return {level, level, level};
}

std::array<uint8_t, 3> HighKey(double u, double v)
{
    // Pale sky over pale sand, a faint sun: every level above 195.
    const double dx = u - 0.3, dy = v - 0.25;
    if (dx * dx + dy * dy < 0.07 * 0.07)
        return {252, 246, 214};
    if (v < 0.6)
        return Mix({208, 226, 246}, {236, 242, 250}, v / 0.6);
    return Mix({246, 236, 212}, {232, 218, 190}, (v - 0.6) / 0.4);
}

std::array<uint8_t, 3> Sunset(double u, double v)
{
    // An orange sky (grey levels 180 to 220) over a dark sea (40 to 65), a low red sun.
    const double dx = u - 0.62, dy = v - 0.5;
    // The sun spans v from 0.44 to 0.56, across the waterline at 0.52, so it has to be tested
    // before sky and sea.
    if (dx * dx + dy * dy < 0.06 * 0.06)
        return {235, 70, 40};
    if (v < 0.52)
        return Mix({245, 170, 80}, {252, 215, 130}, v / 0.52);
    return Mix({40, 70, 120}, {20, 40, 90}, (v - 0.52) / 0.48);
}

// Corners of a print in page pixels: its upright corners turned about its centre.
std::array<PagePoint, 4> Corners(const PhotoSpec& p, int dpi)
{
    // With y growing downwards this rotation turns clockwise: at 90 degrees the print's top-left
    // corner lands at the top right. The corners keep the order of the upright print, whatever the
    // angle.
    const double a = p.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    const double hw = p.width / 2, hh = p.height / 2;
    const double local[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
    std::array<PagePoint, 4> out;
    for (int k = 0; k < 4; ++k)
        out[k] = PagePoint{(p.centreX + local[k][0] * c - local[k][1] * s) * dpi,
                           (p.centreY + local[k][0] * s + local[k][1] * c) * dpi};
    return out;
}

void DrawPrint(PhotoPage& page, const PhotoSpec& p)
{
    const std::array<PagePoint, 4> corners = Corners(p, page.dpi);
    double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const PagePoint& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    const double a = p.angle * std::numbers::pi / 180, c = std::cos(a), s = std::sin(a);
    // The box around the corners, a pixel wider for the partly covered edge, is cut to the page so
    // that a print may hang over its side. The recorded corners are not cut.
    const int left = std::max(0, int(x0) - 1), right = std::min(page.width - 1, int(x1) + 1);
    const int top = std::max(0, int(y0) - 1), bottom = std::min(page.height - 1, int(y1) + 1);
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            uint8_t* pixel = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
            int sum[3] = {0, 0, 0}, inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // The sample in the print's own inches, turned back upright.
                    const double px = (x + (sx + 0.5) / kSamples) / page.dpi - p.centreX;
                    const double py = (y + (sy + 0.5) / kSamples) / page.dpi - p.centreY;
                    // The opposite rotation to the one in Corners: looking up the print's colour
                    // from the page pixel leaves no holes, as painting print points onto the page
                    // could.
                    const double lx = px * c + py * s, ly = -px * s + py * c;
                    const double u = lx / p.width + 0.5, v = ly / p.height + 0.5;
                    if (u < 0 || u >= 1 || v < 0 || v >= 1)
                        continue;
                    const std::array<uint8_t, 3> colour = PrintColour(p, u, v);
                    for (int ch = 0; ch < 3; ++ch)
                        sum[ch] += colour[ch];
                    ++inside;
                }
            if (inside == 0)
                continue;
            // Samples that miss the print keep what already lies there, paper or an earlier print.
            // With three of four samples at 250 over paper at 238 the pixel becomes (750 + 238) /
            // 4 = 247.
            const int outside = kSamples * kSamples - inside;
            for (int ch = 0; ch < 3; ++ch)
                pixel[ch] = uint8_t((sum[ch] + outside * pixel[ch]) / (kSamples * kSamples));
        }
    // Appended even for a print wholly off the page, so corners[i] belongs to photos[i] in
    // RenderPage.
    page.corners.push_back(corners);
}

} // namespace

std::array<uint8_t, 3> PhotoColour(PhotoContent content, double u, double v, double widthInches, double heightInches)
{
    switch (content) {
    case PhotoContent::landscape:
        return Landscape(u, v);
    case PhotoContent::portrait:
        return Portrait(u, v);
    case PhotoContent::stripes:
        return Stripes(u, v);
    case PhotoContent::dark:
        return Dark(u, v);
    case PhotoContent::greyscale:
        return Greyscale(u, v);
    case PhotoContent::sunset:
        return Sunset(u, v);
    case PhotoContent::highKey:
        return HighKey(u, v);
    case PhotoContent::bordered: {
        constexpr double kBorder = 0.2;
        // The border is a fraction of the print: 0.2 inch on a width of 4 is 0.05. The landscape
        // is stretched over what remains; on a print 0.4 inch wide or less the border test takes
        // everything, so the division by zero is not reached.
        const double bu = kBorder / widthInches, bv = kBorder / heightInches;
        if (u < bu || u >= 1 - bu || v < bv || v >= 1 - bv)
            return {252, 252, 250};
        return Landscape((u - bu) / (1 - 2 * bu), (v - bv) / (1 - 2 * bv));
    }
    }
    return {0, 0, 0};
}

std::array<uint8_t, 3> PrintColour(const PhotoSpec& print, double u, double v)
{
    const double bu = print.border / print.width, bv = print.border / print.height;
    // Without a border bu and bv are 0 and the test lets through all of 0 up to, but not
    // including, 1.
    if (u < bu || u >= 1 - bu || v < bv || v >= 1 - bv)
        return {252, 252, 250};
    const double pu = (u - bu) / (1 - 2 * bu), pv = (v - bv) / (1 - 2 * bv);
    if (print.marks) {
        const double w = print.width - 2 * print.border, h = print.height - 2 * print.border;
        for (const auto& m : kMarkPoints) {
            // Measured in inches rather than fractions, so the marks are round on a print of any
            // proportions. The dot must be tested before the ring, whose radius of 0.13 also
            // covers the dot's 0.05.
            const double d = std::hypot((pu - m[0]) * w, (pv - m[1]) * h);
            if (d < kMarkDot / 2)
                return {0, 0, 0};
            if (d < kMarkRing / 2)
                return {255, 255, 255};
        }
    }
    return PhotoColour(print.content, pu, pv, print.width - 2 * print.border, print.height - 2 * print.border);
}

MC_IMAGE_INFO PhotoPage::Info() const
{
    // The values are narrowed to 16 bits, so width * 3 must not pass 65535: a page may be at most
    // 21845 pixels wide.
    return MC_IMAGE_INFO{uint16_t(width), uint16_t(height), uint16_t(dpi), uint16_t(dpi), uint16_t(width * 3), 24, 0, 0};
}

std::vector<uint8_t> PhotoPage::Grey() const
{
    std::vector<uint8_t> grey(size_t(width) * size_t(height));
    // The weights add up to ten, so white stays 255; the fraction is dropped. {200, 30, 40} gives
    // (600 + 180 + 40) / 10 = 82.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = uint8_t((3 * rgb[3 * i] + 6 * rgb[3 * i + 1] + rgb[3 * i + 2]) / 10);
    return grey;
}

PhotoPage RenderPage(double widthInches, double heightInches, int dpi, const std::vector<PhotoSpec>& photos,
                     uint8_t paper)
{
    PhotoPage page;
    page.width = int(std::lround(widthInches * dpi));
    page.height = int(std::lround(heightInches * dpi));
    page.dpi = dpi;
    page.rgb.resize(size_t(page.width) * size_t(page.height) * 3);
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x) {
            // The grain is centred on the paper level: 238 gives 236 to 240. The paper must lie
            // between 3 and 253, or a channel wraps around.
            const uint8_t level = uint8_t(paper - 2 + Grain(x, y));
            uint8_t* pixel = &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3];
            pixel[0] = pixel[1] = level;
            pixel[2] = uint8_t(level - 1);
        }
    // The paper must be complete first, as the prints blend their edges with it.
    for (const PhotoSpec& p : photos)
        DrawPrint(page, p);
    return page;
}

void DrawOutline(PhotoPage& page, const MC_PICTURE_INFO& picture, double scale, std::array<uint8_t, 3> colour)
{
    for (int k = 0; k < 4; ++k) {
        const MC_POINT& a = picture.corner[k];
        const MC_POINT& b = picture.corner[(k + 1) % 4];
        const double ax = (a.x + 0.5) * scale, ay = (a.y + 0.5) * scale;
        const double bx = (b.x + 0.5) * scale, by = (b.y + 0.5) * scale;
        // The added one keeps the step at less than a pixel, so the line has no gaps, and avoids
        // dividing by zero when two corners coincide.
        const int steps = int(std::hypot(bx - ax, by - ay)) + 1;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            const int cx = int(ax + (bx - ax) * t), cy = int(ay + (by - ay) * t);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int x = cx + dx, y = cy + dy;
                    if (x < 0 || y < 0 || x >= page.width || y >= page.height)
                        continue;
                    std::copy(colour.begin(), colour.end(), &page.rgb[(size_t(y) * size_t(page.width) + size_t(x)) * 3]);
                }
        }
    }
}

double CornerError(const MC_PICTURE_INFO& found, const std::array<PagePoint, 4>& print, double scale)
{
    double best = 1e9;
    for (int turn = 0; turn < 4; ++turn) {
        double worst = 0;
        for (int k = 0; k < 4; ++k) {
            // Turning the starting corner forgives a print found sideways or upside down, but not
            // corners listed anticlockwise. The score of a turn is its worst corner, so three good
            // corners cannot hide a bad one.
            const MC_POINT& f = found.corner[(k + turn) % 4];
            const double dx = (f.x + 0.5) - print[size_t(k)].x / scale, dy = (f.y + 0.5) - print[size_t(k)].y / scale;
            worst = std::max(worst, std::hypot(dx, dy));
        }
        best = std::min(best, worst);
    }
    return best;
}

bool WritePicture(const std::string& path, int width, int height, int channels, const uint8_t* data, int rowBytes)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    // Any channel count other than 3 is written as grey. libpng counts the row stride in
    // components, which for 8-bit samples is the same as bytes.
    image.format = channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    return png_image_write_to_file(&image, path.c_str(), 0, data, rowBytes, nullptr) != 0;
}

std::string PictureFolder()
{
    // Outside ctest (which names the build folder) the pictures go to the temporary folder.
    const char* build = std::getenv("VELMORA_BUILD_DIR");
    const std::filesystem::path folder =
        (build ? std::filesystem::path(build) : std::filesystem::temp_directory_path()) / "multiphoto";
    std::error_code ignored;
    // A failure here does not throw; the path is returned all the same, and writing a file into it
    // then fails.
    std::filesystem::create_directories(folder, ignored);
    return folder.string();
}

} // namespace caps::test
