// Screenshots: any port's pixels as a PNG file.
#include "platform/quickdraw/QDInternal.h"
#include "platform/quickdraw/QDTestAPI.h"

#include <png.h>

#include <cstdio>
#include <unistd.h>

namespace qdtest {

// Reads a port's pixels into packed 8-bit RGB and writes them as a PNG through libpng. PortRGB
// returns rows from the top without padding; for an unusable port it returns an empty buffer and
// sizes of 0. WritePortPNG answers that with paramErr, and otherwise writes a temporary file that
// takes the final name once it is complete.
std::vector<UInt8> PortRGB(CGrafPtr port, int* width, int* height)
{
    std::vector<UInt8> rgb;
    if (width) *width = 0;
    if (height) *height = 0;
    if (!qd::IsPort(port)) return rgb;
    qd::PixelAccess px(reinterpret_cast<const BitMap*>(*port->portPixMap));
    if (!px.Valid()) return rgb;
    const Rect& r = port->portRect;
    int w = std::max(0, r.right - r.left), h = std::max(0, r.bottom - r.top);
    rgb.resize(size_t(w) * size_t(h) * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Outside the map the port shows white.
            qd::Rgb16 c{0xFFFF, 0xFFFF, 0xFFFF};
            // Contains is asked first because PixelAccess::Raw does not check its coordinates.
            if (px.Contains(r.left + x, r.top + y)) c = px.Get(r.left + x, r.top + y);
            UInt8* o = &rgb[(size_t(y) * size_t(w) + size_t(x)) * 3];
            o[0] = UInt8(c.r >> 8);
            o[1] = UInt8(c.g >> 8);
            o[2] = UInt8(c.b >> 8);
        }
    if (width) *width = w;
    if (height) *height = h;
    return rgb;
}

OSErr WritePortPNG(CGrafPtr port, const std::string& path)
{
    int w = 0, h = 0;
    std::vector<UInt8> rgb = PortRGB(port, &w, &h);
    if (!qd::IsPort(port) || w == 0 || h == 0 || path.empty()) return paramErr;
    std::string temp = path + ".tmp-" + std::to_string(getpid());
    // The process id keeps two processes that write the same path apart.
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return ioErr;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool ok = png && info;
    // libpng reports an error by jumping back here, where setjmp then returns non-zero and the
    // else branch runs. ok is volatile so that its value survives the jump.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y) png_write_row(png, &rgb[size_t(y) * size_t(w) * 3]);
        png_write_end(png, info);
    } else {
        ok = false;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    // fclose stands first so that the file is closed after a failure too; its result also reveals
    // buffered data that could not be written.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return ioErr;
    }
    return noErr;
}

}  // namespace qdtest
