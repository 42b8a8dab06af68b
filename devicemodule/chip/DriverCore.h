// The driver core: working tables built from the built-in settings at driver start, the
// motor slope tables, the scan set-up, the gamma download, the scan read and stop. Plain
// functions on the one chip object ScanObj; 1 for success and 0 for failure. Called from one
// thread, without locks.
#pragma once

#include "devicemodule/chip/RegRec.h"
#include "platform/core/MacTypes.h"

struct SlopeCurveEntry {
    int count;
    double* pps;  // count speeds (room for count + 4)
    int vref;
    int unit;
};

struct SlopeRecord {
    double pps;  // speed limit, steps a second
    int steps;   // step budget or limit
    int curve;   // 1-based
    int vref;
    int unit;
};

struct StartStopRef {
    int curve;  // -1: none
    int steps;
    double pps;
};

constexpr int kApiResolutionSlots = 16;
constexpr int kApiCurveSlots = 24;
constexpr int kApiRegisterCount = 175;

extern SInt32 api_iResolutions[kApiResolutionSlots];
extern SInt32 api_iResolutionCnt;
extern SInt32 api_flb_exp_time[8];
extern SInt32 api_sys_clock[8];
extern SInt32 api_iScanAcceleration[16];
extern SInt32 api_iAcceleratedSpeed[8];
extern SInt32 api_iAcceleratedMode;
extern RegTable api_AFEConfig[8][2];
extern RegTable api_CCDConfig[8][2];
extern RegRec api_RegTable[kApiRegisterCount];
extern SInt32 api_iLineDiff, api_iStgCCD, api_iStgDiff, clkusb, clkasic, api_iExtCrystal;
extern UInt16 api_wDrvStatus;
extern SlopeCurveEntry api_SlopeCurve[kApiCurveSlots];
extern SlopeRecord api_slopeRec[kApiCurveSlots];
extern SlopeRecord api_SD_F_Rec, api_SD_B_Rec, api_after_FAU_Rec;
extern SInt32 SS_Vref;
extern SInt32 SS_Vref_DPI[20];
extern StartStopRef SS_Ref_DPI[20];
extern SInt32 DummyLine_Book_11[20], DummyLine_Book_20[20], DummyLine_FAU_11[20], DummyLine_FAU_20[20],
    DummyLine_IR_11[20], DummyLine_IR_20[20], DummyLine_Silent_11[20], DummyLine_Silent_20[20];
extern double StopTimems;
// Of the scan set-up.
extern SInt32 api_ScanParameter_XRes, api_iSlopeIdx, api_iScanResIdx, api_iConfigIdx;
extern UInt32 scan_forward_steps;

// Driver start and stop.
int GInitializeDriver();
int GTerminateDriver();
int GInitializeScanner();
int GFindScannerEx(const char* deviceName);
int GInit_BindDevice();
int GetConnectionType(UInt8* type);
int GetSensorSetting();
int GetSlopeSetting(SInt32* list, int cnt);
void ClearSlopeData();
void ClearSensorSetting();

// Motor slope tables.
UInt16 SetShortFastTable(int direction);
UInt16 SetFastTable(double period, int decelFlag);
UInt16 SetFastAfterFAUTable(double period, int);
int WriteSSBackTable(int index, UInt16* countOut);
void SetSlopeData(int selector, int curve, int vref, int unit, int steps);
void GetSlopeData(int selector, int* curve, int* steps);
void SetSlowMoveSlopeData(int direction, int curve, int vref, int unit, int steps, double pps);
int GetResID(int resolution);
int GetSpeed(int resolution);
int GetRes_Unit(int resolution);
UInt16 GetRes_iStep(UInt16 resolution);
int GetLookUpDummyLine(UInt16 resolution, UInt16 kind, int usb20, UInt8* out);
// The step period of speed in a table of step unit unit, in timer counts.
UInt16 SlopeEntry(double speed, int unit);

// Scan set-up.
int GSetScanParameter(UInt16 startX, UInt16 pixelsPerLine, UInt16 startY, UInt32 lines,
                      UInt16 xResolution, UInt16 yResolution, UInt8 colorMode, UInt8 channel,
                      UInt8 bitsPerChannel, UInt8, double linePeriodMs, double*,
                      double* channelTimesMs, UInt16, UInt8 speed, UInt8 dummyLines,
                      int keepRegisters, int, int, int, int autoGoHome, int noStartStop,
                      int lineDifference, int, int, int shading, int gamma, int forward);

// Gamma, scan read and stop, line period, GPIO 19.
int SetGammaCurve(UInt8 channel, int size, int bytesPerEntry, const UInt8* curve);
int GReadScan(void* first, void* buffer, UInt32 length);
int GStopScan();
int Write_FLB_Exp(int resolution);
int ReadGPIO19(int* value);
