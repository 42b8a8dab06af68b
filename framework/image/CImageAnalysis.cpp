// The analyses on an image: the reduced image the automatic tone analysis and the document-type
// recognition take, the automatic tone itself (put off while the image is hidden), the photo
// search on the platen and the block selection, with the 75-dpi copy they work on.
#include "framework/image/CImage.h"

#include "framework/detection/CBlockSelection.h"
#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/film/CMultiCropThread.h"
#include "framework/image/CImageSupport.h"
#include "framework/image/UImage.h"
#include "framework/image/kImgZoom.h"
#include "framework/toneanalysis/AdaptiveGamma.h"
#include "framework/film/CMultiMode.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Also the result for an analysis that has no usable area, gamma table or reduced image.
constexpr SInt16 kProcessingFailed = -20005;
constexpr SInt16 kResampleNoMemory = -20013;
// GetDocumentType returns this for every failure, so callers need no separate error path.
constexpr UInt16 kDocNotRecognised = 0xF000;

using StPtrBlock = cimage::StWorkBlock;

UInt8* NewBlock(size_t size) { return cimage::StWorkBlock::New(size); }

// MemError may report noErr even though a block came back null; memFullErr then takes its place,
// so the code thrown is never zero.
void ThrowMemory()
{
    const OSErr err = MemError();
    Throw_(err != noErr ? err : OSErr(memFullErr));
}

UInt32 Channels(UInt32 type) { return IsColorType(type) ? 3 : 1; }

// kPixelGray8 has no case of its own: it and any type not listed come out as 8-bit gray.
EColorMode ModeOfData(UInt32 type)
{
    switch (type) {
    case kPixelGray16: return kColorModeGray16;
    case kPixelRGB24: return kColorModeColor24;
    case kPixelRGB48: return kColorModeColor48;
    default: return kColorModeGray8;
    }
}

// Rounds up to the next multiple of 4: 150 gives 152, and 152 stays 152.
UInt32 PadTo4(UInt32 v) { return (v + 3) & ~3u; }

// The rows re-laid at a row length that is a multiple of 4 (the analyses require it).
UInt8* PadRows(const SImageParam& p, UInt32 padded)
{
    // The new row length must be at least the used bytes of a row, or the copies would overlap.
    // The caller owns the block.
    UInt8* out = NewBlock(size_t(padded) * p.height);
    if (!out)
        return nullptr;
    // Only pixel bytes are copied, so the padding at the end of each output row is not set here.
    const UInt32 used = p.width * BytesPerPixel(p.pixelType);
    for (UInt32 y = 0; y < p.height; ++y)
        std::memcpy(out + size_t(y) * padded, p.data + size_t(y) * p.rowBytes, used);
    return out;
}

// The image enlarged to width x height, rows padded to a multiple of 4 bytes; null on failure.
UInt8* Enlarge(const SImageParam& p, UInt32 width, UInt32 height, UInt32& rowBytes)
{
    const UInt32 pixelBytes = BytesPerPixel(p.pixelType);
    // Set before anything can fail, so the caller must go by the returned pointer and not by this
    // value.
    rowBytes = PadTo4(width * pixelBytes);
    kZoomInfo* zoom = nullptr;
    if (kImg_ZoomOpen(&zoom, width, height, p.width, p.height, p.pixelType) != 0)
        return nullptr;
    UInt8* out = NewBlock(size_t(rowBytes) * height);
    UInt8* line = NewBlock(size_t(p.width) * pixelBytes);
    SInt32 err = out && line ? 0 : -1;
    UInt32 produced = 0;
    // Source rows go in one at a time, and after each one the finished output rows are drained.
    // When enlarging, one source row can yield several output rows or none.
    for (UInt32 y = 0; y < p.height && !err; ++y) {
        std::memcpy(line, p.data + size_t(y) * p.rowBytes, size_t(p.width) * pixelBytes);
        SInt32 ready = 0;
        err = kImg_ZoomSend(zoom, line, &ready);
        // The test on produced keeps the writes inside the block even if the zoom has more rows
        // ready than were asked for.
        while (!err && ready > 0 && produced < height)
            err = kImg_ZoomRead(zoom, out + size_t(produced++) * rowBytes, &ready);
    }
    kImg_ZoomClose(&zoom);
    kDisposePtr(reinterpret_cast<char*>(line));
    // A short row count is a failure too, so the caller never gets a partly filled image.
    if (err || produced != height) {
        kDisposePtr(reinterpret_cast<char*>(out));
        return nullptr;
    }
    return out;
}

