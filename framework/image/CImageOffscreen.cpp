// The offscreen display picture: processed rows turned into it by the image's rotation, the
// mapping of raw points and rectangles onto it, and reading it back.
#include "framework/image/CImage.h"

#include "framework/image/CImageSupport.h"
#include "framework/image/UImage.h"
#include "platform/colorsync/ColorSync.h"
#include "platform/powerplant/LGWorld.h"

#include <algorithm>
#include <cstring>

namespace {

// A view of a world's pixels that owns nothing. A null base means there is nothing to read or draw
// on. It must be taken after PrepareOffscreen, which may put another world in m_offscreen.
struct SPixels {
    UInt8* base = nullptr;
    UInt32 width = 0, height = 0, rowBytes = 0;
};

SPixels PixelsOf(LGWorld* world)
{
    SPixels p;
    if (!world)
        return p;
    PixMapHandle pm = world->GetPixMap();
    if (!pm)
        return p;
    Rect bounds;
    GetPixBounds(pm, &bounds);
    p.base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm));
    p.width = UInt32(std::max(0, bounds.right - bounds.left));
    p.height = UInt32(std::max(0, bounds.bottom - bounds.top));
    p.rowBytes = UInt32(GetPixRowBytes(pm)) & kRowBytesMask;
    return p;
}

// One pixel of a processed row as 8-bit R, G, B.
inline void ReadRgb(const UInt8* row, UInt32 x, UInt32 pixelType, UInt8 rgb[3])
{
    // The output order is R, G, B whatever the source. Grey fills all three, XRGB32 skips its
    // first byte, and a type not listed is read as three packed bytes.
    switch (pixelType) {
    case kPixelGray8: rgb[0] = rgb[1] = rgb[2] = row[x]; break;
    // Bands kept at 16 bits for a later whole-image step are shown by their high bytes.
    case kPixelGray16: {
        UInt16 v;
        std::memcpy(&v, row + 2 * size_t(x), 2);
        rgb[0] = rgb[1] = rgb[2] = UInt8(v >> 8);
        break;
    }
    case kPixelRGB48:
        // Each 16-bit channel is cut to its upper byte, so 0xABCD is shown as 0xAB.
        for (int c = 0; c < 3; ++c) {
            UInt16 v;
            std::memcpy(&v, row + 6 * size_t(x) + 2 * c, 2);
            rgb[c] = UInt8(v >> 8);
        }
        break;
    case kPixelXRGB32: std::memcpy(rgb, row + 4 * size_t(x) + 1, 3); break;
    default: std::memcpy(rgb, row + 3 * size_t(x), 3); break;
    }
}

} // namespace

void CImage::PrepareOffscreen()
{
    // The bounds at the origin, turned for quarter turns; black behind a negative picture.
    const SInt32 width = std::max<SInt32>(0, GetWidth());
    const SInt32 height = std::max<SInt32>(0, GetHeight());
    const bool turned = m_rotation == 1 || m_rotation == 3;
    // Rect lists top, left, bottom, right. A raw image 300 wide and 200 high gives 0, 0, 200, 300
    // upright and 0, 0, 300, 200 at a quarter turn.
    const Rect frame{0, 0, SInt16(turned ? width : height), SInt16(turned ? height : width)};
    RGBColor black{0, 0, 0};
    m_offscreen = UImage::UpdateOffscreen(m_offscreen, frame, m_negaPosi ? &black : nullptr);
}

// firstRow is the raw row that the first row of param stands for; it decides where the band lands
// once turned. Mirroring is not applied here: the rows must arrive already mirrored, as
// ImageProcessing delivers them.
void CImage::Rotate(SImageParam* param, unsigned long firstRow, unsigned long rows)
{
    if (!param || !param->data)
        return;
    const SInt32 rawWidth = std::max<SInt32>(0, GetWidth());
    const SInt32 rawHeight = std::max<SInt32>(0, GetHeight());
    PrepareOffscreen();
    const SPixels out = PixelsOf(m_offscreen);
    if (!out.base)
        return;
    const UInt32 W = out.width, H = out.height;
    const UInt32 width = std::min<UInt32>(param->width, UInt32(rawWidth));
    for (unsigned long r = 0; r < rows && r < param->height; ++r) {
        const unsigned long y = firstRow + r;
        // Rows only go up from here, so the first one below the image ends the work.
        if (y >= static_cast<unsigned long>(rawHeight))
            break;
        const UInt8* row = param->data + size_t(r) * param->rowBytes;
        for (UInt32 x = 0; x < width; ++x) {
            const cimage::STurnedPixel to = cimage::TurnedPixel(m_rotation, x, UInt32(y), W, H);
            // Keeps the write below inside the pixel map if the offscreen and the raw size do not
            // agree.
            if (to.column >= W || to.line >= H)
                continue;
            UInt8* pixel = out.base + size_t(to.line) * out.rowBytes + size_t(to.column) * 4;
            pixel[0] = 0;
            ReadRgb(row, x, param->pixelType, pixel + 1);
        }
    }
}

