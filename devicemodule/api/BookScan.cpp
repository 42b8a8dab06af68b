// The flatbed procedure's life, finding and initialising the scanner, the light source and the
// scan request.

#include "devicemodule/api/BookScan.h"

#include "devicemodule/api/ChipMaker.h"
#include "devicemodule/chip/ChipApi.h"
#include "devicemodule/chip/OSLayer.h"

#include <cstdlib>
#include <cstring>

UInt32 CBookScan::b_IsFindScanner = 0;
UInt16 CBookScan::m_ViewLeft = 1024;
UInt16 CBookScan::m_ViewTop = 1750;
UInt32 CBookScan::m_bIsWarmup = 0;
// Static like the flags above, so a count in progress survives a change of procedure object.
int CBookScan::s_MarkWaitCount = 0;

namespace {

constexpr UInt8 kRegisterGpioIn = 0xA6;
constexpr UInt8 kRegisterGpio = 0x6D;
constexpr UInt8 kGpioSenseBit = 0x04;
constexpr UInt8 kGpioMirrorBit = 0x40;
constexpr UInt8 kAsicPropertyId = 28;
constexpr int kAsicConnectionByte = 14;
constexpr UInt16 kLampTimeout = 12;

} // namespace

// Leaves flags and channel alone, so callers set those themselves. Line period and dummy lines are
// cleared and must be worked out again for the new area.
void CBookScan::SetArea(sUniScanParam& p, UInt16 left, UInt16 width, UInt16 top, UInt32 lines,
                        UInt16 xResolution, UInt16 yResolution)
{
    p.left = left;
    p.width = width;
    p.top = top;
    p.lines = lines;
    p.xResolution = xResolution;
    p.yResolution = yResolution;
    p.colorMode = 0;
    p.bitsPerSample = 8;
    p.linePeriodMs = 0;
    p.dummyLines = 0;
}

CBookScan::CBookScan()
{
    m_pChip = MakeChip();
    SetArea(m_ScanParam, 250, 1000, 585, 1000, 800, 800);
    m_ScanParam.flags = kScanFlagLineDifference;
    initAG(&m_AgSet);
    initAG(&m_AgUsed);
    m_GammaTable = static_cast<UInt8*>(std::malloc(kGammaBytes));
    m_Gamma16Table = static_cast<UInt16*>(std::malloc(kGamma16Bytes));
    // Comes after both allocations, since malloc leaves the tables with undefined contents.
    ResetGamma();
}

CBookScan::~CBookScan()
{
    // The chip object is owned here; a handle that is to live on must be fetched with GetHandle
    // before this.
    delete m_pChip;
    std::free(m_GammaTable);
    std::free(m_Gamma16Table);
}

int CBookScan::CheckChipResult()
{
    // A good verdict leaves m_Status untouched, so a status stored earlier survives a return of 1.
    if (m_pChip->GetAPIReturn())
        return 1;
    m_Status = kDeviceFailure;
    return 0;
}

int CBookScan::FindScannerEx(char* path)
{
    m_pChip->CloseScannerLinked();
    if (m_pChip->CheckScannerLinked(path))
        return 1;
    m_Status = kDeviceNotFound;
    return 0;
}

int CBookScan::InitializeDriver() { return 1; }

