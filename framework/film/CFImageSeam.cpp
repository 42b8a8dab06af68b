// The film image, until it is built: none can be made.
#include "framework/film/CFImage.h"

#include "platform/powerplant/LException.h"

CFImage::CFImage(bool, const Rect&, SInt32, SInt32, SInt32, SInt32, SInt32, SInt32, UInt32, UInt32, UInt32)
{
    throw LException(unimpErr);
}

void CFImage::SetFilmScanInfo(UInt32, UInt32, UInt32, tagsAgData*) {}
void CFImage::LivePreview(const TRect<double>&, UInt16*) {}
const tagsAgData* CFImage::GetAGData() const { return nullptr; }
