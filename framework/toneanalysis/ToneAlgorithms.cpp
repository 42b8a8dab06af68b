/*
 * Keeps the set of function pointers through which tone algorithms and histogram updates are
 * reached, and copies a finished table to the other two channels.
 */
#include "framework/toneanalysis/ToneAlgorithms.h"

#include <cstring>

#include "framework/toneanalysis/HeapUpdate.h"
#include "framework/toneanalysis/PhotoTables.h"
#include "framework/toneanalysis/TextThroughTables.h"

namespace stad {

ToneAlgorithmSet& ToneAlgorithms()
{
    // Filled once, on the first call. Callers get a reference to this one object, so a replaced
    // slot stays replaced until it is put back.
    static ToneAlgorithmSet set = [] {
        ToneAlgorithmSet s = {};
        s.photo10 = AdaptiveGammaPhoto_ver10;
        s.photo11 = AdaptiveGammaPhoto_ver11;
        s.illustration10 = AdaptiveGammaIllustration_ver10;
        s.illustration11 = AdaptiveGammaIllustration_ver11;
        s.through10 = AdaptiveGammaThru_ver10;
        s.through11 = AdaptiveGammaThru_ver11;
        s.cmm11 = AdaptiveGammaCMM_ver11;
        s.text = AdaptiveGammaText;
        s.updateMono = UpdateHeapDensity_With2ndBase_MONO;
        s.updateRgb = UpdateHeapDensity_With2ndBase_RGB;
        return s;
    }();
    return set;
}

void TriplexToneMap(UInt32 unitSize, UInt32 tableSize, const void* r, void* g, void* b)
{
    // Widening before the multiplication keeps the product from wrapping at 32 bits.
    size_t bytes = size_t(unitSize) * tableSize;
    if (g != r)
        std::memmove(g, r, bytes);
    if (b != r)
        std::memmove(b, r, bytes);
}

} // namespace stad
