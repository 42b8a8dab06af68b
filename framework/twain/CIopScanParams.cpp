// The scan requests the capabilities describe: the preview and final-scan requests and how they
// reach the scanner object (a multi-scan attachment may replace them), the size of the image
// the client receives, the input resolution, whether descreening and dust removal apply, the
// colour profiles of a scan and the gamma and masking database.
#include "framework/engine/CParamDB.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/ScanRecords.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/film/CMultiMode.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/ScanParams.h"
#include "framework/twain/TPM.h"

#include <cmath>
#include <limits>

namespace {

// Turns the current capability values into SScanParam records and passes them to the scanner.
// SetScanParameter is the entry: it has GetPrevParam or GetScanParam fill a request, both of which
// take the pixel formats from GetCommonScanParam, and then lets an attachment replace the result.
// ScanArea and CurrentScaling serve both the request and the size reported to the client, so a
// change to either moves both together. The width rule in WordWidth is likewise applied on both
// sides and has to stay the same there. The capabilities are read afresh on each call; nothing is
// cached here.
constexpr UInt32 kCapMirror = 0x8002;
constexpr UInt32 kCapNegative = 0x8014;
constexpr UInt32 kCapScale = 0x801C;
constexpr UInt32 kCapMonitorFlag = 0x802C;
constexpr UInt32 kCapSilentMode = 0x8033;
constexpr UInt32 kCapInputResolution = 0x8084;
constexpr UInt32 kCapDescreen = 0x8417;
constexpr UInt32 kCapUnsharpMask = 0x8418;
constexpr UInt32 kCapColorDocument = 0x800E;

EColorMode ColorMode() { return EColorMode(caps::U32(kCapColorModeId)); }

bool Transmissive() { return caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE; }

// Needs both a device that reports the feature and the client's capability; either one at zero
// turns it off.
UInt32 SilentMode() { return CScanner::GetDeviceType(kDeviceTypeSilentMode) != 0 && caps::U32(kCapSilentMode) != 0; }

// The area edges, scaled when a custom scaling applies.
TRect<double> ScanArea()
{
    TRect<double> area;
    area.top = caps::Double(kCapFrameTop);
    area.left = caps::Double(kCapFrameLeft);
    area.bottom = caps::Double(kCapFrameBottom);
    area.right = caps::Double(kCapFrameRight);
    const scanparams::SScaling s = scanparams::CurrentScaling();
    // With a base of 100 and a custom 50 per cent, a right edge of 2000 becomes 1000. The test for
    // zero keeps the divisions below valid when kCapScale is 0.
    if (s.custom && s.base != 0) {
        area.top = area.top * s.percent / s.base;
        area.left = area.left * s.percent / s.base;
        area.bottom = area.bottom * s.percent / s.base;
        area.right = area.right * s.percent / s.base;
    }
    return area;
}

// Clients of question 5 need whole words: a one-bit width of an odd byte count loses a byte
// (except a single byte), an odd grey width a pixel. The attachments may refuse it.
UInt32 AdjustedWidth(UInt32 width)
{
    if (!tpm::IsPermitted(kAskMicrosoft, nullptr))
        return width;
    // Without a controller object there are no attachments to refuse, so the width is still
    // adjusted.
    CIop* iop = CIop::GetIop();
    if (iop && !iop->ExecuteAttachments(kHookMaxScanSize, nullptr))
        return width;
    return scanparams::WordWidth(ColorMode(), width);
}

} // namespace

