// Text, through and colour-managed tone tables. The text analysis reads the log of the
// 256-bin working histogram; the version-1.0 through table needs no histogram; the version-1.1
// through and colour-managed tables take the photo analysis with their own parameter blocks.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

UInt16 AnalyzeGammaText(const UInt32* heap, UInt32 samples, double* gamma, UInt16* highlight,
                        UInt16* middle, UInt16* shadow);
UInt16 AdaptiveGammaText(const UInt32* heap, UInt32 samples, const tagSTAD_IMAGE_INFO* info,
                         tagSTAD_GAMMA_INFO* gammaInfo, void* table);
UInt16 AdaptiveGammaThru_ver10(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                               const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                               void* r, void* g, void* b);
UInt16 AdaptiveGammaThru_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                               const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                               void* r, void* g, void* b);
// The dispatch slot passes a switch level; the colour-managed table never uses it.
UInt16 AdaptiveGammaCMM_ver11(const UInt32* heap, UInt32 samples, UInt8 switchLevel,
                              const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                              void* r, void* g, void* b);

} // namespace stad
