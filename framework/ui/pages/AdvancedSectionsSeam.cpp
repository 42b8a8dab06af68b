// What the scanning window's preview and scan ask of the advanced page until it is built: the
// live preview of the other film frames (W13, issue 76) does nothing, and the calibration
// (W09, issue 72) never runs.
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"

void CAdvMain::ExecuteLivePreview() {}
void CAdvMain::ApplyLivePreviewAllImage() {}

bool CAdvImage::IsCalibrating() { return false; }
void CAdvImage::EndCalibration() {}
