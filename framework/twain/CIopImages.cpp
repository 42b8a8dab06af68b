// New preview images of the source controller.
#include "framework/engine/CScanFlow.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CIop.h"

#include <memory>

// Looks up the scan flow that matches the current colour setting and mode, reads sample depth and
// count from its scan format, and creates a preview image of that shape for reflective originals.
bool CIop::PreviewImageFormat(bool film, SInt32& bitsPerSample, SInt32& samplesPerPixel)
{
    const UInt32 setting = UInt32(CCapMgr::GetCapValue(kCapColorSetting, kCapNoType));
    const auto mode = EColorMode(CCapMgr::GetCapValue(kCapColorModeId, kCapNoType));
    // A colour setting other than 1 or 2 is looked up as 0.
    SFlowHeader key{setting == 1 || setting == 2 ? setting : 0, film ? 1u : 0u,
                    IsColorMode(mode) ? kFlowColor : IsGrayMode(mode) ? kFlowGray8 : kFlowBlackWhite};
    const SScanFlow* row = CScanFlow::GetScanFlow() ? CScanFlow::GetScanFlow()->Get(key) : nullptr;
    if (!row)
        return false;
    const SInt32 format = row->scanFormat;
    // Format 1 gives three 16-bit samples, format 3 one 16-bit sample, format 0 three 8-bit
    // samples.
    bitsPerSample = format == 1 || format == 3 ? 16 : 8;
    samplesPerPixel = format == 0 || format == 1 ? 3 : 1;
    return true;
}

CImage* CIop::CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate)
{
    try {
        SInt32 bits = 8;
        SInt32 samples = 1;
        if (!PreviewImageFormat(false, bits, samples))
            return nullptr;
        auto image = std::make_unique<CImage>(bounds, resolution, bits, samples, rotate, kImageReflective, 0);
        // The caller owns the image; null means no matching flow or an exception.
        return image.release();
    } catch (...) {
        return nullptr;
    }
}
