// The gamma set of a run's next scan: the default user gamma where the scan flow applies one,
// the area's automatic-tone tables or the database's base gamma, the monitor gamma, and the
// scanner's corrections.
#include "framework/film/CMultiMode.h"

#include "framework/engine/CParamDB.h"
#include "framework/engine/CScanFlow.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/MemoryBlocks.h"
#include "framework/engine/ShowMessage.h"
#include "framework/engine/ValueUtils.h"
#include "framework/film/MultiModeSupport.h"
#include "framework/image/UImage.h"
#include "framework/twain/GammaInfo.h"
#include "framework/ui/main/CLumivastUI.h"
#include "platform/core/MacErrors.h"

using namespace multicaps;

namespace {

// A null flow counts as not colour, so callers may pass the result of SetMultiScanFlow unchecked.
bool ColourScan(const SScanFlow* flow) { return flow && (flow->scanFormat == 0 || flow->scanFormat == 1); }

} // namespace

// Starts from a linear curve and, unless linearOnly is set, lets the database's tone record rework
// it in place. With no database or no record the linear curve is returned as it is. The block
// comes from kNewPtr and belongs to the caller; null means the allocation failed.
UInt16* CMultiMode::GetDefaultUserGamma(unsigned char linearOnly)
{
    auto* table = reinterpret_cast<UInt16*>(kNewPtr(SInt32(kGammaTableSize)));
    if (!table)
        return nullptr;
    MakeLinearCurve(table, SInt32(kGammaEntries));
    if (!linearOnly) {
        if (CParamDB* db = CParamDB::GetDB()) {
            SPDBHeader request{};
            request.id = SInt16(caps::U32(ICAP_LIGHTPATH));
            request.byteKey = UInt8(caps::U32(ICAP_AUTOBRIGHT));
            request.flags = kPDBToneRecord;
            if (void* record = db->GetData(request))
                UImage::GetDefaultToneCurve(table, table, table, record);
        }
    }
    return table;
}

SInt16 CMultiMode::MakeMultiGammaInfo(GammaInfo& info, unsigned char preview)
{
    info = GammaInfo{};
    const SScanFlow* flow = SetMultiScanFlow(preview);
    info.flag = 0;
    // The previous default curve is freed before its successor is made, so pointers handed out by
    // an earlier call go stale here.
    if (!preview && flow && (flow->downloadGamma == 4 || flow->gammaStage != 0)) {
        kDisposePtr(reinterpret_cast<char*>(mDefaultGamma));
        mDefaultGamma = GetDefaultUserGamma(false);
        if (!mDefaultGamma) {
            const SInt16 e = MemoryError();
            ShowMessage(e, nullptr, false, true);
            return e;
        }
        // The entries all share one block that mDefaultGamma keeps owning, so whoever receives
        // info must not free them one by one.
        for (UInt16*& curve : info.firstGamma)
            curve = mDefaultGamma;
    }
    const bool colour = ColourScan(flow);
    // The area's own tables take precedence over the database. For colour, mStadGamma holds three
    // curves end to end, starting at 0, kGammaEntries and 2 * kGammaEntries; otherwise its single
    // curve goes to entry 1 alone.
    if (caps::U32(kStadProcessing) != 0 && !preview && mStadGamma) {
        if (colour) {
            for (UInt32 c = 0; c < 3; ++c)
                info.secondGamma[c] = mStadGamma + c * kGammaEntries;
        } else {
            info.secondGamma[1] = mStadGamma;
        }
    } else if (CParamDB* db = CParamDB::GetDB()) {
        // Colour and gray base gammas are separate records, told apart by longKey. A colour record
        // is split into three consecutive curves, while a gray one is shared by the three entries.
        SPDBHeader request{};
        request.id = SInt16(caps::U32(ICAP_LIGHTPATH));
        request.longKey = colour ? kPDBColor : kPDBGray;
        request.byteKey = UInt8(caps::U32(ICAP_AUTOBRIGHT));
        request.flags = kPDBBaseGamma;
        // No table of the database is the identity.
        if (auto* tables = static_cast<UInt16*>(db->GetData(request)))
            for (UInt32 c = 0; c < 3; ++c)
                info.secondGamma[c] = colour ? tables + c * kGammaEntries : tables;
    }
    CLumivastUI::GetInfoToMonitorGamma(info.monitorGamma, nullptr);
    if (mScanner) {
        if (caps::U32(kDeroD) == 0)
            mScanner->SetDeroD(nullptr);
        mScanner->SetVuvuR(EVuvuR(caps::U32(kVuvuR)));
        // The back light is passed as 0 while a scan is running, whatever the capability says.
        mScanner->SetMirel(EBackLight(IsScanning() ? 0 : caps::U32(kBackLight)));
    }
    return noErr;
}
