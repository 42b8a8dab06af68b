// The band: construction, geometry and the pixel operations over the image utilities.
#include "framework/image/FImage.h"

#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/filters/descreen/Moire.h"
#include "framework/filters/dustscratch/Vora2.h"
#include "framework/image/UImage.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/UException.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

// Counts the living bands; the destructor of the last one cancels the filters they share.
CRefCount FImage::sReference;
UInt8 FImage::sVuvuRInitialized = 0;
UInt8 FImage::sDeroDInitialized = 0;
UInt8 FImage::sAdvUSMInitialized = 0;
UInt8 FImage::sSetupLineProcessing = 0;
UInt8 FImage::sCallDescreenAPI = 0;

namespace {

constexpr SInt16 kNoMemory = memFullErr;

// Black-and-white takes a full byte a pixel, like 8-bit grey. An unknown type gives 0, so sizes
// derived from it are 0 as well.
UInt32 PixelBytesOf(UInt32 type)
{
    switch (type) {
    case kPixelBW:
    case kPixelGray8: return 1;
    case kPixelGray16: return 2;
    case kPixelRGB24: return 3;
    case kPixelRGB48: return 6;
    default: return 0;
    }
}

} // namespace

// Takes a reference and the parameter data. Every other constructor delegates here, so a band that
// exists has its data.
FImage::FImage()
{
    m_paramHolder = new CTarvoParam;
    sReference.AddRef();
    m_paramData = CTarvoParam::GetData();
    m_paramSize = CTarvoParam::GetDataSize();
    if (!m_paramData) {
        // The destructor does not run for a constructor that throws.
        delete m_paramHolder;
        m_paramHolder = nullptr;
        sReference.Release();
        ShowMessage(kNoMemory);
        Throw_(kNoMemory);
    }
}

// The data must hold height x rowBytes bytes. With null data the band only gets its room and the
// caller fills it.
FImage::FImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, const void* data,
               UInt32 xResolution, UInt32 yResolution)
    : FImage()
{
    SetGeometry(width, height, rowBytes, pixelType, xResolution, yResolution);
    // Past the delegated constructor the destructor releases what this one took.
    const uint64_t size = uint64_t(height) * rowBytes;
    // The size is formed in 64 bits so that Room can refuse it: 70000 rows of 70000 bytes are
    // 4,900,000,000, which 32 bits would cut to a small, wrong number.
    if (!Room(m_image, m_capacity, size, 0))
        Throw_(kNoMemory);
    if (data)
        std::memcpy(m_image, data, size_t(size));
}

FImage::~FImage()
{
    // With the last band gone the count is set back to zero and both filters are cancelled; while
    // others live, their state stays.
    if (sReference.Release() <= 0) {
        sReference.Clear();
        vora2::Vora2Cancel();
        moire::MoireCancel();
    }
    kDisposePtr(reinterpret_cast<char*>(m_image));
    kDisposePtr(reinterpret_cast<char*>(m_spare));
    kDisposePtr(reinterpret_cast<char*>(m_derodInput));
    kDisposePtr(reinterpret_cast<char*>(m_ausmInput));
    delete m_paramHolder;
}

SInt16 FImage::SetFImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, const void* data,
                         UInt32 xResolution, UInt32 yResolution)
{
    SetGeometry(width, height, rowBytes, pixelType, xResolution, yResolution);
    const uint64_t size = uint64_t(height) * rowBytes;
    if (size > uint64_t(INT32_MAX)) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    return SetImage(data, UInt32(size));
}

// Sets the fields only and touches no buffer. Bytes per pixel always follows from the type here,
// so the two cannot drift apart.
void FImage::SetGeometry(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, UInt32 xResolution,
                         UInt32 yResolution)
{
    m_width = width;
    m_height = height;
    m_rowBytes = rowBytes;
    m_pixelType = pixelType;
    m_bytesPerPixel = PixelBytesOf(pixelType);
    m_xResolution = xResolution;
    m_yResolution = yResolution;
}

