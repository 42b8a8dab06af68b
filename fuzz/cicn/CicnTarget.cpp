// Colour icons: 'cicn' resources come from bundle resource files a user can replace.
#include "platform/quickdraw/ColorIconFormat.h"
#include "platform/quickdraw/QuickDraw.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cicn::Image image;
    if (!cicn::Decode(data, size, image))
        return 0;
    // What decodes is drawn and read back, through the same records the drawing uses.
    CIconHandle icon = NewCIconFromData(data, Size(size));
    if (!icon)
        return 0;
    GWorldPtr world = nullptr;
    const Rect bounds{0, 0, 24, 24};
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    if (NewGWorld(&world, 32, &bounds, nullptr, nullptr, 0) == noErr && world) {
        SetGWorld(world, nullptr);
        PlotCIcon(&bounds, icon);
        SetGWorld(savedPort, savedDevice);
        DisposeGWorld(world);
    }
    int width = 0, height = 0;
    std::vector<UInt8> rgba;
    qd::ColorIconRGBA(icon, width, height, rgba);
    DisposeCIcon(icon);
    return 0;
}
