// Small pieces the image object's files share: a work block of kNewPtr freed with its scope, the
// parameter file's data or its error, the black-and-white step of a band, and where a raw pixel
// lands in the turned offscreen.
#pragma once

#include "framework/engine/CTarvoParam.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/image/ImageParam.h"
#include "framework/image/UImage.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UException.h"

#include <cstddef>
#include <cstdint>

namespace cimage {

class StWorkBlock {
public:
    StWorkBlock() = default;
    explicit StWorkBlock(size_t size) : m_data(New(size)) {}
    ~StWorkBlock() { kDisposePtr(reinterpret_cast<char*>(m_data)); }
    StWorkBlock(const StWorkBlock&) = delete;
    StWorkBlock& operator=(const StWorkBlock&) = delete;

    UInt8* Get() const { return m_data; }
    // Takes over another block (freeing the one held).
    void Reset(UInt8* data)
    {
        if (data != m_data)
            kDisposePtr(reinterpret_cast<char*>(m_data));
        m_data = data;
    }
    UInt8* Release()
    {
        UInt8* data = m_data;
        m_data = nullptr;
        return data;
    }
    // A block of size bytes, or null (also for 0 or more than kNewPtr can give).
    static UInt8* New(size_t size)
    {
        return size > 0 && size <= size_t(INT32_MAX) ? reinterpret_cast<UInt8*>(kNewPtr(SInt32(size))) : nullptr;
    }

private:
    UInt8* m_data = nullptr;
};

// Throws the error that keeps the parameter file's data away (the memory error, or -108, when
// there is none).
inline void RequireParamData(const StReadParamFile& file)
{
    if (file.GetData())
        return;
    const SInt16 err = file.GetError();
    if (err != 0 && err != kParamFileNoMemory)
        Throw_(err);
    const OSErr memErr = MemError();
    Throw_(memErr != noErr ? memErr : OSErr(memFullErr));
}

// The band in place as one byte a pixel, black or white by the threshold and method.
inline void ConvertBandToBW(SImageParam& param, UInt32 threshold, SInt32 method)
{
    SImageParam bw = param;
    bw.pixelType = kPixelGray8;
    bw.rowBytes = param.width;
    UImage::DoConvertToBW(param, bw, threshold, ESFConvertBW(method));
    param = bw;
}

// Where raw pixel (x, y) lands in a width by height offscreen turned by the image's quarter
// turns. A pixel outside the picture wraps past the offscreen's bounds rather than into them.
struct STurnedPixel {
    UInt32 column, line;
};

inline STurnedPixel TurnedPixel(long rotation, UInt32 x, UInt32 y, UInt32 width, UInt32 height)
{
    switch (rotation) {
    case 1: return {width - 1 - y, x};
    case 2: return {width - 1 - x, height - 1 - y};
    case 3: return {y, height - 1 - x};
    default: return {x, y};
    }
}

} // namespace cimage
