// The steps of band processing that need the whole image: faded-colour restoration analysis
// (Tamrel), back-light correction (Mirel) and the unsharp mask. All three read the shared
// image-processing parameter file and select their blocks with the device name.
#include "framework/image/CImage.h"

#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/CImageSupport.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/filters/unsharp/Ausm.h"
#include "libs/backlight/Mirel.h"
#include "libs/restoration/Tamrel.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <cstring>

namespace {

// DoAdvUSM turns every failure into this code except a missing file or lack of memory, and throws
// it itself when the filter stops giving rows out.
constexpr SInt16 kProcessingFailed = -20005;

} // namespace

// The area the analyses look at, in image coordinates and inside the image; empty when there
// is none.
static Rect AnalysisArea(const CImage& image)
{
    // The selection shares the bounds' coordinates, so taking off the bounds' origin gives image
    // coordinates. With bounds starting at row 100 and an image 200 rows high, a selection from
    // 150 to 400 becomes 50 to 300 and is then cut to 50 to 200.
    const Rect& bounds = image.GetBounds();
    Rect area = image.GetSelectInfo().IsEmpty() ? bounds : Rect(image.GetSelectInfo());
    area.top = SInt16(area.top - bounds.top);
    area.bottom = SInt16(area.bottom - bounds.top);
    area.left = SInt16(area.left - bounds.left);
    area.right = SInt16(area.right - bounds.left);
    area.top = std::max<SInt16>(area.top, 0);
    area.left = std::max<SInt16>(area.left, 0);
    // The comparison runs in 32 bits because the image size may exceed a Rect's 16-bit fields. The
    // smaller value is never above area.bottom, so it fits again.
    area.bottom = SInt16(std::min<SInt32>(area.bottom, image.GetHeight()));
    area.right = SInt16(std::min<SInt32>(area.right, image.GetWidth()));
    // A selection wholly past the image ends up inverted, for example top 300 and bottom 200 after
    // the cut. Collapsing it gives callers an empty area instead of a negative height.
    if (area.bottom < area.top)
        area.bottom = area.top;
    if (area.right < area.left)
        area.right = area.left;
    return area;
}

// Analyses the selected area and keeps the resulting record in m_derodInfo, which outlives the
// call. A return of 0 means either that the analysis ran or that the step did not apply. Errors
// are caught here and come back as a code, never as an exception.
SInt16 CImage::DoDEROD(SImageParam* param)
{
    try {
        if (!param || !param->data || (param->pixelType != kPixelRGB24 && param->pixelType != kPixelRGB48))
            return 0;
        StReadParamFile file;
        cimage::RequireParamData(file);
        const Rect area = AnalysisArea(*this);
        // AnalysisArea cuts to the image's height, not to that of the band handed in, so the
        // bottom row is checked again before a pointer into the band is formed.
        if (area.right - area.left <= 0 || area.bottom - area.top <= 0 || UInt32(area.bottom) > param->height)
            return 0;
        // The record's block is allocated once and reused by later calls, until a failure drops
        // it.
        if (!m_derodInfo) {
            m_derodInfo = reinterpret_cast<tagDEROD_RC_BIT_INFO_DAT*>(kNewPtr(kDerodAreaSize));
            if (!m_derodInfo) {
                const OSErr err = MemError();
                Throw_(err != noErr ? err : OSErr(memFullErr));
            }
        }
        tagDEROD_DOC_INFO document;
        document.wFilm = m_imageClass != kImageReflective ? 1 : 0;
        // The negative flag is only raised for film: a reflective original gives 0 for both,
        // whatever IsNegativeFilm says.
        document.wNegative = m_imageClass != kImageReflective && IsNegativeFilm() ? 1 : 0;
        document.wDocType = GetDocumentType(SInt16(m_resolution), area, nullptr);

        const UInt32 sampleBytes = param->pixelType == kPixelRGB48 ? 2 : 1;
        tagDEROD_IMAGE_INFO info;
        std::memset(&info, 0, sizeof info);
        info.dwWidth = UInt32(area.right - area.left);
        info.dwHeight = UInt32(area.bottom - area.top);
        // Width and height describe the area alone, but the row stride stays that of the full
        // band, since consecutive area rows lie that far apart.
        info.dwRowBytes = param->rowBytes;
        info.dwOffset = 0;
        info.bColors = 3;
        info.bBits = UInt8(sampleBytes * 8);
        // The setting counts from 1 and the library's level from 0, so m_derod must be at least 1
        // here: 0 would wrap to 65535.
        const UInt16 level = UInt16(m_derod - 1);
        // Address of the area's first pixel. For top 10, left 20, 6000 bytes a row and 48-bit
        // colour, the offset is 10 x 6000 + 20 x 3 x 2 = 60120 bytes.
        UInt8* first = param->data + size_t(area.top) * param->rowBytes + size_t(area.left) * 3 * sampleBytes;
        const UInt32 code = DERODInciry(static_cast<const uint8_t*>(file.GetData()), file.GetDataSize(), sDeviceName,
                                        &document, m_derodInfo, level, &info, first);
        // Only the low byte counts as an error: 0x0203 throws 3, while 0x0200 passes as success.
        if (code & 0xFF)
            Throw_(SInt32(code & 0xFF));
    } catch (const LException& e) {
        // A failed analysis may leave the record half filled: the image goes on without it.
        kDisposePtr(reinterpret_cast<char*>(m_derodInfo));
        // Clearing the pointer makes the next call allocate a new block and keeps the freed one
        // from being used again.
        m_derodInfo = nullptr;
        return SInt16(e.GetErrorCode());
    }
    return 0;
}

