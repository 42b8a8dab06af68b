// The film image, until it is built: none can be made.
#include "framework/film/CFImage.h"

#include "platform/powerplant/LException.h"

// Throws unimpErr after the CImage base is built, so the base is destroyed again and no caller
// receives an object. The static functions still work without an instance: SetFilmScanInfo ignores
// its arguments and CreateImage returns null.
CFImage::CFImage(bool, const Rect& bounds, SInt32 resolution, SInt32 bitsPerSample, SInt32 samplesPerPixel,
                 SInt32 rotate, SInt32 imageClass, SInt32 mirror, UInt32, UInt32, UInt32)
    : CImage(bounds, resolution, bitsPerSample, samplesPerPixel, rotate, EImageClass(imageClass), mirror)
{
    throw LException(unimpErr);
}

void CFImage::SetFilmScanInfo(UInt32, UInt32, UInt32, tagsAgData*) {}
void CFImage::LivePreview(const TRect<double>&, UInt16*) {}
const tagsAgData* CFImage::GetAGData() const { return nullptr; }
bool CFImage::GetAGMode() const { return false; }
CImage* CFImage::CreateImage(unsigned char*, UInt32) { return nullptr; }
