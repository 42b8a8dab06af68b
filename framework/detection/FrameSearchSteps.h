// The steps of the film-frame search, for FrameSearch.cpp, StripSearch.cpp and their tests.
#pragma once

#include "framework/detection/CapsParameter.h"
#include "framework/detection/CapsTypes.h"
#include "framework/engine/MemoryBlocks.h"

#include <memory>

namespace caps::search {

struct ListDisposer {
    void operator()(FilmPosition* list) const { kDisposePtr(reinterpret_cast<char*>(list)); }
};
struct DividerDisposer {
    void operator()(Divider* divider) const { kDisposePtr(reinterpret_cast<char*>(divider)); }
};
// A kNewPtr list or divider, given back when it goes out of scope.
using OwnedList = std::unique_ptr<FilmPosition, ListDisposer>;
using OwnedDivider = std::unique_ptr<Divider, DividerDisposer>;

// The strip holders: 35 mm (holder 0) and 120 (holder 3).
enum class StripHolder { film35, film120 };

// The strip areas of the holder's templates (Sleeve or Blowne), each narrowed to the strip
// lying there, into areas (room for kSleeveEntries); their number. A template may give several
// strips lying end to end; the list stops at kSleeveEntries.
int FindStripAreas(const unsigned char* image, const CAPS2_IMAGE_INFO* info, StripHolder holder, CapsRect* areas);

// The frames of every strip of a strip holder in one final list, each widened by
// SleeveFilmguideXadjust (held to the preview) and refined. 0, or kSearchNoMemory.
int SearchStrips(const unsigned char* image, const CAPS2_IMAGE_INFO* info, StripHolder holder, int mode,
                 OwnedList& final);

// The format of the single frame on the second large guide (holder 4): model 2760 tells the
// frame's size by where its left edge lies; 0 otherwise.
int LargeGuide2Format(int model, int32_t left);

// A frame rectangle held to the preview's pixels.
void HoldToPreview(CapsRect& r, const CAPS2_IMAGE_INFO* info);

} // namespace caps::search
