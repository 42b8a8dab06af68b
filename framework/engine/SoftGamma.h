// The user gamma a final scan's 16-bit data goes through after the device, chosen by the colour
// setting and the scan flow's gamma stage: with setting 0 the user tables after the automatic
// tone's; with setting 1 the soft 1.8 curve, alone at stage 3, after the automatic tone's at
// stage 2, none at any other; with any other setting the user tables alone. A table the scan was
// not given is the identity. The band chain and the dust removal's visible pass share it.
#pragma once

#include "platform/core/MacTypes.h"

class CScanner;

struct SSoftGamma {
    // 0 none; 1 the first tables alone; 2 each value through second, then first.
    UInt32 stages = 0;
    const UInt16* first[3] = {};
    const UInt16* second[3] = {};
};

SSoftGamma ChooseSoftGamma(const CScanner& scanner, SInt32 gammaStage);

// The table, or the identity curve of 65536 entries when there is none.
const UInt16* OrIdentity(const UInt16* table);
