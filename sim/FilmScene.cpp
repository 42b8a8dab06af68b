#include "sim/FilmScene.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sim {

namespace {

// Orange mask of colour negative film: the base's transmittance per channel.
constexpr double kMask[3] = {0.80, 0.52, 0.28};
constexpr double kNegativeBaseDensity = 0.1;
constexpr double kNegativeDensityRange = 1.6;
constexpr double kPositiveMaxDensity = 3.0;  // above its clearest: unexposed slide film is black
constexpr double kPositiveMinDensity = 0.15;
constexpr double kScratchGain = 1.6;         // a scratch lets this much more light through

// A frame exposed `stops` over (+) or under (-) the normal: the film's characteristic curve moves
// its density by its contrast (gamma) times the change of log exposure, and bends into its toe
// near the clear film and its shoulder near the densest (over a tenth of a density, smoothly).
// Colour negative film has a low contrast and a wide latitude: 3 stops over it is dense, 3 under
// thin, close to its base. Slide film has a high contrast: 3 stops under only its highlights
// show above black, 3 over it is washed out.
constexpr double kNegativeGamma = 0.6, kPositiveGamma = 1.6;
constexpr double kLog2 = 0.30102999566398120;  // log10 of 2: one stop
constexpr double kCurveBend = 0.1;

// u above the bend as it is; below it, towards 0 smoothly (same value and slope at the bend).
double Toe(double u) { return u >= kCurveBend ? u : kCurveBend * std::exp(u / kCurveBend - 1); }

double ExposedDensity(FilmStock stock, double normalDensity, double stops)
{
    if (stops == 0)
        return normalDensity;
    if (stock == FilmStock::negative)
        return kNegativeBaseDensity + Toe(normalDensity - kNegativeBaseDensity + kNegativeGamma * kLog2 * stops);
    const double dmax = kPositiveMaxDensity + kPositiveMinDensity;
    const double d = kPositiveMinDensity + Toe(normalDensity - kPositiveMinDensity - kPositiveGamma * kLog2 * stops);
    return dmax - Toe(dmax - d);
}

uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    h ^= h >> 33;
    return h;
}

// A value in [0, 1) fixed by its arguments.
double Unit(uint64_t a, uint64_t b, uint64_t c)
{
    return double(Mix(a * 0x9E3779B97F4A7C15ull ^ Mix(b + 0x632BE59BD9B4E019ull) ^ Mix(c * 31 + 7)) >> 11) * 0x1.0p-53;
}

} // namespace

bool Speck::covers(double px, double py) const
{
    if (!scratch())
        return (px - x) * (px - x) + (py - y) * (py - y) <= radius * radius;
    const double len2 = dx * dx + dy * dy;
    const double t = std::clamp(((px - x) * dx + (py - y) * dy) / len2, 0.0, 1.0);
    const double cx = x + t * dx - px, cy = y + t * dy - py;
    return cx * cx + cy * cy <= radius * radius;
}

