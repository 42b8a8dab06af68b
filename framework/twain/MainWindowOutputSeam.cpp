// What the film and multi-scan runs ask of the scanning window's output settings, answered as
// without a window until the window's output panel is built: the output resolution is the
// client's film or flatbed output capability, sizes are the lengths themselves at the scale,
// no scale is changed, no automatic gain is saved and there is nothing to disable.
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/toolkit/CImageValue.h"

namespace {

constexpr UInt32 kFilmOutputResolution = 0x8088;
constexpr UInt32 kOutputResolution = 0x8087;
constexpr UInt32 kScale = 0x801C;

} // namespace

UInt32 CLumivastUI::GetOutputResolution(CImage*)
{
    const bool film = caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE;
    return caps::U32(film ? kFilmOutputResolution : kOutputResolution);
}

void CLumivastUI::CalcPrintSize(const CImageValue& width, const CImageValue& height, unsigned long unit, double& w,
                                double& h, unsigned long scale, CImage*)
{
    const double percent = double(scale != 0 ? scale : caps::U32(kScale)) / 100.0;
    w = width.GetValue(UInt32(unit), -1, true) * percent;
    h = height.GetValue(UInt32(unit), -1, true) * percent;
}

void CLumivastUI::ScaleAutoAdjust(CImage*, UInt8) {}

OSErr CLumivastUI::LoadAGData(CImage*, void*, CFImage** saved)
{
    if (saved)
        *saved = nullptr;
    return noErr;
}

void CLumivastUI::SetDisableUI(UInt8) {}
