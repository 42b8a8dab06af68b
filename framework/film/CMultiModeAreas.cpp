// How a run turns its areas into scans: the scan flow and colour format of a run, its
// resolutions, the rectangle of the whole-area scan, the capabilities written before the
// whole-area scan and before each area's transfer, and the scan parameters the attachment
// answers for the source controller.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ResolutionUnits.h"
#include "framework/engine/ScanRecords.h"
#include "framework/film/MultiCropPixels.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/CImage.h"
#include "framework/twain/GammaInfo.h"
#include "platform/core/MacErrors.h"

#include <algorithm>
#include <cmath>

using namespace multicaps;

namespace {

// SetImageCaps starts from this value and asks GetDocType for a type only if GetStadGamma has not
// already replaced it.
constexpr UInt16 kNoDocumentType = 0xFFFF;
// The margin around a multi-crop run's frames: 6 pixels at 75 dpi.
constexpr UInt32 kMarginPixels = 6;
constexpr UInt32 kMarginResolution = 75;

// Gives the colour class that goes into the scan flow key. A mode without a case gives 0, which is
// still looked up as it stands.
UInt32 FlowColorClass(EColorMode mode)
{
    switch (mode) {
    case kColorModeBlackWhite: return kFlowBlackWhite;
    case kColorModeGray8: return kFlowGray8;
    case kColorModeGray16: return kFlowGray16;
    case kColorModeColor24:
    case kColorModeColor8Extra: return kFlowColor;
    case kColorModeColor48: return kFlowColor48;
    default: return 0;
    }
}

// The two arrays are paired by index, so an edge and its capability id have to be moved together.
void SetFrame(const TRect<UInt32>& area)
{
    const double edges[4] = {double(area.top), double(area.left), double(area.bottom), double(area.right)};
    const UInt32 ids[4] = {kFrameTop, kFrameLeft, kFrameBottom, kFrameRight};
    for (int i = 0; i < 4; ++i)
        CCapMgr::SetCapValue(ids[i], CapValue(&edges[i]), kCapNoType);
}

// The depth is counted per sample, not per pixel: 24-bit colour is TWPT_RGB with 8, 48-bit colour
// TWPT_RGB with 16. For an unlisted mode neither capability is written and the earlier format
// stays.
void SetPixelFormat(EColorMode mode)
{
    UInt32 type = 0, depth = 0;
    switch (mode) {
    case kColorModeBlackWhite: type = TWPT_BW, depth = 1; break;
    case kColorModeGray8: type = TWPT_GRAY, depth = 8; break;
    case kColorModeGray16: type = TWPT_GRAY, depth = 16; break;
    case kColorModeColor24:
    case kColorModeColor8Extra: type = TWPT_RGB, depth = 8; break;
    case kColorModeColor48: type = TWPT_RGB, depth = 16; break;
    default: return;
    }
    // TWAIN ties the bit depth to the current pixel type, so the type has to be set first.
    CCapMgr::SetCapValue(ICAP_PIXELTYPE, type, TWTY_UINT16);
    CCapMgr::SetCapValue(ICAP_BITDEPTH, depth, TWTY_UINT16);
}

TRect<UInt32> RoundedBounds(const SPoly& area)
{
    auto edge = [](double v) { return v > 0 ? UInt32(std::min(std::lround(v), long(0xFFFFFFFF))) : 0u; };
    TRect<UInt32> r;
    r.top = edge(area.bounds.top);
    r.left = edge(area.bounds.left);
    r.bottom = edge(area.bounds.bottom);
    r.right = edge(area.bounds.right);
    return r;
}

} // namespace

UInt32 multicaps::ThresholdDefault()
{
    // The word carries the bit pattern of a TW_FIX32, not a number, so its bytes are copied into
    // the structure before the conversion. The fraction is then dropped, and a default of zero or
    // less answers 0.
    const UInt32 word = UInt32(CCapMgr::GetCapDefaultValue(ICAP_THRESHOLD, TWTY_FIX32));
    TW_FIX32 fix;
    std::memcpy(&fix, &word, sizeof fix);
    const float value = UTwHelper::Fix32ToFloat(fix);
    return value > 0 ? UInt32(value) : 0;
}

