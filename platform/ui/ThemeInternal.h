// What the theme's sources share: the clip narrowed for one call, the theme's colours and the
// gel surfaces its controls are made of.
#pragma once

#include "platform/quickdraw/QDSmooth.h"
#include "platform/ui/Appearance.h"

#include <cstdint>

namespace appearance {

constexpr RGBColor Hex(uint32_t rgb)
{
    return {UInt16(((rgb >> 16) & 0xFF) * 257), UInt16(((rgb >> 8) & 0xFF) * 257), UInt16((rgb & 0xFF) * 257)};
}

namespace colors {
constexpr RGBColor kWhite = Hex(0xFFFFFF), kBlack = Hex(0x000000);
constexpr RGBColor kDialog = Hex(0xECECEC);          // dialog, alert and utility windows
constexpr RGBColor kInactiveDialog = Hex(0xF2F2F2);  // the same behind the active window
constexpr RGBColor kHighlight = Hex(0xB5D5FF);       // selected text and list rows
constexpr RGBColor kSecondaryHighlight = Hex(0xD4D4D4);  // the same in an inactive window
constexpr RGBColor kFocus = Hex(0x5F9BEA);           // the focus ring's glow
constexpr RGBColor kText = Hex(0x000000), kInactiveText = Hex(0x4C4C4C), kDisabledText = Hex(0xA3A3A3);
}  // namespace colors

// Narrows the clip to a rectangle for the life of the object and restores the port's state.
class Confined {
public:
    explicit Confined(const Rect& r);
    ~Confined();
    Confined(const Confined&) = delete;
    Confined& operator=(const Confined&) = delete;

private:
    RgnHandle clip_ = nullptr;
    ThemeDrawingState saved_ = nullptr;
};

// A gel: a surface lit from above, brightest at the top, a step darker past the middle and
// lighter again towards the bottom.
struct Gel {
    RGBColor top, upper, lower, bottom;
};

// How a control of a state looks: its gel, its outline and how strongly it is drawn.
struct Look {
    Gel gel;
    RGBColor edge;
    RGBColor mark;  // check marks, dots and arrows drawn on it
    float opacity;
    bool gloss;
};

enum class Emphasis { none, on };  // blue for the default button, a checked box, the front tab
Look LookFor(ThemeDrawState state, Emphasis emphasis);

// A paint on the background: blended with the port's back colour (what lies behind), not with
// the pixels there, so that drawing a control again over its old self gives the same pixels.
qdsmooth::Paint OverBack(qdsmooth::Paint paint);
qdsmooth::Paint Over(const RGBColor& c, float opacity);

qdsmooth::Paint GelPaint(const qdsmooth::Box& box, const Gel& gel, float opacity = 1, bool across = false);
// The gel shape with its outline, a soft shadow under it and, when lit, a gloss on its top half.
void DrawGel(const qdsmooth::Box& body, const qdsmooth::Radii& radii, const Look& look, bool shadow = true,
             bool across = false);

}  // namespace appearance
