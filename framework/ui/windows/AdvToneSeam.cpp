// Stands in for the tone section until the advanced page's tone section is built: an object
// with no state of its own, the windows' settings reaching no image yet, and no target image.
// Weak, so the real definitions replace these as soon as they are linked (and this file goes).
#include "framework/ui/pages/CAdvTone.h"

#define NEIGHBOUR_SEAM __attribute__((weak))

NEIGHBOUR_SEAM CAdvTone::CAdvTone(CPageAdvanced*) {}

NEIGHBOUR_SEAM CAdvTone::~CAdvTone() = default;

NEIGHBOUR_SEAM void CAdvTone::ListenToMessage(MessageT, void*) {}

NEIGHBOUR_SEAM void CAdvTone::OnCalcToneCurve(bool) {}

NEIGHBOUR_SEAM CImage* CAdvTone::GetTargetImage(CImage** outImage, CImageView** outView)
{
    if (outImage)
        *outImage = nullptr;
    if (outView)
        *outView = nullptr;
    return nullptr;
}

NEIGHBOUR_SEAM void CAdvTone::SetTargetImage(CImage*, CImageView*) {}

NEIGHBOUR_SEAM void CAdvTone::ToneAllReset() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoToneReset() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoTone() {}

NEIGHBOUR_SEAM void CAdvTone::UpdateHistogram(bool) {}