// Builds a key from the client's settings and makes the matching row the current flow. This is
// more than a lookup: FindBlocks calls it just before it reads the download gamma from the current
// flow. Null means there is no flow table or no row for the key.
const SScanFlow* CMultiMode::SetMultiScanFlow(unsigned char preview)
{
    CScanFlow* flows = CScanFlow::GetScanFlow();
    if (!flows)
        return nullptr;
    SFlowHeader key{};
    const UInt32 setting = caps::U32(kColorSetting);
    // A preview takes the ordinary kind whatever the colour setting is; only a real run tells
    // settings 1, 2 and the rest apart.
    key.kind = preview ? kFlowOrdinary : setting == 1 ? kFlowNoUIMatching : setting == 2 ? kFlowMultiPlain : kFlowMulti;
    key.film = caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE ? 1 : 0;
    // This has to be the client's ColorMode(). GetScanColorMode gets its answer from this method,
    // so calling it here would recurse without end.
    key.colorMode = FlowColorClass(ColorMode());
    if (const SScanFlow* flow = flows->Change(key))
        return flow;
    if (preview)
        return nullptr;
    // The multi-scan rows of the flatbed serve 8-bit colour and grey and black and white only;
    // a 16-bit multi-scan takes the row of a scan of the same setting without the user
    // interface.
    key.kind = setting == 1 ? kFlowNoUIMatching : setting == 2 ? kFlowNoUIPlain : kFlowNoUI;
    return flows->Change(key);
}

// The format the device delivers, read from the flow row, which can differ from the client's
// ColorMode(). Each call selects the run's flow again. No flow, or a format outside 0 to 3, counts
// as black and white.
EColorMode CMultiMode::GetScanColorMode()
{
    const SScanFlow* flow = SetMultiScanFlow(false);
    switch (flow ? flow->scanFormat : -1) {
    case 0: return kColorModeColor24;
    case 1: return kColorModeColor48;
    case 2: return kColorModeGray8;
    case 3: return kColorModeGray16;
    default: return kColorModeBlackWhite;
    }
}

UInt64 CMultiMode::RowBytesOf(EColorMode mode, UInt32 width) { return multicrop::RowBytesOf(mode, width); }

// The image argument is not used. The client's resolution loses its fraction (299.9 gives 299),
// and a value of zero or less gives 0, which SetScanCapability later refuses.
UInt32 CMultiMode::GetMultiCropResolution(CImage*)
{
    const float value = caps::Float(ICAP_XRESOLUTION);
    return value > 0 ? UInt32(value) : 0;
}

UInt32 CMultiMode::GetMultiWizardResolution() { return caps::U32(kMultiResolution); }

// Answers two kinds of resolution: res is the one the result is wanted at, x and y are those the
// device scans at. On film all three are equal and the resolution capabilities keep the new value;
// otherwise the capabilities are changed only while GetRealScanRes works out x and y.
void CMultiMode::GetMultiScanRes(UInt32& x, UInt32& y, UInt32& res)
{
    // A multi-crop or a run without the user interface follows the client's capabilities;
    // otherwise the choices of the multiple-photo window count, for the resolution here and for
    // the descreen filter below.
    const bool crop = mMultiCrop || UIOff();
    res = crop ? GetMultiCropResolution(nullptr) : GetMultiWizardResolution();
    x = y = res;
    if (Film()) {
        caps::SetFloat(ICAP_XRESOLUTION, float(res));
        caps::SetFloat(ICAP_YRESOLUTION, float(res));
        return;
    }
    const UInt8 descreen = ColorMode() != kColorModeBlackWhite &&
                           caps::U32(crop ? UInt32(kFilterDescreen) : UInt32(kMultiDescreen)) != 0;
    const UInt8 dust = caps::U32(kRemoveDust) != UInt32(kVoraOff);
    const float before = caps::Float(ICAP_XRESOLUTION);
    // Compared as whole numbers: with res at 300, a client value of 300.5 counts as unchanged and
    // keeps its fraction.
    const bool changed = (before > 0 ? UInt32(before) : 0) != res;
    if (changed) {
        caps::SetFloat(ICAP_XRESOLUTION, float(res));
        caps::SetFloat(ICAP_YRESOLUTION, float(res));
    }
    CScanner::GetRealScanRes(0, false, res, CIop::IsValidDescreen(descreen, 0),
                             CIop::IsValidRemoveDust(dust, descreen, 0, 0), x, y);
    if (changed) {
        caps::SetFloat(ICAP_XRESOLUTION, before);
        caps::SetFloat(ICAP_YRESOLUTION, before);
    }
}

