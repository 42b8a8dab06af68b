/*
 * Turns speed curves, given in steps a second, into tables of 16-bit timer counts and writes them
 * through ScanObj. A slope record selects the curve, reference voltage setting and step unit, and
 * some writers also take its step limit. The writers that take a slope record set its unit before
 * building, because the entries are computed from the unit held in the chip object. Timing must be
 * set up earlier still, or the entries come out as 65535. The table writers return 0 on failure,
 * so a caller can treat an entry count of 0 as an error.
 */
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

namespace {

constexpr int kTableSlots = 1020;

// Curve numbers start at 1, so curve 1 is slot 0; a slot without speed data counts as no curve.
const SlopeCurveEntry* CurveOf(int curve)
{
    if (curve < 1 || curve > kApiCurveSlots || !api_SlopeCurve[curve - 1].pps)
        return nullptr;
    return &api_SlopeCurve[curve - 1];
}

// Entries for the speeds of c below limit, at most n, padded with copies of the last to a
// multiple of 4 (after extra, when given, is appended). Count at most 1020; 0 when the first
// speed already reaches the limit and nothing is appended: such a table of no entries is still
// written, and its count of 0 fails the caller.
std::unique_ptr<UInt16[]> BuildTable(const SlopeCurveEntry& c, int n, double limit, int unit,
                                     int room, int* count, const double* extra = nullptr)
{
    std::unique_ptr<UInt16[]> table(new (std::nothrow) UInt16[size_t(std::max(room, 1))]());
    if (!table)
        return nullptr;
    n = std::min(n, c.count);
    int i = 0;
    // Stops at the first speed that reaches the limit, so the curve has to rise for the rest to be
    // safely dropped.
    while (i < n && i < room && c.pps[i] < limit) {
        table[i] = SlopeEntry(c.pps[i], unit);
        ++i;
    }
    if (extra && i < room)
        table[i] = SlopeEntry(*extra, unit), ++i;
    // Callers pass a room three above their entry limit for this padding: 5 entries grow to 8,
    // which is exactly 5 + 3.
    while (i % 4 && i > 0 && i < room) {
        table[i] = table[i - 1];
        ++i;
    }
    *count = std::min(i, kTableSlots);
    return table;
}

// The top speed a step period in ms asks for: 1000 / |period| steps a second. A period of 0
// asks for no limit (the whole curve), as the division gives.
double SpeedLimit(double period)
{
    return period == 0 ? HUGE_VAL : 1000.0 / std::fabs(period);
}

// Selectors 1 and -1 reach the same records SetFastTable uses for non-negative and negative
// periods; other values except -2 are taken as resolutions.
SlopeRecord* Selected(int selector)
{
    if (selector == -2)
        return &api_after_FAU_Rec;
    if (selector == 1)
        return &api_slopeRec[8];
    if (selector == -1)
        return &api_slopeRec[9];
    const int id = GetResID(selector);
    return id >= 0 && id < kApiCurveSlots ? &api_slopeRec[id] : nullptr;
}

}  // namespace

// Timer count for one table step, truncated; a higher speed gives a smaller count. With a 0.5 us
// tick, a lamp period of 2 and unit 4, 1000 steps a second gives 1000 / 0.5 / 2 / 4 = 250.
// Unusable input and counts too large for 16 bits give 65535, the slowest entry.
UInt16 SlopeEntry(double speed, int unit)
{
    const ScanCtrl& chip = ScanObj;
    if (!(speed > 0) || unit <= 0 || chip.m_LampPeriod == 0 || chip.m_StepTimeUs <= 0)
        return 65535;
    const double v = 1000000.0 / speed / chip.m_StepTimeUs / chip.m_LampPeriod / unit;
    return v >= 65535.0 ? 65535 : UInt16(v);
}

// The limit here is the record's own top speed, and its step count does not shorten the table.
UInt16 SetShortFastTable(int direction)
{
    ScanCtrl& chip = ScanObj;
    const SlopeRecord& r = direction == 0 ? api_SD_B_Rec : api_SD_F_Rec;
    const SlopeCurveEntry* c = CurveOf(r.curve);
    if (!c || !chip.SetMotorVref(-1, r.vref, -1, -1) || !chip.SetTable2Steps(UInt8(r.unit)))
        return 0;
    int count = 0;
    auto table = BuildTable(*c, c->count, r.pps, chip.m_FastStepUnit, c->count + 3, &count);
    if (!table || !chip.WriteFastSlopeTable(table.get(), count, 0))
        return 0;
    return UInt16(count);
}

// The sign of the period only picks the record, as SpeedLimit drops it. A period of 0.01 ms allows
// 100000 steps a second, so the record's step count is often what ends the table.
UInt16 SetFastTable(double period, int decelFlag)
{
    ScanCtrl& chip = ScanObj;
    const SlopeRecord& r = period >= 0 ? api_slopeRec[8] : api_slopeRec[9];
    const SlopeCurveEntry* c = CurveOf(r.curve);
    if (!c)
        return 0;
    if (!chip.SetTable2Steps(UInt8(r.unit)) || !chip.SetMotorVref(-1, r.vref, -1, -1))
        return 0;
    const int n = std::max(0, std::min(c->count, r.steps));
    int count = 0;
    auto table = BuildTable(*c, n, SpeedLimit(period), chip.m_FastStepUnit, n + 3, &count);
    if (!table || !chip.WriteFastSlopeTable(table.get(), count, decelFlag))
        return 0;
    return UInt16(count);
}

