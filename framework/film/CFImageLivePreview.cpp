// The live preview of a film image: the gradation library's automatic gain over a rectangle of
// the frame's raw data. Its preview table becomes the frame's first gamma, its scan table goes
// to the caller. The result is kept per rectangle and ratio, so asking again for the same costs
// nothing; a hidden image puts the work off until it is shown or its tables are asked for.
#include "framework/film/CFImage.h"

#include "framework/engine/ResolutionUnits.h"
#include "framework/image/CImageSupport.h"
#include "libs/gradation/Wexlow.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

#include <algorithm>
#include <cstring>

namespace {

using cimage::StWorkBlock;

constexpr SInt32 kRatioNeutral = 100;

bool IsEmpty(const Rect& r) { return r.bottom <= r.top || r.right <= r.left; }
bool SameRect(const Rect& a, const Rect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The table's i-th triple gives entry i of the red, green and blue tables of `out`.
void Deinterleave(const RGBSET* table, unsigned short* out)
{
    for (size_t i = 0; i < kAgTableEntries; ++i) {
        out[i] = table[i].R;
        out[kAgTableEntries + i] = table[i].G;
        out[2 * kAgTableEntries + i] = table[i].B;
    }
}

// A block for one table, or the memory error (-108 when none is reported).
UInt8* NewTable()
{
    UInt8* block = StWorkBlock::New(kAgTableBytes);
    if (!block) {
        const OSErr err = MemError();
        throw LException(err != noErr ? err : OSErr(memFullErr));
    }
    return block;
}

} // namespace

SInt16 CFImage::LivePreview(const Rect& rect, unsigned short* outTables)
{
    return LivePreview(rect, false, outTables, true);
}

SInt16 CFImage::LivePreview(const Rect& rect, unsigned char process, unsigned short* outTables, unsigned char force)
{
    if (m_imageClass != kImageFilm)
        return 0;
    if (!force && !m_visible) {
        m_pendingWork |= kPendingLivePreview;
        mPendingRect = rect;
        if (process)
            m_pendingWork |= kPendingProcessing;
        return 0;
    }
    if (m_samplesPerPixel != 3)
        return 0;
    LoadRawImage();
    UInt8* raw = GetRawImage();
    if (!raw)
        return 0;
    SetScanFlow(nullptr);

    const Rect whole{0, 0, SInt16(GetHeight()), SInt16(GetWidth())};
    Rect area = whole;
    if (!IsEmpty(rect)) {
        area.top = std::max(rect.top, whole.top);
        area.left = std::max(rect.left, whole.left);
        area.bottom = std::min(rect.bottom, whole.bottom);
        area.right = std::min(rect.right, whole.right);
        // A rectangle that misses the image has nothing to measure.
        if (IsEmpty(area)) {
            m_pendingWork &= ~kPendingLivePreview;
            return paramErr;
        }
    }
    const bool coversWhole = SameRect(area, whole);
    // With the automatic gain on, the manual exposure ratio plays no part; the library takes the
    // ratio as a byte, and 0 would give it no scale at all.
    const UInt32 ratio = mAGMode ? UInt32(kRatioNeutral) : UInt32(std::clamp<SInt32>(mMERatio, 1, 255));

    SInt16 result = 0;
    try {
        if (!SameRect(area, mLivePreviewRect) || ratio != mLivePreviewRatio || outTables) {
            // The library reads 16-bit RGB: data scanned through the default gamma comes back
            // to linear levels, other 8-bit data is widened as it stands.
            SImageParam data = DescribeRawRows(0, GetHeight());
            StWorkBlock wide;
            const bool eightBit = m_bitsPerSample != 16;
            if (FlowWord(6) == 3 || eightBit) {
                wide.Reset(StWorkBlock::New(size_t(data.width) * 6 * data.height));
                if (!wide.Get())
                    Throw_(MemError() != noErr ? MemError() : OSErr(memFullErr));
                if (FlowWord(6) == 3)
                    if (const SInt16 err = DoDegamma(&data, wide.Get(), data.width * 6))
                        Throw_(err);
                if (data.pixelType == kPixelRGB24) {
                    if (!UImage::Do8bitTo16bit(&data, reinterpret_cast<UInt16*>(wide.Get())))
                        Throw_(paramErr);
                    data.pixelType = kPixelRGB48;
                    data.rowBytes = data.width * 6;
                    data.data = wide.Get();
                }
            }
            StWorkBlock scanTable, previewTable;
            scanTable.Reset(NewTable());
            previewTable.Reset(NewTable());

            IMAGE_INFO image{};
            image.dwLeft = UInt32(area.left);
            image.dwTop = UInt32(area.top);
            image.dwWidth = UInt32(area.right - area.left);
            image.dwHeight = UInt32(area.bottom - area.top);
            image.wSamples = 3;
            image.wBits = data.pixelType == kPixelRGB48 ? 16 : 8;
            image.dwXResolution = image.dwYResolution = UInt32(Reso_(SInt32(m_resolution)));
            image.wReserved = 1;
            image.sNegative = mIsNegative ? 1 : 0;
            image.dwBytesPerLine = data.rowBytes;

            SCAN_INFO scan{};
            scan.dwXResolution = UInt32(Reso_(SInt32(sScanResolutionX)));
            scan.dwYResolution = UInt32(Reso_(SInt32(sScanResolutionY)));
            scan.dwBits = sScanBits;
            TRect<UInt32> inScan;
            GetContrastBounds<UInt32>(SInt16(image.dwXResolution), SInt16(image.dwYResolution),
                                      TRect<UInt32>(image.dwLeft, image.dwTop, image.dwLeft + image.dwWidth,
                                                    image.dwTop + image.dwHeight),
                                      SInt16(scan.dwXResolution), SInt16(scan.dwYResolution), inScan);
            scan.dwWidth = inScan.right - inScan.left;
            scan.dwHeight = inScan.bottom - inScan.top;

            mAGData = sAgData;
            const UInt8 highQuality = sIsHQMode ? 1 : 0;
            // The frame's film bases describe the whole frame only.
            auto base = [&](UInt32 value) { return coversWhole ? UInt16(std::min<UInt32>(value, 0xFFFF)) : UInt16(0); };
            auto* a = reinterpret_cast<RGBSET*>(scanTable.Get());
            auto* b = reinterpret_cast<RGBSET*>(previewTable.Get());
            result = SInt16(DoAgFunc(reinterpret_cast<const uint16_t*>(data.data), &image, &mAGData, a, b, &scan, 0,
                                     &highQuality, UInt8(ratio), base(mFilmBase1), base(mFilmBase2),
                                     base(mFilmBase3)));
            if (result == 0) {
                wide.Reset(nullptr);
                // This image takes the shared set over, modified, without loading its old tables.
                CImage::SetFirstGamma(nullptr);
                mLivePreviewRect = area;
                mLivePreviewRatio = ratio;
                if (s1stGamma)
                    Deinterleave(b, s1stGamma);
                if (outTables)
                    Deinterleave(a, outTables);
            }
        } else {
            Use1stGamma(true);
        }
        if (process)
            ImageProcessing(0, GetHeight(), true, true);
    } catch (const LException& e) {
        result = SInt16(e.GetErrorCode());
    }
    m_pendingWork &= ~kPendingLivePreview;
    return result;
}
