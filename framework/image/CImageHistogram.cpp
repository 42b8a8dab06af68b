// Histograms of a crop and the processed colour of a pixel or block: the band processing runs
// on a copy of the raw data (with the histogram gamma in place of the tone curve), so what is
// measured is what the user sees, before rotation.
#include "framework/image/CImage.h"

#include "framework/image/CImageSupport.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "platform/powerplant/LGWorld.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Points the image at a copy of its scan-flow row whose gamma word is changed, for one
// measurement: the table itself is shared and never written.
class StScanFlowWord8 {
public:
    // Saves the current row pointer, then aims m_scanFlow at a private copy held in the image. The
    // copy lives in one member, so only one of these may be alive per image: a nested one would
    // change the outer one's row as well.
    StScanFlowWord8(CImage& image, SInt32 value) : m_image(image), m_saved(image.m_scanFlow)
    {
        if (m_saved)
            image.m_flowOverride = *m_saved;
        else
            image.m_flowOverride = SScanFlow{};
        image.m_flowOverride.gammaStage = value;
        image.m_scanFlow = &image.m_flowOverride;
    }
    // The destructor puts the shared row back on each way out of the scope, also when the
    // processing throws.
    ~StScanFlowWord8() { m_image.m_scanFlow = m_saved; }
    StScanFlowWord8(const StScanFlowWord8&) = delete;
    StScanFlowWord8& operator=(const StScanFlowWord8&) = delete;

private:
    CImage& m_image;
    const SScanFlow* m_saved;
};

namespace {

using StBlock = cimage::StWorkBlock;

// r clipped to the image of the given size; false when nothing is left.
bool ClipToImage(const Rect& r, SInt32 width, SInt32 height, Rect& out)
{
    // Each edge is limited on one side only, and the test at the end catches what that leaves.
    // With width 30, left -5 and right 40 become 0 and 30; left 35 and right 40 become 35 and 30,
    // which counts as empty.
    out.left = SInt16(std::max<SInt32>(r.left, 0));
    out.top = SInt16(std::max<SInt32>(r.top, 0));
    out.right = SInt16(std::min<SInt32>(r.right, width));
    out.bottom = SInt16(std::min<SInt32>(r.bottom, height));
    return out.right > out.left && out.bottom > out.top;
}

// Takes the upper 8 bits of a 16-bit sample in native byte order, without rounding: 0x12FF gives
// 0x12. The memcpy permits odd addresses.
UInt8 High(const UInt8* p)
{
    UInt16 v;
    std::memcpy(&v, p, 2);
    return UInt8(v >> 8);
}

} // namespace

// Adds to the four 256-entry tables and does not clear them; both callers zero them first. The
// counts are of zoomed pixels, not of source pixels, so their total follows the zoom size and not
// the crop size.
void CImage::MakeHistogram(const SImageParam& image, unsigned long* master, unsigned long* red,
                           unsigned long* green, unsigned long* blue)
{
    const UInt32 type = image.pixelType;
    if ((type != kPixelGray8 && type != kPixelGray16 && type != kPixelRGB24 && type != kPixelXRGB32 &&
         type != kPixelRGB48) ||
        !image.data || !master || !red || !green || !blue)
        return;
    // An XRGB32 input is a piece of the offscreen, already turned. At a quarter turn its width is
    // the raw height, so the two are swapped back here.
    const bool turned = type == kPixelXRGB32 && (m_rotation == 1 || m_rotation == 3);
    // Rows are read in raw orientation.
    const UInt32 width = turned ? image.height : image.width;
    const UInt32 height = turned ? image.width : image.height;
    if (width == 0 || height == 0)
        return;
    // Half the size plus one, held between 512 and 1024: 3000 gives 1024, 1500 gives 751, and 400
    // gives 512. A small crop is therefore enlarged and yields more counts than it has pixels.
    const UInt32 targetWidth = std::clamp<UInt32>(width / 2 + 1, 512, 1024);
    const UInt32 targetHeight = std::clamp<UInt32>(height / 2 + 1, 512, 1024);
    const bool gray = type == kPixelGray8 || type == kPixelGray16;
    const UInt32 channels = gray ? 1 : 3;
    kZoomInfo* zoom = nullptr;
    if (kImg_ZoomOpen(&zoom, targetWidth, targetHeight, width, height, gray ? kZoomGray8 : kZoomRGB24) != 0)
        return;
    std::vector<UInt8> in(size_t(width) * channels), out(size_t(targetWidth) * channels);
    const UInt32 pixelBytes = BytesPerPixel(type);
    // Grey raises the same entry in all four tables. In colour the master table follows green
    // alone, not a luminance: the pixel 10, 200, 30 raises red[10], green[200], blue[30] and
    // master[200].
    auto count = [&] {
        if (gray) {
            for (UInt8 v : out)
                ++master[v], ++red[v], ++green[v], ++blue[v];
            return;
        }
        for (size_t i = 0; i < out.size(); i += 3)
            ++red[out[i]], ++green[out[i + 1]], ++blue[out[i + 2]], ++master[out[i + 1]];
    };
    for (UInt32 r = 0; r < height; ++r) {
        for (UInt32 x = 0; x < width; ++x) {
            const UInt8* p;
            // The offscreen is read pixel by pixel through the rotation mapping, so the zoom gets
            // lines in the same order as for raw data. The 1 added to the address skips the unused
            // first byte of the pixel.
            if (type == kPixelXRGB32) {
                // The offscreen pixel that raw pixel (x, r) became.
                const cimage::STurnedPixel at = cimage::TurnedPixel(m_rotation, x, r, image.width, image.height);
                p = image.data + size_t(at.line) * image.rowBytes + size_t(at.column) * 4 + 1;
                std::memcpy(&in[size_t(x) * 3], p, 3);
                continue;
            }
            p = image.data + size_t(r) * image.rowBytes + size_t(x) * pixelBytes;
            for (UInt32 c = 0; c < channels; ++c)
                in[size_t(x) * channels + c] = Is16BitType(type) ? High(p + 2 * c) : p[c];
        }
        // One line sent may release no output line, one or several. They are drained before the
        // next line is sent, and kImg_ZoomRead updates the number still waiting.
        SInt32 ready = 0;
        if (kImg_ZoomSend(zoom, in.data(), &ready) != 0)
            break;
        // A failed read or send ends the loop but still reaches the close below. What was counted
        // up to then stays in the tables.
        bool failed = false;
        while (ready > 0 && !failed) {
            failed = kImg_ZoomRead(zoom, out.data(), &ready) != 0;
            if (!failed)
                count();
        }
        if (failed)
            break;
    }
    kImg_ZoomClose(&zoom);
}