// The polygon of a rectangle, corners top-left, bottom-left, bottom-right, top-right.
SPoly PolyOf(const TRect<double>& r)
{
    SPoly poly;
    poly.bounds = r;
    poly.corners[0] = r.TopLeft();
    poly.corners[1] = r.BottomLeft();
    poly.corners[2] = r.BottomRight();
    poly.corners[3] = r.TopRight();
    return poly;
}

} // namespace

// Builds the reduced image in a fixed order: raw copy, optional crop, degamma, first gamma, soft
// masking, gray conversion, enlargement, row padding. Throughout, p describes the current pixels
// and image owns their block, so a step that makes a new block must update both. The caller owns
// the returned block. Null means no area, an area outside the image, a short read or an
// LException, and info is then not filled in.
UInt8* CImage::MakeStadImageInfo(short resolution, TRect<double>* area, stad::tagSTAD_IMAGE_INFO& info,
                                 unsigned char adjust, const SScanFlow* flow)
{
    if (!area)
        return nullptr;
    StPtrBlock image;
    try {
        // Done first because the FlowWord tests further down choose the steps to run.
        SetScanFlow(flow);
        const long left = std::max<long>(0, long(std::trunc(area->left)));
        const long top = std::max<long>(0, long(std::trunc(area->top)));
        long w = long(std::trunc(area->Width()));
        long h = long(std::trunc(area->Height()));
        // Only the part inside the image is copied.
        w = std::min<long>(w, GetWidth() - left);
        // On an image 1000 wide, an area starting at 600 with width 500 is cut to 400. An area
        // starting beyond the edge gives zero or less and ends the call below.
        h = std::min<long>(h, GetHeight() - top);
        if (w <= 0 || h <= 0)
            return nullptr;
        SImageParam p;
        p.pixelType = RawPixelType();
        p.width = UInt32(w);
        p.height = UInt32(h);
        // Rows are tightly packed here; the padding to 4 bytes waits until the last step, since
        // the steps between change width and pixel size.
        p.rowBytes = p.width * BytesPerPixel(p.pixelType);
        image.Reset(NewBlock(size_t(p.rowBytes) * p.height));
        if (!image.Get())
            Throw_('nilP');
        // Fewer rows than requested counts as failure, so no analysis runs on unfilled rows.
        if (GetRawData(image.Get(), left, top, p.width, p.height) != p.height)
            return nullptr;
        p.data = image.Get();

        // m_skipAdjust overrides the caller's wish. DoBlockSelection and a failed DoSearchOnImage
        // set it, and a successful search clears it.
        if (adjust && !m_skipAdjust) {
            // The crop gets 8-bit data only. The type test after the conversion relies on
            // pixelType still holding the 16-bit type. A row of 100 RGB48 pixels goes from 600 to
            // 300 bytes.
            if (Is16BitType(p.pixelType)) {
                UImage::Do16bitTo8bit(&p, 0);
                p.pixelType = p.pixelType == kPixelRGB48 ? kPixelRGB24 : kPixelGray8;
                p.rowBytes = p.width * Channels(p.pixelType);
            }
            // The polygon is in whole-image coordinates, so the position of the copy goes along as
            // left and top.
            SMCImageInfo source{ModeOfData(p.pixelType), p.width, p.height, p.rowBytes,
                                UInt32(Reso_(SInt32(m_resolution))), UInt32(Reso_(SInt32(m_resolution))),
                                UInt32(left), UInt32(top), p.data};
            SMCImageInfo result{};
            SPoly poly = PolyOf(*area);
            // A usable result replaces the copy, with its own size and row length. Otherwise any
            // block returned is disposed of and the work goes on with the uncropped pixels.
            if (CMultiCropThread::DoAdjustImage(poly, source, result, 1) == 0 && result.data && result.width &&
                result.height) {
                image.Reset(result.data);
                p.width = result.width;
                p.height = result.height;
                p.rowBytes = result.rowBytes;
                p.data = result.data;
            } else {
                kDisposePtr(reinterpret_cast<char*>(result.data));
            }
        }
        if (FlowWord(6) == 3) {
            // Degamma works on a second description, so p stays valid until the outcome is known.
            // Only a changed data pointer means a new block to take over.
            SImageParam q = p;
            const SInt16 err = DoDegamma(&q, nullptr, 0);
            if (err)
                Throw_(err);
            if (q.data != p.data) {
                image.Reset(q.data);
                p = q;
            }
        }
        if (m_imageClass == kImageFilm && s1stGamma) {
            Use1stGamma(true);
            // The three channel tables lie back to back, 65536 entries each, hence the offsets
            // 65536 and 131072.
            UImage::DoApply16bitUserGamma(&p, s1stGamma, s1stGamma + 65536, s1stGamma + 2 * 65536);
        }
        if (FlowWord(7) && IsColorMode(m_colorMode))
            DoSoftMasking(&p);
        if (const SInt32 toGray = FlowWord(9); toGray != 0 && IsColorType(p.pixelType)) {
            // Source and destination share one block. This fits because a gray row is shorter than
            // the color row it comes from. A flow value of 2 selects the other conversion through
            // the last argument.
            SImageParam gray = p;
            gray.pixelType = m_colorMode == kColorModeGray16 ? kPixelGray16 : kPixelGray8;
            gray.rowBytes = p.width * BytesPerPixel(gray.pixelType);
            UImage::DoColorToGray(p, gray, toGray == 2);
            p = gray;
        }
        // Each side is raised to at least 50 on its own, so 30 x 200 becomes 50 x 200 and the
        // proportions change. If the enlargement fails, the small image is used as it is.
        if (p.width < 50 || p.height < 50) {
            UInt32 rowBytes = 0;
            if (UInt8* big = Enlarge(p, std::max<UInt32>(50, p.width), std::max<UInt32>(50, p.height), rowBytes)) {
                image.Reset(big);
                p.width = std::max<UInt32>(50, p.width);
                p.height = std::max<UInt32>(50, p.height);
                p.rowBytes = rowBytes;
                p.data = big;
            }
        }
        // Reached when the data is still 48-bit color though the image's mode is gray. Two of
        // every 6 bytes go to a new block: 51 pixels make 102 bytes, padded to 104.
        if (p.pixelType == kPixelRGB48 && IsGrayMode(m_colorMode)) {
            // The first sample of each pixel, packed in place.
            const UInt32 rowBytes = PadTo4(p.width * 2);
            UInt8* out = NewBlock(size_t(rowBytes) * p.height);
            if (!out)
                ThrowMemory();
            for (UInt32 y = 0; y < p.height; ++y)
                for (UInt32 x = 0; x < p.width; ++x)
                    std::memcpy(out + size_t(y) * rowBytes + 2 * x, p.data + size_t(y) * p.rowBytes + 6 * x, 2);
            image.Reset(out);
            p.pixelType = kPixelGray16;
            p.rowBytes = rowBytes;
            p.data = out;
        } else if (p.rowBytes % 4 != 0) {
            // PadRows reads the old row length from p, so p.rowBytes may change only after this
            // call.
            UInt8* out = PadRows(p, PadTo4(p.rowBytes));
            if (!out)
                ThrowMemory();
            image.Reset(out);
            p.rowBytes = PadTo4(p.rowBytes);
            p.data = out;
        }

        // Clearing also zeroes GammaInputBits and GammaOutputBits, which is why both callers set
        // them after this method returns.
        std::memset(&info, 0, sizeof info);
        info.DevTypeOption = !IsFilmClass(m_imageClass) ? 0x1080 : IsNegativeFilm() ? 0x3200 : 0x3100;
        info.Colors = UInt16(Channels(p.pixelType));
        info.BitsPerSample = Is16BitType(p.pixelType) ? 16 : 8;
        info.ByteOrder = 1;
        info.ColorOrder = 1;
        info.Width = p.width;
        info.RowBytes = p.rowBytes;
        info.Height = p.height;
        // Comes from the resolution argument, not from m_resolution.
        info.XResolution = info.YResolution = UInt32(Reso_(resolution));
        // The block holds just the wanted part, so the area starts at 0,0 and covers all of it.
        info.AreaLeft = 0;
        info.AreaTop = 0;
        info.AreaWidth = p.width;
        info.AreaHeight = p.height;
        return image.Release();
    } catch (const LException&) {
        return nullptr;
    }
}

