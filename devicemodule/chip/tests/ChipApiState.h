// The chip API's globals and the chip object's flags put back as a fresh process has them, so
// that one session (a test case, a fuzz input) starts where the one before it did.
#pragma once

#include "devicemodule/chip/CGenesys843.h"
#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/DriverCore.h"
#include "devicemodule/chip/ScanCtrl.h"

namespace chiptest {

inline void ResetChipApiState()
{
    Uapi_Ret = Be_Init = inscan = ReadEX = gLampStatus = 0;
    gMotorPosition1 = gMotorPosition2 = BackHome = beIrScan = beGoHome = 0;
    g_TrueGray = g_LinePixel = gRestScanLines = 0;
    scan_Y_scale = 0;
    CGenesys843::button_state = 0;
    ScanCtrl& c = ScanObj;
    c.m_bMotorPower = c.m_bFauMotorPower = c.m_bHoldPower = c.m_bFauMotorRun = false;
    c.m_HomeSensor = 1;
    c.m_bDirectLineRead = 0;
    c.m_bStatusGpio8 = 0;
    c.m_bDeferred = 0;
    c.m_bRegsLost = 0;
}

} // namespace chiptest
