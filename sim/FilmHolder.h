// The film adapter's holders, at their real sizes and pitches. Positions are dots at 3200 dpi
// on the film area, from the same origin as the glass (the calibration mark's corner): x across
// the sensor, y along the carriage travel. The holder's opening lies over the middle of the
// sensor; before its frames it has a clear window, no film in it, under which the driver takes
// the transparency lamp's white shading from the adapter's calibration position.
#pragma once

#include <vector>

namespace sim {

struct DotRect {
    double top = 0, left = 0, bottom = 0, right = 0;
    bool contains(double x, double y) const { return y >= top && y < bottom && x >= left && x < right; }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
};

enum class HolderKind {
    strip35,    // two strips of up to six 36 x 24 mm frames, 38 mm apart
    slides,     // four mounted 35 mm slides (23 x 34 mm openings in 50 mm mounts)
    medium120,  // a strip of 120 film: 56 mm wide frames
    none,       // no holder in the adapter: its whole opening is lit
};

// How the frames lie on a strip (35 mm or 120). The holder's windows do not change with it: a
// shorter strip leaves bare light in its window below the film, which starts at the window's top.
struct StripLayout {
    // 120 film: the frame's length along the strip, 41.5 (6 x 4.5), 56 (6 x 6), 69.5 (6 x 7),
    // 76 (6 x 8), 84 (6 x 9) or 112 mm (6 x 12).
    double frameLengthMm = 56;
    // Frames on each strip; 0, or more than the window takes: as many as it takes (six on 35 mm).
    int framesPerStrip = 0;
    // Unexposed film between two frames; below 0 the usual 2 mm (35 mm) or 4 mm (120). A strip
    // is cut in the middle of a gap, so it has half a gap before its first frame and after its
    // last.
    double gapMm = -1;
    // Whether a frame clearly longer along the strip than across it (35 mm, 6 x 7 and longer)
    // holds a landscape picture lying along the strip, its top towards the sensor's far end (+x),
    // as a camera's frames sit in the holder and the driver turns them upright; otherwise the
    // picture stands upright in the frame, as the tests tuned on that scene expect.
    bool picturesAlongStrip = false;
};

constexpr double kDotsPerMm = 3200 / 25.4;

struct FilmHolder {
    HolderKind kind = HolderKind::strip35;
    DotRect opening;      // the holder's opening over the sensor; the rest of it is opaque
    DotRect clearWindow;  // open, no film: the lamp's white shading is taken here
    // Where the holder's plastic lets light through: over each strip, a millimetre in from its
    // long edges (the holder grips them) so that the plastic between two strips is a bar of its
    // own; a slide mount's opening. Film lies in them; without film they show bare light.
    std::vector<DotRect> windows;
    std::vector<DotRect> frames;   // the pictures
    std::vector<DotRect> film;     // where film lies (strips, or the mounts' openings)
    // Holes through the film along both edges of every strip (35 mm): `across` wide, `along`
    // long, `pitch` apart from `first` below the strip's top, `inset` in from its edges.
    struct Perforations {
        bool present = false;
        double first = 0, pitch = 0, along = 0, across = 0, inset = 0;
    } perforations;
    // Whether (x, y) lies in a perforation of the strip `strip`.
    bool perforated(const DotRect& strip, double x, double y) const;
};

// The driver stops the carriage 1260 steps (1/3200 inch) past the mark for the film: the
// adapter's calibration position, inside the clear window.
constexpr double kFilmCalibrationDots = 1260;

// A holder with its film laid out as `layout` says (strip holders; the slides ignore it). The
// 35 mm windows take two strips of six frames 2 mm apart; the 120 window takes three 6 x 7 frames
// 4 mm apart (220 mm).
FilmHolder MakeHolder(HolderKind kind, const StripLayout& layout = {});

} // namespace sim
