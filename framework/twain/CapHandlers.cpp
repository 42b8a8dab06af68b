// The handlers of the capabilities whose values the driver computes, refuses or turns into its
// private settings.
#include "framework/twain/CapHandlers.h"

#include "framework/engine/CScanner.h"
#include "framework/image/ColorProfiles.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CTwException.h"
#include "framework/twain/StCapContainer.h"
#include "framework/twain/UTwHelper.h"

#include <cmath>
#include <cstring>

namespace {

// The most pixels a frame may span. WidthLimit picks the narrower width while the colour mode is a
// 16-bit one.
constexpr UInt32 kWidthLimit = 21000;
constexpr UInt32 kWidthLimit16 = 10000;
constexpr UInt32 kHeightLimit = 30000;

// The two ways a handler refuses: the first reports a failure, the second a check-status result.
// Neither returns, so code after a call can rely on the tested condition.
[[noreturn]] void BadValue() { throw CTwException(TWRC_FAILURE, TWCC_BADVALUE); }
[[noreturn]] void BadOperation() { throw CTwException(TWRC_CHECKSTATUS, TWCC_CAPBADOPERATION); }

// Read from the capability store on each call, so a handler that needs the old mode must fetch it
// before it stores a new one.
EColorMode ColorMode() { return EColorMode(CCapMgr::GetCapValue(kCapColorModeId, kCapNoType)); }
bool IsFilm() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_TRANSMISSIVE; }
bool IsReflective() { return CCapMgr::GetCapValue(ICAP_LIGHTPATH, TWTY_UINT16) == TWLP_REFLECTIVE; }
UInt32 XResolution() { return UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32)); }
UInt32 YResolution() { return UInt32(CCapMgr::GetCapValue(ICAP_YRESOLUTION, TWTY_UINT32)); }

// The edge capabilities carry a pointer to a double, not the number itself, which is why SetEdge
// passes an address. A null pointer reads as 0.
double Edge(UInt32 id)
{
    const auto* value = reinterpret_cast<const double*>(CCapMgr::GetCapValue(id, kCapNoType));
    return value ? *value : 0.0;
}

void SetEdge(UInt32 id, double value) { CCapMgr::SetCapValue(id, CapValue(&value), kCapNoType); }

// An edge as a whole pixel count: truncated, negative values 0.
UInt32 WholePixels(double value)
{
    // The negated test also catches NaN, and the upper bound below keeps the conversion in range,
    // since converting a double that does not fit is undefined. 12.9 gives 12, -3 gives 0.
    if (!(value > 0))
        return 0;
    return value >= 4294967295.0 ? 0xFFFFFFFFu : UInt32(value);
}

TW_FIX32 FixOf(double value) { return UTwHelper::FloatToFix32(float(value)); }

UInt32 WidthLimit() { return Is16bitMode(ColorMode()) ? kWidthLimit16 : kWidthLimit; }

// The requested item of a set in a one value or at the enumeration's current index.
const UInt8* RequestedItem(const TW_CAPABILITY* cap, const StCapContainer& client, UInt32 size)
{
    if (cap->ConType == TWON_ONEVALUE)
        return client.Bytes(offsetof(TW_ONEVALUE, Item), size);
    const TW_UINT32 count = client.Word(offsetof(TW_ENUMERATION, NumItems));
    const TW_UINT32 index = client.Word(offsetof(TW_ENUMERATION, CurrentIndex));
    // The index must be proved inside the list before it moves the pointer: index 2 of 16-byte
    // frames lies 32 bytes into the list.
    if (index >= count)
        BadValue();
    return client.List(offsetof(TW_ENUMERATION, ItemList), count, size) + size_t(index) * size;
}

// Frame edges in pixels: left, top, right, bottom.
struct SPixelFrame {
    double left, top, right, bottom;
};

double FrameEdgeToPixels(const TW_FIX32& edge, UInt16 units, UInt32 resolution)
{
    switch (units) {
    case TWUN_CENTIMETERS:
        return UTwHelper::CmToPixel(edge, resolution);
    case TWUN_INCHES:
        return UTwHelper::InchToPixel(edge, resolution);
    default:
        // Units other than centimetres and inches are taken as pixels already; the fraction is
        // dropped, so 100.75 becomes 100.
        return std::trunc(UTwHelper::Fix32ToFloat(edge));
    }
}

