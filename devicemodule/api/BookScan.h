// CBookScan: the scan procedure for the flatbed glass and the base of the film and infrared
// procedures. It owns the chip object it drives the scanner through, keeps the scan request,
// the gamma buffers, the front-end settings and the device status byte, and implements every
// exported operation. One object exists at a time, owned by the controller.
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "devicemodule/api/DeviceStatus.h"
#include "devicemodule/api/ShadingData.h"
#include "devicemodule/chip/CChip.h"
#include "devicemodule/chip/UniScanParam.h"

class CBookScan {
public:
    CBookScan();
    CBookScan(const CBookScan&) = delete;
    CBookScan& operator=(const CBookScan&) = delete;

    // The virtual operations, in their fixed order.
    virtual int GoTOCalPos();
    virtual int SetGoHomeMotorTable();
    virtual UInt8 InitSimpleScanJob(UInt16 left, UInt16 top, UInt16 width, UInt16 lines, UInt16 xResolution,
                                    UInt16 yResolution, sUniScanParam& p);
    virtual int SetDefaultExpoTime(int resolution, sUniScanParam* p);
    virtual int SimpleScan(void* buffer, sUniScanParam* p);
    virtual int Scan(sUniScanParam* p);
    virtual int CalculateAndSetMotorTable(sUniScanParam* p);
    virtual int Lamp_PWM_adjust();
    virtual int SetLampPWM(sUniScanParam* p);
    virtual int GetCarriagePosition(tagDirectionControl* d);
    virtual int StartScanEx(tagDirectionControl* d);
    virtual int StopScanEx(tagDirectionControl* d);
    virtual int SetShadingCalGoHomeMotorTable();
    virtual int SetSlientFastMotorTable();
    virtual int SetSlientGoHomeMotorTable();
    virtual int LoadCalibrationData(int resolutionClass);
    virtual int SaveCalibrationData(int resolutionClass);
    virtual int SetShadingData(int resolutionClass);
    virtual int GerCurrectExpoTime(int resolution, int film, double& exposure, double& red, double& green,
                                   double& blue);
    virtual ~CBookScan();
    virtual int SetTPUMode(tagTPUParameter* p);
    virtual int SetScanParameter(tagScanParameter* r);
    virtual int DoCalibration(UInt8 a, UInt8 b, UInt16 c);
    virtual int StartScan();
    virtual int ReadScan(UInt8* flag, UInt8* buffer, UInt32 bytes);
    virtual int StopScan();

    // Finding, initialising and describing the scanner.
    int FindScannerEx(char* path);
    int InitializeDriver();
    int InitializeScanner();
    int TerminateDriver();
    int TerminateScanner();
    int GetADFMode(tagADFParameter* p);
    int GetScannerAbilityEx(SCANNERABILITYEX* p);
    int GetTPUMode(tagTPUParameter* p);
    int GetDataStatus(tagsDataStatus* p);
    int GetScannerStatus(UInt8* status);
    int SetAGData(tagsAgData* p);
    int GetAGData(tagsAgData* p);
    void initAG(tagsAgData* p);

    // The scan request.
    int ResetScannerParameter(tagScanParameter* unused);
    int GetScanParameter(tagScanParameter* r);
    int checkParameter(tagScanParameter* r);

    // Calls that are accepted and have no effect in this device module.
    int GetShadingData(unsigned short* data, UInt8, UInt8, UInt16, UInt16, UInt8);
    int SetShadingData(unsigned short* data, UInt8, UInt8, UInt16, UInt16, UInt8);
    int SelfCheck();
    int SetFirstGamma(unsigned char* table, UInt8 kind, UInt32 length);
    int SetGammaTable(unsigned char* table, UInt8 kind, UInt32 length);
    int SetMaskingTable(unsigned char* table);

    // Gamma tables and buttons.
    int ResetGamma();
    int SetSecondGamma(unsigned char* table, UInt8 kind, UInt32 length);
    int InitialButton(tagsButtonInfo* p);
    int ReadPushButton(tagsReadButtonIndex* p);