FilmScene::FilmScene(FilmSceneOptions options) : m_options(options), m_holder(MakeHolder(options.holder, options.layout))
{
    if (!options.loaded) {
        m_holder.frames.clear();
        m_holder.film.clear();
        m_holder.perforations.present = false;
    }
    // Dust and scratches, away from the frames' edges so that each lies on a picture.
    for (size_t f = 0; f < m_holder.frames.size(); ++f) {
        const DotRect& r = m_holder.frames[f];
        auto inside = [&](uint64_t k, double margin) {
            return std::pair{r.left + margin + Unit(options.seed, f, k) * (r.width() - 2 * margin),
                             r.top + margin + Unit(options.seed, f, k + 1) * (r.height() - 2 * margin)};
        };
        for (int s = 0; s < options.specksPerFrame; ++s) {
            auto [x, y] = inside(uint64_t(10 * s), 200);
            m_specks.push_back({x, y, 4 + 12 * Unit(options.seed, f, uint64_t(10 * s + 2)), 0, 0});
        }
        for (int s = 0; s < options.scratchesPerFrame; ++s) {
            auto [x, y] = inside(uint64_t(1000 + 10 * s), 600);
            const double angle = 6.283185307179586 * Unit(options.seed, f, uint64_t(1000 + 10 * s + 2));
            const double length = 200 + 400 * Unit(options.seed, f, uint64_t(1000 + 10 * s + 3));
            m_specks.push_back({x, y, 1.5, length * std::cos(angle), length * std::sin(angle)});
        }
    }
    m_cellColumns = int(std::ceil(m_holder.opening.right / kCell)) + 1;
    m_cellRows = int(std::ceil(m_holder.opening.bottom / kCell)) + 1;
    m_cells.resize(size_t(m_cellColumns) * size_t(m_cellRows));
    for (size_t i = 0; i < m_specks.size(); ++i) {
        const Speck& s = m_specks[i];
        const double x0 = std::min(s.x, s.x + s.dx) - s.radius, x1 = std::max(s.x, s.x + s.dx) + s.radius;
        const double y0 = std::min(s.y, s.y + s.dy) - s.radius, y1 = std::max(s.y, s.y + s.dy) + s.radius;
        for (int cy = std::max(0, int(y0 / kCell)); cy <= std::min(m_cellRows - 1, int(y1 / kCell)); ++cy)
            for (int cx = std::max(0, int(x0 / kCell)); cx <= std::min(m_cellColumns - 1, int(x1 / kCell)); ++cx)
                m_cells[size_t(cy) * size_t(m_cellColumns) + size_t(cx)].push_back(int(i));
    }
}

const Speck* FilmScene::speckAt(double x, double y) const
{
    if (x < 0 || y < 0)
        return nullptr;
    const int cx = int(x / kCell), cy = int(y / kCell);
    if (cx >= m_cellColumns || cy >= m_cellRows)
        return nullptr;
    for (int i : m_cells[size_t(cy) * size_t(m_cellColumns) + size_t(cx)])
        if (m_specks[size_t(i)].covers(x, y))
            return &m_specks[size_t(i)];
    return nullptr;
}

Colour FilmScene::picture(int frame, double u, double v) const
{
    // A landscape of sorts, different in each frame: sky above a horizon, a sun, coloured
    // fields below, and a grey wedge along the bottom edge.
    const double horizon = 0.45 + 0.1 * std::sin(frame * 1.7 + u * 3.0);
    if (v > 0.9)
        return {u, u, u};
    const double su = 0.25 + 0.5 * Unit(m_options.seed, uint64_t(frame), 77), sv = 0.2;
    if ((u - su) * (u - su) + (v - sv) * (v - sv) < 0.006)
        return {0.98, 0.92, 0.6};
    if (v < horizon)
        return {0.35 + 0.2 * v, 0.5 + 0.2 * v, 0.85};
    const int field = int(u * 4 + frame) % 4;
    static constexpr Colour kFields[4] = {{0.2, 0.55, 0.15}, {0.75, 0.6, 0.2}, {0.55, 0.2, 0.15}, {0.3, 0.35, 0.45}};
    const double shade = 0.7 + 0.3 * (v - horizon) / (1 - horizon);
    const Colour c = kFields[field];
    return {c.r * shade, c.g * shade, c.b * shade};
}

double FilmScene::grainAt(double x, double y, int channel) const
{
    if (m_options.grain <= 0)
        return 1;
    // Grains of about 2 dots (16 micrometres), fixed on the film.
    const double g = Unit(uint64_t(int64_t(x / 2)), uint64_t(int64_t(y / 2)) * 3 + uint64_t(channel), m_options.seed);
    return 1 + m_options.grain * (2 * g - 1) * 1.7320508;
}