// Sets up the chip, then settles the mark position. When the mark file can be read, the lamp,
// carriage lock, mark search and home sensor steps are all skipped.
int CBookScan::InitializeScanner()
{
    m_pChip->InitiateAsic();

    // Register 0x6D mirrors a sense input of register 0xA6 in its bit 6.
    UInt8 sense = 0;
    UInt8 gpio = 0;
    m_pChip->ReadRegister(kRegisterGpioIn, &sense);
    m_pChip->ReadRegister(kRegisterGpio, &gpio);
    TRACE("io_data = 0x%02x\n", gpio);
    // Only bit 6 changes: gpio 0x01 becomes 0x41 when bit 2 of sense is set and stays 0x01 when it
    // is clear.
    if (sense & kGpioSenseBit)
        gpio |= kGpioMirrorBit;
    else
        gpio &= ~kGpioMirrorBit;
    TRACE("io_data = 0x%02x\n", gpio);
    m_pChip->WriteRegister(kRegisterGpio, gpio);

    m_pChip->SetLampTimeout(kLampTimeout);
    m_pChip->SwitchCCDPower(0);
    InitializeMotorTable();

    SAsicProperty property{};
    UInt8 id = kAsicPropertyId;
    m_pChip->GetAsicProperty(&id, &property);
    // The record starts zeroed, so a property call that fills in nothing gives port type 1.
    m_PortType = reinterpret_cast<const UInt8*>(&property)[kAsicConnectionByte] == 2 ? 2 : 1;

    b_IsFindScanner = ReadMarkFile() ? 1 : 0;
    if (!b_IsFindScanner) {
        m_pChip->SwitchLampPower(0, 1);
        if (!CheckCarriageLock()) {
            m_Status = kDeviceCarriageLocked;
            return 0;
        }
        delay_mini_second(500);
        if (!MarkDetect()) {
            TRACE("Can't find Black Mark\n");
            // Only a memory failure ends the start at this point. After another miss
            // b_IsFindScanner stays 0, and LightSourceStep or DoCalibration searches again.
            if (m_Status == kDeviceNoMemory)
                return 0;
            // A search without light is made again at the light-source step, which tells the
            // lamp's failure if it persists.
            if (m_Status == kDeviceNoLight)
                m_Status = kDeviceOK;
        } else {
            b_IsFindScanner = 1;
        }
        // The home sensor is read only after this wait, as a carriage still on its way would count
        // as not at home.
        if (m_pChip->GetMotorStatus())
            m_pChip->WaitForMotorStill(10);
        if (m_pChip->GetHomeSensorStatus() != 1) {
            m_Status = kDeviceNotAtHome;
            return 0;
        }
    }
    return CheckChipResult();
}

int CBookScan::TerminateDriver()
{
    m_pChip->ClearOffAsic();
    delay_mini_second(1000);
    return CheckChipResult();
}

int CBookScan::TerminateScanner()
{
    m_pChip->CloseScannerLinked();
    return 1;
}

int CBookScan::GetTPUMode(tagTPUParameter* p)
{
    // The sense is inverted: device status 0 means the unit is attached. The other fields are
    // those the last LightSourceStep stored.
    m_LightSource.unitAttached = m_pChip->GetDeviceStatus(1) == 0 ? 1 : 0;
    std::memcpy(p, &m_LightSource, sizeof(tagTPUParameter));
    return CheckChipResult();
}

// When the chip has failed, CheckChipResult replaces the "ask again" status with kDeviceFailure,
// which ends the caller's polling. It is asked only for those two statuses, so one such as
// kDeviceNoLight is not overwritten.
int CBookScan::SetTPUMode(tagTPUParameter* p)
{
    const int result = LightSourceStep(p);
    // "Ask again" only while the device still answers: the caller would otherwise wait out its
    // whole limit (ten minutes) on a scanner that is gone or takes no command.
    if (result == 0 && (m_Status == kDeviceWarmingUp || m_Status == kDeviceMotorMoving) && !CheckChipResult())
        return 0;
    return result;
}