namespace scanparams {

// Compares the client's scaling with the driver's own. An ICAP_XSCALING of 1.5 gives percent 150;
// against a kCapScale of 200 that is custom, while 100 or 200 would not be. Once an input
// resolution is set, the base is 100 and kCapScale no longer counts.
SScaling CurrentScaling()
{
    SScaling s;
    const double scaled = double(caps::Float(ICAP_XSCALING)) * 100.0;
    // Converting a double outside the range of UInt32 is undefined in C++, so negative and huge
    // values are pinned to 0 and the maximum first.
    s.percent = scaled <= 0 ? 0u
                : scaled >= double(std::numeric_limits<UInt32>::max()) ? std::numeric_limits<UInt32>::max()
                                                                      : UInt32(scaled);
    s.base = caps::U32(kCapInputResolution) != 0 ? 100u : caps::U32(kCapScale);
    s.custom = s.percent != 100 && s.percent != s.base;
    return s;
}

// Only ever narrows. In black and white, 20 pixels need 3 bytes and become 16 pixels, 30 pixels
// need 4 bytes and stay 30, and 5 pixels fit the single byte that is allowed. An 8-bit grey width
// of 101 becomes 100; other modes pass through.
UInt32 WordWidth(EColorMode mode, UInt32 width)
{
    if (mode == kColorModeBlackWhite) {
        const UInt32 bytes = UInt32((UInt64(width) + 7) / 8);
        if (bytes % 2 == 1 && bytes != 1)
            return (bytes - 1) * 8;
        return width;
    }
    if (mode == kColorModeGray8 && width % 2 == 1)
        return width - 1;
    return width;
}

// The scan side follows the flow and the output side follows the colour mode, so the two may
// differ. A null flow or an unknown value leaves the matching fields as the caller set them.
void FormatFromFlow(const SScanFlow* flow, EColorMode mode, SScanParam& request)
{
    if (flow) {
        switch (flow->scanFormat) {
        case 0: request.scanPixelType = kScanPixelRGB, request.scanBitDepth = 24; break;
        case 1: request.scanPixelType = kScanPixelRGB, request.scanBitDepth = 48; break;
        case 2: request.scanPixelType = kScanPixelGray, request.scanBitDepth = 8; break;
        case 3: request.scanPixelType = kScanPixelGray, request.scanBitDepth = 16; break;
        case 4: request.scanPixelType = kScanPixelBlackWhite, request.scanBitDepth = 1; break;
        default: break;
        }
    }
    switch (mode) {
    case kColorModeBlackWhite: request.outputPixelType = kScanPixelBlackWhite, request.outputBitDepth = 1; break;
    case kColorModeGray8: request.outputPixelType = kScanPixelGray, request.outputBitDepth = 8; break;
    case kColorModeGray16: request.outputPixelType = kScanPixelGray, request.outputBitDepth = 16; break;
    case kColorModeColor24:
    case kColorModeColor8Extra: request.outputPixelType = kScanPixelRGB, request.outputBitDepth = 24; break;
    case kColorModeColor48: request.outputPixelType = kScanPixelRGB, request.outputBitDepth = 48; break;
    default: break;
    }
}

} // namespace scanparams

SInt16 CIop::SetScanParameter(unsigned char preScan, UInt32 resolution, const TRect<double>* area)
{
    SScanParam request;
    if (preScan) {
        const TRect<double> none;
        GetPrevParam(&request, resolution, area ? *area : none);
    } else {
        GetScanParam(&request);
    }
    // Attachments work on a copy, so edits count only when one of them returns false. It may also
    // point block.scanParam at a record of its own, which has to stay valid until it is copied
    // back below.
    SScanParam copy = request;
    SMultiScanParam block{};
    block.scanParam = &copy;
    // Both stay 0 unless an attachment supplies resolutions of its own.
    UInt32 xRes = 0, yRes = 0;
    if (!ExecuteAttachments(preScan ? kHookPrevParam : kHookScanParam, &block)) {
        if (block.scanParam)
            request = *block.scanParam;
        xRes = block.xResolution;
        yRes = block.yResolution;
    }
    // Checked only now, so the attachments run even when there is no scanner to take the request.
    if (!m_scanner)
        return paramErr;
    return m_scanner->SetScanParam(&request, preScan != 0, xRes, yRes);
}