// An empty rectangle stands for the whole image. The reduced image is made without the crop step,
// and the type found is passed on only if the recognition returns 0.
UInt16 CImage::GetDocumentType(short resolution, const Rect& r, const SScanFlow* flow)
{
    TRect<double> area(r);
    if (area.IsEmpty())
        area = TRect<double>(0, 0, GetWidth(), GetHeight());
    stad::tagSTAD_IMAGE_INFO info;
    StPtrBlock image;
    image.Reset(MakeStadImageInfo(resolution, &area, info, 0, flow));
    if (!image.Get())
        return kDocNotRecognised;
    info.GammaInputBits = 16;
    info.GammaOutputBits = 16;
    try {
        StReadParamFile file;
        cimage::RequireParamData(file);
        UInt16 type = kDocNotRecognised;
        const UInt8 code = stad::DocumentTypeRecognize(0, sDeviceName, &info, image.Get(), &type, file.GetDataSize(),
                                                       file.GetData());
        return code == 0 ? type : kDocNotRecognised;
    } catch (const LException&) {
        return kDocNotRecognised;
    }
}

// Returns 1 when the table was generated, when the last result still holds, and also when nothing
// was done because the analysis is locked or was put off. It returns 0 only after a failure, when
// the base gamma is copied in if it can be had.
UInt8 CImage::AdaptiveGammaGenerate(TRect<double>* area, unsigned char force, unsigned char adjust)
{
    if (m_analysisLock.Get() != 0)
        return 1;
    TRect<double> local;
    // With no area given, a local empty one takes its place and is widened to the whole image
    // below. A caller's own empty area is overwritten in the same way.
    if (!area)
        area = &local;
    // A hidden image only records the request and its rectangle. Passing force runs the analysis
    // regardless.
    if (!force && !m_visible) {
        m_pendingWork |= kPendingAnalysis;
        m_deferredStadRect = Rect(*area);
        return 1;
    }
    if (area->IsEmpty())
        *area = TRect<double>(0, 0, GetWidth(), GetHeight());
    m_stadError = 0;
    bool ok = true;
    StPtrBlock image;
    try {
        // Still empty after the widening means the image itself has no size.
        if (area->IsEmpty())
            Throw_(kProcessingFailed);
        const Rect asRect = Rect(*area);
        // An unadjusted call for the same whole-number rectangle as last time reuses the table. An
        // adjusted call is always analysed afresh.
        if (adjust || m_analysisPending || !(TRect<double>(asRect) == TRect<double>(m_lastStadRect))) {
            StReadParamFile file;
            cimage::RequireParamData(file);
            if (!sSTADGamma)
                Throw_(kProcessingFailed);
            UseSTADGamma(false);
            // Marked before the table is written, so the mark stands even if a later step throws.
            m_gammaDirty[2] = 1;
            stad::tagSTAD_IMAGE_INFO info;
            image.Reset(MakeStadImageInfo(SInt16(m_resolution), area, info, adjust, nullptr));
            if (!image.Get())
                Throw_(kProcessingFailed);
            info.GammaInputBits = 16;
            info.GammaOutputBits = 16;
            const UInt8 request = 0;
            stad::tagSTAD_GAMMA_INFO gammaInfo{};
            const UInt8 code = stad::AdaptiveGammaGenerate(&request, sDeviceName, &info, image.Get(), &gammaInfo,
                                                           sSTADGamma, file.GetDataSize(), file.GetData());
            if (code != 0) {
                // Kept for the caller to read; failures other than the analysis call's own leave
                // it at 0.
                m_stadError = code;
                Throw_(code);
            }
            // A single table serves all three channels, so it is copied to the second and third
            // positions.
            if (gammaInfo.NumberOfTables == 1) {
                std::memcpy(sSTADGamma + 65536, sSTADGamma, kGammaTableBytes);
                std::memcpy(sSTADGamma + 2 * 65536, sSTADGamma, kGammaTableBytes);
            }
            // After an adjusted run the rectangle is cleared and m_analysisPending set, so the
            // next call cannot take the adjusted result for a plain one.
            m_lastStadRect = adjust ? Rect{0, 0, 0, 0} : asRect;
            m_analysisPending = adjust ? 1 : 0;
        }
    } catch (const LException&) {
        ok = false;
    }
    // Cleared on failure as well, so a failed analysis does not stay queued.
    m_pendingWork &= ~kPendingAnalysis;
    if (ok)
        return 1;
    // The base gamma stands in for a failed analysis.
    if (sSTADGamma) {
        UseSTADGamma(false);
        m_gammaDirty[2] = 1;
        if (EnsureBaseGamma()) {
            std::memcpy(sSTADGamma, m_baseGammaR, kGammaTableBytes);
            std::memcpy(sSTADGamma + 65536, m_baseGammaG, kGammaTableBytes);
            std::memcpy(sSTADGamma + 2 * 65536, m_baseGammaB, kGammaTableBytes);
        }
    }
    return 0;
}

