// What lies on the glass of the reflective path: a built-in scene (the test chart, photo prints,
// a page of text, a film holder laid on the glass) or an image file. Reflectance per channel, 0 to 1, at x across the glass and
// y along the carriage travel, in inches from the glass's top left corner; outside the scene
// the lid's backing shows.
#pragma once

#include "sim/TestChart.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace sim {

// The glass along rows at fixed places across (a scan's sensor pixels), made once for a scan:
// what depends only on the place across is worked out here once, not at every row.
class GlassRowMaker {
public:
    virtual ~GlassRowMaker() = default;
    // The places [from, to) of the row at `yInch` into r, g, b from their start, bit for bit
    // what Glass::at gives there. Called from several threads at once.
    virtual void row(double yInch, size_t from, size_t to, double* r, double* g, double* b) const = 0;
};

class Glass {
public:
    virtual ~Glass() = default;
    virtual Colour at(double xInch, double yInch) const = 0;
    // Rows at the places `xInch` across; by default each sample asks at().
    virtual std::unique_ptr<GlassRowMaker> rowMaker(std::vector<double> xInch) const;
};

// The lid's dark backing, where nothing lies.
inline constexpr Colour kLidBacking{0.02, 0.02, 0.02};

enum class Scene { chart, prints, text, filmHolder };

// The built-in scenes; one object each, shared.
std::shared_ptr<const Glass> BuiltInGlass(Scene scene);

// The test chart's rows (TestChartAt) with the parts that depend only on the place across
// (steps, patches, the fine lines, the line pairs' frequency) worked out once.
std::unique_ptr<GlassRowMaker> TestChartRows(std::vector<double> xInch);
// Two photo prints side by side: a landscape and a portrait of colour fields.
Colour PrintsAt(double xInch, double yInch);
// A page of black text on white paper: a heading and a paragraph.
Colour TextPageAt(double xInch, double yInch);
// The film adapter's 35 mm strip holder laid on the glass instead of in the adapter: dark
// plastic with two strips of negative film in its openings, and a grey key across its top edge
// that the driver's flatbed check looks for (dark, grey, dark from 0 to 3 cm down at 10 to 11.5 cm
// across).
Colour FilmHolderOnGlassAt(double xInch, double yInch);

} // namespace sim