// Works out the rectangle in units of mXResolution and mYResolution, so these must be set first;
// SetImageCaps calls GetMultiScanRes before it for that reason. A multi-crop with frames gets the
// rectangle around them, any other run the whole glass.
SInt16 CMultiMode::GetMultiScanArea(TRect<UInt32>& area, UInt32* width, UInt32* height)
{
    UInt32 glassResolution = mBaseResolution;
    TRect<UInt32> glass;
    if (mScanner)
        mScanner->GetBookScanArea(&glassResolution, &glass);
    const auto x = SInt16(mXResolution), y = SInt16(mYResolution);
    if (mMultiCrop && mAreas.GetCount() > 0) {
        const auto base = SInt16(mBaseResolution);
        // The list counts from 1. The first frame seeds the union, because a start from an empty
        // rectangle at 0 would pin the top and left edges to 0.
        TRect<UInt32> u = RoundedBounds(mAreas[1]);
        for (ArrayIndexT i = 2; i <= ArrayIndexT(mAreas.GetCount()); ++i) {
            const TRect<UInt32> r = RoundedBounds(mAreas[i]);
            u.top = std::min(u.top, r.top), u.left = std::min(u.left, r.left);
            u.bottom = std::max(u.bottom, r.bottom), u.right = std::max(u.right, r.right);
        }
        // Brings the margin to the frames' resolution: at 300 dpi it is 6 * 300 / 75 = 24 pixels.
        const UInt32 m = ConvertRes_<UInt32>(kMarginPixels, kMarginResolution, mBaseResolution);
        // The edges are unsigned, so they stop at 0 instead of wrapping: a top of 10 with a margin
        // of 24 gives 0.
        u.top = u.top > m ? u.top - m : 0;
        u.left = u.left > m ? u.left - m : 0;
        // The mirror case: the edge grows by no more than the room left below 0xFFFFFFFF.
        u.bottom = u.bottom + std::min(m, 0xFFFFFFFF - u.bottom);
        u.right = u.right + std::min(m, 0xFFFFFFFF - u.right);
        TRect<UInt32> limit;
        // The glass is converted to the frames' resolution so that both rectangles can be compared
        // edge by edge.
        GetContrastBounds(SInt16(glassResolution), glass, base, limit);
        u.top = std::max(u.top, limit.top), u.left = std::max(u.left, limit.left);
        u.bottom = std::min(u.bottom, limit.bottom), u.right = std::min(u.right, limit.right);
        // Frames that lie wholly off the glass leave the edges crossed after clipping. They are
        // collapsed to an empty rectangle, since an unsigned height or width taken from crossed
        // edges would be huge.
        if (u.bottom < u.top)
            u.bottom = u.top;
        if (u.right < u.left)
            u.right = u.left;
        GetContrastBounds(base, base, u, x, y, area);
    } else {
        const auto from = SInt16(glassResolution);
        GetContrastBounds(from, from, glass, x, y, area);
    }
    if (width)
        *width = area.right - area.left;
    if (height)
        *height = area.bottom - area.top;
    return noErr;
}

