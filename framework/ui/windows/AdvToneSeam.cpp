// Stands in for the tone section until the advanced page's tone section is built: an object
// with no state of its own, the windows' settings reaching no image yet, no target image or
// view, and the crop tool always; histograms are not recalculated, there are no tone settings
// to reset and the automatic tone is never held off.
// Weak, so the real definitions replace these as soon as they are linked (and this file goes).
#include "framework/ui/pages/CAdvTone.h"

#include "framework/ui/main/CImageView.h"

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

NEIGHBOUR_SEAM CImageView* CAdvTone::GetTargetImageView() { return nullptr; }

NEIGHBOUR_SEAM EViewState CAdvTone::GetViewState() { return kViewCrop; }

NEIGHBOUR_SEAM void CAdvTone::SetViewState(EViewState) {}

NEIGHBOUR_SEAM void CAdvTone::UpdateHistogram(unsigned char) {}

NEIGHBOUR_SEAM void CAdvTone::OnAllReset() {}

NEIGHBOUR_SEAM bool CAdvTone::AutoToneDisabled() const { return false; }

NEIGHBOUR_SEAM void CAdvTone::ToneAllReset() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoToneReset() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoTone() {}
