// The 16-bit tone tables applied to scan data, and the maintenance tests.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/chip/OSLayer.h"

// Maps 16-bit scan samples in place through m_Gamma16Table, which holds 65536 entries per channel
// one after another, and runs maintenance tests chosen by number. Colour data counts pixels of
// three samples, mono data single samples. Without a table the data stays as it is and the call
// still succeeds.
int CBookScan::TransGamma16(UInt32 count, unsigned short* data)
{
    if (!m_Gamma16Table)
        return 1;
    for (UInt32 i = 0; i < count; ++i)
        for (UInt32 c = 0; c < 3; ++c)
            data[3 * i + c] = m_Gamma16Table[c * 65536 + data[3 * i + c]];
    return 1;
}

int CBookScan::TransGamma16Mono(UInt32 count, unsigned short* data)
{
    if (!m_Gamma16Table)
        return 1;
    // Mono samples use the second channel's table, so sample 300 reads entry 65836.
    const UInt16* green = m_Gamma16Table + 65536;
    for (UInt32 i = 0; i < count; ++i)
        data[i] = green[data[i]];
    return 1;
}

// Unknown test numbers do nothing and return the chip's result. Test 0 returns with the motor
// self-test started, while test 4 waits for the carriage to reach home.
int CBookScan::TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3)
{
    switch (test) {
    case 0:
        if (!CheckCarriageLock()) {
            m_Status = kDeviceCarriageLocked;
            return 0;
        }
        m_pChip->SwitchLampPower(0, 1);
        m_pChip->SetLampLuminanceEx(kFullLuminance);
        m_pChip->SetMotorPhase(1, 0);
        m_pChip->SetMotorSelfTest(1, 0, 4, 74800);
        break;
    case 1:
        if (!TestLampPowerSwitch(a1)) {
            m_Status = kDeviceNoFilmUnit;
            return 0;
        }
        break;
    case 4:
        if (!CheckCarriageLock()) {
            m_Status = kDeviceCarriageLocked;
            return 0;
        }
        delay_mini_second(250);
        m_pChip->SwitchLampPower(0, 1);
        m_pChip->SetLampLuminanceEx(kFullLuminance);
        m_pChip->SetMotorPhase(1, 0);
        m_pChip->SetMotorSelfTest(0, 0, 4, 7480);
        if (!WaitUntilAtHome()) {
            m_Status = kDeviceNotAtHome;
            return 0;
        }
        break;
    case 32:
        AutoLampOffTimeSetting(a2, a3);
        break;
    default:
        break;
    }
    return CheckChipResult();
}