// Puts the image capabilities into a neutral state for the step at hand and answers the rectangle;
// SetScanCapability writes the frame and resolutions afterwards. While scanning it also sets the
// run's resolutions and, when a rectangle is asked for, the spool size that later readers of the
// spool file depend on.
SInt16 CMultiMode::SetImageCaps(TRect<UInt32>* area, unsigned char* setGamma)
{
    if (setGamma)
        *setGamma = 1;
    caps::SetRaw(ICAP_ORIENTATION, 0);
    caps::SetRaw(kMirror, 0);
    caps::SetRaw(kNegaPosi, 0);
    if (!mMultiCrop && !UIOff()) {
        // The multiple-photo window's own choices.
        const UInt32 descreen = caps::U32(kMultiDescreen) != 0 ? 1 : 0;
        caps::SetRaw(kFilterDescreen, descreen);
        // Exactly one of the two filters is on: choosing descreen switches unsharp off.
        caps::SetRaw(kFilterUnsharp, descreen == 0 ? 1 : 0);
        caps::SetRaw(kRemoveDust, UInt32(kVoraOff));
        caps::SetRaw(kVuvuR, 0);
    }
    caps::SetRaw(kDeroD, 0);
    caps::SetRaw(kBackLight, 0);
    caps::SetFloat(ICAP_XSCALING, 1.0f);
    caps::SetRaw(kScale, 100);
    caps::SetRaw(kInputResolution, 0);

    UInt16 type = kNoDocumentType;
    // The whole-area scan is judged by the device's format, an area's transfer by the format the
    // client asked for.
    const EColorMode mode = IsScanning() ? GetScanColorMode() : ColorMode();
    const UInt32 setting = caps::U32(kColorSetting);
    if (IsScanning() || mode == kColorModeBlackWhite || setting == 1 || setting == 2) {
        caps::SetRaw(kStadProcessing, 0);
    } else {
        caps::SetRaw(kStadProcessing, 1);
        // May also fill in the document type, which saves the GetDocType call below.
        if (const SInt16 e = GetStadGamma(&type))
            return e;
    }
    // The scan thread is given a document type only when a filter of the transfer will run: dust
    // removal on reflective originals, or unsharp.
    if (IsTransferImage() && mode != kColorModeBlackWhite &&
        ((caps::U32(kRemoveDust) != UInt32(kVoraOff) && caps::U32(ICAP_LIGHTPATH) == TWLP_REFLECTIVE) ||
         caps::U32(kFilterUnsharp) != 0)) {
        if (type == kNoDocumentType)
            if (const SInt16 e = GetDocType(&type))
                return e;
        if (CScanThread* thread = mScanner ? mScanner->GetScanThread() : nullptr) {
            thread->SetDocmenType(type);
            thread->SetUSMRmsFlag(mUseCorrectedFile != 0);
        }
    }
    if (IsScanning()) {
        GetMultiScanRes(mXResolution, mYResolution, mResolution);
        if (area)
            GetMultiScanArea(*area, &mSpoolWidth, &mSpoolHeight);
    } else if (area) {
        // For a transfer the source is the corrected area, not the glass, so the frame starts at
        // 0,0 and goes from the scan resolutions to the output resolution.
        TRect<UInt32> corrected;
        corrected.SetRect(0, 0, mCorrectedWidth, mCorrectedHeight);
        GetContrastBounds(SInt16(mXResolution), SInt16(mYResolution), corrected, SInt16(mResolution),
                          SInt16(mResolution), *area);
    }
    return noErr;
}

