#include "sim/Glass.h"

#include <cmath>
#include <cstring>

namespace sim {

namespace {

constexpr double kPaperWhite = 0.9;
constexpr double kInk = 0.04;

Colour Mix(const Colour& a, const Colour& b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// A 4 x 6 inch landscape print: sky fading to the horizon, a sun, two ranges of hills and a lake.
Colour Landscape(double x, double y)
{
    const double horizon = 3.2 + 0.25 * std::sin(x * 1.7) + 0.15 * std::sin(x * 4.1 + 1.0);
    const double far = 2.6 + 0.35 * std::sin(x * 1.1 + 0.4) + 0.1 * std::sin(x * 7.0);
    if (y < far) {
        const double sun = std::hypot(x - 4.3, y - 1.1);
        if (sun < 0.45)
            return {0.95, 0.85, 0.45};
        const Colour high{0.25, 0.45, 0.8}, low{0.7, 0.8, 0.9};
        return Mix(Mix(high, low, y / far), {0.95, 0.85, 0.6}, std::exp(-sun * 1.5) * 0.6);
    }
    if (y < horizon)
        return Mix({0.35, 0.45, 0.5}, {0.25, 0.4, 0.3}, (y - far) / (horizon - far + 1e-9));
    if (y < 3.4)
        return {0.15, 0.35 + 0.1 * std::sin(x * 9.0), 0.12};
    // The lake reflects the sky, darker, with ripples.
    const double ripple = 0.05 * std::sin(y * 40.0 + std::sin(x * 3.0) * 2.0);
    return {0.2 + ripple, 0.3 + ripple, 0.5 + ripple};
}

// A 4 x 6 inch portrait print of soft colour fields: skin tones, a red garment, a dark background.
Colour Portrait(double x, double y)
{
    const double face = std::hypot((x - 2.0) / 0.9, (y - 2.0) / 1.2);
    if (face < 1.0) {
        const double shade = 0.85 - 0.2 * face * face;
        return {0.9 * shade, 0.7 * shade, 0.58 * shade};
    }
    if (y > 3.4 && std::fabs(x - 2.0) < 1.6 + (y - 3.4) * 0.3)
        return {0.7, 0.1 + 0.05 * std::sin(x * 12.0), 0.12};
    return Mix({0.08, 0.1, 0.14}, {0.3, 0.32, 0.35}, y / 6.0);
}

// 5 x 7 glyphs, one byte a row, bit 4 the leftmost column.
struct Glyph {
    char c;
    unsigned char rows[7];
};
const Glyph kFont[] = {
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}}, {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
};

const Glyph* FindGlyph(char c)
{
    for (const Glyph& g : kFont)
        if (g.c == c)
            return &g;
    return nullptr;  // a space
}

const char* const kHeading = "VELMORA 5710K";
const char* const kParagraph[] = {
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG.",
    "PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS,",
    "HOW VEXINGLY QUICK DAFT ZEBRAS JUMP.",
    "SPHINX OF BLACK QUARTZ, JUDGE MY VOW.",
    "THE FIVE BOXING WIZARDS JUMP QUICKLY.",
    "JACKDAWS LOVE MY BIG SPHINX OF QUARTZ.",
};

// Ink of a line of text whose cells are `cell` inches wide (a glyph is 5 of 6 columns, 7 of
// 9 rows), at (x, y) from the line's top left corner.
bool InkAt(const char* text, double cell, double x, double y)
{
    if (x < 0 || y < 0)
        return false;
    const int column = int(x / cell), row = int(y / cell);
    const size_t index = size_t(column / 6);
    if (row >= 7 || index >= std::strlen(text) || column % 6 == 5)
        return false;
    const Glyph* glyph = FindGlyph(text[index]);
    return glyph && (glyph->rows[row] >> (4 - column % 6)) & 1;
}

class SceneGlass final : public Glass {
public:
    explicit SceneGlass(Scene scene) : m_scene(scene) {}
    Colour at(double x, double y) const override
    {
        switch (m_scene) {
        case Scene::chart:
            return TestChartAt(x, y);
        case Scene::prints:
            return PrintsAt(x, y);
        case Scene::text:
            return TextPageAt(x, y);
        case Scene::filmHolder:
            return FilmHolderOnGlassAt(x, y);
        }
        return kLidBacking;
    }
    std::unique_ptr<GlassRowMaker> rowMaker(std::vector<double> x) const override
    {
        if (m_scene == Scene::chart)
            return TestChartRows(std::move(x));
        return Glass::rowMaker(std::move(x));
    }

private:
    Scene m_scene;
};

} // namespace

Colour PrintsAt(double x, double y)
{
    // Two 4 x 6 inch prints with a quarter inch of lid between them and around them.
    if (y >= 0.25 && y < 6.25) {
        if (x >= 0.15 && x < 4.15)
            return Landscape(x - 0.15, y - 0.25);
        if (x >= 4.35 && x < 8.35)
            return Portrait(x - 4.35, y - 0.25);
    }
    return kLidBacking;
}

Colour TextPageAt(double x, double y)
{
    if (x < 0 || y < 0 || x >= 8.5 || y >= 11.0)
        return kLidBacking;
    const Colour paper{kPaperWhite, kPaperWhite, 0.88};
    const Colour ink{kInk, kInk, kInk + 0.01};
    // A heading in 0.04-inch cells, then the paragraph in 0.016-inch cells (about 10 point).
    if (InkAt(kHeading, 0.04, x - 1.0, y - 1.0))
        return ink;
    const double line = 9 * 0.016;
    const int n = int(sizeof kParagraph / sizeof kParagraph[0]);
    const double dy = y - 2.0;
    const int i = dy >= 0 ? int(dy / line) : -1;
    if (i >= 0 && i < 3 * n && InkAt(kParagraph[i % n], 0.016, x - 1.0, dy - i * line))
        return ink;
    return paper;
}

Colour FilmHolderOnGlassAt(double x, double y)
{
    constexpr double kCm = 1 / 2.54;
    // Reflectances the calibrated 8-bit scan turns into about 7 (the plastic) and 30 (the key),
    // well inside the check's bands (below 18; between 15 and 45) with the white strip at 0.92
    // reading 260 and no light scattered across the key's edges at the check's 67 dpi.
    const Colour plastic{0.025, 0.025, 0.026};
    const Colour key{0.105, 0.105, 0.105};
    // The holder: 21 x 10.7 cm from the glass's top edge, 0.5 cm in from its left edge.
    if (x < 0.5 * kCm || x >= 21.5 * kCm || y < 0 || y >= 10.7 * kCm)
        return kLidBacking;
    // The key: from 0.6 to 1.6 cm down, 9.5 to 12 cm across, around the strip the check scans.
    if (y >= 0.6 * kCm && y < 1.6 * kCm && x >= 9.5 * kCm && x < 12.0 * kCm)
        return key;
    // Below the check's strip, two openings for 35 mm strips (a strip 35 mm wide, the opening a
    // millimetre narrower on each side), 20 cm long; the film lies in them, six 36 mm frames
    // 38 mm apart.
    for (const double top : {3.4 * kCm, 6.9 * kCm}) {
        const double left = 1.0 * kCm, bottom = top + 3.3 * kCm, right = 21.0 * kCm;
        if (y < top || y >= bottom || x < left || x >= right)
            continue;
        const double along = (x - left) / kCm - 0.5;  // cm from the first frame's left edge
        const double inFrame = along - 3.8 * std::floor(along / 3.8);
        const bool frame = along >= 0 && along < 6 * 3.8 && inFrame < 3.6 && y >= top + 0.5 * kCm && y < bottom - 0.5 * kCm;
        // Negative film on the glass: its orange mask, darker over the exposed frames.
        return frame ? Colour{0.16, 0.08, 0.04} : Colour{0.3, 0.16, 0.07};
    }
    return plastic;
}

std::shared_ptr<const Glass> BuiltInGlass(Scene scene)
{
    static const auto chart = std::make_shared<SceneGlass>(Scene::chart);
    static const auto prints = std::make_shared<SceneGlass>(Scene::prints);
    static const auto text = std::make_shared<SceneGlass>(Scene::text);
    static const auto filmHolder = std::make_shared<SceneGlass>(Scene::filmHolder);
    switch (scene) {
    case Scene::chart:
        return chart;
    case Scene::prints:
        return prints;
    case Scene::text:
        return text;
    case Scene::filmHolder:
        return filmHolder;
    }
    return chart;
}

} // namespace sim
