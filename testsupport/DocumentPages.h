// Synthetic document pages for the block-selection tests and benchmark: text in columns of two
// sizes, a heading, photos and a ruled table, drawn with QuickDraw at twice the page resolution
// and reduced, as a scanner preview shows them; and what the tests need around them (one-bit
// versions, outlines drawn over a page as a PNG, overlap of rectangles).
#pragma once

#include "platform/quickdraw/QDTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testpages {

enum class ItemKind { Heading, Text, SmallText, Photo, Table };

struct PageItem {
    ItemKind kind;
    Rect frame; // where it was laid out
    Rect ink;   // bounds of what was drawn (right and bottom excluded, as QuickDraw's)
};

struct Page {
    int width = 0;
    int height = 0;
    int resolution = 0;
    std::vector<uint8_t> rgb; // rows of width x 3 bytes, R, G, B
    std::vector<PageItem> items;

    std::vector<const PageItem*> ItemsOf(ItemKind kind) const;
};

enum class Layout {
    // A4: a heading across the page, two columns of body text with a photo in each, the lower
    // part of the right column in small print, a table across the page and a footnote in small
    // print.
    Magazine,
    // US letter: a heading, one wide column of body text beside a tall photo, a second photo
    // across the page, a column of small print beside a table.
    Report,
};

// The page at `resolution` dpi (75 to 300).
Page MakeDocument(Layout layout, int resolution);
// An empty sheet of paper, with the light noise of a scan.
Page BlankPage(int width, int height, int resolution);

// (3R + 6G + B) / 10 per pixel.
std::vector<uint8_t> Luminance(const Page& page);
// Rows of (width + 7) / 8 bytes, the high bit first, 1 where the luminance is below `level`.
std::vector<uint8_t> ThresholdBits(const Page& page, int level);
// The same by error diffusion, as a scanner's halftone mode: paper white, ink black, photos
// halftone dots.
std::vector<uint8_t> DitherBits(const Page& page);
// The page as packed 16-bit samples (host order), each the 8-bit value repeated.
std::vector<uint16_t> Widen16(const std::vector<uint8_t>& samples);

struct Outline {
    Rect rect; // right and bottom excluded
    RGBColor colour;
};
// The page with the outlines drawn over it (two pixels wide) as an 8-bit RGB PNG; noErr or the
// error of writing it.
OSErr WriteOutlinedPNG(const Page& page, const std::vector<Outline>& outlines, const std::string& path);
// A one-bit page (black on white) with outlines.
OSErr WriteOutlinedBitsPNG(const std::vector<uint8_t>& bits, int width, int height,
                           const std::vector<Outline>& outlines, const std::string& path);

// Where a test writes a picture for people to look at: build/test-output/<folder>/<name>
// (the folder is made when missing).
std::string PictureOutputPath(const std::string& folder, const std::string& name);

// Area of the intersection over the area of the union, 0 for disjoint rectangles.
double Overlap(const Rect& a, const Rect& b);
// Share of a's area that lies inside b.
double Covered(const Rect& a, const Rect& b);
// The rectangle of `candidates` that overlaps `target` most, and by how much (-1 and 0 when
// none does).
struct Match {
    int index;
    double overlap;
};
Match BestMatch(const Rect& target, const std::vector<Rect>& candidates);

} // namespace testpages