    // Calibration and maintenance.
    int GetCalibrationStatus(UInt8* status);
    int TestScanner(UInt8 test, UInt8 a1, UInt8 a2, UInt8 a3);
    // Apply the 16-bit tables in place: count pixels of red, green and blue samples, or count
    // one-channel samples (through the green table).
    int TransGamma16(UInt32 count, unsigned short* data);
    int TransGamma16Mono(UInt32 count, unsigned short* data);

    // The device handle, handed from one procedure object to the next.
    void SetHandle(char** handle);
    char** GetHandle();

    UInt32 PortType() const { return m_PortType; }
    void SetPortType(UInt32 type) { m_PortType = type; }

    // Shared by every procedure object: the calibration mark is known, its position (the origin
    // of every scan area), and the lamp has been warmed up.
    static UInt32 b_IsFindScanner;
    static UInt16 m_ViewLeft;
    static UInt16 m_ViewTop;
    static UInt32 m_bIsWarmup;

    static constexpr UInt32 kMaxWidth = 27216;
    static constexpr UInt32 kMaxLength = 37440;
    static constexpr UInt32 kMaxFilmLength = 33504;
    static constexpr UInt32 kMaxScanBytes = 0x55555555;
    static constexpr UInt32 kWarmedUp = 1001;
    // The film adapter's calibration position, the holder's clear window, lies this many steps
    // past the mark; the film procedures count their scan tops from there.
    static constexpr UInt16 kFilmCalibrationSteps = 1260;
    // The mark position from the search's edge (X across, Y down, in pixels of its 400 dpi scan):
    // 8 X + 366 and 8 Y + 1452, in 1/3200 inch; X and Y lie within the scan's 175 pixels (a
    // column without a rise keeps the last position found, so Y too).
    static constexpr UInt16 kMarkLeftBase = 366;
    static constexpr UInt16 kMarkTopBase = 1452;
    static constexpr UInt16 kMarkUnitsPerPixel = 8;
    static constexpr UInt16 kMarkLeftHighest = kMarkLeftBase + 174 * kMarkUnitsPerPixel;
    static constexpr UInt16 kMarkTopHighest = kMarkTopBase + 174 * kMarkUnitsPerPixel;
    // The lamp's whole PWM period: the lamp on all the time.
    static constexpr UInt16 kFullLuminance = 400;
    static constexpr int kGammaBytes = 3 * 65536;
    static constexpr int kGamma16Bytes = 3 * 65536 * 2;

    // Front-end gain law: gain = 208 / (283 - code).
    static int GetGainCode(double gain, UInt8& code);
    static int GetGainLevel(int code, double& gain);
    // Statistics of count interleaved red, green, blue pixels.
    template <class T>
    static void GetMinMax(T* rgb, SInt32 count, T* minR, T* minG, T* minB, T* maxR, T* maxG, T* maxB, T* meanR,
                          T* meanG, T* meanB);
    // Dark-level smoothing: a value near the forward running mean of 100 becomes the mean, then
    // every value is shifted (saturating at 0 and 65535).
    static int SmoothOneLine(UInt16* values, int count, int bias, int tolerance, int shift);
    static int SmoothBlack(UInt16* red, UInt16* green, UInt16* blue, int count, int* bias, int* tolerance,
                           int* shift, int split);
    static int GetBKSmooth(int* bias, int* tolerance, int* shift, int* enable, UInt8 mode, int);
    template <class T>
    static T Max(T a, T b, T c)
    {
        return a > b ? (a > c ? a : c) : (b > c ? b : c);
    }

