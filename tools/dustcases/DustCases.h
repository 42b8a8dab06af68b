// The infrared dust removal's cases over the virtual film adapter: a single speck, heavy dust
// and scratches on positive and negative film, at 400, 800, 1600 and 3200 dpi, each crop
// started at several places, scanned through the whole TWAIN path and scored against the
// adapter's clean copy of the film (framework/film/tests/DustRemovalScans.h).
#pragma once

#include "framework/film/tests/DustRemovalScans.h"

#include <string>
#include <vector>

namespace dustcases {

enum class Defects { speck, heavy, scratches };

struct DustCase {
    std::string name;
    sim::FilmSceneOptions film;
    Defects defects = Defects::speck;
    double dpi = 400;
    int shift = 0;  // pixels the crop starts left of and above its usual place
    TW_UINT16 level = 2;
};

// Every case at the dust removal's level (1 light, 2 standard, 3 strong).
std::vector<DustCase> AllCases(TW_UINT16 level);

struct Outcome {
    bool scanned = false;
    std::string failure;  // which scan failed, when one did
    unsigned width = 0, height = 0;
    dustscan::Score score;
};

// Scans the case; with a folder, writes its reference, before and after crops there as
// <name>-reference.png, -before.png, -after.png.
Outcome RunCase(const DustCase& c, const std::string& folder);

// At least 95 % of its defect pixels repaired and nothing changed far from a defect.
bool Met(const Outcome& o);

} // namespace dustcases
