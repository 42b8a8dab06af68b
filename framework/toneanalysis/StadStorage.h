// The tone analysis's file-scope working storage. One analysis runs at a time in a process;
// the callers serialise, so nothing here is locked.
#pragma once

#include "framework/toneanalysis/StadParams.h"

namespace stad {

constexpr UInt32 kBaseGammaBytes = 0x60000;   // three tables of 65536 u16
constexpr UInt32 kBaseGammaTableBytes = 0x20000;
constexpr UInt32 kHeapBins = 256;
constexpr UInt32 kWideHeapBins = 65536;

// Work buffers: allocated at the start of every call, released at its end (null between).
extern void* pBaseGammaBuffer;
extern void* BaseGamma;
extern UInt32 *HeapDensityR, *HeapDensityG, *HeapDensityB, *HeapDensityM, *HeapDensityW;
extern UInt32 *HeapDensityR2, *HeapDensityG2, *HeapDensityB2, *HeapDensityM2, *HeapDensityW2;
extern double* LogHeap;
extern UInt32 *HeapEdgeRx, *HeapEdgeGx, *HeapEdgeBx, *HeapEdgeRy, *HeapEdgeGy, *HeapEdgeBy,
    *HeapEdgeMx, *HeapEdgeMy;

// Plain storage that keeps the last call's values.
extern tagSTAD_PARAMS IPPforSTAD;
extern UInt32 BaseGammaSize;
extern UInt16 *pBaseGammaR, *pBaseGammaG, *pBaseGammaB, *pBaseGammaM;
extern UInt8 SecondBaseGammaSelected;
extern UInt8 GammaAlgorithmPhoto, GammaAlgorithmText, GammaAlgorithmOther, GammaAlgorithmThru,
    GammaAlgorithmCMM;
extern UInt16 RequestedGammaInputBits, RequestedGammaOutputBits, RequestedGammaColors;
extern UInt32 GenerateGammaUnitSize, GenerateGammaUnitRange, GenerateGammaTableSize,
    GenerateNumberOfGammaTable;
extern void *pvAdaptiveGammaR, *pvAdaptiveGammaG, *pvAdaptiveGammaB;
extern UInt32 SampleOfDensityMONO, SampleOfDensityRGB, SampleOfDensityW, SampleOfDensityW2;
extern UInt32 SampleOfEdgeMx, SampleOfEdgeMy, SampleOfEdgeRx, SampleOfEdgeGx, SampleOfEdgeBx,
    SampleOfEdgeRy, SampleOfEdgeGy, SampleOfEdgeBy;

} // namespace stad