// Corrects the band in place, in the order MIREL_Initialize, MIREL_Correction, MIREL_Terminate.
// The unfit flag is cleared first, so afterwards it speaks for this run alone.
SInt16 CImage::DoMirel(SImageParam* param)
{
    m_imageState &= ~kImageStateBackLightUnfit;
    cimage::StWorkBlock work;
    // The work block, this flag and the code live outside the try block because the clean-up after
    // the catch still needs them.
    bool initialised = false;
    SInt32 code = 0;
    try {
        if (!param || !param->data)
            return 0;
        StReadParamFile file;
        cimage::RequireParamData(file);
        const Rect area = AnalysisArea(*this);
        if (area.right - area.left < 64 || area.bottom - area.top < 64)
            return 0;
        const UInt16 kind = m_imageClass == kImageReflective ? kMirelPrint
                            : IsNegativeFilm()               ? kMirelNegativeFilm
                                                             : kMirelPositiveFilm;
        // As in DoDEROD, the setting counts from 1 and the level from 0.
        const UInt16 level = UInt16(m_backLight - 1);
        UInt8 bits = 0, channels = 0;
        switch (param->pixelType) {
        case kPixelGray8: bits = 8, channels = 1; break;
        case kPixelGray16: bits = 16, channels = 1; break;
        case kPixelRGB24: bits = 8, channels = 3; break;
        case kPixelRGB48: bits = 16, channels = 3; break;
        default: return 0;
        }
        const UInt32 pixelBytes = UInt32(bits / 8) * channels;
        // The geometry filled in below has no row stride, so the width is taken from the stride
        // and padding counts as pixels. A 24-bit row of 3072 bytes gives 1024, even when the
        // picture is only 1000 wide.
        const UInt32 width = param->rowBytes / pixelBytes;
        // The library's image record holds 16-bit sizes.
        if (width > 0xFFFF || param->height > 0xFFFF)
            return 0;
        MIREL_IMAGEINFO geometry;
        geometry.width = UInt16(width);
        geometry.height = UInt16(param->height);
        geometry.left = UInt16(area.left);
        geometry.top = UInt16(area.top);
        geometry.areaWidth = UInt16(area.right - area.left);
        geometry.areaHeight = UInt16(area.bottom - area.top);
        geometry.storage = 0;
        geometry.colorKind = channels == 3 ? 0 : kMirelGray;
        geometry.bits = bits;
        // The one buffer is passed as both source and destination, so the correction overwrites
        // the band.
        MIREL_BUFFER buffer{param->data, 0, 0, 0};

        work.Reset(cimage::StWorkBlock::New(MIREL_WORK_SIZE()));
        if (!work.Get()) {
            const OSErr err = MemError();
            Throw_(err != noErr ? err : OSErr(memFullErr));
        }
        // Set before the call, so that MIREL_Terminate also follows an initialisation that fails.
        // The early returns above all leave while it is still false.
        initialised = true;
        code = MIREL_Initialize(work.Get(), kind, level, 0, sDeviceName, &geometry, file.GetDataSize(), file.GetData());
        if (code == 0)
            code = MIREL_Correction(work.Get(), kind, level, 0, sDeviceName, &buffer, &buffer, &geometry, nullptr, nullptr,
                                    500, file.GetDataSize(), file.GetData());
        if (code != 0)
            Throw_(code);
    } catch (const LException& e) {
        code = SInt32(e.GetErrorCode());
        // Both outcomes tested here mean the picture stays uncorrected, not that the scan failed,
        // so they are returned as 0. Only kMirelNotBacklit also leaves the flag in m_imageState.
        if (code == kMirelNotBacklit)
            m_imageState |= kImageStateBackLightUnfit;
        if (code == kMirelNotBacklit || code == kMirelNotApplied)
            code = 0;
    }
    // Must run while the work block is still alive; the block is freed when the function returns.
    if (initialised)
        MIREL_Terminate(work.Get());
    return SInt16(code);
}

