// The preview tools, the output-size items and the film thumbnails until they are built: no
// image for the tools, no cropping without one, no fixed proportions and no thumbnail pass.
#include "framework/ui/main/CLumivastUI.h"

CImage* CLumivastUI::GetImage(unsigned char) { return nullptr; }

bool CLumivastUI::IsAvailableCropMode() { return false; }

bool CLumivastUI::IsRatioFixedMode() { return false; }

void CLumivastUI::ResetOutputSizeItem(unsigned char, unsigned char, unsigned char, unsigned char) {}

void CLumivastUI::OnThumbnailTool() {}
