// Film scans with and without the infrared dust removal, measured against the virtual film
// adapter's clean copy of the same film: the scan client of ScanClient.h on the unpaced virtual
// scanner, the film in its adapter swapped between scans. Three scans of one area make a case:
// the clean film (the reference), the dusty film as it comes (before) and the dusty film with
// the dust removal on (after). A defect pixel is one where before differs from the reference;
// it is repaired when after lies near what the reference holds around it again. Far from every
// trace of a defect (however faint), after must equal before.
#pragma once

#include "framework/film/tests/ScanClient.h"
#include "framework/film/tests/VirtualScannerProbe.h"
#include "sim/FilmScene.h"
#include "testsupport/PngFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace dustscan {

constexpr TW_UINT16 kCapFilmMode = 0x841A;       // 0 colour negative, 1 colour positive, 2 and 3 grey
constexpr TW_UINT16 kCapDustRemoval = 0x8415;    // 0 off, 1 light, 2 standard, 3 strong

// The film unit's corner, where the client's inches start, in the film scene's dots (3200 dpi).
constexpr double kFilmUnitLeftDots = 9216, kFilmUnitTopDots = 3264;
inline double InchesAcross(double dots) { return (dots - kFilmUnitLeftDots) / 3200; }
inline double InchesAlong(double dots) { return (dots - kFilmUnitTopDots) / 3200; }

struct Area {
    double left = 0, top = 0, width = 0, height = 0;  // inches from the film unit's corner
};

struct Request {
    bool negative = false;
    bool grey = false;      // grey pixels (from colour film, through the grey flow)
    bool greyFilm = false;  // black-and-white film (film modes 2 and 3)
    double dpi = 400;
    Area area;
    TW_UINT16 dustRemoval = 0;
};

// The film in the adapter from now on.
inline void LoadFilm(std::shared_ptr<const sim::FilmScene> film)
{
    const auto scanner = scantest::TheVirtualScanner();
    if (!scanner)
        return;
    scanner->withEngine([&](sim::ScanEngine& engine) {
        if (auto* model = dynamic_cast<sim::DeviceEngine*>(&engine))
            model->setFilm(film);
    });
}

// The client opened on the unpaced virtual scanner with `film` in its adapter, no progress
// window.
inline bool OpenOnFilm(scantest::Client& client, std::shared_ptr<const sim::FilmScene> film)
{
    const auto scanner = scantest::TheVirtualScanner();
    if (!scanner)
        return false;
    scantest::Unpace(*scanner);
    LoadFilm(std::move(film));
    return client.Open() && client.SetOne(CAP_INDICATORS, TWTY_BOOL, 0) == TWRC_SUCCESS;
}

// One film scan as the request says, 8 bits a sample. A capability the source refuses leaves
// the scan's enable answer a failure.
inline scantest::Scan ScanFilm(scantest::Client& client, const Request& r)
{
    scantest::Scan refused;
    const TW_UINT16 mode = TW_UINT16((r.negative ? 0 : 1) + (r.greyFilm ? 2 : 0));
    if (client.SetOne(ICAP_LIGHTPATH, TWTY_UINT16, TWLP_TRANSMISSIVE) != TWRC_SUCCESS ||
        client.SetOne(kCapFilmMode, TWTY_UINT16, mode) != TWRC_SUCCESS ||
        client.SetOne(ICAP_PIXELTYPE, TWTY_UINT16, r.grey ? TWPT_GRAY : TWPT_RGB) != TWRC_SUCCESS ||
        client.SetOne(ICAP_BITDEPTH, TWTY_UINT16, 8) != TWRC_SUCCESS ||
        client.SetFix32(ICAP_XRESOLUTION, float(r.dpi)) != TWRC_SUCCESS ||
        client.SetFix32(ICAP_YRESOLUTION, float(r.dpi)) != TWRC_SUCCESS ||
        client.SetArea(float(r.area.left), float(r.area.top), float(r.area.left + r.area.width),
                       float(r.area.top + r.area.height)) != TWRC_SUCCESS ||
        client.SetOne(kCapDustRemoval, TWTY_UINT16, r.dustRemoval) != TWRC_SUCCESS)
        return refused;
    return client.TakeImage();
}

struct Case {
    scantest::Scan reference, before, after;
};

// The three scans of a case: the clean copy of `dusty`, then `dusty` without and with the
// dust removal at `level`.
inline Case ScanCase(scantest::Client& client, const sim::FilmScene& dusty, Request request, TW_UINT16 level)
{
    sim::FilmSceneOptions clean = dusty.options();
    clean.specksPerFrame = 0;
    clean.scratchesPerFrame = 0;
    Case c;
    request.dustRemoval = 0;
    LoadFilm(std::make_shared<const sim::FilmScene>(clean));
    c.reference = ScanFilm(client, request);
    LoadFilm(std::make_shared<const sim::FilmScene>(dusty.options()));
    c.before = ScanFilm(client, request);
    request.dustRemoval = level;
    c.after = ScanFilm(client, request);
    return c;
}

inline bool Delivered(const scantest::Scan& scan) { return scan.rc == TWRC_XFERDONE && !scan.pixels.empty(); }
inline bool SameShape(const scantest::Scan& a, const scantest::Scan& b)
{
    return a.info.ImageWidth == b.info.ImageWidth && a.info.ImageLength == b.info.ImageLength &&
           a.info.SamplesPerPixel == b.info.SamplesPerPixel && a.rowBytes == b.rowBytes;
}