// Makes buffer at least size bytes, reusing it when it is large enough: a request for 800 bytes
// with 1000 in hand changes nothing. On failure the old buffer and its capacity stay valid. A new
// block carries over only the first keep bytes, so with 0 the old contents are lost.
bool FImage::Room(UInt8*& buffer, uint64_t& capacity, uint64_t size, uint64_t keep)
{
    if (size <= capacity && buffer)
        return true;
    if (size > uint64_t(INT32_MAX))
        return false;
    // An empty request still gets one byte, so that success always means a non-null buffer.
    UInt8* grown = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size ? size : 1)));
    if (!grown)
        return false;
    // Copies no more than the old buffer has. The caller must keep keep within size, since the new
    // block is only that large.
    if (buffer && keep)
        std::memcpy(grown, buffer, size_t(std::min(keep, capacity)));
    kDisposePtr(reinterpret_cast<char*>(buffer));
    buffer = grown;
    capacity = size ? size : 1;
    return true;
}

SInt16 FImage::SetImage(const void* data, UInt32 size)
{
    const UInt8* from = static_cast<const UInt8*>(data);
    // Data may point into the band's own buffer. Room must not run then, as growing would free the
    // source before it is copied.
    const bool inside = from && m_image && from >= m_image && from < m_image + m_capacity;
    if (size > UInt32(INT32_MAX) || (!inside && !Room(m_image, m_capacity, size, 0))) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    // Bytes of the band itself stay where the buffer is: they need no room of their own.
    if (from && size)
        std::memmove(m_image, from, size);
    return noErr;
}

// Gives room for the caller to fill; the old pixels are not kept. The geometry changes only after
// the room is there, so a failure leaves the band as it was.
UInt8* FImage::PrepareImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, UInt32 xResolution,
                            UInt32 yResolution)
{
    if (!Room(m_image, m_capacity, uint64_t(height) * rowBytes, 0)) {
        ShowMessage(kNoMemory);
        return nullptr;
    }
    SetGeometry(width, height, rowBytes, pixelType, xResolution, yResolution);
    return m_image;
}

// Takes ownership of the block, which must come from kNewPtr because the band frees it with
// kDisposePtr. Pointers into the old image are dead afterwards.
void FImage::Adopt(UInt8* buffer, uint64_t capacity)
{
    kDisposePtr(reinterpret_cast<char*>(m_image));
    m_image = buffer;
    m_capacity = capacity;
}

UInt8* FImage::SpareRoom(uint64_t size, uint64_t keep)
{
    return Room(m_spare, m_spareCapacity, size, keep) ? m_spare : nullptr;
}

// Makes the spare buffer the image once a conversion has filled it. The old image becomes the
// spare and serves the next conversion, so repeated conversions need no new allocation while the
// size suffices. Width and height stay, but an SImageParam made earlier still points to the old
// pixels.
void FImage::UseSpare(UInt32 pixelType, UInt32 rowBytes)
{
    std::swap(m_image, m_spare);
    std::swap(m_capacity, m_spareCapacity);
    m_pixelType = pixelType;
    m_bytesPerPixel = PixelBytesOf(pixelType);
    m_rowBytes = rowBytes;
}

UInt8* FImage::ConversionRoom(UInt32 pixelType)
{
    // Room for packed rows plus four more: 1000 x 100 pixels in 48-bit colour ask for 1000 x 6 x
    // 104 = 624000 bytes.
    UInt8* room = SpareRoom(uint64_t(m_width) * PixelBytesOf(pixelType) * (uint64_t(m_height) + 4));
    if (!room)
        ShowMessage(kNoMemory);
    return room;
}

// Describes the band without copying it: data points straight at m_image, so whatever writes
// through the param changes the band.
void FImage::MakeImageParam(SImageParam& param) const
{
    switch (m_pixelType) {
    case kPixelBW: case kPixelGray8: case kPixelGray16: case kPixelRGB24: case kPixelRGB48:
        param.pixelType = m_pixelType;
        break;
    // An unknown type leaves the field alone; callers therefore start from a zeroed param.
    default:
        break;
    }
    param.width = m_width;
    param.height = m_height;
    param.rowBytes = m_rowBytes;
    param.data = m_image;
}

