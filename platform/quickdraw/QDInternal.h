// What the QuickDraw sources share: the port record, process-wide state and the pixel engine.
#pragma once

#include "platform/quickdraw/QDPorts.h"
#include "platform/quickdraw/RegionShape.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

struct PictureRecording;
struct RegionRecording;
struct PolyRecording;

struct GrafPort {
    static constexpr uint32_t kMagic = 0x51445054;  // 'QDPT'
    uint32_t magic = kMagic;
    PixMapHandle portPixMap = nullptr;
    bool ownsPixMap = false;
    bool offscreen = false;
    Rect portRect{};
    RgnHandle visRgn = nullptr;
    RgnHandle clipRgn = nullptr;
    Pattern bkPat{};
    Pattern pnPat{};
    Pattern fillPat{};
    Point pnLoc{0, 0};
    Point pnSize{1, 1};
    SInt16 pnMode = patCopy;
    SInt16 pnVis = 0;
    SInt16 txFont = 0;
    Style txFace = 0;
    SInt16 txMode = srcOr;
    SInt16 txSize = 0;
    Fixed spExtra = 0;
    SInt16 chExtra = 0;
    RGBColor fg{0, 0, 0};
    RGBColor bg{0xFFFF, 0xFFFF, 0xFFFF};
    RGBColor op{0, 0, 0};
    RGBColor hiliteColor{0xB5B5, 0xD5D5, 0xFFFF};  // the highlight colour people see selections in
    Point ovSize{0, 0};  // last round-rect oval, for picture recording
    // A port with pixels of its own placed on the screen: the global position of the map's
    // top-left pixel (SetPortScreenOrigin).
    bool placedOnScreen = false;
    Point screenOrigin{0, 0};
    CQDProcs* procs = nullptr;
    PictureRecording* picture = nullptr;
    RegionRecording* region = nullptr;
    PolyRecording* poly = nullptr;
    // Offscreen worlds own their pixels and device.
    Handle pixels = nullptr;
    GDHandle device = nullptr;
    GWorldFlags pixState = 0;
    int flushes = 0;
    bool dirty = false;
};