// On failure photos still gets one item, the polygon of the whole bounds, while count stays 0 and
// the error is returned. With no raw image or no list the result is 0 and the list is left alone.
SInt16 CImage::DoSearchOnImage(TArray<SPoly>* photos, unsigned long* count)
{
    if (count)
        *count = 0;
    LoadRawImage();
    UInt8* raw = GetRawImage();
    if (!raw || !photos)
        return 0;
    const UInt32 type = RawPixelType();
    SMCImageInfo info{ModeOfData(type), UInt32(GetWidth()), UInt32(GetHeight()), GetRowBytes(),
                      UInt32(Reso_(SInt32(m_resolution))), UInt32(Reso_(SInt32(m_resolution))), 0, 0, raw};
    unsigned long found = 0;
    const SInt16 err = CMultiCropThread::DoSearchOnImage(info, kCropBoth, photos, &found);
    if (err == 0) {
        m_skipAdjust = 0;
        if (count)
            *count = found;
        return 0;
    }
    m_skipAdjust = 1;
    photos->RemoveAllItems();
    photos->AddItem(PolyOf(TRect<double>(m_bounds)));
    return err;
}

// Finds the blocks on a copy brought up to 75 dpi if needed, then converts their rectangles back
// to the image's own resolution. The list is replaced only after the selection succeeds; errors
// come back as the return value.
SInt16 CImage::DoBlockSelection(TArray<SPoly>* blocks)
{
    LoadRawImage();
    UInt8* raw = GetRawImage();
    if (!raw || !blocks)
        return 0;
    SetScanFlow(nullptr);
    m_skipAdjust = 1;
    SImageParam scaled{};
    bool ownScaled = false;
    try {
        SImageParam whole = DescribeRawRows(0, GetHeight());
        // Packed rows: a view on a base image is copied first.
        StPtrBlock packed;
        if (whole.rowBytes != whole.width * BytesPerPixel(whole.pixelType)) {
            packed.Reset(NewBlock(GetRawDataSize(0, 0)));
            if (!packed.Get())
                ThrowMemory();
            GetRawData(packed.Get(), 0, 0, 0, 0);
            whole.data = packed.Get();
            whole.rowBytes = whole.width * BytesPerPixel(whole.pixelType);
        }
        // Bit 0 is set when the bounds start at the left edge, bit 1 when they start at the top;
        // bounds at 0,0 give 3.
        const UInt32 edges = (m_bounds.left == 0 ? 1u : 0u) | (m_bounds.top == 0 ? 2u : 0u);
        STHRESHOLD_DATA thresholds;
        if (OSErr err = GetFileThreshold(thresholds); err != noErr)
            Throw_(err);
        UInt8 gammaAdjusted = 0;
        // Must come before the thresholds are read for the photo test and the request below.
        if (FlowWord(4) == 2) {
            Create_GammaThreshold(thresholds, 1.8);
            gammaAdjusted = 1;
        }
        const EColorMode mode = ModeOfData(whole.pixelType);
        const UInt32 reso = UInt32(Reso_(SInt32(m_resolution)));
        // The distinction runs only for reflective images. Its answer also decides whether
        // threshold 7 or threshold 3 is used.
        const UInt8 photo =
            m_imageClass == kImageReflective &&
                    CMultiMode::CardPhotoDistinction(mode, reso, reso, whole.width, whole.height, whole.data,
                                                     thresholds.values[10], &m_bounds) == 1
                ? 1
                : 0;
        UInt32 working = reso;
        scaled = whole;
        if (reso < 75) {
            unsigned long out = 0;
            if (SInt16 err = DoScale75DPI(reso, whole, &out, &scaled); err != 0)
                Throw_(err);
            // The scaled rows need disposing only if they are not the source's own. On an error
            // DoScale75DPI points the result back at the source, so throwing above leaves nothing
            // extra to free.
            ownScaled = scaled.data != whole.data;
            working = UInt32(out);
        }
        CBlockSelection selection(edges, false);
        SBlockSelectionParam request;
        std::memset(&request, 0, sizeof request);
        request.colorMode = mode;
        request.resolution = working;
        request.width = scaled.width;
        request.height = scaled.height;
        request.data = scaled.data;
        request.bytesPerSample = Is16BitType(scaled.pixelType) ? 2 : 1;
        request.cardFlag = photo;
        request.threshold = photo ? thresholds.values[7] : thresholds.values[3];
        request.secondEdge = gammaAdjusted;
        if (OSErr err = selection.ExecuteBlockSelection(request); err != noErr)
            Throw_(err);
        TArray<Rect> rects;
        selection.GetBlockArea(&rects);
        blocks->RemoveAllItems();
        // TArray counts from 1.
        for (UInt32 i = 1; i <= rects.GetCount(); ++i) {
            const Rect& r = rects[ArrayIndexT(i)];
            // Negative values become 0 first because the product is unsigned. Multiplying before
            // dividing keeps precision: with a 50-dpi image worked on at 75, 150 goes back to 150
            // * 50 / 75 = 100. Without scaling the value is unchanged.
            auto back = [&](SInt16 v) { return double(UInt32(std::max<SInt16>(v, 0)) * reso / working); };
            blocks->AddItem(PolyOf(TRect<double>(back(r.left), back(r.top), back(r.right), back(r.bottom))));
        }
    } catch (const LException& e) {
        // The scaled block has no owner object, so both this path and the normal one must dispose
        // of it.
        if (ownScaled)
            kDisposePtr(reinterpret_cast<char*>(scaled.data));
        return SInt16(e.GetErrorCode());
    }
    if (ownScaled)
        kDisposePtr(reinterpret_cast<char*>(scaled.data));
    return 0;
}

