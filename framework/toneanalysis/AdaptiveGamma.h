// The automatic tone analysis's two entry points and the steps between them: the checks of the
// caller's record, the work buffers, the document-type step and the gamma step.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

// A null record, image, product code, request or output: refused before anything is read.
constexpr UInt8 kStadNullPointer = 64;

// Recognises (request 0) or takes the document type, then writes the gamma tables into
// gammaOut and their description into gammaInfo.
UInt8 AdaptiveGammaGenerate(const UInt8* request, const char* productId,
                            const tagSTAD_IMAGE_INFO* info, const void* image,
                            tagSTAD_GAMMA_INFO* gammaInfo, void* gammaOut, UInt32 paramSize,
                            const void* paramData);

// The same up to the document type, stored through docType; no tables.
UInt8 DocumentTypeRecognize(UInt8 request, const char* productId, const tagSTAD_IMAGE_INFO* info,
                            const void* image, UInt16* docType, UInt32 paramSize,
                            const void* paramData);

UInt8 AdaptiveImageOptimize_DocType(const UInt8* request, const char* productId,
                                    const tagSTAD_IMAGE_INFO* info, const void* image,
                                    UInt16* docType, UInt16* colors);
UInt8 AdaptiveImageOptimize_Gamma(UInt16 docType, UInt16 colors, const char* productId,
                                  const tagSTAD_IMAGE_INFO* info, tagSTAD_GAMMA_INFO* gammaInfo,
                                  void* gammaOut);
UInt8 AdaptiveGammaParamCheck1(const UInt8* request, const char* productId,
                               const tagSTAD_IMAGE_INFO* info, UInt16* colors, UInt16* bits,
                               UInt16* byteOrder);
UInt8 AdaptiveGammaParamCheck2(const tagSTAD_IMAGE_INFO* info);

UInt8 allocate_ImageProcessingBufferStrage(
    const tagSTAD_IMAGE_INFO* info, void** baseGamma, UInt32** densityR, UInt32** densityG,
    UInt32** densityB, UInt32** densityM, UInt32** densityW, UInt32** densityR2,
    UInt32** densityG2, UInt32** densityB2, UInt32** densityM2, UInt32** densityW2,
    double** logHeap, UInt32** edgeRx, UInt32** edgeGx, UInt32** edgeBx, UInt32** edgeRy,
    UInt32** edgeGy, UInt32** edgeBy, UInt32** edgeMx, UInt32** edgeMy);
UInt8 release_ImageProcessingBufferStrage(
    void* baseGamma, UInt32* densityR, UInt32* densityG, UInt32* densityB, UInt32* densityM,
    UInt32* densityW, UInt32* densityR2, UInt32* densityG2, UInt32* densityB2,
    UInt32* densityM2, UInt32* densityW2, double* logHeap, UInt32* edgeRx, UInt32* edgeGx,
    UInt32* edgeBx, UInt32* edgeRy, UInt32* edgeGy, UInt32* edgeBy, UInt32* edgeMx,
    UInt32* edgeMy);

} // namespace stad