// Returns 0 with kDeviceWarmingUp or kDeviceMotorMoving to be called again. The request in p is
// stored only once the watchdog and mark stages are passed, so the caller must pass it on each
// call.
int CBookScan::LightSourceStep(tagTPUParameter* p)
{
    if (m_pChip->GetWatchDogStatus() == 1) {
        m_Status = kDeviceWarmingUp;
        m_pChip->SwitchLampPower(m_LampSelector, 1);
        m_pChip->SetLampLuminance(static_cast<UInt8>(m_LampPWM));
        m_bIsWarmup = 0;
        m_WarmupState = kWarmedUp;
        return 0;
    }
    // Until the mark position is known the caller is asked to come again; after a few calls
    // with the lamp on the mark is searched once, and the origin stands whatever it found.
    if (!b_IsFindScanner) {
        // With the lamp off, the first call lights it and leaves the count at 0. The next four
        // raise the count to 4 and the one after that searches; with the lamp already lit, the
        // fifth call searches.
        if (s_MarkWaitCount == 0 && !m_pChip->GetLampStatus(0)) {
            m_pChip->SwitchLampPower(0, 1);
            m_bIsWarmup = 0;
        } else if (s_MarkWaitCount > 3) {
            s_MarkWaitCount = 0;
            if (!MarkDetect() && m_Status == kDeviceNoLight) {
                m_bIsWarmup = 0;
                return 0;  // searched again once the lamp gives light
            }
            b_IsFindScanner = 1;
        } else {
            ++s_MarkWaitCount;
        }
        m_Status = kDeviceWarmingUp;
        return 0;
    }
    std::memcpy(&m_LightSource, p, sizeof(tagTPUParameter));
    m_Scanning = 1;
    if (m_pChip->GetMotorStatus()) {
        m_Status = kDeviceMotorMoving;
        return 0;
    }
    m_Status = kDeviceOK;
    m_pChip->SwitchCCDPower(0);
    // A lamp found off restarts the warm-up from state 0, and the cleared flag makes WarmUp run in
    // this same call.
    if (!m_pChip->GetLampStatus(m_LampSelector)) {
        m_pChip->SetLampLuminanceEx(kFullLuminance);
        m_pChip->SwitchLampPower(m_LampSelector, 1);
        m_bIsWarmup = 0;
        m_WarmupState = 0;
    }
    if (!m_bIsWarmup) {
        // Set before WarmUp, so a return of 0 from it reads as "ask again" unless it stores
        // another status.
        m_Status = kDeviceWarmingUp;
        if (!WarmUp())
            return 0;
        m_bIsWarmup = 1;
        m_Status = kDeviceOK;
        return 1;
    }
    return CheckChipResult();
}

int CBookScan::ResetScannerParameter(tagScanParameter*)
{
    SetArea(m_ScanParam, 0, kMaxWidth, 0, kMaxLength, 3200, 3200);
    m_ScanParam.speed = 0;
    m_ScanParam.flags |= kScanFlagLineDifference | kScanFlagGoHome | kScanFlagShading | kScanFlagBit23 |
                         kScanFlagForward;
    m_ScanParam.flags &= ~(kScanFlagGamma | kScanFlagStationary);
    for (int c = 0; c < 3; ++c) {
        m_AfeOffset[c] = 128;
        // By the gain law 208 / (283 - code), code 0x4B (75) is a gain of exactly 1.
        m_GainCode[c] = 0x4B;
    }
    return 1;
}

// Positions and sizes are in 1/3200 inch whatever the resolution. The two resolutions must match
// one listed pair, so 800 by 1600 is refused.
int CBookScan::checkParameter(tagScanParameter* r)
{
    struct Pair {
        UInt16 x, y;
    };
    static constexpr Pair kResolutions[] = {{67, 67},     {200, 200},   {400, 400}, {800, 800},
                                            {1600, 1600}, {3200, 3200}, {3200, 6400}};
    bool known = false;
    for (const Pair& pair : kResolutions)
        known = known || (pair.x == r->xResolution && pair.y == r->yResolution);
    if (!known || r->width == 0 || r->length == 0)
        return 0;
    // Touching the edge is allowed: left 0 with width 27216 passes, left 1 with the same width
    // fails.
    if (UInt32(r->left) + r->width > kMaxWidth)
        return 0;
    if (UInt32(r->top) + r->length > (r->filmArea ? kMaxFilmLength : kMaxLength))
        return 0;
    const UInt64 pixels = UInt32(r->width) * r->xResolution / 3200;
    const UInt64 lines = r->yResolution == 6400 ? UInt32(r->length) * 2 : UInt32(r->length) * r->yResolution / 3200;
    UInt64 bytes = pixels * lines;
    if (r->bitsPerPixel == 48)
        bytes *= 2;
    // The count is for one channel; three times the limit is 0xFFFFFFFF, so three channels still
    // fit 32 bits. The full glass at 3200 dpi gives 27216 * 37440 = 1018967040 and passes; at 48
    // bits it doubles and is refused.
    return bytes <= kMaxScanBytes ? 1 : 0;
}

