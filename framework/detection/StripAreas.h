// Where film lies in a recognised holder: the slide mounts present in a mount holder and their
// windows, and the film strip lying in one strip area of a sleeve holder.
#pragma once

#include "framework/detection/CapsParameter.h"
#include "framework/detection/CapsTypes.h"

namespace caps {

// One frame per occupied mount slot (format kFormatMount, positive, unmeasured edges), upright
// or lying as the mount's window is; a new kNewPtr list the caller frees with kDisposePtr,
// null when memory is short.
FilmPosition* DetectMount(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsParameter* p);

// Answer bits of DetectSleeveFilmGuide.
inline constexpr int kStripFound = 1;     // the area holds a strip
inline constexpr int kStripEndedHigh = 2; // the film ended more than 100 rows above the area's bottom

// Narrows the strip area to the film strip lying in it: its top past a bright leader, its
// bottom at a cut between two strips or at the strip's end, its sides trimmed. Answers the bits
// above; 0 with the area untouched when the holder's window found is under 100 rows. Sets
// p->SleeveTopShifted for model 930 when the leader moved the top far down.
int DetectSleeveFilmGuide(const unsigned char* data, const CAPS2_IMAGE_INFO* info, CapsRect* area, CapsParameter* p);

// Whether the strip is colourless film: every channel's mean distance from grey at most 9 %
// of the grey. An area of mean grey 0 counts as monochrome.
bool IsMonochromeArea(const unsigned char* data, const CAPS2_IMAGE_INFO* info, int x0, int y0, int x1, int y1);

// The first strip area of the contact-sensor models (47, 930), whose previews have fixed
// heights: the template's columns over the rows where film lies. Other models: the template.
CapsRect DetectSleeveFilmGuideCIS(const unsigned char* data, const CAPS2_IMAGE_INFO* info, const CapsRect* sleeve,
                                  const CapsParameter* p);

} // namespace caps
