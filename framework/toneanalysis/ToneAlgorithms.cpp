#include "framework/toneanalysis/ToneAlgorithms.h"

#include <cstring>

#include "framework/toneanalysis/HeapUpdate.h"

namespace stad {

ToneAlgorithmSet& ToneAlgorithms()
{
    // Photo, illustration, text, through and colour-managed curves are not in this build yet:
    // their slots are empty.
    static ToneAlgorithmSet set = [] {
        ToneAlgorithmSet s = {};
        s.updateMono = UpdateHeapDensity_With2ndBase_MONO;
        s.updateRgb = UpdateHeapDensity_With2ndBase_RGB;
        return s;
    }();
    return set;
}

void TriplexToneMap(UInt32 unitSize, UInt32 tableSize, const void* r, void* g, void* b)
{
    size_t bytes = size_t(unitSize) * tableSize;
    if (g != r)
        std::memmove(g, r, bytes);
    if (b != r)
        std::memmove(b, r, bytes);
}

} // namespace stad
