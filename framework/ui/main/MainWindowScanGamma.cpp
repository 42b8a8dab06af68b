// What a preview and a final scan of the scanning window share: the scan-flow row, the new
// preview image, the gamma tables downloaded to the device side and the film's first-stage
// gamma.
//
// A missing row or a missing base-gamma table is never read through: the new image is not made
// (CreateNewImage answers null) and the gamma is not set up (SetScanGamma reports a driver file
// missing and answers fnfErr with mGammaTableMissing set), so neither preview nor scan starts.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/ui/main/MainWindowCaps.h"

#include "framework/engine/CParamDB.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "framework/film/CFImage.h"
#include "framework/film/CFIop.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/GammaInfo.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/twain/TWAIN.h"

#include <cstring>
#include <memory>

using namespace mainwindow;

namespace {

constexpr UInt32 kCapFilmFirstFlag = 0x8067;
// Image state bit 1: the image's own back-light step ran; the scan then corrects nothing.
constexpr UInt32 kBackLightDone = 0x2;

UInt32 ColorBit(EColorMode inMode)
{
    // A mode without a case of its own is looked up as kFlowColor, so a new mode needs a line here
    // if its rows differ.
    switch (inMode) {
    case kColorModeBlackWhite: return kFlowBlackWhite;
    case kColorModeGray8: return kFlowGray8;
    case kColorModeGray16: return kFlowGray16;
    case kColorModeColor48: return kFlowColor48;
    default: return kFlowColor;
    }
}

// Bits per sample and samples per pixel of a row's scan format.
void ImageFormat(int32_t inScanFormat, long& outBits, long& outSamples)
{
    // In bits per pixel, format 1 gives 3 x 16 = 48, format 0 gives 24 and format 3 gives 16. Any
    // other value is taken as a single 8-bit sample.
    switch (inScanFormat) {
    case 1: outBits = 16, outSamples = 3; break;
    case 0: outBits = 8, outSamples = 3; break;
    case 3: outBits = 16, outSamples = 1; break;
    default: outBits = 8, outSamples = 1; break;
    }
}

}  // namespace

// Fills the key by which a scan-flow row is found. The same key serves CreateNewImage and
// SetScanGamma, so both must see the same settings for image and gamma to match.
void CLumivastUI::GetScanFlowHeader(unsigned char inPreview, SFlowHeader& outHeader)
{
    const UInt32 setting = Cap(kCapColorSetting);
    const UInt32 step = setting == 1 ? 1 : setting == 2 ? 2 : 0;
    const UInt32 base = !inPreview ? kFlowNoUI : IsFinalZoomMode(-1) ? kFlowFilmImage : kFlowOrdinary;
    // The colour setting moves the kind by 0, 1 or 2 from its base: a final scan with setting 2
    // asks for kFlowNoUI + 2. Each base therefore needs the two numbers after it for its own rows.
    outHeader.kind = base + step;
    outHeader.film = Cap(ICAP_LIGHTPATH) == 1 ? 1 : 0;
    outHeader.colorMode = ColorBit(ColorMode());
}

// The image is made with new and handed to the caller, who has to delete it. Null also comes back
// when something throws before the image exists.
CImage* CLumivastUI::CreateNewImage(const Rect& inArea, long inResolution, long inRotation)
{
    CImage* image = nullptr;
    try {
        SFlowHeader header{};
        // Asked for as a preview, whatever the caller is doing, so the kFlowNoUI rows are never
        // used for a new image.
        GetScanFlowHeader(1, header);
        const CScanFlow* flows = CScanFlow::GetScanFlow();
        const SScanFlow* row = flows ? flows->Get(header) : nullptr;
        if (!row)
            return nullptr;
        long bits = 8, samples = 1;
        ImageFormat(row->scanFormat, bits, samples);
        const bool film = Cap(ICAP_LIGHTPATH) == 1;
        if (film) {
            const UInt32 firstFlag = Cap(kCapFilmFirstFlag);
            image = new CFImage(firstFlag == 0 || firstFlag == 2, inArea, long(inResolution), bits, samples,
                                long(inRotation), IsFinalZoomMode(-1) ? kImageFilm2 : kImageFilm, 0, 0, 0, 0);
        } else {
            image = new CImage(inArea, inResolution, bits, samples, inRotation, kImageReflective, 0);
        }
        if (film) {
            if (Cap(kCapThumbnails) != 0)
                image->DisableRefresh();
            // The stored data is loaded into the image when there is some, and in final zoom mode
            // in any case.
            if (Cap(kCapFilmAGStored) != 0 || IsFinalZoomMode(-1))
                LoadAGData(image, nullptr, nullptr);
        }
        image->SetDEROD(EDeroD(Cap(kCapDeroD)), false, 1);
    } catch (...) {
        // Made already: the image, without what failed after.
    }
    return image;
}

