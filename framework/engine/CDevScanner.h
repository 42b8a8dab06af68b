// The device-generic scanner: the layer of the scanner object that talks to the device module
// through the call wrappers. It finds and initialises the scanner, runs the short query cycles
// (interface kind, module version, film-unit presence), builds the device records from the scan
// settings (light source, colour masking, scan request), reads the scan band by band through
// the band filter, and calibrates and switches the light source.
//
// Each device step stores the status byte as the last device status and takes 0 and 162 for
// success (DeviceStatusRule.h); each operation catches as it says.
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "framework/engine/CScanner.h"
#include "platform/powerplant/LString.h"

#include <atomic>
#include <functional>
#include <pthread.h>

class CFilter;

// The record handed to the calibration's POSIX thread. The waiting side owns it, with the
// mutex, until it has joined the thread.
struct SExeCalibParam {
    CScanner* scanner = nullptr;  // its scan error carries the result
    pthread_mutex_t* mutex = nullptr;  // held by the thread for the device's calibration call
    UInt16 light = 0;  // 0 flatbed, 1 film unit, 2 film unit with the infrared channel
    UInt16 kind = 0;   // the device's calibration kind, 2 or 3
    UInt16 value = 0;
    // How far the thread got: it counts as starting until it holds the mutex (or gave up).
    std::atomic<UInt8> phase{0};
    // The thread's result, which the waiting side makes the scan error once it has joined it.
    SInt16 result = 0;
};

// Steps a preparation (the model's, or the basic scan) reports to the scan callback.
enum : short {
    kPrepareLightRead = 0,
    kPrepareLightSet = 1,
    kPrepareGradation = 2,
    kPrepareMasking = 3,
    kPrepareGamma = 5,
    kPrepareRequest = 6,
    kPrepareCalibrationStatus = 7,
    kPrepareCalibrated = 8,
    kPrepareDataStatus = 9,
    kPrepareStarted = 10,
};

enum : UInt8 {
    kCalibrationStarting = 0,
    kCalibrationHoldsDevice = 1,  // the mutex is held, or the thread will not take it
    kCalibrationEnded = 2,
};

class CDevScanner : public CScanner {
public:
    CDevScanner();
    // Ends the device session Initialize began unless CloseDriver did, releases the device
    // module's binding and deletes the band filter.
    ~CDevScanner() override;

    // Selects the model, then finds the scanner in a query cycle of its own: 1 when found.
    UInt8 Find(unsigned char secondModel) override;
    // Binds, finds, initialises driver and scanner, reads the abilities and the light source,
    // makes the threads. 0, or the error shown and returned.
    SInt16 Initialize() override;
    SInt16 ContinueScan(SInt32 lines, unsigned char* buffer) override;
    // Stops a scan in progress (and keeps a film preview's gradation measurement), closes the
    // band filter, then the base.
    void FinishScan() override;
    void GetBasicResolution(short& x, short& y) override;
    void GetPreScanDPI(UInt32& dpi, signed char kind, unsigned char fast) override;
    // A large band is 64 KiB of lines.
    UInt32 GetBandPixel(bool large) override;
    SInt16 DoTestScanner() override;
    SInt16 SetLampOffCount(SInt32 count) override;
    SInt16 DoCalibration() override;
    Boolean CloseDriver() override;
    // The geometry the device will really deliver.
    void GetScanInfo(SScanInfo* info) override;
    void GetUploadAGData(void* data) override;
    void GetDownloadAGData(void* data) override;
    void SetDownloadAGData(void* data) override;
    SInt16 ChangeTheLamp(bool film, UInt32 filmType, unsigned char checkOnly) override;
    void GetBookScanArea(UInt32* resolution, TRect<UInt32>* area) override;
    void GetFilmScanArea(UInt32* resolution, TRect<UInt32>* area) override;
    void SetFilmScanArea(TRect<UInt32>& area) override { m_filmArea = area; }
    SInt16 GetInterfaceMode(EInterfaceMode& mode) override;
    SInt16 DoForcedCalibration() override;
    UInt64 GetStartTrest() override { return m_startTick; }
    void GetActualResolution(const SScanParam& request, UInt32& x, UInt32& y, bool preScan) override;
    // The base, then the band filter of a final scan.
    SInt16 ResetImageInfo(UInt32 bytesPerLine, UInt32 height) override;
    void ResetStartTrest() override { m_startTick = 0; }
    void MakeTPUParam(tagTPUParameter& param) override;
    void MakeMaskParam(unsigned short* table) override;
    void MakeScanParam(SCANPARAMETER& param) override;
    void GetDoCalibPram(ECalibMode mode, unsigned short* light, unsigned short* kind, unsigned short* value,
                        SInt32 given) override;
    // Prepares the device for the current scan settings step by step, reporting each step to the
    // scan callback, and starts the scan; corrected asks for the parameter database's masking
    // and a calibration in any case. Answers the scan error; a failure has finished the scan.
    SInt16 BasicScan(unsigned char corrected) override;
    // The flatbed check (FlatbedCheck.h) on a strip scanned under an abort dialog: 2 when a film
    // holder lies on the glass, 1 when not, 0 when no decision was made (an error is shown).
    SInt16 AutoDetectImage() override;
    // The area (pixels at the resolution) scanned by a basic scan in one band into the buffer,
    // 8-bit grey for a grey mode, else 24-bit RGB; the buffer holds the area's lines at its
    // width. 0 or the error; the scan is finished either way.
    SInt16 GetBasicImage(unsigned char* buffer, const TRect<UInt32>& area, SInt32 resolution, unsigned char corrected,
                         EColorMode mode) override;
    // The flatbed check's scan callback: with a dialog and an abort byte, and a step other than
    // -1, the abort byte says whether the dialog's user asked to stop.
    static void AutoDetectAbortCheck(short step, void* dialog, unsigned char* abort);
    void GetDriverInfo(unsigned char* first, unsigned char* second) override;
    // lines x bytes per line bytes from the device; 0, 162 and 164 are success, any other
    // status is shown and returned. The device line counter grows by lines either way.
    virtual SInt16 ReadScan(SInt32 lines, unsigned char* buffer);

