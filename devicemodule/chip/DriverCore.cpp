/*
 * Copies the Rg_ settings into working tables, hands them to ScanObj, and starts and ends the
 * driver. GInitializeDriver takes clocks and scalar values first, then the sensor register lists
 * and default registers, and the motor curves last. Bit 0 of api_wDrvStatus marks a completed
 * start and stays clear after a failed one, so the next call begins anew. Register lists and
 * curves are heap copies; ClearSensorSetting and ClearSlopeData free them and null the pointers,
 * so they may run repeatedly.
 */
#include "devicemodule/chip/DriverCore.h"

#include "devicemodule/chip/ChipMemoryOps.h"
#include "devicemodule/chip/DriverSettings.h"
#include "devicemodule/chip/ScanCtrl.h"
#include "devicemodule/chip/SettingText.h"

#include <cstring>
#include <new>

SInt32 api_iResolutions[kApiResolutionSlots];
SInt32 api_iResolutionCnt;
SInt32 api_flb_exp_time[8];
SInt32 api_sys_clock[8];
SInt32 api_iScanAcceleration[16];
SInt32 api_iAcceleratedSpeed[8];
SInt32 api_iAcceleratedMode;
// Indexed by speed, then by mode: 0 for colour, 1 for line art. The pairs are owned here.
RegTable api_AFEConfig[8][2];
RegTable api_CCDConfig[8][2];
RegRec api_RegTable[kApiRegisterCount];
SInt32 api_iLineDiff, api_iStgCCD, api_iStgDiff, clkusb, clkasic, api_iExtCrystal;
UInt16 api_wDrvStatus;
SlopeCurveEntry api_SlopeCurve[kApiCurveSlots];
SlopeRecord api_slopeRec[kApiCurveSlots];
SlopeRecord api_SD_F_Rec, api_SD_B_Rec, api_after_FAU_Rec;
SInt32 SS_Vref;
SInt32 SS_Vref_DPI[20];
StartStopRef SS_Ref_DPI[20];
SInt32 DummyLine_Book_11[20], DummyLine_Book_20[20], DummyLine_FAU_11[20], DummyLine_FAU_20[20],
    DummyLine_IR_11[20], DummyLine_IR_20[20], DummyLine_Silent_11[20], DummyLine_Silent_20[20];
double StopTimems;

namespace {

// Takes the array by reference, so sizeof covers all elements; a plain pointer would not compile.
template <class T, size_t N>
void Zero(T (&a)[N])
{
    std::memset(static_cast<void*>(a), 0, sizeof a);
}

// Values of row up to its first 0.0, at most limit.
int CurveLength(const double* row, int limit)
{
    int n = 0;
    while (n < limit && row[n] != 0.0)
        ++n;
    return n;
}

// The room must be at least count. What lies beyond the copied values is zero, which gives a
// caller asking for more room a curve that ends in 0.0.
double* CopyCurve(const double* row, int count, int room)
{
    double* copy = new (std::nothrow) double[size_t(room > 0 ? room : 1)]();
    if (copy)
        std::memcpy(copy, row, sizeof(double) * size_t(count));
    return copy;
}

// Curve number k (1-based) with its vref and unit into a record.
void TakeCurve(SlopeRecord& r, int curve)
{
    // The number is recorded even when it is out of range, but vref and unit then keep their old
    // values. The curves must be loaded before this runs.
    r.curve = curve;
    if (curve >= 1 && curve <= kApiCurveSlots) {
        r.vref = api_SlopeCurve[curve - 1].vref;
        r.unit = api_SlopeCurve[curve - 1].unit;
    }
}

// Overwrites table.pairs without freeing it, so the table must be cleared first. The count is in
// pairs: 20 bytes make 10.
bool CopyPairs(RegTable& table, const UInt8* source, UInt32 bytes)
{
    unsigned char* pairs = nullptr;
    if (!GetBinaryRegisteryEntry(reinterpret_cast<const char*>(source), &pairs, bytes))
        return false;
    table.count = UInt16(bytes / 2);
    table.pairs = pairs;
    return true;
}

// The source may have at most 20 entries, since its full size is copied; a shorter one leaves
// zeros at the end.
template <size_t N>
void CopyTable(SInt32 (&to)[20], const SInt32 (&from)[N])
{
    Zero(to);
    std::memcpy(to, from, sizeof from);
}

}  // namespace

