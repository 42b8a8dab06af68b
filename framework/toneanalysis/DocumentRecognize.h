// Document type recognition from the counted histograms: each heap reduced to a log
// characterisation, a line fitted through the middle bands of each edge heap, the slopes scaled
// by the busy width of the density heap, and the figures judged by fixed rules.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

struct tagHEAP_LOG_INFO {
    double Start000_009, End000_009, Width000_009, Level000_009;
    double Start010_019, End010_019, Width010_019, Level010_019;
    double Start020_039, End020_039, Width020_039, Level020_039;
    double Start040_059, End040_059, Width040_059, Level040_059;
    double Median;
    double MedianRest;
    double Start060_079, End060_079, Width060_079, Level060_079;
    double Start080_089, End080_089, Width080_089, Level080_089;
    double Start090_100, End090_100, Width090_100, Level090_100;
    UInt32 NonEmptyBins;
    double MeanLog;
    UInt32 RangeThreshold;
    SInt32 RangeLast;
    SInt32 RangeFirst;
};

extern tagHEAP_LOG_INFO HeapInfoDensityM, HeapInfoEdgeMx, HeapInfoEdgeMy;
extern tagHEAP_LOG_INFO HeapInfoDensityR, HeapInfoDensityG, HeapInfoDensityB;
extern tagHEAP_LOG_INFO HeapInfoEdgeRx, HeapInfoEdgeRy, HeapInfoEdgeGx, HeapInfoEdgeGy,
    HeapInfoEdgeBx, HeapInfoEdgeBy;
extern double KxM, KyM, KxR, KxG, KxB, KyR, KyG, KyB, Kx, Ky;

// 0 success, 1 fewer than two non-empty bins, 129 a border never met.
UInt8 CharacterizeHeapOnLog(const UInt32* heap, UInt32 samples, tagHEAP_LOG_INFO* info);
void SeekRangeOverHeap(const UInt32* heap, double logLevel, tagHEAP_LOG_INFO* info);
// Least-squares slope of band level over band centre: 3 points bands 2-4, 4 bands 2-5, 5 bands
// 1-5.
double EstimeteLine_K(const tagHEAP_LOG_INFO* info, int points);
UInt16 ConclusionOfCriteria_MONO();
UInt16 ConclusionOfCriteria_RGB();

UInt8 AdaptiveGammaDocumentRecognize_MONO(const tagSTAD_IMAGE_INFO* info, UInt16* docType);
UInt8 AdaptiveGammaDocumentRecognize_RGB(const tagSTAD_IMAGE_INFO* info, UInt16* docType);

} // namespace stad