    // Binds, finds and terminates, then unbinds: true when the scanner answered at path.
    static UInt8 ExecuteFindScanner(const unsigned char* name, const char* path);
    // The module's firmware version with two decimals, from a cycle of its own (or the
    // scanner's binding when one exists). 0 or the error code.
    SInt16 GetLLDVerName(LStr255* text);
    // Whether the film adapter unit is connected; false on any failure.
    bool FAUConnectedMode();

    SInt16 DoFilterOpen();
    // Runs the band's read lines through the filter, compacting what comes out to the top of the
    // band, and reads ahead from the device until wanted lines are filled.
    SInt16 DoFilterApply(SInt32 read, unsigned char* buffer, SInt32 wanted);
    void DoFilterClose();
    CFilter* GetBandFilter() const { return m_bandFilter; }

    // Reduces each table in place from 65536 to 16384 entries when bytes is 32768; any other
    // size leaves them as they are.
    void MakeDownloadToneCurve(unsigned short* r, unsigned short* g, unsigned short* b, UInt32 bytes);

    // Calibration as a step of a scan flow: runs ExecuteCalibration on a POSIX thread of its own
    // while this thread pumps events, joins it, and answers the scan error.
    SInt16 DoCalibrationForScanFlow(SExeCalibParam& param);
    // The calibration thread's entry; param is an SExeCalibParam.
    static void* ExecuteCalibration(void* param);

    // The lamp wait: while the light-source switch answers 164 (and, with busyToo, 150), waits
    // 30 ticks and switches again, until firstTick + 36000 or until aborted() (then -128).
    // Answers the last status.
    static SInt16 WaitForLamp(tagTPUParameter& light, SInt16 status, UInt32 firstTick, bool busyToo,
                              bool (*aborted)(void*) = nullptr, void* abortData = nullptr);

    UInt32 GetDeviceLineCount() const { return m_deviceLines; }

protected:
    // Calls the scan callback, when one is set, with the step just done; a set abort byte is a
    // cancel (thrown as -128).
    void Report(short step);
    // The second gamma of each channel (channel 0 alone for black and white) through one 128 KiB
    // curve; a null table sends the linear curve.
    void SendSecondGamma(const UInt16* r, const UInt16* g, const UInt16* b);
    // The last steps of a preparation: the device's data status, the start, and the scan
    // information taken from the lines the device will deliver. Failures are thrown.
    void StartOnDataStatus();
    // The download gradation record a final film scan sends: the one set, or else the one the
    // device measured, or else the device's defaults; never one whose exposure gains are 0.
    tagsAgData DownloadAGDataToSend() const;
    // The binding and the first steps of a query cycle: bind, find, initialise driver and
    // scanner (status rule).
    static void OpenQueryCycle();
    static void CloseQueryCycle();
    // Runs query in the existing binding, or in a cycle of its own when nothing is bound
    // (firstModel: for the first model); answers 0 or the code of the LException that ended it.
    static SInt16 InQueryCycle(bool firstModel, const std::function<void()>& query);
    // The preview kind asked for: -1 chooses 1 for film thumbnails, else 0.
    signed char PreScanKind(signed char kind) const;

    char m_firmwareText[256] = {};
    char m_interfaceText[256] = {};
    UInt32 m_basicXRes = 0;
    UInt32 m_basicYRes = 0;
    UInt32 m_maxWidth = 0;
    UInt32 m_maxLength = 0;
    TRect<UInt32> m_filmArea;
    tagsAgData m_uploadAGData{};
    tagsAgData m_downloadAGData{};
    UInt64 m_startTick = 0;
    CFilter* m_bandFilter = nullptr;
    // Initialize opened a device session that CloseDriver has not ended.
    UInt8 m_sessionOpen = 0;

private:
    // The basic scan's masking table: the linear one, or the parameter database's when corrected.
    void SendBasicMasking(unsigned char corrected);
    // The basic scan's lamp wait reports each retry as step 1; true when the callback cancels.
    static bool LampRetryReported(void* scanner);
    // The prepared scan's lines, read in one band, fitted into lines of lineBytes each.
    SInt16 ReadFitted(unsigned char* buffer, UInt32 lineBytes, UInt32 lines);
};
