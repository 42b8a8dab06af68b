// Photo and illustration tone analysis: where the tone curve starts and ends and how strongly
// it bends, from the working density histogram. Version 1.0 reads the 256-bin histogram and
// gives shadow, highlight and gamma; version 1.1 reads the 65536-bin histogram and gives eight
// tone levels and gamma. Both return an exposure code.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

// Least-squares line through n points; 0 (outputs untouched) when n < 1, else 1.
int LinearMatching(const double* x, const double* y, int n, double* slope, double* intercept);

UInt16 AnalyzeGammaPhoto_ver10(const UInt32* heap, UInt32 samples, UInt16 p01, UInt16 p02,
                               UInt16 p03, UInt16 p04, UInt16 p05, UInt16 p06, float f1,
                               double* gamma, UInt16* highlight, UInt16* shadow);

UInt16 AnalyzeGammaPhoto_ver11(const UInt32* heap, UInt32 samples, double d1, int p001,
                               int p002, int p003, int p007, int p012, int p013, int p014,
                               int p015, int p016, int p017, int p021, int p022, int p023,
                               int p024, int p031, int p032, int p033, int p034, int p063,
                               int p064, int p065, int p066, double* gamma, UInt16* catchlight,
                               UInt16* highlightMax, UInt16* highlightMin, UInt16* midtoneMax,
                               UInt16* midtoneMin, UInt16* shadowMax, UInt16* shadowMin,
                               UInt16* solid);

} // namespace stad
