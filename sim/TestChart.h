// What lies on the virtual scanner's glass: a synthetic test chart for the reflective path
// (grey steps, colour patches, fine lines both ways, a slanted edge, a colour ramp); the film
// adapter's holders are in FilmScene.h. Values are transmittance or reflectance per channel, 0 to 1.
#pragma once

namespace sim {

struct Colour {
    double r = 0, g = 0, b = 0;
    double channel(int c) const { return c == 0 ? r : c == 1 ? g : b; }
};

// x across the glass, y along the carriage travel, both in inches from the home corner.
Colour TestChartAt(double xInch, double yInch);

} // namespace sim
