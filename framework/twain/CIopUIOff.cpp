// The gamma of a scan without the user interface: the user gamma, the scan flow, the gamma
// information and the download gamma and masking the scan engine reads.
#include "framework/engine/CCommonRoutine.h"
#include "framework/engine/CParamDB.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "framework/image/ToneCurve.h"
#include "framework/image/UImage.h"
#include "framework/twain/CIop.h"
#include "framework/twain/CapHandlers.h"
#include "framework/twain/CapReading.h"
#include "framework/twain/GammaInfo.h"
#include "framework/twain/ScanParams.h"
#include "framework/twain/TPM.h"
#include "framework/ui/main/CLumivastUI.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"

#include <algorithm>
#include <cstring>

namespace {

// Prepares the tone curves and masking for a scan and hands them to the scanner. SetUIOffScanGamma
// builds the user curve, has MakeUIOffGammaInfo select the scan flow and collect the curves in a
// GammaInfo, and passes that to SetDownloadGammaAndMasking. The order is fixed: the GammaInfo
// borrows the user curve's memory, and the last step reads the flow that was selected before it.
// The database, the flows and the scanner may each be absent, in which case the steps that depend
// on them are skipped.
constexpr UInt32 kCapNegativeFilm = ICAP_AUTOBRIGHT;
constexpr UInt32 kCapDeroD = 0x841D;
constexpr UInt32 kCapVuvuR = 0x841E;
constexpr UInt32 kCapCustomGamma = 0x8420;
constexpr UInt32 kCapMirel = 0x8424;

EColorMode ColorMode() { return EColorMode(caps::U32(kCapColorModeId)); }

// The two 24-bit colour modes share one bit, so they select the same flow. An unknown mode gives
// 0.
UInt32 FlowColorBit(EColorMode mode)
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

} // namespace

namespace scanparams {

// Black and white rounds each row up to whole bytes: 10 pixels take 2 bytes. Other modes multiply
// samples by bytes, so a 48-bit row of 10 pixels takes 10 * 3 * 2 = 60.
UInt64 EstimatedBytes(EColorMode mode, UInt64 width, UInt64 height)
{
    if (mode == kColorModeBlackWhite)
        return (width + 7) / 8 * height;
    const UInt64 samples = IsColorMode(mode) ? 3 : 1;
    const UInt64 bytes = Is16bitMode(mode) ? 2 : 1;
    return width * samples * bytes * height;
}

// Maps TWAIN's -1000 to 1000 onto 0 to 255, with 0 landing on 128. The top value computes to 256,
// which the clamp brings back to 255.
SInt32 ToneLevel(SInt32 twainValue)
{
    const SInt32 level = SInt16((SInt64(twainValue) * 256 + 256000) / 2000);
    return std::clamp<SInt32>(level, 0, 255);
}

// The scale runs the other way round here: level 255 gives -1000 and level 0 gives 992.
SInt32 MakersLevelToTwain(SInt32 level) { return SInt32((SInt64(255) - level) * 2000 / 256) - 1000; }

} // namespace scanparams