// The outputs start as a copy of the input, so at exactly 75 dpi dest shares the source's pixels
// and the caller must not free them separately. It must compare data pointers to learn whether a
// new block was made.
SInt16 CImage::DoScale75DPI(unsigned long resolution, const SImageParam& source, unsigned long* outResolution,
                            SImageParam* dest)
{
    if (!outResolution || !dest)
        return paramErr;
    *outResolution = resolution;
    *dest = source;
    if (resolution == 75)
        return 0;
    // A resolution of 0 gives no scale to work from.
    if (resolution == 0 || resolution > 0xFFFFFFFFul)
        return paramErr;
    UInt32 out = 0;
    const SInt32 err = UImage::DoScale75DPI(UInt32(resolution), source, &out, dest);
    if (err != 0) {
        *dest = source;
        // Running out of memory gets its own code, so it can be told from other resampling errors.
        return err == memFullErr ? kResampleNoMemory : SInt16(err);
    }
    *outResolution = 75;
    // The result is described as tightly packed rows. Any type other than the three named here is
    // measured as 24-bit color.
    dest->rowBytes = dest->width * BytesPerPixel(source.pixelType == kPixelGray16 || source.pixelType == kPixelRGB48 ||
                                                         source.pixelType == kPixelGray8
                                                     ? source.pixelType
                                                     : kPixelRGB24);
    dest->pixelType = BytesPerPixel(source.pixelType) ? source.pixelType : kPixelRGB24;
    return 0;
}