SInt16 CMultiMode::SetScanCapability()
{
    // A run in a format no scan flow of a run serves is refused before the device moves.
    if (!SetMultiScanFlow(false))
        return paramErr;
    TRect<UInt32> area;
    UInt8 setGamma = 0;
    if (const SInt16 e = SetImageCaps(&area, &setGamma))
        return e;
    // Checked before the first resolution or frame is written, so a zero resolution or an empty
    // area does not reach those capabilities.
    if (mXResolution == 0 || mYResolution == 0 || mResolution == 0 || area.right <= area.left ||
        area.bottom <= area.top)
        return paramErr;
    const bool scanning = IsScanning();
    // The scan runs at the device's two resolutions; an area is handed over at the single output
    // resolution.
    caps::SetFloat(ICAP_XRESOLUTION, float(scanning ? mXResolution : mResolution));
    caps::SetFloat(ICAP_YRESOLUTION, float(scanning ? mYResolution : mResolution));
    SetFrame(area);
    SetPixelFormat(scanning ? GetScanColorMode() : ColorMode());
    CCapMgr::SetCapValue(ICAP_THRESHOLD, ThresholdDefault(), TWTY_UINT32);
    SInt16 e = noErr;
    if (setGamma) {
        GammaInfo info;
        e = MakeMultiGammaInfo(info, 0);
        if (e == noErr)
            if (CIop* iop = CIop::GetIop())
                iop->SetDownloadGammaAndMasking(info);
    }
    return e;
}

// Answers a preview with neutral values and zero resolutions, so nothing of the run's settings
// enters it.
void CMultiMode::MultiGetPrevParam(SMultiScanParam& param)
{
    if (SScanParam* request = param.scanParam) {
        request->orientation = 0;
        request->descreen = 0;
        request->unsharpMask = 0;
        request->mirror = 0;
        request->colorSetting = 0;
        request->threshold = 128;
    }
    param.xResolution = 0;
    param.yResolution = 0;
}

// The request is rewritten only during the whole-area scan; the two resolutions are answered for a
// transfer as well.
void CMultiMode::MultiGetScanParam(SMultiScanParam& param)
{
    if (SScanParam* request = param.scanParam; request && IsScanning()) {
        // The whole-area scan is the raw material of every area: no filter, in the format the
        // device scans.
        request->descreen = 0;
        request->unsharpMask = 0;
        request->dustRemoval = kVoraOff;
        // Capped at 0x7FFF because the field is signed: 40000 becomes 32767 instead of a negative
        // number.
        request->threshold = SInt16(std::min<UInt32>(ThresholdDefault(), 0x7FFF));
        request->outputPixelType = request->scanPixelType;
        request->outputBitDepth = request->scanBitDepth;
    }
    param.xResolution = mXResolution;
    param.yResolution = mYResolution;
}

// A null record leaves the present areas alone, while a record without areas empties the list, and
// GetMultiScanArea then takes the whole glass.
void CMultiMode::SetMultiCropParam(void* record)
{
    const auto* crop = static_cast<const SMultiCropParam*>(record);
    if (!crop)
        return;
    mBaseResolution = crop->resolution;
    mAreas.RemoveAllItems();
    if (crop->areas)
        mAreas = *crop->areas;
    mPlainCrop = crop->plainCrop;
    // Areas are numbered from 1, as in the list.
    mCurrentNum = 1;
}

void CMultiMode::ResetScanSize()
{
    if (IsTransferImage() && mScanner)
        mScanner->SetMultiScanParam(mXResolution, mYResolution, mCorrectedWidth, mCorrectedHeight, mResolution);
}

// The caller owns the image. Every exception becomes a null result, so callers test the pointer.
// Without a flow, format 2 is assumed: one channel of 8 bits.
CImage* CMultiMode::CreateNewImage(const Rect& bounds, SInt32 resolution, SInt32 rotate)
{
    const SScanFlow* flow = SetMultiScanFlow(false);
    const SInt32 format = flow ? flow->scanFormat : 2;
    // Formats 1 and 3 have 16 bits and formats 0 and 1 have three channels, so format 1 gives 3 x
    // 16. Black and white falls through to 8-bit grey, as in the 75 dpi copy.
    const SInt32 bits = format == 1 || format == 3 ? 16 : 8;
    const SInt32 channels = format == 0 || format == 1 ? 3 : 1;
    try {
        return new CImage(bounds, resolution, bits, channels, rotate, kImageReflective, 0);
    } catch (...) {
        return nullptr;
    }
}