// Errors arrive as LException, are shown to the user and come back as the result code, so the
// caller need not report them again.
SInt16 CIop::SetUIOffScanGamma()
{
    try {
        const EColorMode mode = ColorMode();
        const UInt32 colorSetting = caps::U32(kCapColorSetting);
        const SInt32 brightness = scanparams::ToneLevel(caps::S32(ICAP_BRIGHTNESS));
        const SInt32 contrast = scanparams::ToneLevel(caps::S32(ICAP_CONTRAST));
        kDisposePtr(reinterpret_cast<char*>(m_uiOffUserGamma));
        // Cleared at once, because the branch below may be skipped or its allocation may fail, and
        // the member must not keep the address of the released block.
        m_uiOffUserGamma = nullptr;
        // A colour scan with colour setting 1 gets no user curve. The pointer stays null, which
        // SetDownloadGammaAndMasking treats as the identity.
        if (!(IsColorMode(mode) && colorSetting == 1)) {
            m_uiOffUserGamma = reinterpret_cast<UInt16*>(kNewPtr(SInt32(kGammaEntries * sizeof(UInt16))));
            if (!m_uiOffUserGamma) {
                const OSErr why = MemError();
                throw LException(why != noErr ? why : OSErr(memFullErr));
            }
            SToneParam tone;
            UImage::GetDefaultParam(&tone);
            tone.brightness[0] = UInt32(brightness);
            tone.contrast[0] = UInt32(contrast);
            // The block starts as the identity curve and serves as both input and output:
            // tone.curve points at it, and MakeToneCurve writes the result back. One curve is thus
            // shared by the three channels.
            MakeLinearCurve(m_uiOffUserGamma, SInt32(kGammaEntries));
            for (const void*& curve : tone.curve)
                curve = m_uiOffUserGamma;
            // Remains null when there is no database, and MakeToneCurve is called all the same.
            void* record = nullptr;
            if (CParamDB* db = CParamDB::GetDB()) {
                SPDBHeader request{};
                request.id = SInt16(caps::U32(ICAP_LIGHTPATH));
                request.byteKey = UInt8(caps::U32(kCapNegativeFilm));
                request.flags = kPDBToneRecord;
                record = db->GetData(request);
            }
            UImage::MakeToneCurve(tone, m_uiOffUserGamma, m_uiOffUserGamma, m_uiOffUserGamma,
                                  SInt32(kGammaEntries), record);
        }
        GammaInfo info;
        if (const SInt16 err = MakeUIOffGammaInfo(info, 0))
            throw LException(err);
        SetDownloadGammaAndMasking(info);
        return noErr;
    } catch (const LException& e) {
        const auto code = SInt16(e.GetErrorCode());
        ShowMessage(code, nullptr, false, true);
        return code;
    }
}

// Selects the flow by three keys: kind, film and colour. A preview counts from kFlowOrdinary and a
// final scan from kFlowNoUI; setting 1 or 2 is added to that base, and any other setting adds
// nothing. Null means that there is no flow table.
const SScanFlow* CIop::SetUIOffScanFlow(unsigned char preScan)
{
    CScanFlow* flows = CScanFlow::GetScanFlow();
    if (!flows)
        return nullptr;
    const UInt32 setting = caps::U32(kCapColorSetting);
    SFlowHeader key{};
    const UInt32 base = preScan ? kFlowOrdinary : kFlowNoUI;
    key.kind = base + (setting == 1 ? 1 : setting == 2 ? 2 : 0);
    key.film = caps::U32(ICAP_LIGHTPATH) == TWLP_TRANSMISSIVE ? 1 : 0;
    key.colorMode = FlowColorBit(ColorMode());
    return flows->Change(key);
}

SInt16 CIop::MakeUIOffGammaInfo(GammaInfo& info, unsigned char preScan)
{
    const bool reflective = caps::U32(ICAP_LIGHTPATH) == TWLP_REFLECTIVE;
    // The custom gamma applies only to a reflective scan without the user interface, whatever the
    // capability says in other cases.
    const bool customGamma = reflective && caps::U32(kCapUIOff) != 0 && caps::U32(kCapCustomGamma) != 0;
    info = GammaInfo{};
    // The returned flow is not needed here: SetDownloadGammaAndMasking later asks CScanFlow for
    // the current one.
    SetUIOffScanFlow(preScan);

    const bool colour = IsColorMode(ColorMode());
    UInt8* block = nullptr;
    if (CParamDB* db = CParamDB::GetDB()) {
        SPDBHeader request{};
        request.id = SInt16(caps::U32(ICAP_LIGHTPATH));
        request.longKey = colour ? kPDBColor : kPDBGray;
        request.byteKey = UInt8(caps::U32(kCapNegativeFilm));
        request.flags = customGamma ? kPDBBaseGamma2 : kPDBBaseGamma;
        block = static_cast<UInt8*>(db->GetData(request));
    }
    info.flag = customGamma ? 1 : 0;
    // Only the address is stored, so the GammaInfo must not outlive m_uiOffUserGamma. The three
    // channels share the one curve.
    for (UInt16*& curve : info.firstGamma)
        curve = m_uiOffUserGamma;
    if (block) {
        // A colour record holds three curves one after the other, kGammaEntries apart; a grey
        // record holds one, which then serves each channel. Without a record the pointers stay
        // null.
        auto* curves = reinterpret_cast<UInt16*>(block);
        for (UInt32 c = 0; c < 3; ++c)
            info.secondGamma[c] = colour ? curves + c * kGammaEntries : curves;
    }
    CLumivastUI::GetInfoToMonitorGamma(info.monitorGamma, nullptr);
    if (m_scanner) {
        if (caps::U32(kCapDeroD) == 0)
            m_scanner->SetDeroD(nullptr);
        m_scanner->SetVuvuR(EVuvuR(caps::U32(kCapVuvuR)));
        m_scanner->SetMirel(EBackLight(caps::U32(kCapMirel)));
    }
    return noErr;
}