// Goes into the scan table, so it uses the scan step unit, not the fast one; the second argument
// is ignored.
UInt16 SetFastAfterFAUTable(double period, int)
{
    ScanCtrl& chip = ScanObj;
    const SlopeRecord& r = api_after_FAU_Rec;
    const SlopeCurveEntry* c = CurveOf(r.curve);
    if (!c)
        return 0;
    if (!chip.SetMotorVref(-1, -1, -1, r.vref) || !chip.SetTable1Steps(UInt8(r.unit)))
        return 0;
    const int n = std::max(0, std::min(c->count, r.steps));
    int count = 0;
    auto table = BuildTable(*c, n, SpeedLimit(period), chip.m_ScanStepUnit, n + 3, &count);
    if (!table || !chip.WriteScanSlopeTable(table.get(), count, 0, 0))
        return 0;
    return UInt16(count);
}

// Sets no step unit itself: ScanMotorTable has to set the scan unit first. Ten speeds below the
// limit plus the top speed make 11 entries, padded to 12, so register 0x24 gets 3; ScanMotorTable
// later replaces that value with its own split.
int WriteSSBackTable(int index, UInt16* countOut)
{
    ScanCtrl& chip = ScanObj;
    if (index < 0 || index >= 20)
        return 0;
    const StartStopRef& e = SS_Ref_DPI[index];
    const SlopeCurveEntry* c = CurveOf(e.curve);
    if (!c)
        return 0;
    constexpr int kRoom = 1026;
    int count = 0;
    auto table = BuildTable(*c, c->count, e.pps, chip.m_ScanStepUnit, kRoom, &count, &e.pps);
    if (!table || count == 0)
        return 0;
    // All 1020 slots are written, so those past the ramp repeat its final speed.
    for (int i = count; i < kTableSlots; ++i)
        table[i] = table[count - 1];
    if (!chip.SetSlopeTable(chip.m_SlopeAddr[1], table.get(), kTableSlots, nullptr) ||
        !chip.WriteRegister(0x24, UInt8(count / 4)))
        return 0;
    if (countOut)
        *countOut = UInt16(count);
    return 1;
}

void SetSlopeData(int selector, int curve, int vref, int unit, int steps)
{
    if (SlopeRecord* r = Selected(selector)) {
        r->curve = curve;
        r->vref = vref;
        r->unit = unit;
        r->steps = steps;
    }
}

// Leaves the outputs untouched when no record matches, so callers should initialise them.
void GetSlopeData(int selector, int* curve, int* steps)
{
    if (const SlopeRecord* r = Selected(selector)) {
        if (curve)
            *curve = r->curve;
        if (steps)
            *steps = r->steps;
    }
}

void SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps, double pps)
{
    SlopeRecord& r = direction == 0 ? api_SD_B_Rec : api_SD_F_Rec;
    r = {pps, steps, curve, vref, unit};
}

int GetResID(int resolution)
{
    // An unlisted resolution finds the first free slot, as 0 does.
    int i = 0;
    while (i < kApiResolutionSlots && api_iResolutions[i] != 0 && api_iResolutions[i] != resolution)
        ++i;
    // A full list without a match gives the last slot, which keeps the result a valid index.
    return i < kApiResolutionSlots ? i : kApiResolutionSlots - 1;
}

int GetSpeed(int resolution)
{
    return api_iScanAcceleration[GetResID(resolution)];
}

int GetRes_Unit(int resolution)
{
    return api_slopeRec[GetResID(resolution)].unit;
}

UInt16 GetRes_iStep(UInt16 resolution)
{
    return UInt16(api_slopeRec[GetResID(resolution)].steps);
}

// Unlike GetResID, this reports an unlisted resolution as a failure, with 0 in out. An unknown
// kind still succeeds, with 0 lines.
int GetLookUpDummyLine(UInt16 resolution, UInt16 kind, int usb20, UInt8* out)
{
    UInt8 value = 0;
    int index = 0;
    while (index < kApiResolutionSlots && api_iResolutions[index] != 0 && api_iResolutions[index] != resolution)
        ++index;
    if (index >= kApiResolutionSlots || api_iResolutions[index] == 0) {
        if (out)
            *out = 0;
        return 0;
    }
    const SInt32* table = nullptr;
    switch (kind) {
    case 1: table = usb20 ? DummyLine_Book_20 : DummyLine_Book_11; break;
    case 2: table = usb20 ? DummyLine_FAU_20 : DummyLine_FAU_11; break;
    case 3: table = usb20 ? DummyLine_IR_20 : DummyLine_IR_11; break;
    case 4: table = usb20 ? DummyLine_Silent_20 : DummyLine_Silent_11; break;
    default: break;
    }
    if (table)
        value = UInt8(table[index]);
    if (out)
        *out = value;
    return 1;
}