void CImage::GetHistogram(const Rect& r, unsigned long* master, unsigned long* red, unsigned long* green,
                          unsigned long* blue)
{
    if (!master || !red || !green || !blue)
        return;
    // Cleared before the crop and the image are tested, so an empty crop or a missing image gives
    // all zeros and not the caller's old contents.
    std::fill_n(master, 256, 0ul);
    std::fill_n(red, 256, 0ul);
    std::fill_n(green, 256, 0ul);
    std::fill_n(blue, 256, 0ul);
    Rect area;
    if (!ClipToImage(r, GetWidth(), GetHeight(), area))
        return;
    LoadRawImage();
    if (!GetRawImage())
        return;
    const UInt32 width = UInt32(area.right - area.left), height = UInt32(area.bottom - area.top);
    // Six bytes a pixel is room for three 16-bit channels, the widest layout DoDegamma can
    // produce.
    StBlock buffer(size_t(width) * height * 6);
    if (!buffer.Get())
        return;
    // The description covers full raw rows. Reducing the width and moving the start, but keeping
    // rowBytes, turns it into the crop: a left edge of 10 in 48-bit RGB moves the data 60 bytes
    // on.
    SImageParam param = DescribeRawRows(area.top, height);
    param.width = width;
    param.data += size_t(area.left) * BytesPerPixel(param.pixelType);
    // A row has to be selected before the override below copies it; otherwise the copy would start
    // from an empty row.
    if (!m_scanFlow)
        SetScanFlow(nullptr);
    {
        // Stage 5 makes DoSoftGamma use sHistGamma where it would otherwise use s2ndGamma. With
        // the matching colour setting, stage 5 applies no curve there. The braces end the override
        // before the later steps run.
        StScanFlowWord8 histogramGamma(*this, 5);
        ImageProcessingSelf(&param, buffer.Get(), width * 6, 1);
    }
    // Only the label changes, not the data. It must come before the next two steps, since neither
    // DoColorSync nor MakeHistogram accepts kPixelGrayIn48.
    if (param.pixelType == kPixelGrayIn48)
        param.pixelType = kPixelRGB48;
    if (IsColorMode(m_colorMode) && m_colorSetting == kColorSettingMatching)
        DoColorSync(m_colorWorld, &param);
    MakeHistogram(param, master, red, green, blue);
}

// Takes raw coordinates, like GetHistogram, but counts the pixels already in the offscreen without
// processing anything. When there is no offscreen the tables are left as they were, not zeroed.
void CImage::GetOffscreenHist(const Rect& r, unsigned long* master, unsigned long* red, unsigned long* green,
                              unsigned long* blue)
{
    Rect o;
    if (!master || !red || !green || !blue || !RawToOffscreenRect(r, o))
        return;
    std::fill_n(master, 256, 0ul);
    std::fill_n(red, 256, 0ul);
    std::fill_n(green, 256, 0ul);
    std::fill_n(blue, 256, 0ul);
    PixMapHandle pm = m_offscreen->GetPixMap();
    Rect bounds;
    GetPixBounds(pm, &bounds);
    Rect area;
    if (!ClipToImage(o, bounds.right - bounds.left, bounds.bottom - bounds.top, area))
        return;
    // QuickDraw keeps flags in the high bits of a pixel map's rowBytes; the mask leaves the plain
    // byte count.
    const UInt32 rowBytes = UInt32(GetPixRowBytes(pm)) & kRowBytesMask;
    SImageParam param;
    param.pixelType = kPixelXRGB32;
    param.width = UInt32(area.right - area.left);
    param.height = UInt32(area.bottom - area.top);
    param.rowBytes = rowBytes;
    param.data = reinterpret_cast<UInt8*>(GetPixBaseAddr(pm)) + size_t(area.top) * rowBytes + size_t(area.left) * 4;
    MakeHistogram(param, master, red, green, blue);
}

