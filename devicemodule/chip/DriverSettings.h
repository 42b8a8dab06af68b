// The scanner's built-in settings, named as the device module exports them. Plain data, read
// only at driver start (DriverCore.cpp) to build the working tables.
#pragma once

#include "platform/core/MacTypes.h"

constexpr int kResolutionCount = 8;
constexpr int kSpeedCount = 5;
constexpr int kCurveCount = 9;
// The closing 0.0 takes a slot, so a row of CurveRows holds at most 1023 speeds.
constexpr int kCurveLength = 1024;
constexpr int kDefaultRegisterCount = 102;

struct DefaultRegister {
    UInt8 reg;
    UInt8 value;
    UInt8 flags;
};
// With no padding between records, the 102 default registers are 306 contiguous bytes and can be
// walked as triples.
static_assert(sizeof(DefaultRegister) == 3);

// Speed rows in steps a second, each ended by its first 0.0.
struct CurveRows {
    // 0.0 cannot be used as a speed, since a reader stops there. The block is 9 × 1024 doubles,
    // 73,728 bytes.
    double row[kCurveCount][kCurveLength];
};
struct CurveRow {
    double value[kCurveLength];
};

// A namespace-scope const has internal linkage in C++ unless declared extern, so the defining
// source must see these declarations or repeat extern.
extern const SInt32 Rg_Available_Resolutions[kResolutionCount];
extern const SInt32 Rg_Available_Exposure_Times[kResolutionCount];
extern const SInt32 Rg_Available_Resolutions_Accelated_Speed[kResolutionCount];
extern const SInt32 Rg_Available_Resolutions_ASIC_clock[kResolutionCount];
extern const SInt32 Rg_Available_Speeds[kSpeedCount];
extern const SInt32 Rg_BGR_Line_Sequence;
extern const SInt32 Rg_Bulk_setup_ome_time;
extern const SInt32 Rg_Clock_USB;
extern const SInt32 Rg_Clock_ASIC;
extern const SInt32 Rg_Gamma_Enable;
extern const SInt32 Rg_Line_Difference;
extern const SInt32 Rg_ID_Check_Enable;
extern const char Rg_ID_Check_Lists[24];
extern const DefaultRegister Rg_Normal_Register_Setting[kDefaultRegisterCount];
extern const SInt32 Rg_PWM_Lamp;
extern const SInt32 Rg_Scan_Buffer_Size;
extern const SInt32 Rg_Scan_Buffer_Threshold;
extern const SInt32 Rg_Scan_Buffer_Threshold_UseTime;
extern const SInt32 Rg_Shading_Enable;
extern const SInt32 Rg_Stagger_Average_Limit;
extern const SInt32 Rg_Stagger_CCD;
extern const SInt32 Rg_Stagger_Difference;
extern const SInt32 Rg_Stagger_Difference_First;
extern const SInt32 Rg_Thread_Priority;
extern const SInt32 Rg_Y_Gear;
extern const SInt32 Rg_Curve_Item_Number;
// A string literal must fit with its terminating null, which leaves 23 characters for an entry.
extern const char Rg_Curve_Ref[kCurveCount][24];
extern const CurveRows Rg_Curve_Data;
extern const SInt32 Rg_Start_Stop_Vref;
extern const SInt32 Rg_Start_Stop_Vref_By_DPI[kResolutionCount];
// The size is left open, so sizeof cannot be applied through this header; a reader has to find the
// end from the text itself.
extern const char Rg_Start_Stop_Ref_By_DPI[];
extern const SInt32 Rg_DummyLine_Book_11[kResolutionCount];
extern const SInt32 Rg_DummyLine_Book_20[kResolutionCount];
extern const SInt32 Rg_DummyLine_FAU_11[kResolutionCount];
extern const SInt32 Rg_DummyLine_FAU_20[kResolutionCount];
extern const SInt32 Rg_DummyLine_IR_11[kResolutionCount];
extern const SInt32 Rg_DummyLine_IR_20[kResolutionCount];
extern const SInt32 Rg_DummyLine_Silent_11[kResolutionCount];
extern const SInt32 Rg_DummyLine_Silent_20[kResolutionCount];
extern const double Rg_Stop_Time_ms;
extern const char Rg_Curve_BHome_Param[];
extern const char Rg_Curve_BHome_Param_2Table[];
extern const double Rg_Curve_BHome_2Table[200];
extern const CurveRow Rg_Curve_BHome;
extern const char Rg_Curve_Scan_Dec_Param[];
extern const CurveRow Rg_Curve_Scan_Dec;
extern const char Rg_Curve_SM_000B[];
extern const char Rg_Curve_SM_000F[];
extern const char Rg_CV_Slope[10][24];
// Colour and line-art rows differ in width, 24 against 26 bytes here and 62 against 58 below, so
// take a row's length from its own array.
extern const UInt8 Rg_AFE_Color_Setting[kSpeedCount][24];
extern const UInt8 Rg_AFE_LineArt_Setting[kSpeedCount][26];
extern const UInt8 Rg_CCD_Color_Setting[kSpeedCount][62];
extern const UInt8 Rg_CCD_LineArt_Setting[kSpeedCount][58];