struct Score {
    size_t defects = 0;     // pixels where before lies more than the defect tolerance off the reference
    size_t repaired = 0;    // of them, those after brought within the repair tolerance of it
    size_t far = 0;         // pixels farther than the far distance from every defect's trace
    size_t farChanged = 0;  // of them, those after changed against before
    int farWorst = 0;       // the largest change among them
    double Share() const { return defects ? 100.0 * double(repaired) / double(defects) : 100.0; }
};

struct Tolerances {
    int defect = 12;  // levels (of 255) off the reference that make a defect pixel
    int repair = 12;  // levels off the reference's neighbourhood a repaired pixel may keep
    // A repaired pixel is judged against the reference's range over this many pixels on each
    // side: no repair can give back the film's grain pixel for pixel (an inverted negative's
    // blue grain alone spreads over 80 levels), only a value the clean film holds there.
    int neighbourhood = 2;
    int far = 0;      // pixels farther than this from every defect's trace must not change; 0: 12 + dpi / 100
    // Levels off the reference that show a defect's trace: a speck too faint in visible light to
    // count as a defect pixel is still dust the infrared sees and the removal paints over.
    int trace = 0;
};

// The largest distance of a pixel's samples in `a` from the range `b` holds over the square of
// `reach` pixels on each side of it, each channel apart.
inline int DistanceFromNeighbourhood(const scantest::Scan& a, const scantest::Scan& b, UInt32 x, UInt32 y, int reach)
{
    const UInt32 w = UInt32(b.info.ImageWidth), h = UInt32(b.info.ImageLength);
    int worst = 0;
    for (int c = 0; c < a.info.SamplesPerPixel; ++c) {
        int low = 255, high = 0;
        for (UInt32 v = y > UInt32(reach) ? y - reach : 0; v <= std::min(h - 1, y + reach); ++v)
            for (UInt32 u = x > UInt32(reach) ? x - reach : 0; u <= std::min(w - 1, x + reach); ++u) {
                low = std::min(low, b.At(u, v, c));
                high = std::max(high, b.At(u, v, c));
            }
        const int value = a.At(x, y, c);
        worst = std::max(worst, value < low ? low - value : value > high ? value - high : 0);
    }
    return worst;
}

// The largest difference of a pixel's samples between two scans of one shape.
inline int PixelDifference(const scantest::Scan& a, const scantest::Scan& b, UInt32 x, UInt32 y)
{
    int worst = 0;
    for (int c = 0; c < a.info.SamplesPerPixel; ++c)
        worst = std::max(worst, std::abs(a.At(x, y, c) - b.At(x, y, c)));
    return worst;
}

inline Score Measure(const Case& c, double dpi, Tolerances t = {})
{
    Score s;
    const UInt32 w = UInt32(c.reference.info.ImageWidth), h = UInt32(c.reference.info.ImageLength);
    const int reach = t.far ? t.far : 12 + int(dpi / 100);
    // Distance of every pixel from the nearest trace, as square rings (capped at reach + 1).
    std::vector<int> distance(size_t(w) * h, reach + 1);
    std::vector<std::pair<UInt32, UInt32>> traces;
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x) {
            const int off = PixelDifference(c.before, c.reference, x, y);
            if (off > t.trace)
                traces.emplace_back(x, y);
            if (off > t.defect) {
                ++s.defects;
                if (DistanceFromNeighbourhood(c.after, c.reference, x, y, t.neighbourhood) <= t.repair)
                    ++s.repaired;
            }
        }
    for (const auto& [dx, dy] : traces)
        for (UInt32 y = dy > UInt32(reach) ? dy - reach : 0; y <= std::min(h - 1, dy + reach); ++y)
            for (UInt32 x = dx > UInt32(reach) ? dx - reach : 0; x <= std::min(w - 1, dx + reach); ++x) {
                const int d = std::max(std::abs(int(x) - int(dx)), std::abs(int(y) - int(dy)));
                int& at = distance[size_t(y) * w + x];
                at = std::min(at, d);
            }
    for (UInt32 y = 0; y < h; ++y)
        for (UInt32 x = 0; x < w; ++x) {
            if (distance[size_t(y) * w + x] <= reach)
                continue;
            ++s.far;
            const int d = PixelDifference(c.after, c.before, x, y);
            if (d != 0) {
                ++s.farChanged;
                s.farWorst = std::max(s.farWorst, d);
            }
        }
    return s;
}

// The scan as an 8-bit PNG (grey or RGB).
inline bool WriteScan(const std::string& path, const scantest::Scan& scan)
{
    const UInt32 w = UInt32(scan.info.ImageWidth), h = UInt32(scan.info.ImageLength);
    const int channels = scan.info.SamplesPerPixel;
    std::vector<uint8_t> pixels;
    pixels.reserve(size_t(w) * h * channels);
    for (UInt32 y = 0; y < h; ++y)
        pixels.insert(pixels.end(), scan.Row(y), scan.Row(y) + size_t(w) * channels);
    return testsupport::WritePng(path, w, h, channels, pixels);
}

} // namespace dustscan
