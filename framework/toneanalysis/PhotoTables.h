// Photo and illustration tone tables: the photo analysis of the working histogram turned into
// one or three tables, on the second base gamma (switch levels 0x11, 0x22) or without it.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

UInt16 AdaptiveGammaPhoto_ver10(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                                void* r, void* g, void* b);
UInt16 AdaptiveGammaIllustration_ver10(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                       const tagSTAD_IMAGE_INFO* info,
                                       tagSTAD_GAMMA_INFO* gammaInfo, void* r, void* g, void* b);
UInt16 AdaptiveGammaPhoto_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                                void* r, void* g, void* b);
UInt16 AdaptiveGammaIllustration_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                                       const tagSTAD_IMAGE_INFO* info,
                                       tagSTAD_GAMMA_INFO* gammaInfo, void* r, void* g, void* b);

} // namespace stad