TW_FIX32 PixelsToUnits(UInt32 pixels, UInt16 units, UInt32 resolution)
{
    switch (units) {
    case TWUN_CENTIMETERS:
        return UTwHelper::PixelToCm(pixels, resolution);
    case TWUN_INCHES:
        return UTwHelper::PixelToInch(pixels, resolution);
    default:
        return FixOf(double(pixels));
    }
}

bool FramesPhase0(CCapability* capability)
{
    // The reported frame never exceeds the limits; the edges stay whole (no 16-bit wrap).
    const UInt32 left = WholePixels(Edge(kCapFrameLeft));
    const UInt32 top = WholePixels(Edge(kCapFrameTop));
    // Taking the smaller value off keeps the unsigned difference from wrapping when the edges are
    // inverted: left 500 and right 300 give 300 - 300 = 0.
    UInt32 width = WholePixels(Edge(kCapFrameRight)) - std::min(left, WholePixels(Edge(kCapFrameRight)));
    UInt32 height = WholePixels(Edge(kCapFrameBottom)) - std::min(top, WholePixels(Edge(kCapFrameBottom)));
    // The size is cut and the top left corner stays put: left 100 and right 25000 make a width of
    // 24900, cut to 21000 outside the 16-bit modes, so the right edge is reported at 21100.
    width = std::min(width, WidthLimit());
    height = std::min(height, kHeightLimit);
    const auto units = UInt16(CCapMgr::GetCapValue(ICAP_UNITS, TWTY_UINT16));
    const UInt32 xRes = XResolution();
    const UInt32 yRes = YResolution();
    TW_FRAME frame{};
    frame.Left = PixelsToUnits(left, units, xRes);
    frame.Top = PixelsToUnits(top, units, yRes);
    frame.Right = PixelsToUnits(left + width, units, xRes);
    frame.Bottom = PixelsToUnits(top + height, units, yRes);
    capability->SetCurrentValue(CapValue(&frame));
    return false;
}

bool FramesPhase1(TW_CAPABILITY* cap)
{
    // RequestedItem treats whatever is not a one value as an enumeration, so other containers have
    // to be turned away first.
    if (cap->ConType != TWON_ONEVALUE && cap->ConType != TWON_ENUMERATION)
        BadOperation();
    const StCapContainer client(cap->hContainer);
    TW_FRAME frame;
    std::memcpy(&frame, RequestedItem(cap, client, sizeof frame), sizeof frame);
    const auto units = UInt16(CCapMgr::GetCapValue(ICAP_UNITS, TWTY_UINT16));
    const UInt32 xRes = XResolution();
    const UInt32 yRes = YResolution();
    SPixelFrame pixels{FrameEdgeToPixels(frame.Left, units, xRes), FrameEdgeToPixels(frame.Top, units, yRes),
                       FrameEdgeToPixels(frame.Right, units, xRes),
                       FrameEdgeToPixels(frame.Bottom, units, yRes)};
    // An inverted or empty frame scans nothing.
    if (!(pixels.right > pixels.left) || !(pixels.bottom > pixels.top))
        BadValue();
    TRect<double> maximum;
    GetMaxScanArea(maximum);
    TW_FIX32 xScaling;
    TW_FIX32 yScaling;
    // The scaling arrives as the raw bits of a TW_FIX32 in a 32-bit word; converting the word as a
    // number would give a wrong factor.
    const UInt32 xWord = UInt32(CCapMgr::GetCapValue(ICAP_XSCALING, kCapNoType));
    const UInt32 yWord = UInt32(CCapMgr::GetCapValue(ICAP_YSCALING, kCapNoType));
    std::memcpy(&xScaling, &xWord, sizeof xScaling);
    std::memcpy(&yScaling, &yWord, sizeof yScaling);
    double scaledWidth = (pixels.right - pixels.left) * UTwHelper::Fix32ToFloat(xScaling);
    double scaledHeight = (pixels.bottom - pixels.top) * UTwHelper::Fix32ToFloat(yScaling);
    const UInt32 orientation = UInt32(CCapMgr::GetCapValue(ICAP_ORIENTATION, TWTY_UINT16));
    // The limits apply to the image after the turn. A scaled frame of 12000 by 25000 passes
    // upright, but turned it is 25000 wide and exceeds 21000.
    if (orientation == 1 || orientation == 3)
        std::swap(scaledWidth, scaledHeight);
    // Only the top left corner of the maximum area is compared here; the extent is held by the two
    // limits.
    if (scaledWidth > WidthLimit() || scaledHeight > kHeightLimit || pixels.top < maximum.top ||
        pixels.left < maximum.left)
        BadValue();
    // Stored only once it passed: a refused frame leaves the area as it was.
    SetEdge(kCapFrameTop, pixels.top);
    SetEdge(kCapFrameLeft, pixels.left);
    SetEdge(kCapFrameBottom, pixels.bottom);
    SetEdge(kCapFrameRight, pixels.right);
    // The only place where a handler here returns true: the frame has already been stored as four
    // edges.
    return true;
}