void CImage::UpdateImage(SImageParam* param, unsigned long firstRow, unsigned long rows)
{
    if (!param || !param->data)
        return;
    const SInt32 rawWidth = std::max<SInt32>(0, GetWidth());
    const SInt32 rawHeight = std::max<SInt32>(0, GetHeight());
    PrepareOffscreen();
    const SPixels out = PixelsOf(m_offscreen);
    if (!out.base || firstRow >= static_cast<unsigned long>(rawHeight))
        return;
    // firstRow was tested against the height above, so this subtraction cannot wrap round.
    rows = std::min<unsigned long>(rows, static_cast<unsigned long>(rawHeight) - firstRow);
    const UInt32 W = out.width, H = out.height;
    UInt32 left = 0, top = 0, right = W, bottom = H;
    // Finds the strip of the offscreen that the raw rows occupy. With an offscreen 200 wide, rows
    // 50 to 59 take columns 140 to 149 at rotation 1, counted from the right edge, and columns 50
    // to 59 at rotation 3. Rotation 2 counts lines up from the bottom.
    switch (m_rotation) {
    case 1: right = W - UInt32(firstRow), left = right - UInt32(rows); break;
    case 2: bottom = H - UInt32(firstRow), top = bottom - UInt32(rows); break;
    case 3: left = UInt32(firstRow), right = left + UInt32(rows); break;
    default: top = UInt32(firstRow), bottom = top + UInt32(rows); break;
    }
    // The pixels go into the rectangle in the order they come, not turned.
    const UInt32 perRow = std::min<UInt32>(param->width, UInt32(rawWidth));
    // A width of 0 makes this count 0, so the loop does not run and the division by perRow is not
    // reached.
    const size_t count = size_t(perRow) * std::min<unsigned long>(rows, param->height);
    size_t n = 0;
    // n numbers the source pixels row by row. In a strip 10 columns wide, the first line takes
    // pixels 0 to 9 and the second 10 to 19.
    for (UInt32 line = top; line < bottom && n < count; ++line)
        for (UInt32 col = left; col < right && n < count; ++col, ++n) {
            const UInt8* row = param->data + (n / perRow) * param->rowBytes;
            UInt8* pixel = out.base + size_t(line) * out.rowBytes + size_t(col) * 4;
            pixel[0] = 0;
            ReadRgb(row, UInt32(n % perRow), param->pixelType, pixel + 1);
        }
}

// Matches lines of the offscreen in place: firstRow counts offscreen lines here, not raw rows.
// Unlike the overload for a band, which returns 0 when there is no colour world, this one answers
// -1 for anything it could not match.
SInt16 CImage::DoColorSync(OpaqueCMWorldRef* world, long firstRow, long rows)
{
    const SPixels out = PixelsOf(m_offscreen);
    if (!world || !out.base || firstRow < 0 || rows <= 0 || UInt32(firstRow) >= out.height)
        return -1;
    rows = std::min<long>(rows, long(out.height) - firstRow);
    CMBitmap bitmap;
    std::memset(&bitmap, 0, sizeof bitmap);
    bitmap.image = reinterpret_cast<char*>(out.base + size_t(firstRow) * out.rowBytes);
    bitmap.width = SInt32(std::min<UInt32>(UInt32(std::max<SInt32>(0, GetWidth())), out.width));
    bitmap.height = SInt32(rows);
    bitmap.rowBytes = SInt32(out.rowBytes);
    bitmap.pixelSize = 32;
    bitmap.space = cmRGB32Space;
    // With no destination bitmap given, ColorSync writes the matched colours over the source
    // pixels.
    return CWMatchBitmap(world, &bitmap, nullptr, nullptr, nullptr) == noErr ? 0 : -1;
}

// Can be called with a null dest to learn the buffer size first: an offscreen of 300 by 200 needs
// 180000 bytes. A result of 0 means there are no pixels to copy.
UInt32 CImage::GetOffscreenImage(unsigned char* dest)
{
    const SPixels out = PixelsOf(m_offscreen);
    if (!out.base)
        return 0;
    if (dest)
        UImage::XRGBToRawData(out.width, out.height, out.rowBytes, out.base, dest);
    return out.width * out.height * 3;
}

