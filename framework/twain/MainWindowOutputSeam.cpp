// What the film and multi-scan runs ask of the scanning window beyond its output sizes (those
// are framework/ui/main/MainWindowOutputSize.cpp's), answered as without a window until the
// window's parts are built: no scale is changed, no automatic gain is saved and there is
// nothing to disable. The automatic-gain read and the disable are weak: the window's own
// definitions win where they are linked.
#include "framework/ui/main/CLumivastUI.h"

void CLumivastUI::ScaleAutoAdjust(CImage*, UInt8) {}

__attribute__((weak)) OSErr CLumivastUI::LoadAGData(CImage*, void*, CFImage** saved)
{
    if (saved)
        *saved = nullptr;
    return noErr;
}

__attribute__((weak)) void CLumivastUI::SetDisableUI(UInt8) {}
