// The native transfer's QuickDraw picture turned into rows: played back through the QuickDraw
// stand-in into an offscreen world of a part of the picture's frame at a time (a world is at
// most 4095 pixels wide at 32 bits, and a band keeps the memory flat), and handed on as the
// image the transfer describes: 1-bit black and white, 8-bit grey or 24-bit RGB.
#pragma once

#include "Image.h"

#include "platform/quickdraw/QDTypes.h"
#include "platform/twain/TWAIN.h"

#include <cstddef>

namespace twscan {

// The picture's size from its frame, its kind from the image information. Throws TwainError
// for a picture without a usable frame.
ImageFormat NativePictureFormat(PicHandle picture, const TW_IMAGEINFO& info);

// Every row of the picture to the sink, top to bottom, drawn in bands of a world of at most
// worldBytes (the picture is played once per band and column piece). Throws for damaged
// picture data.
inline constexpr size_t kNativeWorldBytes = 32u << 20;
void DrawNativePicture(PicHandle picture, const ImageFormat& image, RowSink& sink,
                       size_t worldBytes = kNativeWorldBytes);

} // namespace twscan