// Treats x and y as edges between pixels, not as pixels, so a reversed axis gives W - x and not W
// - 1 - x. Rectangles map exactly this way; GetOffscreenPixel corrects for single pixels. Without
// an offscreen, ox and oy are not set.
bool CImage::RawToOffscreenPoint(unsigned long x, unsigned long y, unsigned long& ox, unsigned long& oy) const
{
    if (!m_offscreen)
        return false;
    Rect bounds;
    m_offscreen->GetBounds(bounds);
    const long left = bounds.left, top = bounds.top;
    const long W = bounds.right - bounds.left, H = bounds.bottom - bounds.top;
    long px = long(x), py = long(y);
    // Upright or at a half turn, the mirror reverses the horizontal axis. At rotation 2 the second
    // reversal below cancels it: with W 300, x 10 becomes 290 and then 10 again.
    if (m_mirror && (m_rotation == 0 || m_rotation == 2))
        px = left + (W - px);
    long rx = px, ry = py;
    switch (m_rotation) {
    // Raw rows run from the right edge to the left here, and the mirror acts on the vertical axis.
    // In an offscreen 200 by 300, the point 10, 50 goes to 150, 10, or to 150, 290 when mirrored.
    case 1:
        rx = left + (W - py);
        ry = top + (m_mirror ? H - px : px);
        break;
    case 2:
        rx = left + (W - px);
        ry = top + (H - py);
        break;
    // The opposite quarter turn: in the same offscreen the point 10, 50 goes to 50, 290, or to 50,
    // 10 when mirrored.
    case 3:
        rx = left + py;
        ry = top + (m_mirror ? px : H - px);
        break;
    default: break;
    }
    // The results are unsigned, so a point past a reversed edge has to stop at 0 rather than wrap
    // to a huge value. Nothing limits the upper side; callers check that themselves.
    ox = static_cast<unsigned long>(std::max<long>(rx, 0));
    oy = static_cast<unsigned long>(std::max<long>(ry, 0));
    return true;
}

bool CImage::RawToOffscreenRect(const Rect& r, Rect& out) const
{
    if (!m_offscreen)
        return false;
    long left = r.left, right = r.right;
    if (m_mirror)
        std::swap(left, right);
    long ax, ay, bx, by;
    switch (m_rotation) {
    case 1: ax = left, ay = r.bottom, bx = right, by = r.top; break;
    case 2: ax = right, ay = r.bottom, bx = left, by = r.top; break;
    case 3: ax = right, ay = r.top, bx = left, by = r.bottom; break;
    default: ax = left, ay = r.top, bx = right, by = r.bottom; break;
    }
    unsigned long x1, y1, x2, y2;
    // Negative coordinates are raised to 0 before the cast, which would otherwise turn them into
    // huge values. The result can be ignored, since the offscreen was tested above.
    RawToOffscreenPoint(static_cast<unsigned long>(std::max<long>(ax, 0)), static_cast<unsigned long>(std::max<long>(ay, 0)), x1, y1);
    RawToOffscreenPoint(static_cast<unsigned long>(std::max<long>(bx, 0)), static_cast<unsigned long>(std::max<long>(by, 0)), x2, y2);
    // The minimum and maximum put the edges in order whichever way the axes ran.
    out.left = SInt16(std::min(x1, x2));
    out.right = SInt16(std::max(x1, x2));
    out.top = SInt16(std::min(y1, y2));
    out.bottom = SInt16(std::max(y1, y2));
    return true;
}

// Returns the four stored bytes unchanged, the same layout as GetPixel, but as displayed and for
// one pixel. Outside the picture or without an offscreen it returns 0.
UInt32 CImage::GetOffscreenPixel(unsigned long x, unsigned long y) const
{
    unsigned long ox, oy;
    if (!RawToOffscreenPoint(x, y, ox, oy))
        return 0;
    // The mapping gives exclusive edges where the axis runs backwards.
    auto back = [](unsigned long& v) { v = v > 0 ? v - 1 : 0; };
    // Each case steps back on exactly the axes that RawToOffscreenPoint reverses. Mirrored and
    // upright with W 300, raw column 0 maps to 300, and the pixel is column 299. A mirrored half
    // turn reverses x twice, so only y steps back.
    switch (m_rotation) {
    case 0:
        if (m_mirror)
            back(ox);
        break;
    case 1:
        back(ox);
        if (m_mirror)
            back(oy);
        break;
    case 2:
        back(oy);
        if (!m_mirror)
            back(ox);
        break;
    case 3:
        if (!m_mirror)
            back(oy);
        break;
    default: break;
    }
    const SPixels out = PixelsOf(m_offscreen);
    if (!out.base || ox >= out.width || oy >= out.height)
        return 0;
    UInt32 pixel;
    std::memcpy(&pixel, out.base + oy * out.rowBytes + ox * 4, 4);
    return pixel;
}
