// What the photo, illustration, text and through tables share: which tables a call fills, and
// on which base curves.
#pragma once

#include "framework/toneanalysis/StadStorage.h"

namespace stad {

// Switch levels 0x11 and 0x22 read the tables through the second base gamma.
inline bool OnSecondBase(UInt8 switchLevel) { return switchLevel == 0x11 || switchLevel == 0x22; }

// The channels to fill: red only, or red, green and blue with their own base curves.
inline int Channels(void* r, void* g, void* b, void** tables, const UInt16** bases)
{
    tables[0] = r;
    bases[0] = pBaseGammaR;
    if (GenerateNumberOfGammaTable != 3)
        return 1;
    tables[1] = g;
    tables[2] = b;
    bases[1] = pBaseGammaG;
    bases[2] = pBaseGammaB;
    return 3;
}

} // namespace stad
