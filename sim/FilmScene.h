// What the film adapter shows the sensor: a holder (FilmHolder.h) with film in it, negative
// (an orange mask, the picture inverted) or positive, with grain, and dust and scratches on it.
// Transmittance per channel, 0 to 1, at a place of the film area in dots at 3200 dpi. Dust is
// dark in the visible light and in the infrared; a scratch lets more visible light through and
// scatters the infrared (dark there too); elsewhere the film's dyes are clear to the infrared.
// The same scene without its dust is kept, so that dust removal can be measured against it.
#pragma once

#include "sim/FilmHolder.h"
#include "sim/TestChart.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace sim {

enum class FilmStock { negative, positive };

struct FilmSceneOptions {
    HolderKind holder = HolderKind::strip35;
    StripLayout layout;         // frames a strip, their gaps, the 120 frame length
    FilmStock stock = FilmStock::negative;
    // Each frame's exposure in stops against the normal one (over +, under -), in the holder's
    // order (the first strip's frames, then the second's); frames past the list are normal.
    std::vector<double> exposureStops;
    bool loaded = true;         // false: the holder without film, its windows showing bare light
    double grain = 0.03;        // the grain's spread, as a share of the transmittance
    int specksPerFrame = 6;     // dust
    int scratchesPerFrame = 1;
    uint64_t seed = 1;
};

struct Speck {
    double x = 0, y = 0;  // centre, or a scratch's start
    double radius = 0;    // half the width of a scratch
    double dx = 0, dy = 0;  // a scratch's direction times its length; 0 for dust
    bool scratch() const { return dx != 0 || dy != 0; }
    // Whether (px, py) lies on it.
    bool covers(double px, double py) const;
};

class FilmScene {
public:
    explicit FilmScene(FilmSceneOptions options = {});

    // Visible light through the holder, the film and what lies on it.
    Colour visible(double xDots, double yDots) const;
    // Infrared through the holder and the film: clear film, dark dust and scratches.
    double infrared(double xDots, double yDots) const;
    // The same without dust or scratches: the reference dust removal is measured against.
    Colour cleanVisible(double xDots, double yDots) const;

    const FilmHolder& holder() const { return m_holder; }
    const FilmSceneOptions& options() const { return m_options; }
    const std::vector<Speck>& specks() const { return m_specks; }
    // The speck at a place, if any.
    const Speck* speckAt(double xDots, double yDots) const;

    // Transmittance of the holder, and through the film and dust in the infrared.
    static constexpr double kOpaque = 0;  // black plastic: no light through
    static constexpr double kInfraredThroughFilm = 0.85;
    static constexpr double kInfraredThroughDust = 0.04;

private:
    // The picture of frame `frame` at (u, v), 0 to 1 from its left and its top as it is seen
    // upright: scene radiance.
    Colour picture(int frame, double u, double v) const;
    double grainAt(double x, double y, int channel) const;

    FilmSceneOptions m_options;
    FilmHolder m_holder;
    std::vector<Speck> m_specks;
    // Specks by cells of kCell dots, for quick look-ups.
    static constexpr double kCell = 256;
    std::vector<std::vector<int>> m_cells;
    int m_cellColumns = 0;
    int m_cellRows = 0;
};

// The options of the built-in film of a name: "negative35", "positive35", "slides",
// "negative120", "positive120", "empty35" (the strip holder without film), "noholder" (nothing
// in the adapter); false for any other name.
bool BuiltInFilmOptions(const char* name, FilmSceneOptions& options);
// That film's scene, its strips laid out as `layout` says and its frames exposed as
// `exposureStops` says (FilmSceneOptions); null for an unknown name.
std::shared_ptr<const FilmScene> BuiltInFilm(const char* name, const StripLayout& layout = {},
                                             const std::vector<double>& exposureStops = {});

} // namespace sim
