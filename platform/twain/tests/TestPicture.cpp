/*
 * Turns the rows of an image into a QuickDraw picture by unpacking one block at a time into an
 * offscreen world and recording a CopyBits for it while the picture is open. The same offscreen
 * pixels are reused for each block, and a second world of one pixel serves as the current port
 * during recording. The caller's port and device are saved first and restored before the worlds
 * are disposed. The returned handle belongs to the caller.
 */
#include "TestPicture.h"

#include "platform/core/MacMemory.h"
#include "platform/quickdraw/QDDrawing.h"
#include "platform/quickdraw/QDPictures.h"
#include "platform/quickdraw/QDPorts.h"

#include <algorithm>
#include <cstring>

namespace testsource {
namespace {

constexpr uint32_t kBandRows = 64;

// A grey ramp from black at index 0, as the exporter's tables are for TWPF_CHOCOLATE.
CTabHandle GreyTable(int depth)
{
    const int entries = 1 << depth;
    // ColorTable already holds one ColorSpec, so only entries - 1 more are added.
    Handle h = NewHandleClear(Size(sizeof(ColorTable) + (entries - 1) * sizeof(ColorSpec)));
    if (!h)
        return nullptr;
    CTabHandle table = reinterpret_cast<CTabHandle>(h);
    (**table).ctSeed = 1000 + depth;
    (**table).ctFlags = SInt16(0x8000);
    (**table).ctSize = SInt16(entries - 1);
    for (int i = 0; i < entries; ++i) {
        // Spreads the levels over the full 16-bit range: with 256 entries, index 128 gives 128 *
        // 65535 / 255 = 32896 (0x8080); with two, the levels are 0 and 65535.
        const UInt16 level = UInt16(i * 65535 / (entries - 1));
        (**table).ctTable[i].value = SInt16(i);
        (**table).ctTable[i].rgb = RGBColor{level, level, level};
    }
    return table;
}

Fixed ToFixed(double value) { return Fixed(value * 65536.0); }

} // namespace

PicHandle RecordPicture(const PictImage& image)
{
    const int depth = image.bitsPerPixel == 24 ? 32 : image.bitsPerPixel;
    // A 24-bit image is drawn at depth 32, so its pieces are 16383 / 32 = 511 pixels wide; one
    // 1000 pixels wide is recorded as 511 and 489. Rect coordinates are 16-bit, so neither side of
    // the image may exceed 32767.
    const uint32_t pieceWidth = std::min<uint32_t>(image.width, 16383u / uint32_t(depth));
    const Rect frame{0, 0, SInt16(image.height), SInt16(image.width)};

    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    CTabHandle table = depth <= 8 ? GreyTable(depth) : nullptr;
    GWorldPtr offscreen = nullptr, recording = nullptr;
    const Rect band{0, 0, SInt16(std::min(kBandRows, image.height)), SInt16(pieceWidth)};
    const Rect one{0, 0, 1, 1};
    PicHandle picture = nullptr;
    if (NewGWorld(&offscreen, SInt16(depth), &band, table, nullptr, 0) == noErr &&
        NewGWorld(&recording, 32, &one, nullptr, nullptr, 0) == noErr) {
        // OpenCPicture, ClipRect and the recording of CopyBits work on the current port, so this
        // has to come first.
        SetGWorld(recording, nullptr);
        const OpenCPicParams header{frame, ToFixed(image.xResolution), ToFixed(image.yResolution),
                                    -2, 0, 0};
        picture = OpenCPicture(&header);
        ClipRect(&frame);
        PixMapHandle pixels = GetGWorldPixMap(offscreen);
        LockPixels(pixels);
        UInt8* base = reinterpret_cast<UInt8*>(GetPixBaseAddr(pixels));
        const size_t rowBytes = size_t(GetPixRowBytes(pixels));
        for (uint32_t top = 0; picture && top < image.height; top += kBandRows) {
            const uint32_t rows = std::min(kBandRows, image.height - top);
            for (uint32_t left = 0; left < image.width; left += pieceWidth) {
                const uint32_t columns = std::min(pieceWidth, image.width - left);
                for (uint32_t y = 0; y < rows; ++y) {
                    const UInt8* from = image.pixels.data() + size_t(top + y) * image.bytesPerRow;
                    UInt8* to = base + y * rowBytes;
                    // The buffer still holds the previous block, and the 1-bit branch below only
                    // sets bits, so old ones must go.
                    std::memset(to, 0, rowBytes);
                    for (uint32_t x = 0; x < columns; ++x) {
                        const uint32_t at = left + x;
                        if (depth == 32) {
                            to[x * 4] = 0;
                            std::memcpy(to + x * 4 + 1, from + at * 3, 3);
                        } else if (depth == 8) {
                            to[x] = from[at];
                        } else if (from[at / 8] & (0x80 >> (at % 8))) {
                            // Source and target bits can differ in position: a second 1-bit piece
                            // starts at column 16383, so bit 0x01 of byte 2047 lands in bit 0x80
                            // of byte 0.
                            to[x / 8] |= UInt8(0x80 >> (x % 8));
                        }
                    }
                }
                const Rect source{0, 0, SInt16(rows), SInt16(columns)};
                const Rect placed{SInt16(top), SInt16(left), SInt16(top + rows),
                                  SInt16(left + columns)};
                CopyBits(GetPortBitMapForCopyBits(offscreen), GetPortBitMapForCopyBits(recording),
                         &source, &placed, srcCopy, nullptr);
            }
        }
        UnlockPixels(pixels);
        if (picture)
            ClosePicture();
    }
    SetGWorld(savedPort, savedDevice);
    if (recording)
        DisposeGWorld(recording);
    if (offscreen)
        DisposeGWorld(offscreen);
    if (table)
        DisposeHandle(reinterpret_cast<Handle>(table));
    return picture;
}

} // namespace testsource