Colour FilmScene::cleanVisible(double x, double y) const
{
    const FilmHolder& h = m_holder;
    if (!h.opening.contains(x, y))
        return {kOpaque, kOpaque, kOpaque};
    if (h.clearWindow.contains(x, y))
        return {1, 1, 1};
    if (std::none_of(h.windows.begin(), h.windows.end(), [&](const DotRect& w) { return w.contains(x, y); }))
        return {kOpaque, kOpaque, kOpaque};
    bool onFilm = false;
    for (const DotRect& f : h.film) {
        if (h.perforated(f, x, y))
            return {1, 1, 1};
        onFilm = onFilm || f.contains(x, y);
    }
    if (!onFilm)
        return {1, 1, 1};  // bare light through the holder's window
    // The scene radiance of the picture; the film between frames stays unexposed.
    Colour s{0, 0, 0};
    double stops = 0;
    for (size_t f = 0; f < h.frames.size(); ++f) {
        const DotRect& r = h.frames[f];
        if (r.contains(x, y)) {
            const double u = (x - r.left) / r.width(), v = (y - r.top) / r.height();
            const bool along = m_options.layout.picturesAlongStrip && r.height() > 1.1 * r.width();
            s = along ? picture(int(f), v, 1 - u) : picture(int(f), u, v);
            stops = f < m_options.exposureStops.size() ? m_options.exposureStops[f] : 0;
            break;
        }
    }
    double t[3];
    for (int c = 0; c < 3; ++c) {
        const double e = s.channel(c);
        const double density = ExposedDensity(m_options.stock,
                                              m_options.stock == FilmStock::negative
                                                  ? kNegativeBaseDensity + kNegativeDensityRange * e
                                                  : kPositiveMaxDensity * (1 - e) * (1 - e) + kPositiveMinDensity,
                                              stops);
        const double base = m_options.stock == FilmStock::negative ? kMask[c] : 0.92;
        t[c] = std::clamp(base * std::pow(10.0, -density) * grainAt(x, y, c), 0.0, 1.0);
    }
    return {t[0], t[1], t[2]};
}

Colour FilmScene::visible(double x, double y) const
{
    const Colour clean = cleanVisible(x, y);
    const Speck* s = speckAt(x, y);
    if (!s)
        return clean;
    if (s->scratch())
        return {std::min(1.0, clean.r * kScratchGain), std::min(1.0, clean.g * kScratchGain),
                std::min(1.0, clean.b * kScratchGain)};
    return {clean.r * 0.03, clean.g * 0.03, clean.b * 0.03};
}

double FilmScene::infrared(double x, double y) const
{
    const Colour clean = cleanVisible(x, y);
    if (clean.r == kOpaque && clean.g == kOpaque)
        return kOpaque;
    const bool open = m_holder.clearWindow.contains(x, y) || clean.r == 1;
    const double through = open ? 1.0 : kInfraredThroughFilm;
    return speckAt(x, y) ? kInfraredThroughDust : through;
}

bool BuiltInFilmOptions(const char* name, FilmSceneOptions& options)
{
    FilmSceneOptions o;
    if (std::strcmp(name, "negative35") == 0) {
    } else if (std::strcmp(name, "positive35") == 0) {
        o.stock = FilmStock::positive;
    } else if (std::strcmp(name, "slides") == 0) {
        o.holder = HolderKind::slides;
        o.stock = FilmStock::positive;
    } else if (std::strcmp(name, "negative120") == 0) {
        o.holder = HolderKind::medium120;
    } else if (std::strcmp(name, "positive120") == 0) {
        o.holder = HolderKind::medium120;
        o.stock = FilmStock::positive;
    } else if (std::strcmp(name, "empty35") == 0) {
        o.loaded = false;
    } else if (std::strcmp(name, "noholder") == 0) {
        o.holder = HolderKind::none;
    } else {
        return false;
    }
    options = o;
    return true;
}

std::shared_ptr<const FilmScene> BuiltInFilm(const char* name, const StripLayout& layout,
                                             const std::vector<double>& exposureStops)
{
    FilmSceneOptions o;
    if (!BuiltInFilmOptions(name, o))
        return nullptr;
    o.layout = layout;
    o.exposureStops = exposureStops;
    return std::make_shared<const FilmScene>(o);
}

} // namespace sim
