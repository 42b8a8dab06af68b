// What lies on the virtual scanner's glass: a synthetic test chart for the reflective path
// (grey steps, colour patches, fine lines both ways, a slanted edge, a colour ramp) and, for the transparency path, a
// strip of film frames. Values are transmittance or reflectance per channel, 0 to 1.
#pragma once

namespace sim {

struct Colour {
    double r = 0, g = 0, b = 0;
    double channel(int c) const { return c == 0 ? r : c == 1 ? g : b; }
};

// x across the glass, y along the carriage travel, both in inches from the home corner.
Colour TestChartAt(double xInch, double yInch);
// The film holder: frames 1.5 inch apart along y, opaque rebate between them.
Colour FilmStripAt(double xInch, double yInch);
// Infrared transmittance of the film: clear except for a few dust specks.
double FilmInfraredAt(double xInch, double yInch);

} // namespace sim
