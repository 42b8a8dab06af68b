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

#include <climits>
#include <cstring>

CRefCount FImage::sReference;
UInt8 FImage::sVuvuRInitialized = 0;
UInt8 FImage::sDeroDInitialized = 0;
UInt8 FImage::sAdvUSMInitialized = 0;
UInt8 FImage::sSetupLineProcessing = 0;
UInt8 FImage::sCallDescreenAPI = 0;

namespace {

constexpr SInt16 kNoMemory = memFullErr;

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

FImage::FImage(UInt32 width, UInt32 height, UInt32 rowBytes, UInt32 pixelType, const void* data,
               UInt32 xResolution, UInt32 yResolution)
    : FImage()
{
    SetGeometry(width, height, rowBytes, pixelType, xResolution, yResolution);
    // Past the delegated constructor the destructor releases what this one took.
    const uint64_t size = uint64_t(height) * rowBytes;
    if (size > uint64_t(INT32_MAX) || !(m_image = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size)))))
        Throw_(kNoMemory);
    if (data)
        std::memcpy(m_image, data, size_t(size));
}

FImage::~FImage()
{
    if (sReference.Release() <= 0) {
        sReference.Clear();
        vora2::Vora2Cancel();
        moire::MoireCancel();
    }
    kDisposePtr(reinterpret_cast<char*>(m_image));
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

SInt16 FImage::SetImage(const void* data, UInt32 size)
{
    kDisposePtr(reinterpret_cast<char*>(m_image));
    m_image = nullptr;
    if (size > UInt32(INT32_MAX) || !(m_image = reinterpret_cast<UInt8*>(kNewPtr(SInt32(size))))) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    if (data && size)
        std::memcpy(m_image, data, size);
    return noErr;
}

void FImage::MakeImageParam(SImageParam& param) const
{
    switch (m_pixelType) {
    case kPixelBW: case kPixelGray8: case kPixelGray16: case kPixelRGB24: case kPixelRGB48:
        param.pixelType = m_pixelType;
        break;
    default:
        break;
    }
    param.width = m_width;
    param.height = m_height;
    param.rowBytes = m_rowBytes;
    param.data = m_image;
}

SInt16 FImage::TakeBuffer(UInt8* buffer, UInt32 pixelType, UInt32 rowBytes, bool showMessage)
{
    if (!buffer) {
        if (showMessage)
            ShowMessage(kNoMemory);
        return kNoMemory;
    }
    kDisposePtr(reinterpret_cast<char*>(m_image));
    m_image = buffer;
    m_pixelType = pixelType;
    m_bytesPerPixel = PixelBytesOf(pixelType);
    m_rowBytes = rowBytes;
    return noErr;
}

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
    if (m_pixelType != kPixelGray8 && m_pixelType != kPixelRGB24) {
        ShowMessage(kNoMemory);
        return kNoMemory;
    }
    SImageParam p{};
    MakeImageParam(p);
    const UInt32 type = m_pixelType == kPixelGray8 ? kPixelGray16 : kPixelRGB48;
    // Without a monitor curve (scan flows that make none) the identity of 16 bits, i x 257:
    // a curve of i itself would leave the band nearly black.
    UInt8* wide = (r && g && b) ? UImage::DoApplyGammaAnd8bitTo16bit(&p, r, g, b, nullptr) : UImage::Do8bitTo16bit(&p, nullptr);
    return TakeBuffer(wide, type, m_width * PixelBytesOf(type), true);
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
    return TakeBuffer(UImage::Do8bitTo16bit(&p, nullptr), type, m_width * PixelBytesOf(type), true);
}

SInt16 FImage::Do16bitTo8bit()
{
    SImageParam p{};
    MakeImageParam(p);
    if (!Is16bitMode())
        return noErr;
    const UInt32 type = m_pixelType == kPixelGray16 ? kPixelGray8 : kPixelRGB24;
    return TakeBuffer(UImage::Do16bitTo8bit(&p, 1), type, m_width * PixelBytesOf(type), true);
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

SInt16 FImage::DoApplyGamma(const UInt16* table)
{
    if (!table || !m_image)
        return noErr;
    if (m_pixelType == kPixelRGB48) {
        for (UInt32 y = 0; y < m_height; ++y) {
            UInt8* row = m_image + size_t(y) * m_rowBytes;
            for (size_t i = 0; i < size_t(m_width) * 3; ++i) {
                UInt16 v;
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
    dst.data = size <= uint64_t(INT32_MAX) ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size ? size : 1))) : nullptr;
    if (!dst.data)
        return kNoMemory;
    UImage::DoColorToGray(src, dst, greenOnly);
    return TakeBuffer(dst.data, dst.pixelType, dst.rowBytes, false);
}

SInt16 FImage::DoGray2BW(UInt32 threshold, ESFConvertBW method)
{
    if (m_pixelType == kPixelBW || method == kConvertBWNone)
        return noErr;
    SImageParam src{};
    MakeImageParam(src);
    SImageParam dst = src;
    dst.pixelType = kPixelBW;
    UImage::DoConvertToBW(src, dst, threshold, method);
    m_pixelType = kPixelBW;
    m_bytesPerPixel = 1;
    m_rowBytes = dst.rowBytes;
    return noErr;
}
