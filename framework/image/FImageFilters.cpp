// The band filters (image-based dust and scratch removal, descreening), the back-light
// correction of the whole image from file to file, and quarter turns of the band.
#include "framework/image/FImage.h"

#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ShowMessage.h"
#include "framework/filters/descreen/Moire.h"
#include "framework/filters/dustscratch/Vora2.h"
#include "framework/image/UImage.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

#include <climits>
#include <cstring>
#include <memory>

namespace {

// Runs the steps that hand a band or a whole file to a correction library, or turn the band, and
// then stores the result. The dust and descreening steps follow one path: describe the band in an
// info record, ask how large the output may become, let the library write into a temporary block,
// and replace the band's buffer and geometry once it reports success. DoMirel is static and works
// between two files without a band. Descreening carries sCallDescreenAPI from band to band for the
// whole class, so band 0 has to come first.
constexpr SInt32 kNoMemory = memFullErr;
constexpr SInt32 kLibraryNoMemory = 224;
constexpr UInt32 kMoireSpareRows = 20;
constexpr UInt32 kRotateSpareRows = 65;
constexpr UInt32 kMirelPathSize = 512;

UInt8* NewBlock(uint64_t size)
{
    // kNewPtr takes a signed 32-bit size, so a larger request becomes null here instead of being
    // cut by the cast, and callers report it as lack of memory. A size of 0 asks for 1 byte, so
    // that null keeps meaning failure.
    return size <= uint64_t(INT32_MAX) ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size ? size : 1))) : nullptr;
}

struct BlockDeleter {
    void operator()(void* p) const { kDisposePtr(static_cast<char*>(p)); }
};
using Block = std::unique_ptr<UInt8, BlockDeleter>;

// The library level of a user setting 1, 2, 3.
UInt16 LibraryLevel(UInt16 setting) { return setting ? UInt16(setting - 1) : 0; }

// Goes from the file record to a path by way of an FSRef and passes on the first error. The
// caller's path array must hold kMirelPathSize bytes, because that size is handed on without being
// checked.
OSErr PathOf(const FSSpec* spec, UInt8* path)
{
    FSRef ref;
    if (OSErr err = FSpMakeFSRef(spec, &ref))
        return err;
    return FSRefMakePath(&ref, path, kMirelPathSize);
}

} // namespace

UInt32 FImage::LibraryChannels() const { return IsColorType(m_pixelType) ? 3 : 1; }
UInt32 FImage::LibraryBits() const { return Is16bitMode() ? 16 : 8; }

SInt32 FImage::DoVora2(const char* productId, UInt32 bandCount, UInt32 bandIndex, UInt16 level, UInt16 documentType)
{
    const UInt32 xRes = UInt32(Reso_(SInt32(m_xResolution))), yRes = UInt32(Reso_(SInt32(m_yResolution)));
    UInt32 extra = 0;
    // The library answers in extra how many rows the output may gain: a band of 100 rows with an
    // extra of 8 gets a block of 108 rows.
    SInt32 status = vora2::Vora2BandHeight(&extra, xRes, yRes, level, documentType, productId, m_paramData, m_paramSize);
    if (status)
        return status == kLibraryNoMemory ? kNoMemory : status;
    Block out(NewBlock((uint64_t(m_height) + extra) * m_rowBytes));
    if (!out)
        return kNoMemory;
    vora2::tagVORA2_IMAGE_INFO in{}, result{};
    in.width = m_width;
    in.bytesPerLine = m_rowBytes;
    in.lines = m_height;
    in.left = 0;
    in.top = vora2::kTopFromLibrary;
    in.xResolution = xRes;
    in.yResolution = yRes;
    in.bitsPerPixel = UInt16(m_bytesPerPixel * 8);
    // A scan made of a single band has index 0 and count 1 and so carries both flags; a middle
    // band carries neither.
    in.bandFlags = UInt16((bandIndex == 0 ? vora2::kFirstBand : 0) | (bandIndex + 1 == bandCount ? vora2::kLastBand : 0));
    status = vora2::Vora2Execute(&result, out.get(), &in, m_image, level, SInt16(documentType), productId, m_paramData,
                                 m_paramSize);
    if (status)
        return status == kLibraryNoMemory ? kNoMemory : status;
    // A row count beyond the block is a failure, because the copy below would read past its end.
    if (result.lines > m_height + extra)
        return -20005;
    // Set before the copy, whose size is worked out from the new height. The band needs its own
    // copy because the block is released on return.
    m_height = result.lines;
    return SetImage(out.get(), m_height * m_rowBytes);
}

