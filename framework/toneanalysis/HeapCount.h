// Density and edge histograms of the analysis area, counted in one forward pass, one routine
// per pixel format, and the widening of a 256-bin histogram to 65536 bins.
#pragma once

#include "framework/toneanalysis/StadTypes.h"

namespace stad {

void AdaptiveGammaCountHeap_MONO_8bit(const tagSTAD_IMAGE_INFO* info, const void* image);
void AdaptiveGammaCountHeap_MONO_Upper16bit(const tagSTAD_IMAGE_INFO* info, const void* image);
void AdaptiveGammaCountHeap_MONO_Lower16bit(const tagSTAD_IMAGE_INFO* info, const void* image);
void AdaptiveGammaCountHeap_RGB_24bit(const tagSTAD_IMAGE_INFO* info, const void* image);
void AdaptiveGammaCountHeap_RGB_Upper48bit(const tagSTAD_IMAGE_INFO* info, const void* image);
void AdaptiveGammaCountHeap_RGB_Lower48bit(const tagSTAD_IMAGE_INFO* info, const void* image);

void ExpandHeap256_to_65536(const UInt32* heap256, UInt32* heap65536);

} // namespace stad