// Ends a conversion that made its own block: the band adopts it and takes on the new type and
// stride. A null buffer leaves the band unchanged and returns the memory error.
SInt16 FImage::TakeBuffer(UInt8* buffer, UInt32 pixelType, UInt32 rowBytes, bool showMessage)
{
    if (!buffer) {
        if (showMessage)
            ShowMessage(kNoMemory);
        return kNoMemory;
    }
    Adopt(buffer, uint64_t(m_height) * rowBytes);  // at least what the conversion wrote
    m_pixelType = pixelType;
    m_bytesPerPixel = PixelBytesOf(pixelType);
    m_rowBytes = rowBytes;
    return noErr;
}

// Works in place through the param, as do the mirror, masking and 16-bit gamma steps, so nothing
// has to be copied back.
SInt16 FImage::DoNegaPosi()
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoNegaPosi(&p);
    return noErr;
}

SInt16 FImage::DoMirror()
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoInversion(&p);
    return noErr;
}

// Passes on the result of the colour matching, unlike the neighbouring steps, which return noErr.
SInt16 FImage::DoColorSync(OpaqueCMWorldRef* world)
{
    SImageParam p{};
    MakeImageParam(p);
    return UImage::DoColorSync(&p, world);
}

SInt16 FImage::DoMaskingImage(const SMasking* masking)
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoMaskingImage(&p, masking);
    return noErr;
}

SInt16 FImage::DoApplyGammaAnd8bitTo16bit(const UInt16* r, const UInt16* g, const UInt16* b)
{
    // Only 8-bit grey and 24-bit colour can be widened. Other types are refused with the memory
    // code before any room is taken.
    if (m_pixelType != kPixelGray8 && m_pixelType != kPixelRGB24) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    SImageParam p{};
    MakeImageParam(p);
    const UInt32 type = m_pixelType == kPixelGray8 ? kPixelGray16 : kPixelRGB48;
    auto* dest = reinterpret_cast<UInt16*>(ConversionRoom(type));
    if (!dest)
        return kNoMemory;
    // Without a monitor curve (scan flows that make none) the identity of 16 bits, i x 257:
    // a curve of i itself would leave the band nearly black.
    if (r && g && b)
        UImage::DoApplyGammaAnd8bitTo16bit(&p, r, g, b, dest);
    else
        UImage::Do8bitTo16bit(&p, dest);
    // The result has packed rows, so the new stride is width times pixel size, whatever the
    // padding was before.
    UseSpare(type, m_width * PixelBytesOf(type));
    return noErr;
}

SInt16 FImage::Do8bitTo16bit()
{
    SImageParam p{};
    MakeImageParam(p);
    const UInt32 type = m_pixelType == kPixelGray8 ? kPixelGray16 : kPixelRGB48;
    if (m_pixelType != kPixelGray8 && m_pixelType != kPixelRGB24) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    auto* dest = reinterpret_cast<UInt16*>(ConversionRoom(type));
    if (!dest)
        return kNoMemory;
    UImage::Do8bitTo16bit(&p, dest);
    UseSpare(type, m_width * PixelBytesOf(type));
    return noErr;
}

SInt16 FImage::Do16bitTo8bit()
{
    SImageParam p{};
    MakeImageParam(p);
    // A band that is not 16-bit counts as done, whereas Do8bitTo16bit refuses one that is not
    // 8-bit.
    if (!Is16bitMode())
        return noErr;
    const UInt32 type = m_pixelType == kPixelGray16 ? kPixelGray8 : kPixelRGB24;
    // The conversion writes to the spare buffer, so on a failure here the 16-bit pixels are still
    // intact.
    UInt8* dest = ConversionRoom(type);
    if (!dest)
        return kNoMemory;
    UImage::Do16bitTo8bitInto(&p, dest);
    UseSpare(type, m_width * PixelBytesOf(type));
    return noErr;
}

SInt16 FImage::DoApply16bitUserGamma(const UInt16* r, const UInt16* g, const UInt16* b)
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoApply16bitUserGamma(&p, r, g, b);
    return noErr;
}