SInt32 FImage::DoMoire(const char* productId, UInt32 bandCount, UInt32 bandIndex, UInt16 xRatio, UInt16 yRatio)
{
    // Done ahead of the early return, so that a band 0 with nothing to filter still clears what
    // the previous image left.
    if (bandIndex == 0)
        sCallDescreenAPI = 0;
    if (m_pixelType == kPixelBW || m_height == 0 || !m_image)
        return noErr;
    moire::tagMOIRE_IMAGE_INFO in{};
    in.channels = UInt16(LibraryChannels());
    in.bitsPerChannel = UInt16(LibraryBits());
    in.width = m_width;
    in.rowBytes = m_rowBytes;
    in.height = m_height;
    in.xResolution = UInt32(Reso_(SInt32(m_xResolution)));
    in.yResolution = UInt32(Reso_(SInt32(m_yResolution)));
    in.rowAlign = 1;
    moire::tagMOIRE_IMAGE_INFO out = in;
    int status = 0;
    const UInt32 bytes = moire::MoireCalcDestImage(&out, &in, xRatio, yRatio, &status);
    // A size of 0 is a failure even when the status is 0, so an error code is put in its place.
    if (bytes == 0)
        return status ? status : -20005;
    Block work(NewBlock(uint64_t(bytes) + uint64_t(kMoireSpareRows) * out.rowBytes));
    if (!work)
        return kNoMemory;
    // The start argument follows sCallDescreenAPI, not bandIndex: if band 0 was empty and skipped,
    // band 1 is still passed as the starting one. The status is the low byte of the answer.
    status = moire::MoireExecute(&out, work.get(), &in, m_image, xRatio, yRatio, sCallDescreenAPI ? 0 : 1,
                                 bandIndex + 1 == bandCount ? 1 : 0, productId) & 0xFF;
    if (status)
        return status == kLibraryNoMemory ? kNoMemory : status;
    // The library's rows may be wider than their pixels, while the band gets them without padding:
    // 101 pixels of 3 bytes give 303 bytes, whatever out.rowBytes says.
    const UInt32 rowBytes = out.width * m_bytesPerPixel;
    Block packed(NewBlock(uint64_t(rowBytes) * out.height));
    if (!packed)
        return kNoMemory;
    for (UInt32 y = 0; y < out.height; ++y)
        std::memcpy(packed.get() + size_t(y) * rowBytes, work.get() + size_t(y) * out.rowBytes, rowBytes);
    // release hands ownership to the band; with get the block would be freed on return while the
    // band still pointed to it.
    Adopt(packed.release(), uint64_t(rowBytes) * out.height);
    m_width = out.width;
    m_height = out.height;
    m_rowBytes = rowBytes;
    m_xResolution = out.xResolution;
    m_yResolution = out.yResolution;
    sCallDescreenAPI = 1;
    return noErr;
}

SInt32 FImage::DoMirel(const char* productId, UInt32 pixelType, UInt32 width, UInt32 height, UInt8 film,
                       UInt8 filmType, EBackLight level, const FSSpec* source, const FSSpec* destination,
                       UInt32 rowsPerCall, MIREL_CALLBACK callback, void* callbackData)
{
    StReadParamFile param;
    if (param.GetError())
        return param.GetError();
    if (!param.GetData()) {
        // Missing data must not be answered with 0, so kNoMemory steps in when MemError has
        // nothing to report.
        const OSErr err = MemError();
        return err ? err : kNoMemory;
    }
    // The library's image record holds 16-bit sizes: a larger image is left as it is.
    if (width > 0xFFFF || height > 0xFFFF)
        return kMirelNotApplied;
    // filmType counts only when film is set: 0 and 2 select negative film, other values positive
    // film.
    const UInt16 kind = film ? ((filmType == 0 || filmType == 2) ? kMirelNegativeFilm : kMirelPositiveFilm) : kMirelPrint;
    const UInt16 libraryLevel = LibraryLevel(level);
    const bool color = pixelType == kPixelRGB24 || pixelType == kPixelRGB48;
    // The casts keep the full sizes because larger images have already returned; a width of 65536
    // would become 0 here.
    const MIREL_IMAGEINFO image{UInt16(width), UInt16(height), 0, 0, 0, 0, kMirelInFiles,
                                UInt8(color ? 0 : kMirelGray), UInt8(Is16BitType(pixelType) ? 16 : 8)};
    UInt8 sourcePath[kMirelPathSize], destinationPath[kMirelPathSize];
    if (OSErr err = PathOf(source, sourcePath))
        return err;
    if (OSErr err = PathOf(destination, destinationPath))
        return err;
    MIREL_BUFFER in{sourcePath, 0, kMirelInFiles, 0}, out{destinationPath, 0, kMirelInFiles, 0};
    Block work(NewBlock(MIREL_WORK_SIZE()));
    if (!work)
        return kNoMemory;
    const UInt32 size = param.GetDataSize();
    SInt32 status = MIREL_Initialize(work.get(), kind, libraryLevel, 0, productId, &image, size, param.GetData());
    if (status == 0)
        status = MIREL_Correction(work.get(), kind, libraryLevel, 0, productId, &in, &out, &image, callback,
                                  callbackData, rowsPerCall, size, param.GetData());
    // Called after a failed start or correction too, while work is still allocated; status keeps
    // the earlier result.
    MIREL_Terminate(work.get());
    return status;
}

