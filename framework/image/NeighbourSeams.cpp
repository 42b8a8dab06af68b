// Stand-ins for the neighbours the image object calls that are not built yet: the multi-scan
// mode's card/photo judgement and the multi-crop worker's detector calls. Each is weak, so the
// real definition replaces it as soon as its part is linked; each answers as a failure the
// image object already handles (a photo layout, no photos found so the whole image is one, no
// slant correction).
#include "framework/film/CMultiCropThread.h"
#include "framework/film/CMultiMode.h"

#define NEIGHBOUR_SEAM __attribute__((weak))

NEIGHBOUR_SEAM UInt8 CMultiMode::CardPhotoDistinction(EColorMode, unsigned long, unsigned long, unsigned long,
                                                      unsigned long, unsigned char*, unsigned char, const Rect*)
{
    return 0;
}

NEIGHBOUR_SEAM SInt16 CMultiCropThread::DoSearchOnImage(const SMCImageInfo&, EGetCropMode, TArray<SPoly>*,
                                                        unsigned long* photoCount)
{
    if (photoCount)
        *photoCount = 0;
    return unimpErr;
}

NEIGHBOUR_SEAM SInt16 CMultiCropThread::DoAdjustImage(SPoly&, const SMCImageInfo&, SMCImageInfo&, unsigned char)
{
    return unimpErr;
}
