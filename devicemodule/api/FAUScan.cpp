// The film-unit procedure: construction, the light-source check, its calibration position,
// motor tables and curves, lamp brightness and default exposures.

#include "devicemodule/api/FAUScan.h"

namespace {

// Adapts the flatbed procedure to film by overriding its positions, motor curves, lamp level and
// exposures. The constructor sets the values that shared code works with, and the infrared
// procedure later replaces some of them. Motor tables go to the chip row by row, while the scan's
// own curve is chosen from its final line rate. The calibration state set by the move to the
// calibration position tells calibration and the start of scan to skip that move.
struct Slope {
    SInt32 target, curve, a, b, count;
};

constexpr Slope kFilmGoHome[] = {{1, 3, 0, 2, 512}, {-1, 3, 0, 2, 512}, {-2, 4, 1, 2, 72}};
constexpr Slope kFilmQuietFastMove[] = {{1, 4, 1, 4, 512}};
constexpr Slope kFilmQuietGoHome[] = {{1, 4, 1, 4, 512}, {-2, 4, 1, 4, 310}, {-1, 4, 1, 4, 512}};
constexpr Slope kFilmShadingGoHome[] = {{1, 6, 0, 2, 100}, {-1, 6, 0, 2, 100}};

// The film scan curve by final line rate, highest first; lower bounds inclusive.
struct FilmCurve {
    double minimumRate;
    SInt32 curve, a, b, count;
};
// The search takes the first row whose bound the rate reaches, so the order matters: 2000 fails
// 6950, 4500 and 2090 and takes curve 4 from the 1500 row. The last bound catches zero and
// negative rates.
constexpr FilmCurve kFilmCurves[] = {{6950, 1, 0, 2, 840}, {4500, 2, 0, 2, 840}, {2090, 3, 0, 2, 512},
                                     {1500, 4, 2, 4, 840}, {600, 5, 2, 2, 512},  {380, 5, 1, 2, 512},
                                     {370, 5, 0, 4, 512},  {52, 6, 2, 4, 512},   {-1e300, 7, 3, 4, 512}};

// The row count comes from the array type, so a table can grow without a change here. The answer
// is 1 whatever the chip reports.
template <size_t N>
int WriteSlopes(CChip* chip, const Slope (&table)[N])
{
    for (const Slope& s : table)
        chip->SetSlopeData(s.target, s.curve, s.a, s.b, s.count);
    return 1;
}

} // namespace

// Runs after the flatbed constructor, so these values win. CIRScan then changes the lamp selector,
// white targets and gain target, and inherits the rest.
CFAUScan::CFAUScan()
{
    m_LampSelector = 1;
    for (UInt32& target : m_WhiteTarget)
        target = 240;
    m_GainTarget = 210;
    m_LampPWM = 400;
    m_ShadingBegin = 9500;
    m_ShadingEnd = 19500;
    m_WarmupLevel = 0.02;
    m_FilmFlag = 1;
}

int CFAUScan::SetTPUMode(tagTPUParameter* p)
{
    // Tested before the flatbed selection, so a missing unit is reported without that selection
    // running.
    if (m_pChip->GetDeviceStatus(1) == 1) {
        m_Status = kDeviceNoFilmUnit;
        return 0;
    }
    return CBookScan::SetTPUMode(p);
}

int CFAUScan::GoTOCalPos()
{
    m_pChip->SetMotorPhase(1, 0);
    // The view top is cut to whole steps before the fixed film distance is added.
    GoPos(int(m_ViewTop) + kFilmCalibrationSteps);
    m_pChip->SelectHomeSensor(0);
    m_CalibrationState = 1;
    return 1;
}

int CFAUScan::SetGoHomeMotorTable()
{
    if (m_Quiet)
        return SetSlientGoHomeMotorTable();
    return WriteSlopes(m_pChip, kFilmGoHome);
}

int CFAUScan::SetShadingCalGoHomeMotorTable() { return WriteSlopes(m_pChip, kFilmShadingGoHome); }

int CFAUScan::SetSlientFastMotorTable() { return WriteSlopes(m_pChip, kFilmQuietFastMove); }

int CFAUScan::SetSlientGoHomeMotorTable() { return WriteSlopes(m_pChip, kFilmQuietGoHome); }

int CFAUScan::CalculateAndSetMotorTable(sUniScanParam* p)
{
    const double rate = calculateFinalPPS(p);
    const FilmCurve* row = kFilmCurves;
    while (!(rate >= row->minimumRate))
        ++row;
    SInt32 a = row->a;
    // At 200 dpi under lamp 1, a rate from 600 up to 1500 uses 1 instead of the row's 2; infrared,
    // on lamp 2, keeps 2. The test matches the row by its bound, so a change to 600 in the table
    // must be made here too.
    if (row->minimumRate == 600 && p->yResolution == 200 && m_LampSelector == 1)
        a = 1;
    const SInt32 control[5] = {p->yResolution, row->curve, a, row->b, row->count};
    writeScanCurve(control);
    return 1;
}

int CFAUScan::SetLampPWM(sUniScanParam*)
{
    m_pChip->SetLampLuminanceEx(kFullLuminance);
    return m_pChip->GetReturnStatus() ? 1 : 0;
}

int CFAUScan::GetCarriagePosition(tagDirectionControl* d)
{
    // The sensor reads nonzero at home, so the flag is its inverse.
    d->awayFromHome = m_pChip->GetHomeSensorStatus() ? 0 : 1;
    return m_pChip->GetAPIReturn();
}

// Line period and channel times start out equal, and AdjustTG lengthens the period only once gains
// have made them differ. For example, 800 gives 5.4 and 1600 gives 10.8.
int CFAUScan::SetDefaultExpoTime(int resolution, sUniScanParam* p)
{
    float exposure = 10.8f;
    UInt8 lump = LUMP_PIXELS_3200;
    switch (resolution) {
    case 200:
    case 400:
    case 800:
        exposure = 5.4f;
        lump = LUMP_PIXELS_800;
        break;
    case 1600:
        lump = LUMP_PIXELS_1600;
        break;
    default:  // 66, 67, 3200 and the rest
        break;
    }
    p->linePeriodMs = exposure;
    for (int c = 0; c < 3; ++c)
        p->channelTimesMs[c] = exposure;
    p->speed = lump;
    return 1;
}