SInt16 FImage::Rotate(UInt8 code)
{
    if (code == 0)
        return noErr;
    // An unknown turn keeps the band (rather than leaving it without pixels).
    if (code > 3)
        return paramErr;
    if (m_pixelType == kPixelBW)
        return RotateBits(code);
    const bool quarter = code != 2;
    // A quarter turn swaps the sides and packs the rows: 100 by 40 pixels of 3 bytes become 40 by
    // 100 with 120 bytes per row. A half turn keeps the row size, padding included.
    const UInt32 width = quarter ? m_height : m_width, height = quarter ? m_width : m_height;
    const UInt32 rowBytes = code == 2 ? m_rowBytes : width * m_bytesPerPixel;
    UInt8* target = NewBlock((uint64_t(height) + kRotateSpareRows) * rowBytes);
    if (!target) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoRotate(&p, code, target);
    // Must follow DoRotate, which reads the old pixels through p. The capacity has to match the
    // allocation above, spare rows included.
    Adopt(target, (uint64_t(height) + kRotateSpareRows) * rowBytes);
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytes;
    return noErr;
}

// One-bit bands turn as bytes (0 or 255 per pixel) and are packed back.
SInt16 FImage::RotateBits(UInt8 code)
{
    const uint64_t expandedSize = uint64_t(m_width) * m_height;
    Block expanded(NewBlock(expandedSize));
    if (!expanded) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    for (UInt32 y = 0; y < m_height; ++y) {
        const UInt8* in = m_image + size_t(y) * m_rowBytes;
        UInt8* out = expanded.get() + size_t(y) * m_width;
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 with the mask 0x80 >> 2 =
        // 0x20.
        for (UInt32 x = 0; x < m_width; ++x)
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
    }
    try {
        // As an 8-bit grey band it takes the byte path of Rotate, so the call below does not come
        // back to this method. Building a band can throw, hence the try block.
        FImage turned(m_width, m_height, m_width, kPixelGray8, expanded.get(), m_xResolution, m_yResolution);
        if (SInt16 err = turned.Rotate(code))
            return err;
        const UInt32 rowBytes = BitRowBytes(turned.m_width);
        UInt8* packed = NewBlock(uint64_t(rowBytes) * turned.m_height);
        if (!packed) {
            ShowMessage(kNoMemory);
            return kNoMemory;
        }
        for (UInt32 y = 0; y < turned.m_height; ++y) {
            const UInt8* in = turned.m_image + size_t(y) * turned.m_rowBytes;
            UInt8* out = packed + size_t(y) * rowBytes;
            for (UInt32 x = 0; x < turned.m_width; ++x)
                if (in[x])
                    out[x >> 3] = UInt8(out[x >> 3] | (0x80 >> (x & 7)));
        }
        Adopt(packed, uint64_t(rowBytes) * turned.m_height);
        // Only the geometry changes; m_pixelType stays one-bit, which is why the packed row size
        // is stored and not that of the turned byte band.
        m_width = turned.m_width;
        m_height = turned.m_height;
        m_rowBytes = rowBytes;
        return noErr;
    } catch (const LException& e) {
        ShowMessage(kNoMemory);
        return SInt16(e.GetErrorCode());
    }
}