// Sharpens the band in place by feeding the filter one row a call and then flushing the rows it
// still holds. Input and output walk through the same buffer, with output behind.
SInt16 CImage::DoAdvUSM(SImageParam* param, bool filmSharpening)
{
    if (!param || !param->data || param->height == 0 || param->width == 0)
        return 0;
    bool opened = false;
    cimage::StWorkBlock line;
    SInt16 result = 0;
    try {
        StReadParamFile file;
        cimage::RequireParamData(file);
        // The document type is found once and kept while it is not 0. A band of 50 rows or fewer
        // does not trigger the detection, so the filter then gets whatever value is already there.
        if (param->height > 50 && m_documentType == 0)
            m_documentType = GetDocumentType(SInt16(m_resolution), Rect{0, 0, 0, 0}, nullptr);

        ausm::tagAUSM_IMAGE_INFO source;
        source.width = param->width;
        source.rowBytes = param->rowBytes;
        source.height = param->height;
        source.xResolution = source.yResolution = UInt32(Reso_(m_resolution));
        switch (param->pixelType) {
        case kPixelGray16: source.channels = 1, source.bitsPerChannel = 16; break;
        case kPixelRGB48: source.channels = 3, source.bitsPerChannel = 16; break;
        case kPixelGray8: source.channels = 1, source.bitsPerChannel = 8; break;
        default: source.channels = 3, source.bitsPerChannel = 8; break;
        }
        // Source and destination have the same layout, which lets an output row take exactly the
        // place of an input row.
        ausm::tagAUSM_IMAGE_INFO destination = source;
        ausm::tagAUSM_PARAM options;
        options.sourceKind = IsFilmClass(m_imageClass) ? 1 : 0;
        // kImageFilm2 gives mode 0 whatever the caller asks; otherwise filmSharpening chooses
        // between 1 and 2.
        options.usmMode = m_imageClass == kImageFilm2 ? 0 : filmSharpening ? 1 : 2;
        options.filmSubKind = IsNegativeFilm() ? 1 : 0;
        options.reserved = 0;
        options.documentType = m_documentType;
        options.rmsFlag = 0;
        options.selector = 1;
        if (int err = ausm::AusmInit(file.GetData(), file.GetDataSize(), sDeviceName, &options, &source,
                                     &destination))
            Throw_(err);
        // Set only after a successful AusmInit, so a failed one is not followed by AusmEnd.
        opened = true;

        const UInt32 rowBytes = param->rowBytes;
        // The filter reads each row from this copy, because its output may go to the very row
        // being read.
        line.Reset(cimage::StWorkBlock::New(rowBytes));
        if (!line.Get())
            Throw_(memFullErr);
        UInt8* input = param->data;
        UInt8* output = param->data;
        UInt32 inputLeft = param->height;
        UInt32 outputLeft = param->height;
        // The filter holds a few rows back; flushing them must end even if it stops giving
        // rows out.
        UInt32 idleFlushes = 0;
        // Runs until every row is written, not until every row is read. If the filter held back 3
        // rows of 100, 97 would be out after the last input and three more calls with an empty
        // band would fetch the rest.
        while (outputLeft > 0) {
            ausm::tagAUSM_IMAGE_INFO band = source;
            band.height = inputLeft > 0 ? 1 : 0;
            if (band.height) {
                std::memcpy(line.Get(), input, rowBytes);
                input += rowBytes;
                --inputLeft;
            }
            ausm::tagAUSM_IMAGE_INFO out = destination;
            out.height = 0;
            // The output goes over input rows already consumed, one row at a time at most.
            const int err = ausm::AusmExec(line.Get(), rowBytes, &band, output, rowBytes, &out);
            if (err == ausm::kAusmNoMemory)
                Throw_(memFullErr);
            if (err)
                Throw_(err);
            const UInt32 written = std::min(out.height, std::min<UInt32>(outputLeft, 1));
            output += size_t(written) * rowBytes;
            outputLeft -= written;
            // The idle flushes are counted in total, not in a row: for a band of 100 rows the
            // 165th one ends the loop with an error.
            if (inputLeft == 0 && written == 0 && ++idleFlushes > param->height + 64)
                Throw_(kProcessingFailed);
        }
    } catch (const LException& e) {
        const SInt32 code = e.GetErrorCode();
        // Missing file and lack of memory keep their own codes for the caller; the filter's other
        // codes are folded into one.
        result = code == fnfErr || code == memFullErr ? SInt16(code) : kProcessingFailed;
    }
    if (opened)
        ausm::AusmEnd();
    return result;
}