// Fills the tables the current flow asks for and passes them to the scanner. The tables are
// written even when there is no scanner; only the handover is left out.
void CIop::SetDownloadGammaAndMasking(GammaInfo& info)
{
    const CScanFlow* flows = CScanFlow::GetScanFlow();
    const SScanFlow* flow = flows ? flows->GetCurrent() : nullptr;
    UInt16* second = m_downloadSecondGamma;
    // Without a flow or a second gamma table no curve is computed, but the masking below is still
    // cleared and handed over.
    if (flow && second) {
        for (UInt32 c = 0; c < 3; ++c) {
            UInt16* curve = second + c * kGammaEntries;
            switch (flow->downloadGamma) {
            case 1: MakeLinearCurve(curve, SInt32(kGammaEntries)); break;
            case 2: Create_GammaTable(curve, 65536, 65536, 1.8); break;
            case 3: Create_GammaTable(curve, 65536, 65536, info.monitorGamma[0]); break;
            case 4:
                // The base curve first, then the user's; a missing curve is the identity.
                for (UInt32 i = 0; i < kGammaEntries; ++i) {
                    // If the base curve maps 1000 to 1500 and the user's maps 1500 to 1800, entry
                    // 1000 becomes 1800. The base value is itself an index into the user's curve,
                    // so that curve needs an entry for every value the base curve can yield.
                    const UInt16 base = info.secondGamma[c] ? info.secondGamma[c][i] : UInt16(i);
                    curve[i] = info.firstGamma[c] ? info.firstGamma[c][base] : base;
                }
                break;
            case 5:
                if (m_downloadFirstGamma)
                    std::memcpy(curve, m_downloadFirstGamma + c * kGammaEntries, kGammaTableSize);
                break;
            default: break;
            }
        }
    }
    UInt16* sMasking = m_downloadMaskingTable;
    // The sizeof covers the whole table only while the member is an array; with a pointer it would
    // clear just a few bytes. Clearing first removes what an earlier scan left.
    std::memset(sMasking, 0, sizeof m_downloadMaskingTable);
    // Stays null unless the flow asks for masking 1 or 2, and the null is passed on, so the
    // masking of a previous scan is not kept by default.
    UInt16* masking = nullptr;
    const bool colourScan = flow && (flow->scanFormat == 0 || flow->scanFormat == 1);
    const SInt32 lightPath = SInt32(caps::U32(ICAP_LIGHTPATH));
    const UInt8 negative = UInt8(caps::U32(kCapNegativeFilm));
    const SInt32 channels = colourScan ? SInt32(kPDBColor) : SInt32(kPDBGray);
    if (flow && flow->downloadMasking == 1)
        masking = UImage::MakeLinearMasking(sMasking);
    else if (flow && flow->downloadMasking == 2)
        masking = UImage::GetDownloadMaskingData(lightPath, negative, channels, info.flag, sMasking);
    SMasking* soft = flow && flow->softMasking == 1 ? UImage::GetSoftMaskingData(lightPath, negative, channels, info.flag)
                                                     : nullptr;
    if (!m_scanner)
        return;
    m_scanner->SetDownloadMasking(masking);
    m_scanner->SetSoftMasking(soft);
    // The table is a single block with the three channel curves in sequence, the same layout the
    // loop above writes.
    if (second)
        m_scanner->SetDownload2ndGamma(second, second + kGammaEntries, second + 2 * kGammaEntries);
    m_scanner->SetMonitorGamma(info.monitorGamma[0]);
    m_scanner->SetUserGamma(info.firstGamma[0], info.firstGamma[1], info.firstGamma[2]);
    m_scanner->SetSTADGamma(info.secondGamma[0], info.secondGamma[1], info.secondGamma[2]);
}