int GetSensorSetting()
{
    // Lists of an earlier, failed start go first: nothing else frees them.
    ClearSensorSetting();
    // The targets can be larger than the settings copied into them, so they are zeroed first and
    // no value of an earlier start remains in the tail.
    Zero(api_flb_exp_time);
    Zero(api_sys_clock);
    Zero(api_iAcceleratedSpeed);
    Zero(api_iScanAcceleration);
    std::memcpy(api_flb_exp_time, Rg_Available_Exposure_Times, sizeof Rg_Available_Exposure_Times);
    std::memcpy(api_sys_clock, Rg_Available_Resolutions_ASIC_clock, sizeof Rg_Available_Resolutions_ASIC_clock);
    std::memcpy(api_iAcceleratedSpeed, Rg_Available_Speeds, sizeof Rg_Available_Speeds);
    std::memcpy(api_iScanAcceleration, Rg_Available_Resolutions_Accelated_Speed,
                sizeof Rg_Available_Resolutions_Accelated_Speed);
    api_iAcceleratedMode = kSpeedCount;
    std::memset(api_AFEConfig, 0, sizeof api_AFEConfig);
    std::memset(api_CCDConfig, 0, sizeof api_CCDConfig);
    // Slots from kSpeedCount up keep the null pointers set above. If one copy fails, those already
    // made are released together.
    for (int a = 0; a < kSpeedCount; ++a) {
        if (!CopyPairs(api_AFEConfig[a][0], Rg_AFE_Color_Setting[a], sizeof Rg_AFE_Color_Setting[a]) ||
            !CopyPairs(api_AFEConfig[a][1], Rg_AFE_LineArt_Setting[a], sizeof Rg_AFE_LineArt_Setting[a]) ||
            !CopyPairs(api_CCDConfig[a][0], Rg_CCD_Color_Setting[a], sizeof Rg_CCD_Color_Setting[a]) ||
            !CopyPairs(api_CCDConfig[a][1], Rg_CCD_LineArt_Setting[a], sizeof Rg_CCD_LineArt_Setting[a])) {
            ClearSensorSetting();
            return 0;
        }
    }
    return 1;
}

// Nulling each pointer after delete[] makes a second call harmless. The counts are left as they
// are, so pairs, not count, tells whether a list exists.
void ClearSensorSetting()
{
    for (auto* tables : {api_AFEConfig, api_CCDConfig})
        for (int a = 0; a < 8; ++a)
            for (int m = 0; m < 2; ++m) {
                delete[] tables[a][m].pairs;
                tables[a][m].pairs = nullptr;
            }
}

// Frees the two curves in ScanObj as well, since GetSlopeSetting allocates them.
void ClearSlopeData()
{
    for (auto& c : api_SlopeCurve) {
        delete[] c.pps;
        c.pps = nullptr;
    }
    delete[] ScanObj.m_pFastCurve;
    ScanObj.m_pFastCurve = nullptr;
    delete[] ScanObj.m_pScanCurve;
    ScanObj.m_pScanCurve = nullptr;
}

