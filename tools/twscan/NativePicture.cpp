/*
 * Turns a QuickDraw picture into packed rows by drawing it piece by piece into a small offscreen
 * world. NativePictureFormat checks the picture and settles the size and sample layout;
 * DrawNativePicture relies on those checks, so it needs the format made there. It draws each band,
 * converts the pixels and passes the rows to the sink from top to bottom. Failures in either step
 * are thrown as TwainError.
 */
#include "NativePicture.h"

#include "TwainSession.h"

#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/quickdraw/QDPorts.h"

#include <algorithm>
#include <vector>

namespace twscan {
namespace {

constexpr int kWorldDepth = 32;
// 0x3FFF / 4 is 4095 pixels, or 16380 bytes a row at 4 bytes a pixel.
constexpr uint32_t kWidestWorld = 0x3FFF / 4;   // row bytes are 14 bits

[[noreturn]] void BadPicture(const std::string& what)
{
    throw TwainError("DG_IMAGE / DAT_IMAGENATIVEXFER / MSG_GET: the picture " + what,
                     TWRC_FAILURE, TWCC_BUMMER);
}

// The port that was current, current again however the drawing ends.
class StSavedWorld {
public:
    StSavedWorld() { GetGWorld(&m_port, &m_device); }
    ~StSavedWorld() { SetGWorld(m_port, m_device); }

private:
    CGrafPtr m_port = nullptr;
    GDHandle m_device = nullptr;
};

class StWorld {
public:
    StWorld(SInt16 width, SInt16 height)
    {
        const Rect bounds{0, 0, height, width};
        if (NewGWorld(&m_world, kWorldDepth, &bounds, nullptr, nullptr, 0) != noErr)
            throw TwainError("not enough memory to draw the native picture", TWRC_FAILURE,
                             TWCC_LOWMEMORY);
        // The pixels must stay locked while DrawNativePicture reads them through a plain pointer.
        LockPixels(GetGWorldPixMap(m_world));
    }
    ~StWorld() { DisposeGWorld(m_world); }
    GWorldPtr get() const { return m_world; }

private:
    GWorldPtr m_world = nullptr;
};

// One pixel of the world (X, R, G, B bytes) into column x of an output row.
void PutPixel(const uint8_t* xrgb, const ImageFormat& image, uint8_t* row, uint32_t x)
{
    const uint8_t r = xrgb[1], g = xrgb[2], b = xrgb[3];
    if (image.samplesPerPixel == 3) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
        return;
    }
    // The weights add up to 1000 and the 500 rounds: pure red gives 76745 / 1000 = 76, and white
    // stays 255.
    const uint8_t grey = uint8_t((r * 299u + g * 587u + b * 114u + 500u) / 1000u);
    if (image.bitsPerSample == 8) {
        row[x] = grey;
        return;
    }
    // Column 10 is bit 0x20 of byte 1. Black clears its bit explicitly because the band buffer
    // still holds the rows of the band before.
    const uint8_t bit = uint8_t(0x80 >> (x % 8)); // 1 white
    if (grey >= 0x80)
        row[x / 8] |= bit;
    else
        row[x / 8] &= uint8_t(~bit);
}

} // namespace