bool PhysicalSize(CCapability* capability, bool width)
{
    // The size is measured on the stored edges, so they are first reset to the whole area;
    // otherwise the client's own frame would be reported. The subtraction below counts on the high
    // edge not being less than the low one.
    SetDefaultScanArea();
    const UInt32 low = WholePixels(Edge(width ? kCapFrameLeft : kCapFrameTop));
    const UInt32 high = WholePixels(Edge(width ? kCapFrameRight : kCapFrameBottom));
    const UInt32 pixels = high - low;
    const auto units = UInt16(CCapMgr::GetCapValue(ICAP_UNITS, TWTY_UINT16));
    const TW_FIX32 size = PixelsToUnits(pixels, units, width ? XResolution() : YResolution());
    // The capability value is a plain word, so the TW_FIX32 is carried over bit by bit and not
    // converted.
    UInt32 word;
    std::memcpy(&word, &size, sizeof word);
    capability->SetCurrentValue(word);
    return false;
}

// Handlers of 16-bit items mask the result with 0xFFFF, so that the upper half cannot disturb
// their comparisons.
UInt32 StoredWord(CCapability* capability) { return UInt32(capability->GetCurrentValue()); }

} // namespace

bool HandleXferCount(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    // The cast gives the count its sign back: 0xFFFF is -1, TWAIN's mark for any number of images.
    // Only a count of exactly 1 turns single scan on; 5 and -1 turn it off.
    if (phase == kMsgAfterSet)
        CCapMgr::SetCapValue(kCapSingleScan, SInt16(StoredWord(capability)) == 1 ? 1 : 0, kCapNoType);
    return false;
}

bool HandleBitDepth(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    // The depth is not kept on its own but derived from the colour mode at each get. It counts
    // bits per channel, so 24-bit colour answers 8 and 48-bit colour 16.
    if (phase == kMsgBeforeGet) {
        UInt32 depth = 0;
        switch (ColorMode()) {
        case kColorModeBlackWhite:
            depth = 1;
            break;
        case kColorModeGray8:
        case kColorModeColor24:
        case kColorModeColor8Extra:
            depth = 8;
            break;
        case kColorModeGray16:
        case kColorModeColor48:
            depth = 16;
            break;
        default:
            break;
        }
        capability->SetCurrentValue(depth);
    } else if (phase == kMsgAfterSet) {
        const UInt32 depth = StoredWord(capability) & 0xFFFF;
        const UInt32 pixelType = UInt32(CCapMgr::GetCapValue(ICAP_PIXELTYPE, TWTY_UINT16));
        const bool deep = CScanner::GetDeviceType(kDeviceTypeHighBitsOption) != 0;
        // Stays -1 for a pair that has no colour mode, such as grey with depth 1, or depth 16 on a
        // device without the high-bits option. The refusal comes before the store, so the old mode
        // remains.
        SInt32 mode = -1;
        if (pixelType == TWPT_BW && depth == 1)
            mode = kColorModeBlackWhite;
        else if (pixelType == TWPT_GRAY && depth == 8)
            mode = kColorModeGray8;
        else if (pixelType == TWPT_GRAY && depth == 16 && deep)
            mode = kColorModeGray16;
        else if (pixelType == TWPT_RGB && depth == 8)
            mode = kColorModeColor24;
        else if (pixelType == TWPT_RGB && depth == 16 && deep)
            mode = kColorModeColor48;
        if (mode < 0)
            BadValue();
        // Must be read before the next line overwrites it, because UpdateColorSettingMode works
        // from the mode that was left.
        const EColorMode previous = ColorMode();
        CCapMgr::SetCapValue(kCapColorModeId, UInt32(mode), kCapNoType);
        UpdateColorSettingMode(previous);
    }
    return false;
}

