/*
 * Runs the cut-out in a fixed order: Rotate makes the upright image, Trimming crops it and
 * Resampling halves it on request. Trimming and Resampling swap the block inside CutImage, so
 * pointer and record are handed out again after each step that succeeds.
 */
#include "framework/detection/MultiPhotoCutout.h"

#include "framework/detection/MultiPhotoChecks.h"
#include "framework/detection/MultiPhotoCutoutSteps.h"
#include "framework/detection/MultiPhotoParameter.h"

namespace caps {

namespace {

// The margin around the photo: five work pixels in image pixels.
constexpr int64_t kMarginWorkPixels = 5;

template <typename P>
int32_t Adjust(const MC_IMAGE_INFO& info, const uint8_t* data, const MC_PICTURE_INFO& picture, mc::WorkSteps steps,
               const MC_PARAM& p, MC_IMAGE_INFO& out, void** outData, int flags)
{
    // Multiplying before dividing keeps more than the whole-number step would: 340 with a basis of
    // 75 gives 22 pixels, not 5 x 4 = 20.
    const int64_t marginX = int64_t(info.xResolution) * kMarginWorkPixels / p.BasisResolution;
    const int64_t marginY = int64_t(info.yResolution) * kMarginWorkPixels / p.BasisResolution;
    mc::CutImage image;
    if (mc::Rotate<P>(info, data, picture, steps, marginX, marginY, image) != kMcDone)
        return kMcFailed;
    // From here on the caller holds the image, whatever follows.
    *outData = image.data;
    out = image.info;
    // A successful Trimming has disposed of the block handed out above, so the pointer must be
    // renewed.
    if (mc::Trimming<P>(image, flags, p, steps) != kMcDone)
        return kMcFailed;
    *outData = image.data;
    out = image.info;
    if ((flags & kMcHalve) && mc::Resampling<P>(image) != kMcDone)
        return kMcFailed;
    *outData = image.data;
    out = image.info;
    return kMcDone;
}

} // namespace

int32_t MC_AdjustImage(MC_IMAGE_INFO* info, void* data, MC_PICTURE_INFO* picture, MC_IMAGE_INFO* out, void** outData,
                       int flags)
{
    mc::KeepRefusal("");
    // Tested before the null pointers, so a wrong depth gives 3 even when other arguments are
    // missing.
    if (info && info->bitsPerPixel != 8 && info->bitsPerPixel != 24) {
        mc::KeepRefusal("the image has neither 8 nor 24 bits a pixel");
        return kMcUnsupportedDepth;
    }
    if (!info || !data || !picture || !out || !outData) {
        mc::KeepRefusal("no image, photo or result");
        return kMcFailed;
    }
    *outData = nullptr;
    // One copy serves the whole call.
    const MC_PARAM p = mcParam;
    const int bytes = info->bitsPerPixel / 8;
    mc::WorkSteps steps;
    if (!mc::CheckImageRecord(*info, bytes) || !mc::GetWorkSteps(*info, p, steps))
        return kMcFailed;
    const auto* source = static_cast<const uint8_t*>(data);
    return bytes == 3 ? Adjust<Pixel24>(*info, source, *picture, steps, p, *out, outData, flags)
                      : Adjust<Pixel8>(*info, source, *picture, steps, p, *out, outData, flags);
}

} // namespace caps