ImageFormat NativePictureFormat(PicHandle picture, const TW_IMAGEINFO& info)
{
    Handle handle = reinterpret_cast<Handle>(picture);
    // The order matters: the size is asked only of a handle that is not null and is valid, and all
    // of this comes before the bounds are read.
    if (!handle || !IsValidHandle(handle) || GetHandleSize(handle) < 10)
        BadPicture("handle is missing or too short");
    Rect frame;
    QDGetPictureBounds(picture, &frame);
    ImageFormat image;
    if (frame.right <= frame.left || frame.bottom <= frame.top)
        BadPicture("has an empty frame");
    // Coordinates are 16-bit, but their difference may not be: -20000 to 20000 is 40000 wide and
    // is refused. DrawNativePicture narrows sizes to SInt16 and depends on this limit.
    if (int32_t(frame.right) - frame.left > 0x7FFF || int32_t(frame.bottom) - frame.top > 0x7FFF)
        BadPicture("frame is larger than QuickDraw can draw");
    image.width = uint32_t(frame.right - frame.left);
    image.height = uint32_t(frame.bottom - frame.top);
    image.xResolution = Fix32ToFloat(info.XResolution);
    image.yResolution = Fix32ToFloat(info.YResolution);
    image.bitsPerSample = 8;
    image.samplesPerPixel = 3;
    // Pixel types other than these two come out as 8-bit RGB. zeroIsWhite stays false, since
    // PutPixel writes white as 1.
    if (info.PixelType == TWPT_BW) {
        image.samplesPerPixel = 1;
        image.bitsPerSample = 1;
    } else if (info.PixelType == TWPT_GRAY) {
        image.samplesPerPixel = 1;
    }
    return image;
}

void DrawNativePicture(PicHandle picture, const ImageFormat& image, RowSink& sink,
                       size_t worldBytes)
{
    const uint32_t pieceWidth = std::min(image.width, kWidestWorld);
    // As many rows as fit in worldBytes, but at least one and at most the image: 4194304 bytes at
    // 2550 pixels wide give 411 rows. The width must not be zero here.
    const uint32_t bandRows = uint32_t(std::clamp<size_t>(
        worldBytes / (size_t(pieceWidth) * 4), 1, image.height));
    StSavedWorld saved;
    StWorld world{SInt16(pieceWidth), SInt16(bandRows)};
    SetGWorld(world.get(), nullptr);
    PixMapHandle pixels = GetGWorldPixMap(world.get());
    const uint8_t* base = reinterpret_cast<const uint8_t*>(GetPixBaseAddr(pixels));
    // World rows may be longer than their pixels, so the step between them is asked for, not
    // computed.
    const size_t worldRowBytes = size_t(GetPixRowBytes(pixels));
    const RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
    const Rect all{0, 0, SInt16(bandRows), SInt16(pieceWidth)};

    // Holds full output rows, although the world may cover only part of their width: 10000 columns
    // are drawn as 4095, 4095 and 1810.
    std::vector<uint8_t> band(image.BytesPerRow() * bandRows);
    for (uint32_t top = 0; top < image.height; top += bandRows) {
        const uint32_t rows = std::min(bandRows, image.height - top);
        for (uint32_t left = 0; left < image.width; left += pieceWidth) {
            const uint32_t columns = std::min(pieceWidth, image.width - left);
            // Starts each piece on white, so that places the picture leaves unpainted do not show
            // the piece before.
            RGBBackColor(&white);
            EraseRect(&all);
            // The whole frame, moved so that this part of it falls on the world.
            const Rect placed{SInt16(-int32_t(top)), SInt16(-int32_t(left)),
                              SInt16(int32_t(image.height) - int32_t(top)),
                              SInt16(int32_t(image.width) - int32_t(left))};
            // The rectangle is as large as the frame, so nothing is scaled. For a 10000 by 3000
            // image at top 411 and left 4095 it runs from -411, -4095 to 2589, 5905.
            DrawPicture(picture, &placed);
            if (QDError() != noErr)
                BadPicture("data is damaged");
            for (uint32_t y = 0; y < rows; ++y) {
                const uint8_t* from = base + y * worldRowBytes;
                uint8_t* to = band.data() + y * image.BytesPerRow();
                for (uint32_t x = 0; x < columns; ++x)
                    PutPixel(from + x * 4, image, to, left + x);
            }
        }
        // Sent only when all pieces across are in. The last band may be shorter, so rows is passed
        // and not bandRows.
        sink.PutRows(band.data(), rows, image.BytesPerRow());
    }
}

} // namespace twscan
