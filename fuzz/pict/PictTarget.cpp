// Pictures ('PICT' resources and PICT files): played back from the bytes as they stand, once
// unscaled into a colour world and once stretched into an indexed one, so every opcode, the
// region and pixel decoders and the shape, text and copy rasterisers meet hostile values.
#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

void PlayInto(PicHandle pic, SInt16 depth, const Rect& world, bool stretch)
{
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    GWorldPtr gw = nullptr;
    if (NewGWorld(&gw, depth, &world, nullptr, nullptr, 0) != noErr)
        return;
    SetGWorld(gw, nullptr);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    Rect dst = world;
    if (!stretch) {
        // The picture's own size, at the world's corner when it fits the plane there.
        dst = frame;
        if (frame.right - frame.left < 32000 && frame.bottom - frame.top < 32000)
            OffsetRect(&dst, SInt16(world.left - frame.left), SInt16(world.top - frame.top));
    }
    DrawPicture(pic, &dst);
    SetGWorld(savedPort, savedDevice);
    DisposeGWorld(gw);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Handle h = NewHandle(Size(size));
    if (!h)
        return 0;
    if (size)
        std::memcpy(*h, data, size);
    PicHandle pic = reinterpret_cast<PicHandle>(h);
    PlayInto(pic, 32, Rect{0, 0, 48, 64}, false);
    PlayInto(pic, 8, Rect{-10, 5, 30, 45}, true);
    KillPicture(pic);
    return 0;
}
