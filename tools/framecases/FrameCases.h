// The frame-search cases of the virtual film adapter: strips of 35 mm and 120 film, negative and
// positive, with their gaps, frames a strip, exposures and 120 frame lengths varied, each rendered
// as a 200 dpi preview, searched, and scored against where the scene put its frames.
#pragma once

#include "tools/framecases/FilmPreview.h"

#include <cstdio>
#include <string>
#include <vector>

namespace framecases {

struct FrameCase {
    std::string name;  // also the preview's file name
    sim::FilmSceneOptions options;
};

// Every case of the table, group by group (gaps, frames a strip, exposures, 120 lengths, ...).
std::vector<FrameCase> AllCases();

// How the search did on one case.
struct CaseScore {
    int status = 0;        // of CAPS2_SearchOnPreview
    int holder = 0;        // DetectFilmGuide's answer
    int expectedHolder = 0;
    int expected = 0;      // frames the scene holds
    int found = 0;         // frames the search returned
    int missed = 0;        // frames no returned box lies on
    int acrossTwo = 0;     // boxes that cover a quarter or more of a second frame
    int extra = 0;         // boxes on no frame, or a second box on one
    int wrongReading = 0;  // boxes read as the other stock, or with the other format
    double worstErrorMm = 0;  // the largest distance of a side of a found box from its frame's
    int worstFrame = -1;      // the frame of that error (0-based, in the scene's order)
    // The search's intermediate counts, for naming a cause: strip areas found, and per strip the
    // inner gaps of each reading (on 120 also with the narrow filter).
    int strips = 0;
    std::vector<int> positiveGaps, negativeGaps;
    std::vector<int> narrowPositiveGaps, narrowNegativeGaps;

    // Every frame found once, within 1 mm, read as its own stock and format, nothing else.
    bool Exact() const;
};

// Where the search went wrong on a case that is not exact, by the first step that did: the
// holder, the strip areas, the gaps, the reading, the frames found: a few words ("" when exact).
std::string Cause(const FrameCase& c, const CaseScore& s);

// Renders, searches (with the frame-detection settings already in caps::param) and scores a
// case; writes its preview with the boxes drawn to `png` unless it is empty. The search is not
// reentrant: callers on several threads hold one lock around this call's search (`searchLock`,
// locked and unlocked here around the search alone; null for a single thread).
struct SearchLock {
    virtual void lock() = 0;
    virtual void unlock() = 0;
    virtual ~SearchLock() = default;
};
CaseScore RunCase(const FrameCase& c, const std::string& png, SearchLock* searchLock = nullptr);

// The search's steps on a case, written to `out`: the strip areas, and for each strip and reading
// the gaps found and the frames each film length gives (with the film-presence test's answer),
// in preview pixels. For finding why a frame is missed or off.
void DescribeSearch(const FrameCase& c, std::FILE* out);

// A number as the case names write it (%g).
std::string NumberText(double v);

// The gap of a case in millimetres (the holder's usual one when the case leaves it).
double GapMm(const FrameCase& c);

} // namespace framecases