    static constexpr int LUMP_PIXELS_800 = 4;
    static constexpr int LUMP_PIXELS_1600 = 2;
    static constexpr int LUMP_PIXELS_3200 = 1;

protected:
    // An area, three channels of 8 bits, no exposure and no dummy lines yet.
    static void SetArea(sUniScanParam& p, UInt16 left, UInt16 width, UInt16 top, UInt32 lines, UInt16 xResolution,
                        UInt16 yResolution);
    // Motor tables, carriage moves and scan steps of the scan road.
    int InitializeMotorTable();
    int SetFastMotorTable();
    UInt8 CalculateDummyLine(sUniScanParam& p, int kind);
    double calculateFinalPPS(sUniScanParam* p);
    int writeScanCurve(const SInt32* control);
    int StartGoHome();
    int GoPos(int steps);
    int WaitUntilAtHome();
    // Warm-up, calibration mark, carriage lock and lamp.
    int WarmUp();
    int WarmUp_0();
    int WarmUp_1();
    int WarmUp_6();
    // A calibration run whose front-end calibration found no light ends here: 0, status 178
    // (155 when the chip failed), and the lamp is warmed up and tested again before the next scan.
    int NoLightCalibration();
    // The lamp test: one line of the white strip with the carriage standing, the mean of each
    // channel's brightest pixels.
    void LampTestLine(UInt8 (&average)[3]);
    // After a scan on the flatbed or film lamp: false when the lamp test reads dark, so a scan
    // whose lamp went out on the way is not taken for a dark page or a dense frame (the film
    // unit's carriage goes to its clear window for the test, and home again).
    bool LampLitAfterScan();
    // The line, as handed out (after the scan's gamma), is what no light gives.
    bool LastLineIsDark(const UInt8* line, UInt32 bytes) const;
    int MarkDetect();
    int CheckCarriageLock();
    int AutoLampOffTimeSetting(UInt8 mode, UInt8 value);
    int TestLampPowerSwitch(UInt8 selector);
    // Front-end calibration of one resolution class.
    int ChannelCalibration(UInt16 resolution);
    int AFEGainCalibration(int resolution, UInt8* codes);
    int AFEOffsetCalibration(int resolution, short* offsets, int useScanExposure);
    // Shading of one resolution class.
    int WhiteShadingCalibration(UInt16 resolution);
    int DarkShadingCalibration(UInt16 resolution, int useScanExposure);
    // The calibration file the kept records ask for; null when the request loads none.
    const char* RequestedCalibrationFile() const;
    // Writes the calibration record (front end, white and dark planes) to a file; reads it
    // back, into the procedure when load is set. A file of another length is not read.
    bool WriteCalibrationFile(const char* name);
    bool ReadCalibrationFile(const char* name, bool load);
    // Reads the mark file into the mark position; false when there is none to read.
    bool ReadMarkFile();
    // The chip's verdict on the operations since it linked: 0 stores 155.
    int CheckChipResult();
    // One step of SetTPUMode: the watchdog, the mark position, the motor, the lamp's warm-up.
    int LightSourceStep(tagTPUParameter* p);

    CChip* m_pChip;
    sUniScanParam m_ScanParam{};
    tagScanParameter m_ScanRequest{};
    SInt16 m_AfeOffset[3] = {128, 128, 128};
    UInt8 m_GainCode[3] = {0x4E, 0x4E, 0x4E};
    UInt8 m_Status = kDeviceOK;
    UInt32 m_WarmupState = 0;
    UInt32 m_PortType = 1;
    UInt32 m_WhiteTarget[3] = {264, 260, 252};
    UInt32 m_GainTarget = 210;
    UInt16 m_LampPWM = 220;
    UInt32 m_Quiet = 0;
    UInt8 m_LampSelector = 0;
    tagTPUParameter m_LightSource{};
    tagsAgData m_AgSet{};
    tagsAgData m_AgUsed{};
    UInt8* m_GammaTable = nullptr;
    UInt16* m_Gamma16Table = nullptr;
    UInt32 m_CalibrationState = 0;
    UInt32 m_FirstRead = 1;
    UInt32 m_FilmFlag = 0;
    UInt8 m_PrevWarmupAverage[3] = {0, 0, 0};
    UInt32 m_LinesRead = 0;
    // The last line ReadScan handed out was dark all across: the scan may have lost its lamp.
    bool m_EndedDark = false;
    UInt32 m_Scanning = 0;
    UInt32 m_Continued = 0;
    UInt32 m_ShadingBegin = 0;
    UInt32 m_ShadingEnd = 28600;
    UInt32 m_WarmupCount = 0;
    double m_WarmupLevel = 0.02;
    CShadingData m_WhiteShading;
    CShadingData m_DarkShading;
    UInt32 m_BKSmoothEnable = 0;
    int m_BKBias[3] = {0, 0, 0};
    int m_BKTolerance[3] = {0, 0, 0};
    int m_BKShift[3] = {0, 0, 0};

private:
    // SetTPUMode's calls while the mark position is not known yet.
    static int s_MarkWaitCount;
};