int CBookScan::SetScanParameter(tagScanParameter* r)
{
    // Kept before the check, so GetScanParameter hands back even a refused request.
    std::memcpy(&m_ScanRequest, r, sizeof(tagScanParameter));
    if (!checkParameter(r)) {
        m_Status = kDeviceBadParameter;
        return 0;
    }
    if (r->xResolution == 67 && r->yResolution == 67) {
        // The scan is set to 66 dpi, but its size is counted at 67: width 27216 gives 569 pixels.
        m_ScanParam.xResolution = 66;
        m_ScanParam.yResolution = 66;
        m_ScanParam.width = static_cast<UInt16>(r->width / 3200.0 * 67);
        m_ScanParam.lines = static_cast<UInt32>(r->length / 3200.0 * 67);
    } else {
        m_ScanParam.xResolution = r->xResolution;
        m_ScanParam.yResolution = r->yResolution;
        m_ScanParam.width = static_cast<UInt16>(UInt32(r->width) * r->xResolution / 3200);
        m_ScanParam.lines = UInt32(r->length) * r->yResolution / 3200;
    }
    m_ScanParam.left = static_cast<UInt16>(r->left + m_ViewLeft);
    // Film tops are counted from the calibration position: 1500 becomes 240. A top below 1260 is
    // held at 0, since the 16-bit result would wrap, 1000 becoming 65276.
    if (m_FilmFlag)
        m_ScanParam.top = r->top >= kFilmCalibrationSteps ? static_cast<UInt16>(r->top - kFilmCalibrationSteps) : 0;
    else
        m_ScanParam.top = static_cast<UInt16>(r->top + m_ViewTop);
    m_ScanParam.bitsPerSample = (r->bitsPerPixel == 16 || r->bitsPerPixel == 48) ? 16 : 8;
    m_ScanParam.flags |= kScanFlagLineDifference | kScanFlagShading | kScanFlagBit23 | kScanFlagForward;
    m_ScanParam.flags &= ~(kScanFlagGoHome | kScanFlagStationary | kScanFlagKeepRegisters);
    // Gamma in the scan is for 8-bit samples only; 16-bit ones have their own tables and
    // TransGamma16.
    if (m_ScanParam.bitsPerSample == 8)
        m_ScanParam.flags |= kScanFlagGamma;
    else
        m_ScanParam.flags &= ~kScanFlagGamma;
    if (r->colorMode == 2) {
        m_ScanParam.colorMode = 1;
        m_ScanParam.channel = 3;
    } else {
        m_ScanParam.colorMode = 0;
    }
    m_Quiet = r->options & 1;
    // Gets the requested resolution, so 67 and not the 66 stored above.
    SetDefaultExpoTime(r->xResolution, &m_ScanParam);

    // A resolution the dummy-line table refuses is a rejected request too, so it must not be
    // answered as a success; a success leaves the status byte as it was.
    const UInt8 kept = m_Status;
    // CalculateDummyLine reports a refusal through m_Status, so it is cleared first; a
    // kDeviceBadParameter left by an earlier request would otherwise refuse this one.
    m_Status = kDeviceOK;
    CalculateDummyLine(m_ScanParam, 0);
    if (m_Status == kDeviceBadParameter)
        return 0;
    m_Status = kept;
    return 1;
}

int CBookScan::GetScanParameter(tagScanParameter* r)
{
    std::memcpy(r, &m_ScanRequest, sizeof(tagScanParameter));
    return 1;
}

// Used by the controller to pass the opened device to a new procedure without searching for the
// scanner again.
void CBookScan::SetHandle(char** handle) { m_pChip->SetHandle(handle); }

char** CBookScan::GetHandle() { return m_pChip->GetHandle(); }
