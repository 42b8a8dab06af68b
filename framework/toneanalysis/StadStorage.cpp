/*
 * Defines the global buffers, sizes and settings through which the steps of the tone analysis hand
 * data to one another without passing it as arguments. Pointers start null and numbers zero, so
 * whatever a step reads here must have been set earlier in the process.
 */
#include "framework/toneanalysis/StadStorage.h"

namespace stad {

void* pBaseGammaBuffer = nullptr;
void* BaseGamma = nullptr;
UInt32 *HeapDensityR = nullptr, *HeapDensityG = nullptr, *HeapDensityB = nullptr,
       *HeapDensityM = nullptr, *HeapDensityW = nullptr;
UInt32 *HeapDensityR2 = nullptr, *HeapDensityG2 = nullptr, *HeapDensityB2 = nullptr,
       *HeapDensityM2 = nullptr, *HeapDensityW2 = nullptr;
// AnalyzeGammaText overwrites the first 256 entries, so the buffer must exist before that call.
double* LogHeap = nullptr;
UInt32 *HeapEdgeRx = nullptr, *HeapEdgeGx = nullptr, *HeapEdgeBx = nullptr,
       *HeapEdgeRy = nullptr, *HeapEdgeGy = nullptr, *HeapEdgeBy = nullptr,
       *HeapEdgeMx = nullptr, *HeapEdgeMy = nullptr;

tagSTAD_PARAMS IPPforSTAD = {};
UInt32 BaseGammaSize = 0;
UInt16 *pBaseGammaR = nullptr, *pBaseGammaG = nullptr, *pBaseGammaB = nullptr,
       *pBaseGammaM = nullptr;
UInt8 SecondBaseGammaSelected = 0;
UInt8 GammaAlgorithmPhoto = 0, GammaAlgorithmText = 0, GammaAlgorithmOther = 0,
      GammaAlgorithmThru = 0, GammaAlgorithmCMM = 0;
UInt16 RequestedGammaInputBits = 0, RequestedGammaOutputBits = 0, RequestedGammaColors = 0;
// The table builders read the first three as bytes per entry, largest output value and entry
// count; a full byte table has 1, 255 and 256.
UInt32 GenerateGammaUnitSize = 0, GenerateGammaUnitRange = 0, GenerateGammaTableSize = 0,
       GenerateNumberOfGammaTable = 0;
void *pvAdaptiveGammaR = nullptr, *pvAdaptiveGammaG = nullptr, *pvAdaptiveGammaB = nullptr;
UInt32 SampleOfDensityMONO = 0, SampleOfDensityRGB = 0, SampleOfDensityW = 0,
       SampleOfDensityW2 = 0;
UInt32 SampleOfEdgeMx = 0, SampleOfEdgeMy = 0, SampleOfEdgeRx = 0, SampleOfEdgeGx = 0,
       SampleOfEdgeBx = 0, SampleOfEdgeRy = 0, SampleOfEdgeGy = 0, SampleOfEdgeBy = 0;

} // namespace stad