// The record must be an SScanParam; it is reset in full, so nothing the caller put there survives.
// Unlike GetScanParam, this takes resolution and area from the caller and copies the descreen
// setting without asking IsValidDescreen.
void CIop::GetPrevParam(void* record, UInt32 resolution, const TRect<double>& area)
{
    auto& request = *static_cast<SScanParam*>(record);
    request = SScanParam{};
    request.xResolution = float(resolution);
    request.yResolution = float(resolution);
    request.area = area;
    request.orientation = SInt16(caps::U32(ICAP_ORIENTATION));
    request.mirror = SInt16(caps::U32(kCapMirror));
    request.descreen = SInt16(caps::U32(kCapDescreen));
    request.unsharpMask = SInt16(caps::U32(kCapUnsharpMask));
    request.dustRemoval = kVoraOff;
    request.colorSetting = SInt32(caps::U32(kCapColorSetting));
    request.threshold = SInt16(caps::U32(ICAP_THRESHOLD));
    request.colorDocument = 0;
    request.negative = caps::U32(kCapNegative) != 0;
    request.calibrateEveryScan = caps::U32(kCapCalibEveryScan) != 0;
    request.reserved = 0;
    // Has to run before the next assignments, which copy the scan format it sets over the output
    // format it derived from the colour mode.
    GetCommonScanParam(record);
    // A preview comes in the format the device scans.
    request.outputPixelType = request.scanPixelType;
    request.outputBitDepth = request.scanBitDepth;
    request.silentMode = SilentMode();
}

// Builds the final-scan request from the image information and the capabilities. The record must
// be an SScanParam and is overwritten in full.
void CIop::GetScanParam(void* record)
{
    TW_IMAGEINFO info{};
    GetImageInfo(&info);
    auto& request = *static_cast<SScanParam*>(record);
    request = SScanParam{};

    const UInt32 input = caps::U32(kCapInputResolution);
    if (input != 0) {
        request.xResolution = float(input);
        request.yResolution = float(input);
    } else {
        // The scaling is applied to the client's resolution: 300 dpi with a base of 200 scans at
        // 600, and with a custom 150 per cent at 450.
        const scanparams::SScaling s = scanparams::CurrentScaling();
        const float percent = float(s.custom ? s.percent : s.base);
        request.xResolution = UTwHelper::Fix32ToFloat(info.XResolution) * percent / 100.0f;
        request.yResolution = UTwHelper::Fix32ToFloat(info.YResolution) * percent / 100.0f;
    }
    request.area = ScanArea();
    request.orientation = SInt16(caps::U32(ICAP_ORIENTATION));
    request.mirror = SInt16(caps::U32(kCapMirror));
    request.descreen = IsValidDescreen(UInt8(caps::U32(kCapDescreen)), 0) ? SInt16(caps::U32(kCapDescreen)) : 0;
    // A value of 3 counts as no request, so it ends as kVoraOff just as a mode or film that rules
    // dust removal out.
    const UInt32 dust = caps::U32(kCapRemoveDust);
    request.dustRemoval = IsValidRemoveDust(dust != 3, UInt8(caps::U32(kCapDescreen)), 0, 0) ? SInt32(dust) : kVoraOff;
    request.unsharpMask = info.PixelType == TWPT_BW ? 0 : SInt16(caps::U32(kCapUnsharpMask));
    request.colorSetting = SInt32(caps::U32(kCapColorSetting));
    request.threshold = SInt16(caps::U32(ICAP_THRESHOLD));
    // With the user interface the colour mode decides; without it the client's own capability
    // does.
    request.colorDocument = caps::U32(kCapUIOff) == 0 ? ColorMode() == kColorModeColor8Extra
                                                       : caps::U32(kCapColorDocument) != 0;
    request.negative = caps::U32(kCapNegative) != 0;
    request.reserved = 0;
    request.calibrateEveryScan = caps::U32(kCapCalibEveryScan) != 0;
    GetCommonScanParam(record);

    // Cuts the scan area to the width GetMaxScanSize reports, so that the rows delivered match the
    // announced size. At orientation 1 or 3 the client's width runs along the height of the area,
    // so the bottom edge moves instead of the right one. An upright 8-bit grey area 101 wide thus
    // ends at left + 100.
    if (tpm::IsPermitted(kAskMicrosoft, nullptr) && ExecuteAttachments(kHookMaxScanSize, nullptr)) {
        const bool quarter = request.orientation == 1 || request.orientation == 3;
        const UInt32 w = geometry::Edge<UInt32>(request.area.Width());
        const UInt32 h = geometry::Edge<UInt32>(request.area.Height());
        const UInt32 width = quarter ? h : w;
        const UInt32 adjusted = scanparams::WordWidth(ColorMode(), width);
        if (adjusted != width) {
            if (quarter)
                request.area.bottom = request.area.top + adjusted;
            else
                request.area.right = request.area.left + adjusted;
        }
    }
    request.silentMode = SilentMode();
}