// Fills the curves first, because the records further down take vref and unit from them. A failed
// allocation is only noted in failed; the rest is still filled, and the end releases everything
// and returns 0.
int GetSlopeSetting(SInt32*, int cnt)
{
    ScanCtrl& chip = ScanObj;
    // Arrays of an earlier, failed start go first: nothing else frees them.
    ClearSlopeData();
    bool failed = false;

    for (int k = 0; k < Rg_Curve_Item_Number && k < kApiCurveSlots; ++k) {
        const int count = CurveLength(Rg_Curve_Data.row[k], kCurveLength);
        // Four more places than values, so each curve copy is followed by zeros.
        double* copy = CopyCurve(Rg_Curve_Data.row[k], count, count + 4);
        if (!copy) {
            failed = true;
            break;
        }
        const auto ref = SettingTokens(Rg_Curve_Ref[k], ",_ ");
        api_SlopeCurve[k] = {count, copy, SettingInt(ref, 2), SettingInt(ref, 4)};
    }

    const double* home = chip.m_bKnownModel ? Rg_Curve_BHome_2Table : Rg_Curve_BHome.value;
    const int homeCount = CurveLength(home, chip.m_bKnownModel ? 200 : kCurveLength);
    // This copy has no zeros after it, so its length is known only from m_FastCurveCount.
    chip.m_pFastCurve = CopyCurve(home, homeCount, homeCount);
    chip.m_FastCurveCount = homeCount;
    failed = failed || !chip.m_pFastCurve;

    // The scan curve is kept as seconds a step.
    const int decelCount = CurveLength(Rg_Curve_Scan_Dec.value, kCurveLength);
    chip.m_pScanCurve = new (std::nothrow) double[size_t(decelCount > 0 ? decelCount : 1)];
    // CurveLength ended the run at the first 0.0, so no value here divides by zero. A speed of 500
    // becomes 0.002.
    if (chip.m_pScanCurve)
        for (int i = 0; i < decelCount; ++i)
            chip.m_pScanCurve[i] = 1.0 / Rg_Curve_Scan_Dec.value[i];
    chip.m_ScanCurveCount = decelCount;
    failed = failed || !chip.m_pScanCurve;

    const auto decel = SettingTokens(Rg_Curve_Scan_Dec_Param, ",_ ");
    chip.m_ScanTopSpeed = SettingDouble(decel, 2);
    chip.m_ScanCurveSteps = SettingInt(decel, 4);
    chip.m_ScanLimitSpeed = SettingDouble(decel, 6);

    const auto goHome = SettingTokens(Rg_Curve_BHome_Param, ",_ ");
    chip.m_FastBaseSpeed = SettingDouble(goHome, 2);
    chip.m_GoHomeSteps = SettingInt(goHome, 4);
    chip.m_GoHomeOffset = SettingInt(goHome, 6);

    if (chip.m_bKnownModel) {
        const auto two = SettingTokens(Rg_Curve_BHome_Param_2Table, ",_ ");
        chip.m_OneMotorVref = SettingInt(two, 2);
        chip.m_OneMotorUnit = SettingInt(two, 4);
        chip.m_OneMotorOffset = SettingInt(two, 6);
    }

    const auto ss = SettingTokens(Rg_Start_Stop_Ref_By_DPI, ",() ");
    // The text holds groups of four fields, one group for each resolution: for i = 1 the curve,
    // speed limit and steps are fields 6, 7 and 8. The steps are divided by 4 without remainder,
    // so 30 becomes 7.
    for (int i = 0; i + 1 < cnt && i < 20; ++i) {
        const size_t at = size_t(i) * 4;  // resolution, curve, speed limit, steps
        SS_Ref_DPI[i].curve = SettingInt(ss, at + 2);
        SS_Ref_DPI[i].pps = SettingDouble(ss, at + 3);
        SS_Ref_DPI[i].steps = SettingInt(ss, at + 4) / 4;
    }

    SS_Vref = Rg_Start_Stop_Vref;
    CopyTable(SS_Vref_DPI, Rg_Start_Stop_Vref_By_DPI);
    CopyTable(DummyLine_Book_11, Rg_DummyLine_Book_11);
    CopyTable(DummyLine_Book_20, Rg_DummyLine_Book_20);
    CopyTable(DummyLine_FAU_11, Rg_DummyLine_FAU_11);
    CopyTable(DummyLine_FAU_20, Rg_DummyLine_FAU_20);
    CopyTable(DummyLine_IR_11, Rg_DummyLine_IR_11);
    CopyTable(DummyLine_IR_20, Rg_DummyLine_IR_20);
    CopyTable(DummyLine_Silent_11, Rg_DummyLine_Silent_11);
    CopyTable(DummyLine_Silent_20, Rg_DummyLine_Silent_20);
    StopTimems = Rg_Stop_Time_ms;

    // Runs one past cnt - 1, because row cnt belongs to api_after_FAU_Rec. Only the last two rows
    // take a step count: with cnt = 8, rows 7 and 8 do and rows 0 to 6 get 0.
    for (int i = 0; i <= cnt && i < 10; ++i) {
        const auto t = SettingTokens(Rg_CV_Slope[i], ",_ ");
        SlopeRecord& r = api_slopeRec[i];
        TakeCurve(r, SettingInt(t, 2));
        r.steps = i >= cnt - 1 ? SettingInt(t, 4) : 0;
        if (i == cnt)
            api_after_FAU_Rec = r;
    }

    // The two slow records carry a speed of their own besides the curve number and the steps.
    const auto slowB = SettingTokens(Rg_Curve_SM_000B, ",_ ");
    TakeCurve(api_SD_B_Rec, SettingInt(slowB, 2));
    api_SD_B_Rec.steps = SettingInt(slowB, 4);
    api_SD_B_Rec.pps = SettingDouble(slowB, 6);
    const auto slowF = SettingTokens(Rg_Curve_SM_000F, ",_ ");
    TakeCurve(api_SD_F_Rec, SettingInt(slowF, 2));
    api_SD_F_Rec.steps = SettingInt(slowF, 4);
    api_SD_F_Rec.pps = SettingDouble(slowF, 6);

    if (failed) {
        ClearSlopeData();
        return 0;
    }
    return 1;
}

