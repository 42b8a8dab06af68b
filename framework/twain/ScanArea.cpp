// The maximum scan area and the colour-setting bookkeeping the handlers share.
#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/PaperSizes.h"

void GetMaxScanArea(TRect<double>& area)
{
    const UInt32 xRes = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    const UInt32 yRes = UInt32(CCapMgr::GetCapValue(ICAP_YRESOLUTION, TWTY_UINT32));
    const bool film = CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE;
    // On the film light path every client gets the film unit's frame. Only the maker's own
    // application used to: any other client was given the glass, which the scan then stretched
    // over the film unit (square pixels at neither resolution, the physical size the glass's).
    if (film) {
        // The film unit's frame, in pixels at 3200 dpi.
        const auto* frame = reinterpret_cast<const UInt32*>(CCapMgr::GetCapValue(kCapFAUScanFrame, kCapNoType));
        constexpr double kFrameRes = 3200;
        const double left = frame ? ConvertRes_<double>(frame[0], kFrameRes, xRes) : 0;
        const double top = frame ? ConvertRes_<double>(frame[1], kFrameRes, yRes) : 0;
        const double right = frame ? ConvertRes_<double>(frame[2], kFrameRes, xRes) : 0;
        const double bottom = frame ? ConvertRes_<double>(frame[3], kFrameRes, yRes) : 0;
        area.SetRect(0, 0, right - left, bottom - top);
        return;
    }
    const SPaperSize glass = LVPaperSize(TWSS_NONE);
    const double tableRes = CScanner::GetDPI(11, 0);
    area.SetRect(0, 0, double(UInt32(ConvertRes_<double>(glass.width, tableRes, xRes))),
                 double(UInt32(ConvertRes_<double>(glass.height, tableRes, yRes))));
}

void SetDefaultScanArea()
{
    TRect<double> area;
    GetMaxScanArea(area);
    CCapMgr::SetCapValue(kCapFrameTop, CapValue(&area.top), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameLeft, CapValue(&area.left), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameBottom, CapValue(&area.bottom), kCapNoType);
    CCapMgr::SetCapValue(kCapFrameRight, CapValue(&area.right), kCapNoType);
}

void UpdateColorSettingMode(EColorMode previous)
{
    const auto now = EColorMode(CCapMgr::GetCapValue(kCapColorModeId, kCapNoType));
    if (previous == now || (IsColorMode(previous) && IsColorMode(now)) ||
        (IsGrayMode(previous) && IsGrayMode(now)))
        return;
    const CapValue setting = CCapMgr::GetCapValue(kCapColorSetting, kCapNoType);
    if (previous != kColorModeBlackWhite && now != kColorModeBlackWhite) {
        const bool fromGray = IsGrayMode(previous);
        CCapMgr::SetCapValue(fromGray ? kCapColorSettingGray : kCapColorSettingColor, setting, kCapNoType);
        CCapMgr::SetCapValue(kCapColorSetting,
                             CCapMgr::GetCapValue(fromGray ? kCapColorSettingColor : kCapColorSettingGray,
                                                  kCapNoType),
                             kCapNoType);
    } else if (now == kColorModeBlackWhite) {
        CCapMgr::SetCapValue(IsColorMode(previous) ? kCapColorSettingColor : kCapColorSettingGray, setting,
                             kCapNoType);
        CCapMgr::SetCapValue(kCapColorSetting, 0, kCapNoType);
    } else {
        CCapMgr::SetCapValue(kCapColorSetting,
                             CCapMgr::GetCapValue(IsColorMode(now) ? kCapColorSettingColor : kCapColorSettingGray,
                                                  kCapNoType),
                             kCapNoType);
    }
}