SInt16 FImage::DoApply16bitUserGamma(const UInt16* r1, const UInt16* g1, const UInt16* b1, const UInt16* r2,
                                     const UInt16* g2, const UInt16* b2)
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoApply16bitUserGamma(&p, r1, g1, b1, r2, g2, b2);
    return noErr;
}

SInt16 FImage::DoApply8bitUserGamma(const UInt8* r, const UInt8* g, const UInt8* b)
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoApply8bitUserGamma(&p, r, g, b, nullptr);
    // The rows come back packed from the start of the buffer.
    if (m_pixelType == kPixelGray8 || m_pixelType == kPixelRGB24)
        m_rowBytes = m_width * m_bytesPerPixel;
    return noErr;
}

SInt16 FImage::DoApplyGammaRGB48(const UInt16* r, const UInt16* g, const UInt16* b)
{
    SImageParam p{};
    MakeImageParam(p);
    UImage::DoApplyGammaRGB48(&p, r, g, b);
    return noErr;
}

// Applies one 16-bit curve to all three channels. The table needs 65536 entries, because 48-bit
// samples index it directly. Grey and black-and-white bands pass through unchanged, as does any
// band when the table is null.
SInt16 FImage::DoApplyGamma(const UInt16* table)
{
    if (!table || !m_image)
        return noErr;
    if (m_pixelType == kPixelRGB48) {
        for (UInt32 y = 0; y < m_height; ++y) {
            UInt8* row = m_image + size_t(y) * m_rowBytes;
            for (size_t i = 0; i < size_t(m_width) * 3; ++i) {
                UInt16 v;
                // Copying the two bytes avoids an aligned 16-bit access, which the row's address
                // need not allow.
                std::memcpy(&v, row + 2 * i, 2);
                v = table[v];
                std::memcpy(row + 2 * i, &v, 2);
            }
        }
    } else if (m_pixelType == kPixelRGB24) {
        for (UInt32 y = 0; y < m_height; ++y) {
            UInt8* row = m_image + size_t(y) * m_rowBytes;
            for (size_t i = 0; i < size_t(m_width) * 3; ++i)
                row[i] = UInt8(table[row[i] * 256] >> 8);
        }
    }
    return noErr;
}

// Converts into a block of its own and hands that to the band. Bands without colour are left alone
// and count as success.
SInt16 FImage::DoColorToGray(UInt8 greenOnly)
{
    if (m_pixelType != kPixelRGB24 && m_pixelType != kPixelRGB48)
        return noErr;
    SImageParam src{};
    MakeImageParam(src);
    SImageParam dst = src;
    dst.pixelType = m_pixelType == kPixelRGB48 ? kPixelGray16 : kPixelGray8;
    dst.rowBytes = m_width * PixelBytesOf(dst.pixelType);
    const uint64_t size = uint64_t(dst.rowBytes) * m_height;
    // The size is checked against the 32-bit limit of kNewPtr, and an empty band still asks for
    // one byte so that null can only mean failure.
    dst.data = size <= uint64_t(INT32_MAX) ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size ? size : 1))) : nullptr;
    if (!dst.data)
        return kNoMemory;
    UImage::DoColorToGray(src, dst, greenOnly);
    // The source pixels are read up to this point; TakeBuffer then frees them.
    return TakeBuffer(dst.data, dst.pixelType, dst.rowBytes, false);
}

SInt16 FImage::DoGray2BW(UInt32 threshold, ESFConvertBW method)
{
    if (m_pixelType == kPixelBW || method == kConvertBWNone)
        return noErr;
    SImageParam src{};
    MakeImageParam(src);
    // The copy shares the source's data pointer, so the conversion runs in place and needs no
    // second buffer.
    SImageParam dst = src;
    dst.pixelType = kPixelBW;
    UImage::DoConvertToBW(src, dst, threshold, method);
    m_pixelType = kPixelBW;
    m_bytesPerPixel = 1;
    // The stride is read back from dst because the conversion may change it.
    m_rowBytes = dst.rowBytes;
    return noErr;
}