bool HandlePixelType(EMsg phase, TW_CAPABILITY* cap, CCapability* capability)
{
    if (phase == kMsgBeforeGet) {
        switch (ColorMode()) {
        case kColorModeBlackWhite:
            capability->SetCurrentValue(TWPT_BW);
            break;
        case kColorModeGray8:
        case kColorModeGray16:
            capability->SetCurrentValue(TWPT_GRAY);
            break;
        // Modes that are neither black and white nor grey count as RGB, kColorModeColor8Extra
        // among them.
        default:
            capability->SetCurrentValue(TWPT_RGB);
            break;
        }
    } else if (phase == kMsgAfterSet) {
        // A new pixel type picks its mode through the bit depth: the depth is put at 1 or 8 and
        // HandleBitDepth, which reads the pixel type back from the store, does the rest. Grey thus
        // becomes kColorModeGray8 even after a 16-bit mode, so a client that wants 16 bits must
        // set the depth after the pixel type.
        CCapability* bitDepth = CCapMgr::GetCapMgr()->GetCapability(ICAP_BITDEPTH, true);
        const UInt32 pixelType = StoredWord(capability) & 0xFFFF;
        // Only TWPT_BW, TWPT_GRAY and TWPT_RGB, 0 to 2, have a colour mode here.
        if (pixelType >= 3)
            BadValue();
        bitDepth->SetCurrentValue(pixelType == TWPT_BW ? 1 : 8);
        HandleBitDepth(kMsgAfterSet, cap, bitDepth);
    }
    return false;
}

bool HandleFrames(EMsg phase, TW_CAPABILITY* cap, CCapability* capability)
{
    if (phase == kMsgBeforeGet)
        return FramesPhase0(capability);
    if (phase == kMsgBeforeSet)
        return FramesPhase1(cap);
    return false;
}

namespace {
// The light path before a set, put back when the film unit is missing.
UInt32 sLightPathBeforeSet = TWLP_REFLECTIVE;
} // namespace

bool HandleLightPath(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    if (phase == kMsgBeforeSet) {
        // Carried over to the after-set call of the same negotiation. There is one variable for
        // the whole program, so sets of the light path must not interleave.
        sLightPathBeforeSet = StoredWord(capability);
        return false;
    }
    if (phase != kMsgAfterSet)
        return false;
    if ((StoredWord(capability) & 0xFFFF) == TWLP_TRANSMISSIVE) {
        CIop* iop = CIop::GetIop();
        // Without a CIop object the film unit counts as not connected.
        if (!iop || !iop->IsFilmUnitConnected()) {
            // Kept, the refused path would only fail the next scan.
            capability->SetCurrentValue(sLightPathBeforeSet);
            BadValue();
        }
    }
    // Reached only with an accepted light path; a refusal has thrown by now and leaves the scan
    // area as it was.
    SetDefaultScanArea();
    return false;
}

bool HandlePhysicalWidth(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    return phase == kMsgBeforeGet ? PhysicalSize(capability, true) : false;
}

bool HandlePhysicalHeight(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    return phase == kMsgBeforeGet ? PhysicalSize(capability, false) : false;
}

bool HandleResolution(EMsg phase, TW_CAPABILITY*, CCapability*)
{
    // The edges are stored in pixels and would cover another part of the original at a new
    // resolution: 300 pixels are one inch at 300 dpi but half an inch at 600. A client's frame is
    // lost here, so it has to be set after the resolution.
    if (phase == kMsgAfterSet)
        SetDefaultScanArea();
    return false;
}

