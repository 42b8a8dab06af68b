#include "framework/toneanalysis/ToneAlgorithms.h"

#include <cstring>

namespace stad {

ToneAlgorithmSet& ToneAlgorithms()
{
    // Photo, illustration, text, through and colour-managed curves and the histogram update
    // are not in this build yet: every slot is empty.
    static ToneAlgorithmSet set = {};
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
