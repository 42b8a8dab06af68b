/*
 * Describes film scenes with known defects and scans one of them to see how well the defects are
 * repaired. AllCases fills in descriptions without scanning; RunCase builds the scene from one,
 * lays a crop over the defect, takes the reference, before and after scans and has them scored. A
 * step that fails leaves its reason in the outcome with `scanned` still false, which Met counts as
 * not met.
 */
#include "tools/dustcases/DustCases.h"

#include <cmath>

namespace dustcases {

namespace {

constexpr int kCropPixels = 320;
constexpr int kHeavySpecks = 1500;  // a frame's worth: a dozen in the smallest crop
constexpr double kResolutions[] = {400, 800, 1600, 3200};
constexpr int kShifts[] = {0, 7, 19, 42};

const char* DefectName(Defects d)
{
    return d == Defects::speck ? "speck" : d == Defects::heavy ? "heavy" : "scratch";
}

// The crop in the first frame: kCropPixels square around the place, moved `shift` pixels up and
// left, kept inside the frame.
dustscan::Area CropAround(const sim::DotRect& frame, double x, double y, double dpi, int shift)
{
    // Places are in dots of 1/3200 inch. At 400 dpi a pixel is 8 dots and the crop 2560 dots wide;
    // at 3200 dpi a pixel is one dot and the crop 320.
    const double side = kCropPixels * 3200 / dpi;
    const double step = 3200 / dpi;
    double left = std::clamp(x - side / 2 - shift * step, frame.left, frame.right - side);
    double top = std::clamp(y - side / 2 - shift * step, frame.top, frame.bottom - side);
    if (side > frame.width())
        left = frame.left;
    // Whole pixels of the scan from the film unit's corner.
    auto pixels = [&](double dots, double corner) { return std::round((dots - corner) / step) * step + corner; };
    // Snapping puts the crop on the scan's pixel grid: at 400 dpi a place 1003 dots from the
    // corner becomes pixel 125, which is 1000 dots.
    left = pixels(left, dustscan::kFilmUnitLeftDots);
    top = pixels(top, dustscan::kFilmUnitTopDots);
    // Near the right edge the width shrinks to the whole pixels left: 2550 dots at 400 dpi hold
    // 318 pixels, or 2544 dots.
    const double width = std::min(side, std::floor((frame.right - left) / step) * step);
    return {dustscan::InchesAcross(left), dustscan::InchesAlong(top), width / 3200, side / 3200};
}

} // namespace

// One film and resolution gives 18 speck cases (9 seeds at shift 0, 3 seeds at the three others),
// 8 heavy and 14 scratch cases; two films at four resolutions make 320.
std::vector<DustCase> AllCases(TW_UINT16 level)
{
    std::vector<DustCase> cases;
    for (const bool negative : {false, true})
        for (const double dpi : kResolutions)
            for (const Defects d : {Defects::speck, Defects::heavy, Defects::scratches}) {
                const int seeds = d == Defects::speck ? 9 : d == Defects::heavy ? 2 : 5;
                for (int seed = 1; seed <= seeds; ++seed)
                    for (const int shift : kShifts) {
                        // Every seed from the usual start; the first few from every start.
                        if (shift != 0 && seed > (d == Defects::heavy ? 2 : 3))
                            continue;
                        DustCase c;
                        c.defects = d;
                        c.dpi = dpi;
                        c.shift = shift;
                        c.level = level;
                        c.film.stock = negative ? sim::FilmStock::negative : sim::FilmStock::positive;
                        c.film.seed = uint64_t(seed);
                        c.film.specksPerFrame = d == Defects::speck ? 1 : d == Defects::heavy ? kHeavySpecks : 0;
                        c.film.scratchesPerFrame = d == Defects::scratches ? 1 : 0;
                        // The name holds what tells the cases apart, as in neg-speck-400-s1-at0,
                        // so crops written to one folder do not overwrite each other.
                        c.name = std::string(negative ? "neg" : "pos") + "-" + DefectName(d) + "-" +
                                 std::to_string(int(dpi)) + "-s" + std::to_string(seed) + "-at" + std::to_string(shift);
                        cases.push_back(std::move(c));
                    }
            }
    return cases;
}

Outcome RunCase(const DustCase& c, const std::string& folder)
{
    Outcome o;
    sim::FilmScene film(c.film);
    const sim::DotRect& frame = film.holder().frames.front();
    double x = (frame.left + frame.right) / 2, y = (frame.top + frame.bottom) / 2;
    // A lone defect has to lie in the crop, so the crop is centred halfway along its dx and dy.
    // Heavy dust, or a scene with an empty list, uses the middle of the frame.
    if (c.defects != Defects::heavy && !film.specks().empty()) {
        const sim::Speck& s = film.specks().front();
        x = s.x + s.dx / 2;
        y = s.y + s.dy / 2;
    }
    dustscan::Request request;
    request.negative = c.film.stock == sim::FilmStock::negative;
    request.dpi = c.dpi;
    request.area = CropAround(frame, x, y, c.dpi, c.shift);

    scantest::Client client;
    // The source gets a second scene built from the same options and seed; the crop fits only if
    // its defects lie where the first scene has them.
    if (!dustscan::OpenOnFilm(client, std::make_shared<const sim::FilmScene>(c.film))) {
        o.failure = "the source does not open";
        return o;
    }
    const dustscan::Case scans = dustscan::ScanCase(client, film, request, c.level);
    const std::pair<const char*, const scantest::Scan*> named[] = {
        {"reference", &scans.reference}, {"before", &scans.before}, {"after", &scans.after}};
    for (const auto& [what, scan] : named)
        if (!dustscan::Delivered(*scan)) {
            o.failure = std::string("the ") + what + " scan failed";
            return o;
        }
    if (!dustscan::SameShape(scans.reference, scans.before) || !dustscan::SameShape(scans.before, scans.after)) {
        o.failure = "the scans differ in size";
        return o;
    }
    if (!folder.empty())
        for (const auto& [what, scan] : named)
            dustscan::WriteScan(folder + "/" + c.name + "-" + what + ".png", *scan);
    // Set after the last early return, so a true value means that three delivered scans of one
    // size were scored.
    o.scanned = true;
    o.width = unsigned(scans.reference.info.ImageWidth);
    o.height = unsigned(scans.reference.info.ImageLength);
    o.score = dustscan::Measure(scans, c.dpi);
    return o;
}

bool Met(const Outcome& o)
{
    // The share may be exactly 95, but a single changed pixel far from the defects fails the case
    // whatever the share.
    return o.scanned && o.score.Share() >= 95.0 && o.score.farChanged == 0;
}

} // namespace dustcases