bool HandleDoseNotSupport(EMsg phase, TW_CAPABILITY* cap, CCapability* capability)
{
    if (phase != kMsgBeforeSet)
        return false;
    if (cap->ConType != capability->GetContainerType() && cap->ConType != TWON_ENUMERATION)
        BadOperation();
    // Stands for no item read, as with a container kind that neither branch below handles. Such a
    // set is not refused by this handler.
    UInt32 requested = 0xFFFFFFFFu;
    const StCapContainer client(cap->hContainer);
    if (cap->ConType == TWON_ONEVALUE) {
        requested = CCapability::ReadSlotItem(client.Bytes(offsetof(TW_ONEVALUE, Item), 4), client.ItemType());
    } else if (cap->ConType == TWON_ENUMERATION) {
        const TW_UINT32 count = client.Word(offsetof(TW_ENUMERATION, NumItems));
        const TW_UINT32 index = client.Word(offsetof(TW_ENUMERATION, CurrentIndex));
        if (index < count) {
            // The step through the list follows the item type the client declared, which need not
            // be the capability's own.
            const TW_UINT32 size = CheckWordItemType(client.ItemType());
            requested = CCapability::ReadListItem(
                client.List(offsetof(TW_ENUMERATION, ItemList), count, size) + size_t(index) * size,
                client.ItemType());
        }
    }
    // Zero is the one value accepted: a set to 0 passes and a set to 1 is refused.
    if (requested != 0xFFFFFFFFu && requested != 0)
        BadValue();
    return false;
}

bool HandleColorMatching(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    if (phase == kMsgBeforeGet) {
        capability->SetCurrentValue(CCapMgr::GetCapValue(kCapColorSetting, kCapNoType));
    } else if (phase == kMsgAfterSet) {
        const UInt32 value = StoredWord(capability) & 0xFFFF;
        const EColorMode mode = ColorMode();
        // Setting 0 fits every mode, 1 needs a colour mode, and 2 takes any mode but black and
        // white. A value that does not fit raises no error; it is not stored, and the next get
        // shows the setting that was kept.
        const bool fits = value == 0 || (value == 1 && IsColorMode(mode)) ||
                          (value == 2 && mode != kColorModeBlackWhite);
        if (fits)
            CCapMgr::SetCapValue(kCapColorSetting, value, kCapNoType);
    }
    return false;
}

namespace {

// The dust-removal level the client sees: 0 off to 3, the reverse of 0x8012.
bool Vora(EMsg phase, CCapability* capability, bool pathMatches, bool deviceRefuses)
{
    // Both callers share kCapRemoveDust, and the light path test lets at most one of them be
    // active at a time.
    const bool active = pathMatches && ColorMode() != kColorModeBlackWhite;
    if (phase == kMsgBeforeGet) {
        const UInt32 level = UInt32(CCapMgr::GetCapValue(kCapRemoveDust, kCapNoType));
        // The level is capped before it is subtracted, so the unsigned result cannot wrap: stored
        // 0 shows as 3, 1 as 2, and 7 is cut to 3 and shows as 0. An inactive or refused level
        // also shows as 0.
        capability->SetCurrentValue(active && !deviceRefuses ? 3 - std::min<UInt32>(level, 3) : 0);
    } else if (phase == kMsgBeforeSet) {
        if (!active || deviceRefuses)
            BadValue();
    } else if (phase == kMsgAfterSet && active) {
        CCapMgr::SetCapValue(kCapRemoveDust, 3 - std::min<UInt32>(StoredWord(capability) & 0xFFFF, 3),
                             kCapNoType);
        // Marks the level as set by the client, which caps::SetByClient reads back.
        CCapMgr::SetAppSettingFlag(kCapRemoveDust, 1);
    }
    return false;
}

} // namespace

bool HandleVora1(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    return Vora(phase, capability, IsFilm(), CScanner::GetDeviceType(kDeviceTypeNoFilmDustRemoval) != 0);
}

bool HandleVora2(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    return Vora(phase, capability, IsReflective(), false);
}

