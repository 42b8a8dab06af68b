// Film as the film unit shows it in a 200 dpi preview: the holder's plastic around, a strip
// of film whose base runs along its sides and between the pictures, and pictures with texture
// in the frames. Negative film shows its base bright (orange, clear) and its pictures darker;
// positive film shows unexposed film dark and its pictures bright. Every value carries a
// little noise, the pictures' edges are soft over a row, and the lamp falls off by 3 % towards
// the ends of the unit, as in a real preview.
#pragma once

#include "TestPreview.h"

#include <vector>

namespace caps::test {

inline constexpr Pixel48 kNegativeBase{46000, 26000, 13000}; // luminance 30700
inline constexpr Pixel48 kUnexposedSlide{650, 520, 480};
inline constexpr uint16_t kHolderGrey = 900;
inline constexpr uint16_t kBareLight = 62000;

// One strip along the rows.
struct StripLayout {
    int left = 0, right = 0;  // the film's columns
    int top = 0, bottom = 0;  // the film's rows
    int margin = 0;           // film base beside the pictures, on each side
    int firstFrame = 0;       // first row of the first picture
    int frameLength = 283;    // rows of a picture
    int gap = 16;             // rows of base between pictures
    int frames = 6;
    std::vector<int> blank;   // frames left unexposed
    std::vector<int> joined;  // gaps (after frame i) that the pictures run over
};

// The 35 mm strip of this size: 24 mm pictures (189 columns) in a 208-column strip, 36 mm long
// (283 rows) with 2 mm gaps (16 rows); the strip is cut a millimetre (8 rows) before its
// first picture and after its last.
StripLayout Strip35(int left, int firstFrame, int frames);

// The holder's plastic over the whole preview.
void DrawHolder(TestPreview& preview, uint16_t grey = kHolderGrey);
void DrawStrip(TestPreview& preview, const StripLayout& strip, bool negative, unsigned seed = 1);
// A picture (texture of the film's kind) over the rectangle.
void DrawPicture(TestPreview& preview, const CapsRect& r, bool negative, unsigned seed);

// Where picture i lies.
CapsRect PictureRect(const StripLayout& strip, int i);
// The strip as the strip-area detection hands it to the gap search.
CapsRect StripArea(const StripLayout& strip);

CapsRect MakeRect(int left, int top, int right, int bottom);

} // namespace caps::test