namespace qd {

struct Rgb16 {
    uint16_t r, g, b;
    bool operator==(const Rgb16&) const = default;
};
inline Rgb16 ToRgb16(const RGBColor& c) { return {c.red, c.green, c.blue}; }
inline RGBColor ToRGBColor(const Rgb16& c) { return {c.r, c.g, c.b}; }

// Process-wide state.
struct Globals {
    GrafPtr thePort = nullptr;
    GDHandle theDevice = nullptr;
    OSErr error = noErr;
    SInt32 randSeed = 1;
};
Globals& G();
void SetError(OSErr err);
GrafPtr ThePort();          // current port, or the screen port when none is set
GrafPort* ScreenPort();     // the port over the main screen's pixels
bool IsPort(const GrafPort* port);
void RegisterPort(const GrafPort* port, bool live);

// Regions in handles.
bool ReadRegion(RgnHandle rgn, RegionShape& out);  // false (and QDError) when damaged
void WriteRegion(RgnHandle rgn, const RegionShape& shape);
RegionShape RegionOrEmpty(RgnHandle rgn);

// Default colour tables by depth (1, 2, 4, 8) and the standard table ids.
CTabHandle NewStandardTable(SInt16 id);
const ColorTable* DefaultTable(int depth);
SInt32 NextSeed();

// A view of the pixels of a BitMap or PixMap; coordinates are those of its bounds.
class PixelAccess {
public:
    explicit PixelAccess(const BitMap* bits);
    bool Valid() const { return m_valid; }
    int Depth() const { return m_depth; }
    bool Direct() const { return m_direct; }
    bool IsBitMap() const { return m_isBitMap; }  // a plain one-bit BitMap, not a PixMap
    const Rect& Bounds() const { return m_bounds; }
    SInt32 TableSeed() const { return m_seed; }
    uint32_t Raw(int x, int y) const;
    void SetRaw(int x, int y, uint32_t value);
    Rgb16 ToRgb(uint32_t raw) const;
    uint32_t FromRgb(Rgb16 c) const;
    Rgb16 Get(int x, int y) const { return ToRgb(Raw(x, y)); }
    void Set(int x, int y, Rgb16 c) { SetRaw(x, y, FromRgb(c)); }
    uint32_t InvertMask() const;
    const std::vector<Rgb16>& Palette() const { return m_palette; }
    bool Contains(int x, int y) const
    {
        return x >= m_bounds.left && x < m_bounds.right && y >= m_bounds.top && y < m_bounds.bottom;
    }

private:
    uint8_t* m_base = nullptr;
    int32_t m_rowBytes = 0;
    Rect m_bounds{};
    int m_depth = 1;
    bool m_direct = false;
    bool m_valid = false;
    bool m_isBitMap = false;
    SInt32 m_seed = 0;
    std::vector<Rgb16> m_palette;  // index -> colour for indexed maps
    mutable std::array<uint64_t, 1024> m_cache{};  // rgb48 + 1 -> index, by hash
};

// Colours of a drawing operation.
struct DrawColors {
    Rgb16 fg, bg, op, hilite;
    static DrawColors Of(const GrafPort* port);
};

// Source of a transfer: one pixel, as colour and as "ink" (per-channel darkness) for the
// boolean modes; a one-bit source has ink 0 or 0xFFFF.
uint32_t ApplyMode(SInt16 mode, Rgb16 src, bool oneBitOn, bool oneBit, PixelAccess& dst,
                   uint32_t dstRaw, const DrawColors& colors);

// The area a port may draw into, in its local coordinates.
RegionShape DrawableArea(const GrafPort* port);
// Fills area (already in local coordinates) with a pattern; area is clipped to the port.
void FillArea(GrafPort* port, const RegionShape& area, const Pattern& pat, SInt16 mode);
void InvertArea(GrafPort* port, const RegionShape& area);
void MarkDirty(GrafPort* port);

// The part of the plane a drawing can reach, in local coordinates (32-bit: a wide pen reaches
// past the 16-bit plane). Shapes are worked out only inside it, so what one costs follows the
// pixels it can touch, never its own size.
struct Reach {
    int32_t top, left, bottom, right;
    static constexpr Reach Whole() { return {-65536, -65536, 65536, 65536}; }
    bool Empty() const { return top >= bottom || left >= right; }
    Reach Grown(int32_t dh, int32_t dv) const { return {top - dv, left - dh, bottom + dv, right + dh}; }
};
// The bounds of DrawableArea (clip, visible region and the map's bounds).
Reach DrawableReach(const GrafPort* port);
RegionShape Clipped(const RegionShape& shape, const Reach& reach);

// Shapes as areas, inside the reach.
RegionShape OvalArea(const Rect& r, const Reach& reach);
RegionShape RoundRectArea(const Rect& r, int ovalWidth, int ovalHeight, const Reach& reach);
RegionShape ArcArea(const Rect& r, int startAngle, int arcAngle, const Reach& reach);
RegionShape PolygonArea(const std::vector<Point>& pts, const Reach& reach);
RegionShape LineArea(Point from, Point to, Point penSize, const Reach& reach);
// The lines joining the points one after another, drawn with the pen.
RegionShape LinesArea(const std::vector<Point>& pts, Point penSize, const Reach& reach);
RegionShape FrameOf(const RegionShape& shape, Point penSize, const Reach& reach);

// Transfers between pixel maps: area in destination coordinates, already clipped.
struct TransferMask {
    const PixelAccess* pixels = nullptr;  // null: no mask
    Rect rect{};
    bool deep = false;  // grey levels blend; otherwise a 1-bit mask selects
};
void Transfer(const PixelAccess& src, const Rect& srcRect, PixelAccess& dst, const Rect& dstRect,
              SInt16 mode, const RegionShape& area, const DrawColors& colors,
              const TransferMask& mask);

// Polygon handles.
std::vector<Point> PolyPoints(PolyHandle poly);
bool ValidPoly(PolyHandle poly);

const Pattern& BlackPattern();

}  // namespace qd

// Recording of regions (OpenRgn) and polygons (OpenPoly) in a port.
struct RegionRecording {
    qd::RegionShape area;                                 // framed shapes, each toggling
    std::vector<std::pair<Point, Point>> segments;        // lines, filled even-odd at the end
};
struct PictureRecording {
    PicHandle pic = nullptr;
    Rect frame{};
    uint32_t total = 0;                 // bytes of the picture so far, header included
    bool failed = false;                // memory ran out; the picture is cut short
    // Pixel data went to a put-picture procedure without its pad byte: the next opcode is
    // aligned by the size the picture's handle shows.
    bool unaligned = false;
    // What the picture already holds, so only changes are recorded.
    bool clipKnown = false;
    qd::RegionShape clip;
    RGBColor fg{0, 0, 0}, bg{0xFFFF, 0xFFFF, 0xFFFF}, op{0, 0, 0};
    bool opKnown = false;
    Point pnSize{1, 1};
    SInt16 pnMode = patCopy;
    Pattern pnPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    Pattern bkPat{};
    Pattern fillPat{{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}};
    SInt16 txFont = 0, txSize = 0, txMode = srcOr;
    Style txFace = 0;
    bool fontNamed = false;
};
struct PolyRecording {
    PolyHandle poly = nullptr;
    std::vector<Point> points;
};

namespace qd {
RegionShape SegmentsArea(const std::vector<std::pair<Point, Point>>& segments, const Reach& reach);
void RecordFrame(GrafPort* port, const RegionShape& shape);   // during OpenRgn
}  // namespace qd