// Works in a fixed order: first-stage curve for film, scan-flow row, base table, curves of the
// image and the tone page, download, and for a final scan the corrections. With no CIop it answers
// noErr and has done nothing. An LException is shown to the user and its code answered; other
// exceptions go on to the caller.
SInt16 CLumivastUI::SetScanGamma(unsigned char inPreview)
{
    mGammaTableMissing = 0;
    try {
        const EColorMode mode = ColorMode();
        CImage* image = mPreviewImage;
        const bool film = Cap(ICAP_LIGHTPATH) == 1;
        // A final scan of a reflective original with no preview to take curves from: it uses the
        // second base table and sets the flag in the gamma info.
        const bool finalFlatbedAlone = !inPreview && !film && !image;
        CIop* iop = CIop::GetIop();
        if (!iop)
            return noErr;

        if (film && mScanner) {
            // A first-stage curve is kept in two cases: a preview in final zoom mode, and a final
            // scan for which SetDownload1stGamma has just sent one. Otherwise a linear curve
            // replaces it, so that an earlier frame's curve does not stay in force.
            const bool keepFirst = inPreview ? IsFinalZoomMode(-1) : SetDownload1stGamma();
            if (UInt16* buffer = iop->GetDownloadFirstGammaBuffer(); buffer && !keepFirst) {
                // The buffer holds three curves end to end, one per channel, starting at 0,
                // kGammaEntries and 2 * kGammaEntries.
                for (UInt32 c = 0; c < 3; ++c)
                    MakeLinearCurve(buffer + c * kGammaEntries, int32_t(kGammaEntries));
                mScanner->SetDownload1stGamma(buffer, buffer + kGammaEntries, buffer + 2 * kGammaEntries);
            }
        }

        SFlowHeader header{};
        GetScanFlowHeader(inPreview, header);
        if (CScanFlow* flows = CScanFlow::GetScanFlow())
            flows->Change(header);

        GammaInfo info;
        const bool colour = IsColorMode(mode);
        UInt16* block = nullptr;
        if (CParamDB* db = CParamDB::GetDB()) {
            SPDBHeader request{};
            request.id = SInt16(Cap(ICAP_LIGHTPATH));
            request.longKey = colour ? kPDBColor : kPDBGray;
            request.byteKey = UInt8(Cap(ICAP_AUTOBRIGHT));
            request.flags = finalFlatbedAlone ? kPDBBaseGamma2 : kPDBBaseGamma;
            block = static_cast<UInt16*>(db->GetData(request));
        }
        if (!block) {
            mGammaTableMissing = 1;
            ShowMessage(fnfErr, nullptr, false, true);
            return fnfErr;
        }
        // A colour block holds three tables one after the other. A gray block holds one, which all
        // three channels share; stepping through it as for colour would read past its end.
        for (UInt32 c = 0; c < 3; ++c)
            info.secondGamma[c] = colour ? block + c * kGammaEntries : block;
        if (!inPreview && image) {
            image->Realize();
            UInt16 *r = nullptr, *g = nullptr, *b = nullptr;
            image->GetSTADGamma(&r, &g, &b);
            // The image's own curves replace the base tables only as a full set of three, so one
            // scan never mixes the two sources.
            if (r && g && b) {
                info.secondGamma[0] = r;
                info.secondGamma[1] = g;
                info.secondGamma[2] = b;
            }
        }
        if (CAdvTone* tone = mPageAdvanced ? mPageAdvanced->GetAdvTone() : nullptr) {
            tone->GetToneCurve16(&info.firstGamma[0], &info.firstGamma[1], &info.firstGamma[2], nullptr, nullptr,
                                 nullptr);
            tone->GetMonitorGamma(info.monitorGamma);
        } else {
            // Without a tone page the monitor gamma is made with no tone info, and the first gamma
            // curves stay as GammaInfo was created.
            GetInfoToMonitorGamma(info.monitorGamma, nullptr);
        }
        info.flag = finalFlatbedAlone ? 1 : 0;
        // The info points into the database block and, for some scans, into the preview image, so
        // both have to be still there when this is called.
        iop->SetDownloadGammaAndMasking(info);

        if (!inPreview && mScanner) {
            // These corrections draw on the preview image. Without one they are given null or
            // switched off, which also clears what an earlier scan had set.
            mScanner->SetDeroD(image && Cap(kCapDeroD) != 0 ? static_cast<void*>(image->GetDERODInfo()) : nullptr);
            mScanner->SetVuvuR(EVuvuR(Cap(kCapVuvuR)));
            mScanner->SetMirel(!image || (image->GetImageState() & kBackLightDone) ? kBackLightOff : image->GetMirel());
        }
        return noErr;
    } catch (const LException& e) {
        const auto code = SInt16(e.GetErrorCode());
        ShowMessage(code, nullptr, false, true);
        return code;
    }
}