bool HandleCMProfileFileName(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    if (phase != kMsgBeforeGet)
        return false;
    const UInt32 setting = UInt32(CCapMgr::GetCapValue(kCapColorSetting, kCapNoType));
    // Declared outside the branches because record may point to it until SetCurrentValue is called
    // at the end.
    SCMMProfInfo system{};
    const void* record = nullptr;
    if (setting == 1) {
        record = reinterpret_cast<const void*>(CCapMgr::GetCapValue(kCapOutputProfile, kCapNoType));
    } else if (setting == 2) {
        UInt32 id = kCapInputProfile;
        // A non-zero ICAP_AUTOBRIGHT selects the negative profile. HandleFilmMode writes that
        // capability together with the film type, so the two handlers must agree on its meaning.
        if (IsFilm())
            id = CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, kCapNoType) ? kCapNegaProfile : kCapPosiProfile;
        record = reinterpret_cast<const void*>(CCapMgr::GetCapValue(id, kCapNoType));
    } else {
        if (GetProfileNameAndHeader(&system, true) != noErr)
            BadValue();
        record = &system;
    }
    // A missing profile record leaves the capability's previous value in place.
    if (record)
        capability->SetCurrentValue(CapValue(record));
    return false;
}

bool HandleFilmMode(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    if (phase == kMsgBeforeGet) {
        capability->SetCurrentValue(CCapMgr::GetCapValue(kCapFilmType, kCapNoType));
    } else if (phase == kMsgAfterSet) {
        // The film type can only be set on the film light path, so the client has to choose that
        // path first.
        if (!IsFilm())
            BadValue();
        const UInt32 mode = StoredWord(capability) & 0xFFFF;
        if (mode <= 3) {
            CCapMgr::SetCapValue(kCapFilmType, mode, kCapNoType);
            CCapMgr::SetAppSettingFlag(kCapFilmType, 1);
            // Modes 0 and 2 switch ICAP_AUTOBRIGHT on, 1 and 3 switch it off; the film profile
            // choice in HandleCMProfileFileName follows from this.
            CCapMgr::SetCapValue(ICAP_AUTOBRIGHT, mode == 0 || mode == 2 ? 1 : 0, kCapNoType);
            CCapMgr::SetAppSettingFlag(ICAP_AUTOBRIGHT, 1);
        } else if (mode == 5 || mode == 6) {
            // Modes 5 and 6 only turn multi-scan on and keep the film type. Mode 4 and those above
            // 6 change nothing and raise no error.
            CCapMgr::SetCapValue(kCapMultiScan, 1, kCapNoType);
        }
    }
    return false;
}

bool HandleDoCalibration(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    // The capability works as a command: setting a non-zero value starts the calibration, while 0
    // does nothing.
    if (phase != kMsgAfterSet || (StoredWord(capability) & 0xFFFF) == 0)
        return false;
    CIop* iop = CIop::GetIop();
    // No CIop object counts as a failed call, so the client gets the same device-online condition
    // in both cases.
    const SInt16 status = iop ? iop->DoUIOffDeviceProcessing(kCapDoCalibration, nullptr) : SInt16(-1);
    if (status != 0)
        throw CTwException(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE);
    return false;
}

bool HandleHighSpeedIf(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    if (phase != kMsgBeforeGet)
        return false;
    EInterfaceMode mode = kInterfaceUSB1;
    CIop* iop = CIop::GetIop();
    // The device is asked at each get, and a failed call is reported, so the initial
    // kInterfaceUSB1 is not passed off as an answer.
    const SInt16 status = iop ? iop->DoUIOffDeviceProcessing(kCapHighSpeedIf, &mode) : SInt16(-1);
    if (status != 0)
        throw CTwException(TWRC_FAILURE, TWCC_CHECKDEVICEONLINE);
    capability->SetCurrentValue(mode == kInterfaceUSB2 ? 1 : 0);
    return false;
}

bool HandleCalibrationLess(EMsg phase, TW_CAPABILITY*, CCapability* capability)
{
    if (phase == kMsgAfterSet) {
        // The stored setting is the reverse of the client's: 0 asks for calibration at every scan
        // and stores 1, any other value stores 0.
        CCapMgr::SetCapValue(kCapCalibEveryScan, (StoredWord(capability) & 0xFFFF) == 0 ? 1 : 0, kCapNoType);
        CCapMgr::SetAppSettingFlag(kCapCalibEveryScan, 1);
    }
    return false;
}
