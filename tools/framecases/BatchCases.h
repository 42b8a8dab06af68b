// The frame table's cases scanned through the scan client: each case's film put into the virtual
// scanner's plist of a copy of the staged tree, `twscan --batch --film ...` run on it, and every
// file it delivers found on the film (matched against the scene, in any of its eight
// orientations) and compared with the scene's frames.
#pragma once

#include "tools/framecases/FrameCases.h"

#include <string>
#include <vector>

namespace framecases {

struct BatchSetup {
    std::string twscan;     // the scan client
    std::string stageRoot;  // the staged tree (its Library and System are copied for each case)
    int resolution = 100;   // of the delivered frames
    std::string keep;       // a folder to keep each case's files in (case/NN.pnm), or none
};

// A delivered file as found on the film: where it lies (dots of the film area, as the scene's
// frames), how well the best place matched, and whether it holds no picture at all.
struct DeliveredFrame {
    sim::DotRect place;
    double match = 0;   // normalised correlation at that place, 1 the best
    bool blank = false; // flat: bare light or opaque holder, no picture to place
};

struct BatchScore {
    std::string error;  // why the run gave nothing to score ("" when it ran)
    int expected = 0;   // frames on the holder
    int delivered = 0;  // files written
    int missed = 0;     // frames no delivered file lies on
    int acrossTwo = 0;  // files covering a quarter or more of a second frame
    int extra = 0;      // files on no frame (blank ones included), or a second file on one
    int blank = 0;
    double worstSizeMm = 0;   // the largest difference of a file's width or height from its frame's
    double worstPlaceMm = 0;  // the largest distance of a file's side from its frame's
    int worstFrame = -1;      // the frame of the larger of the two (0-based)
    double seconds = 0;       // the scan client's run
    std::vector<DeliveredFrame> files;

    // Every frame delivered once, its size and every side within 1 mm, nothing else.
    bool Exact() const;
};

// The plist value of the virtual scanner's `Film` key that lays out the case's film.
std::string FilmPlistValue(const FrameCase& c);

// Runs the case through the scan client and scores what it delivered.
BatchScore RunBatchCase(const FrameCase& c, const BatchSetup& setup);

// Where an image (rows of 8-bit RGB, `width` x `height` at `dpi`) lies on the scene's film,
// found by correlation with the film's density over every place and orientation.
DeliveredFrame PlaceOnFilm(const sim::FilmScene& scene, const std::vector<unsigned char>& rgb, int width, int height,
                           int dpi);

// The cases the batch table scans by default: a stated subset of the frame table (every
// twscan run takes the holder's preview and a scan of every frame).
std::vector<FrameCase> BatchCases();

} // namespace framecases