// Starts the driver once; a further call while it is started returns 1 and changes nothing.
int GInitializeDriver()
{
    ScanCtrl& chip = ScanObj;
    if (api_wDrvStatus & 1)
        return 1;
    Zero(api_RegTable);
    Zero(api_iResolutions);
    // Must come before the memset, which would wipe the pointers and leak the curves.
    ClearSlopeData();
    std::memset(api_SlopeCurve, 0, sizeof api_SlopeCurve);

    api_iLineDiff = Rg_Line_Difference;
    api_iStgCCD = Rg_Stagger_CCD;
    api_iStgDiff = Rg_Stagger_Difference;
    clkusb = Rg_Clock_USB;
    clkasic = Rg_Clock_ASIC;
    // Guards the division; a clock of 48 gives 0.375.
    if (clkasic)
        chip.m_StepTimeUs = 18.0 / clkasic;
    // Both clocks must be set for this. The mark 0x100 goes into clkusb itself, so a value of 48
    // (0x30) is passed on as 0x130.
    if (clkusb && clkasic) {
        api_iExtCrystal = 0;
        clkusb |= 0x100;  // internal crystal
        chip.SetScannerClock(clkusb, clkasic);
    }
    chip.m_bBulkSetupOnce = UInt32(Rg_Bulk_setup_ome_time);
    chip.m_bShadingEnable = UInt32(Rg_Shading_Enable);
    chip.m_bGammaEnable = UInt32(Rg_Gamma_Enable);
    chip.m_StaggerAverageLimit = UInt32(Rg_Stagger_Average_Limit);
    chip.m_bStgOddFirstSetting = UInt32(Rg_Stagger_Difference_First);
    // A failure here ends the start with the status bit still clear.
    if (!chip.WriteUsbRegister(0x0F, 1))
        return 0;
    chip.m_BulkType = 0x82;
    chip.m_LampPWM = UInt16(Rg_PWM_Lamp);
    chip.m_YGear = UInt16(Rg_Y_Gear);
    // The settings are in units of 1024 bytes: 4096 becomes 4194304.
    chip.m_RingSize = UInt32(Rg_Scan_Buffer_Size) * 1024;
    chip.m_Threshold = UInt32(Rg_Scan_Buffer_Threshold) * 1024;
    chip.m_ThresholdTime = UInt32(Rg_Scan_Buffer_Threshold_UseTime);
    chip.m_ThreadPriority = Rg_Thread_Priority;
    // A priority of -1 means no pump; GL_ReadScanData_Orn then fetches the raw image itself.
    chip.m_bUsePump = Rg_Thread_Priority != -1;

    std::memcpy(api_iResolutions, Rg_Available_Resolutions, sizeof Rg_Available_Resolutions);
    // One more than the number of resolutions; GetSlopeSetting counts on this when it picks its
    // last rows.
    api_iResolutionCnt = kResolutionCount + 1;
    GetSensorSetting();
    chip.SetBGRLineSequence(Rg_BGR_Line_Sequence != 0 ? 1 : 0);
    chip.SetLineDifference(UInt8(api_iLineDiff));
    chip.SetStgCCDParam(api_iStgCCD, api_iStgDiff);

    // Entries beyond the table are left out. Registers not listed keep the zeros set at the start,
    // and of two entries for one register the later wins.
    for (const DefaultRegister& d : Rg_Normal_Register_Setting)
        if (d.reg < kApiRegisterCount)
            api_RegTable[d.reg] = {d.value, d.flags};
    chip.SetConfig(api_RegTable, kApiRegisterCount);
    // The start uses the lists of speed 0, passing its colour and line art tables together.
    chip.SetAFEScanConfig(api_AFEConfig[0], 2);
    chip.SetScanConfig(api_CCDConfig[0], 2);

    if (!GetSlopeSetting(api_iResolutions, api_iResolutionCnt))
        return 0;
    // Set only after all steps that can end the start, so GTerminateDriver acts on a complete one
    // only.
    api_wDrvStatus |= 1;
    return 1;
}

// Returns 1 also when nothing was started. Clearing the bit lets GInitializeDriver run in full
// again.
int GTerminateDriver()
{
    if (api_wDrvStatus & 1) {
        ClearSlopeData();
        ClearSensorSetting();
        ScanObj.Terminate();
        api_wDrvStatus &= UInt16(~1u);
    }
    return 1;
}

int GInitializeScanner()
{
    return ScanObj.Initiate(nullptr) != 0 ? 1 : 0;
}

int GFindScannerEx(const char* deviceName)
{
    return ScanObj.OpenDevice(deviceName);
}

// Needs no work, so GL_LogDeviceProperty reports success each time.
int GInit_BindDevice()
{
    return 1;
}

int GetConnectionType(UInt8* type)
{
    return ScanObj.GetConnectionType(type);
}