// Returns the average colour of the block as the bytes 0, R, G, B in memory order, the layout of
// an offscreen pixel. A result of 0 can mean black as well as a position outside the image or a
// failure. The cursor is set before the range test, so NextPixel goes on even from a position
// outside.
UInt32 CImage::GetPixel(unsigned long x, unsigned long y, unsigned long w, unsigned long h)
{
    m_pixelCursor.SetPoint(x, y);
    const unsigned long width = std::max<SInt32>(0, GetWidth());
    const unsigned long height = std::max<SInt32>(0, GetHeight());
    if (x >= width || y >= height)
        return 0;
    // The range test above guarantees that at least one column and row remain, which keeps the
    // clamp limits in order. At x 98 of 100 columns a width of 5 becomes 2, and a width of 0
    // becomes 1.
    w = std::clamp<unsigned long>(w, 1, width - x);
    h = std::clamp<unsigned long>(h, 1, height - y);
    LoadRawImage();
    if (!GetRawImage())
        return 0;
    const size_t n = size_t(w) * h;
    StBlock result(std::max<size_t>(n * 6, 8));
    if (!result.Get())
        return 0;
    SImageParam param = DescribeRawRows(long(y), long(h));
    param.width = UInt32(w);
    param.data += size_t(x) * BytesPerPixel(param.pixelType);
    // A single pixel is read straight from the raw rows. Larger blocks are first gathered by
    // GetRawData, and then data and rowBytes must both change to describe the packed copy.
    StBlock block(n >= 2 ? n * BytesPerPixel(param.pixelType) : 0);
    if (n >= 2) {
        if (!block.Get())
            return 0;
        GetRawData(block.Get(), x, y, w, h);
        param.data = block.Get();
        param.rowBytes = UInt32(w) * BytesPerPixel(param.pixelType);
    }
    if (!m_scanFlow)
        SetScanFlow(nullptr);
    {
        // In black and white mode stage 0 makes ImageProcessingSelf leave out DoSoftGamma
        // altogether.
        StScanFlowWord8 histogramGamma(*this, m_colorMode != kColorModeBlackWhite ? 5 : 0);
        // A destination stride of 0 asks DoDegamma for packed rows.
        ImageProcessingSelf(&param, result.Get(), 0, 1);
    }
    if (param.pixelType == kPixelGrayIn48)
        param.pixelType = kPixelRGB48;
    if (IsColorMode(m_colorMode) && m_colorSetting == kColorSettingMatching)
        DoColorSync(m_colorWorld, &param);
    // As in ImageProcessing, this follows colour matching, so the average is taken over pixels
    // that are already black or white.
    if (const SInt32 method = FlowWord(10); method != 0)
        cimage::ConvertBandToBW(param, m_threshold, method);

    UInt64 sum[3] = {0, 0, 0};
    const UInt32 pixelBytes = BytesPerPixel(param.pixelType);
    if (!pixelBytes)
        return 0;
    for (UInt32 row = 0; row < param.height; ++row)
        for (UInt32 col = 0; col < param.width; ++col) {
            const UInt8* p = param.data + size_t(row) * param.rowBytes + size_t(col) * pixelBytes;
            UInt8 rgb[3];
            switch (param.pixelType) {
            case kPixelGray8: rgb[0] = rgb[1] = rgb[2] = p[0]; break;
            case kPixelGray16: rgb[0] = rgb[1] = rgb[2] = High(p); break;
            case kPixelRGB48: rgb[0] = High(p), rgb[1] = High(p + 2), rgb[2] = High(p + 4); break;
            case kPixelXRGB32: std::memcpy(rgb, p + 1, 3); break;
            default: std::memcpy(rgb, p, 3); break;
            }
            for (int c = 0; c < 3; ++c)
                sum[c] += rgb[c];
        }
    const UInt64 count = UInt64(param.width) * param.height;
    if (count == 0)
        return 0;
    // The division cuts off the fraction: 10 and 13 average to 11.
    const UInt8 bytes[4] = {0, UInt8(sum[0] / count), UInt8(sum[1] / count), UInt8(sum[2] / count)};
    UInt32 pixel;
    std::memcpy(&pixel, bytes, 4);
    return pixel;
}

// Moves one column right and stays on the same row. Past the right edge it returns 0 and does not
// wrap to the next row, while the cursor still advances.
UInt32 CImage::NextPixel() { return GetPixel(m_pixelCursor.h + 1, m_pixelCursor.v, 1, 1); }