// Answers true once a curve has been sent to the scanner; on false SetScanGamma sends a linear one
// instead. The curve comes from the frame on screen or, with stored data or in final zoom mode,
// from an image built out of that data.
bool CLumivastUI::SetDownload1stGamma()
{
    if (Cap(ICAP_LIGHTPATH) != 1 || !mScanner)
        return false;
    CIop* iop = CIop::GetIop();
    UInt16* buffer = iop ? iop->GetDownloadFirstGammaBuffer() : nullptr;
    CImageView* view = GetImageView(0);
    auto* image = view ? dynamic_cast<CFImage*>(view->GetImage()) : nullptr;
    const bool stored = Cap(kCapFilmAGStored) != 0;
    const bool live = !IsFinalZoomMode(-1) && !stored;
    // Live, the frame's own image is analysed: without one there is nothing to download.
    if (!buffer || (live && !image))
        return false;

    tagsAgData record{};
    bool haveRecord = false;
    // Record and flag are set together, so the scanner gets the record only after it has been
    // filled.
    const auto keep = [&](const CFImage& inImage) {
        inImage.GetAGData(record);
        haveRecord = true;
    };
    if (live) {
        // The live case: the frame's own image is analysed over the crop.
        TRect<double> crop;
        view->GetCropRect(crop);
        Rect area{0, 0, 0, 0};
        if (!crop.IsEmpty()) {
            const Rect bounds = image->GetBounds();
            // The crop is counted from the image's own corner for the analysis: left 130 on an
            // image starting at 100 becomes 30. Without a crop the area stays all zero.
            crop.OffsetRect(-double(bounds.left), -double(bounds.top));
            area = Rect(crop);
        }
        if (auto* filmIop = dynamic_cast<CFIop*>(iop))
            filmIop->SetFilmScanInfo(nullptr);
        image->LivePreview(area, buffer);
        keep(*image);
    } else {
        // This pointer hides the bool of the same name above. LoadAGData gets no image to fill and
        // answers one through it; the unique_ptr owns that image and deletes it at the end of the
        // branch, after the record has been copied out.
        CFImage* stored = nullptr;
        LoadAGData(nullptr, nullptr, &stored);
        std::unique_ptr<CFImage> stand(stored);
        if (stand) {
            stand->LivePreview(Rect{0, 0, 0, 0}, buffer);
            keep(*stand);
        }
    }
    mScanner->SetDownload1stGamma(buffer, buffer + kGammaEntries, buffer + 2 * kGammaEntries);
    if (haveRecord)
        mScanner->SetDownloadAGData(&record);
    return true;
}