void CIop::GetCommonScanParam(void* record)
{
    const CScanFlow* flows = CScanFlow::GetScanFlow();
    scanparams::FormatFromFlow(flows ? flows->GetCurrent() : nullptr, ColorMode(),
                               *static_cast<SScanParam*>(record));
}

// Gives the size as the client sees it, after rotation. Either pointer may be null when only one
// value is wanted.
void CIop::GetMaxScanSize(UInt32* width, UInt32* height)
{
    const TRect<double> area = ScanArea();
    UInt32 w = geometry::Edge<UInt32>(area.Width());
    UInt32 h = geometry::Edge<UInt32>(area.Height());
    const UInt32 o = caps::U32(ICAP_ORIENTATION);
    if (o == 1 || o == 3)
        std::swap(w, h);
    // Comes after the swap because the word rule concerns the rows the client receives, not those
    // of the unrotated area.
    w = AdjustedWidth(w);
    if (width)
        *width = w;
    if (height)
        *height = h;
}

// The row count that SetProgress divides by. For an area 2000 wide and 3000 high at orientation 1,
// GetMaxScanSize returns 3000 by 2000; the result is 3000, the unrotated height, or 2000 when
// m_bufferedRotation is set.
UInt32 CIop::GetMaxScanLength()
{
    UInt32 w = 0, h = 0;
    GetMaxScanSize(&w, &h);
    const UInt32 o = caps::U32(ICAP_ORIENTATION);
    if (m_bufferedRotation && (o == 1 || o == 3))
        return h;
    return o == 0 || o == 2 ? h : w;
}

// An explicit input resolution wins. Otherwise the driver's scale applies, so 300 at 200 per cent
// gives 600; a custom client scaling is not considered here, though GetScanParam does use it.
UInt32 CIop::GetInputResolution()
{
    if (const UInt32 input = caps::U32(kCapInputResolution))
        return input;
    return UInt32(UInt64(caps::U32(ICAP_XRESOLUTION)) * caps::U32(kCapScale) / 100);
}

// Descreening is ruled out for black and white and for transmissive scans, whatever is asked. A
// nonzero ignoreRequest answers whether it would be possible, without a request being made.
bool CIop::IsValidDescreen(unsigned char requested, unsigned char ignoreRequest)
{
    if (ColorMode() == kColorModeBlackWhite || Transmissive())
        return false;
    return requested != 0 || ignoreRequest != 0;
}

bool CIop::IsValidRemoveDust(unsigned char requested, unsigned char, unsigned char ignoreRequest, unsigned char)
{
    if (ColorMode() == kColorModeBlackWhite)
        return false;
    // Transmissive scans are not excluded as such, unlike in IsValidDescreen: only the device type
    // or film types 2 and 3 rule dust removal out.
    if (Transmissive()) {
        const UInt32 film = caps::U32(kCapFilmType);
        if (CScanner::GetDeviceType(kDeviceTypeNoFilmDustRemoval) != 0 || film == 2 || film == 3)
            return false;
    }
    return requested != 0 || ignoreRequest != 0;
}

// The input profile is passed on only for reflective scans, the output profile for either light
// path. Both capability values are used as addresses of SCMMProfInfo records, and a zero value is
// skipped, leaving the scanner's profile as it was.
void CIop::SetCurrentProfile()
{
    if (!m_scanner)
        return;
    if (caps::U32(ICAP_LIGHTPATH) == TWLP_REFLECTIVE)
        if (const auto* input = reinterpret_cast<const SCMMProfInfo*>(CCapMgr::GetCapValue(kCapInputProfile, kCapNoType)))
            m_scanner->SetCMProf(kInputProfile, input, 0);
    if (const auto* output = reinterpret_cast<const SCMMProfInfo*>(CCapMgr::GetCapValue(kCapOutputProfile, kCapNoType)))
        m_scanner->SetCMProf(kOutputProfile, output, UInt8(caps::U32(kCapMonitorFlag)));
}

void CIop::BuildScannerParam()
{
    auto* database = new CParamDB;
    StCurResAndSetLVResFile driverResources;
    for (SInt32 i = 0; i < sNumOfTargetDDP; ++i)
        database->AddData(MakeParamDesc(sTargetDDP[i]));
}
