// The settings of a scan without the user interface: every capability the client left alone
// becomes what a plain scan needs, corrections that do not apply are switched off, and a very
// large scan is asked about first.
#include "framework/engine/CScanner.h"
#include "framework/engine/DialogAlert.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/ScanParams.h"
#include "framework/twain/TPM.h"
#include "platform/core/MacErrors.h"

namespace {

constexpr UInt32 kCapDustLevel = 0x8012;
constexpr UInt32 kCapNegative = 0x8014;
constexpr UInt32 kCapScale = 0x801C;
constexpr UInt32 kCapLampOffCount = 0x806C;
constexpr UInt32 kCapInputResolution = 0x8084;
constexpr UInt32 kCapDescreen = 0x8417;
constexpr UInt32 kCapUnsharpMask = 0x8418;
constexpr UInt32 kCapDeroD = 0x841D;
constexpr UInt32 kCapVuvuR = 0x841E;
constexpr UInt32 kCapCustomGamma = 0x8420;
constexpr UInt32 kCapMirel = 0x8424;
constexpr SInt16 kLargeScanAlert = 16004;
constexpr SInt16 kLargeScanDialog = 301;
constexpr UInt64 kLargeScanMegabytes = 100;

EColorMode ColorMode() { return EColorMode(caps::U32(kCapColorModeId)); }

void SetUnlessClient(UInt32 id, UInt32 value)
{
    if (!caps::SetByClient(id))
        caps::SetRaw(id, value);
}

// The value stays only when the client set it and it applies.
void KeepIfClientAnd(UInt32 id, bool applies, UInt32 off)
{
    if (!(caps::SetByClient(id) && applies))
        caps::SetRaw(id, off);
}

} // namespace

SInt16 CIop::SetUIOffCapabilities()
{
    SetUnlessClient(ICAP_LIGHTPATH, TWLP_REFLECTIVE);
    if (!caps::SetByClient(ICAP_PIXELTYPE)) {
        CCapability* pixelType = CCapMgr::GetCapMgr()->GetCapability(ICAP_PIXELTYPE, true);
        pixelType->SetCurrentValue(TWPT_RGB);
        HandlePixelType(kMsgAfterSet, nullptr, pixelType);
    }
    caps::SetRaw(kCapInputResolution, 0);
    const bool film = caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE;
    if (film) {
        // A client that named the film itself (modes 0 to 3: the film type) asks for one scan of
        // its area, which the film preview's automatic gain prepares; any other film scan has its
        // frames found and delivered one by one.
        const UInt32 filmMode = caps::U32(kCapFilmModeId);
        const bool namedByClient = filmMode <= 3 && caps::SetByClient(kCapFilmModeId);
        if (filmMode != 4 && filmMode != 5 && filmMode != 6 && !namedByClient) {
            caps::SetRaw(kCapFilmModeId, 5);
            caps::SetRaw(kCapMultiScan, 1);
        }
    }

    const EColorMode mode = ColorMode();
    // A fresh source has no area yet (the client never sent a frame or a resolution, and no
    // settings file gave one): it scans the whole glass rather than an image without a pixel.
    if (!(caps::Double(kCapFrameRight) > caps::Double(kCapFrameLeft) &&
          caps::Double(kCapFrameBottom) > caps::Double(kCapFrameTop)))
        SetDefaultScanArea();
    caps::SetRaw(kCapScale, 100);
    if (!caps::SetByClient(ICAP_XSCALING))
        caps::SetFloat(ICAP_XSCALING, 1.0f);
    if (!caps::SetByClient(ICAP_YSCALING))
        caps::SetFloat(ICAP_YSCALING, 1.0f);
    double top = caps::Double(kCapFrameTop), left = caps::Double(kCapFrameLeft);
    double bottom = caps::Double(kCapFrameBottom), right = caps::Double(kCapFrameRight);
    const scanparams::SScaling s = scanparams::CurrentScaling();
    if (s.percent != 100 && s.percent != caps::U32(kCapScale)) {
        const double scale = caps::U32(kCapScale);
        top = top * s.percent / scale, left = left * s.percent / scale;
        bottom = bottom * s.percent / scale, right = right * s.percent / scale;
    }
    const UInt64 megabytes = scanparams::EstimatedBytes(mode, geometry::Edge<UInt32>(right - left),
                                                        geometry::Edge<UInt32>(bottom - top)) /
                             1024 / 1024;
    if (megabytes >= kLargeScanMegabytes && tpm::IsPermitted(kAskNotTwainBridge, nullptr) &&
        DialogAlert(kLargeScanAlert, kLargeScanDialog, nullptr) == kDialogAlertNo)
        return userCanceledErr;

    SetUnlessClient(kCapCalibEveryScan, 0);
    KeepIfClientAnd(kCapDescreen, IsValidDescreen(UInt8(caps::U32(kCapDescreen)), 0), 0);
    if (!caps::SetByClient(kCapUnsharpMask)) {
        UInt32 unsharp = 1;
        if (mode == kColorModeBlackWhite)
            unsharp = 0;
        else if (caps::U32(kCapMultiScan) != 0)
            unsharp = caps::U32(kCapDescreen) == 0 ? 1 : 0;
        caps::SetRaw(kCapUnsharpMask, unsharp);
    }
    const UInt32 dust = caps::U32(kCapDustLevel);
    KeepIfClientAnd(kCapDustLevel, IsValidRemoveDust(dust != 3, UInt8(caps::U32(kCapDescreen)), 0, 0), 3);
    KeepIfClientAnd(kCapDeroD, IsColorMode(mode), 0);
    KeepIfClientAnd(kCapVuvuR, mode != kColorModeBlackWhite, 0);
    KeepIfClientAnd(kCapMirel, mode != kColorModeBlackWhite, 0);
    SetUnlessClient(kCapCustomGamma, 0);
    if (!caps::SetByClient(ICAP_THRESHOLD))
        CCapMgr::SetCapValue(ICAP_THRESHOLD, CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_UINT32), TWTY_UINT32);
    for (UInt32 id : {UInt32(ICAP_BRIGHTNESS), UInt32(ICAP_CONTRAST)}) {
        if (!caps::SetByClient(id))
            caps::SetFloat(id, 0.0f);
        else if (tpm::IsPermitted(kAskMakersToolbox, nullptr))
            caps::SetFloat(id, float(scanparams::MakersLevelToTwain(caps::S32(id))));
    }
    caps::SetRaw(kCapNegative, 0);

    // A request the scan flows have no row for would reach the device with no format: refused
    // here, before anything moves.
    if (!SetUIOffScanFlow(0))
        return paramErr;
    if (m_scanner && m_scanner->SetLampOffCount(SInt32(caps::U32(kCapLampOffCount))) != noErr)
        SetExitDriverFlag(0);
    SetCurrentProfile();
    return noErr;
}
