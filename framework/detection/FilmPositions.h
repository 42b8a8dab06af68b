// Film frames from the gaps of a strip: the frames between gaps that fit a format and hold
// film, frames filled in at the format's pitch, one frame placed by rule when no gap gave
// any, the merge of the positive and negative readings of all strips, and the single frame of
// a large-format holder. Lists hold kMaxFrames frames; what would go beyond is dropped.
//
// The reading of the film-presence test: 0 positive, 1 negative, 2 positive and 3 negative
// when chosen by comparing both readings. Its lowest bit picks the Detect... pair entry
// (0: DetectP_..., 1: DetectN_...).
#pragma once

#include "framework/detection/CapsParameter.h"
#include "framework/detection/CapsTypes.h"

namespace caps {

// 0 when rect holds film, 1 when it does not. May set the divider's wideGaps.
int DetectFilm(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect rect, Divider* divider,
               const CapsParameter* p, int reading);

// Film-base flags of CalcFilmBase: leave out the first or the last inner gap.
inline constexpr int kBaseSkipFirstGap = 1;
inline constexpr int kBaseSkipLastGap = 16;

// The film base in the inner gaps, over the area's columns, into baseMax and baseMin; 0.
int CalcFilmBase(const CAPS2_IMAGE_INFO* info, const unsigned char* data, const CapsRect* area, Divider* divider,
                 int flags);

// The frames between consecutive gaps whose length fits length (and hold film).
FilmPosition GetFilmPositionSleeveEx(const unsigned char* data, const CAPS2_IMAGE_INFO* info, Divider* divider,
                                     CapsRect area, FilmLength length, int reading, const CapsParameter* p);

// Adds frames at length's pitch before the first frame, between frames and after the last.
// stripIndex is not used.
void GetFilmPositionInterpolate(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* list,
                                Divider* divider, const CapsRect* area, const CapsParameter* p, int reading,
                                FilmLength length, int stripIndex);

// One frame by rule into positive or negative (mode 1 positive, 2 negative, otherwise chosen
// by the film base): a 35 mm frame, or one of a 120 strip sized by the area's height.
void GetFilmPositionEstimate(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* positive,
                             FilmPosition* negative, const CapsRect* area, const CapsParameter* p, int mode);
void GetFilmPositionEstimateBlowne(const unsigned char* data, const CAPS2_IMAGE_INFO* info, FilmPosition* positive,
                                   FilmPosition* negative, const CapsRect* area, const CapsParameter* p, int mode);

// The frames of the reading chosen per strip (arrays of strips records each) in one new list
// (kNewPtr; free with kDisposePtr); null when memory is short.
FilmPosition* GetFilmPositionFinal(const FilmPosition* positives, const FilmPosition* negatives, int strips, int mode);

// Holder codes of the single-frame locator.
inline constexpr int kHolderLarge = 2;
inline constexpr int kHolderLarge2 = 4;

// The single frame of large-format holder 2 (Film4X5) or 4 (Blowne4X5SET) when film lies
// there, in a new list (kNewPtr); null when memory is short.
FilmPosition* SetFramePosition(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsParameter* p,
                               int holder);

// Orders the frames by the top of their rectangles (stable); rectangle, format and marker move
// with the frame, strip index and film base stay in their slots.
void SortFrame(FilmPosition* list);

} // namespace caps
