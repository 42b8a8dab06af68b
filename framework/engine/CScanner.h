// The abstract scanner object: the scan request as the data source last described it, the
// geometry and data format that follow from it, the settings the final image processing reads,
// the preview buffer, the scan data buffer the memory transfer drains, the scan error and the
// two worker threads. Its operations that need the device have default bodies here; the device
// scanner (CDevScanner) and the model class (CLV102) override them.
//
// Class-wide: the second-model flag (which selects string list 16061 in place of 16060), and the
// fixed tables from which the actual scan resolution, the resolutions descreening and dust
// removal need, the default resolutions of the resolution lists and the crop limits are chosen,
// with the model's device-type resource. None of those touches the device.
#pragma once

#include "devicemodule/api/DeviceRecords.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/ScanRecords.h"
#include "framework/ui/toolkit/TRect.h"
#include "platform/core/MacTypes.h"

class CImage;
class CImageBuffer;
class CPreviewThread;
class CScanThread;
class CThread;
struct SMasking;

// Fields of the device-type resource ('LVtp' 128): 0 the model word, 1 to 8 one byte each
// (resources/Korvex/DeviceTables.r says what each means).
enum EDeviceType : SInt32 {
    kDeviceTypeModel = 0,
    kDeviceTypeCCDSensor = 1,
    kDeviceTypeFilmUnit = 2,
    kDeviceTypeFilmFrameTables = 3,
    kDeviceTypeHighBitsOption = 4,
    kDeviceTypeSilentMode = 5,
    kDeviceTypeFilmSection = 6,
    kDeviceTypeNoFilmDustRemoval = 7,
    kDeviceTypeFilmSizeMenu = 8,
};

// Key 0 to 22 of the default-resolution table.
using EDefaultResMode = SInt32;
// Key 0 to 3 of the crop-size table.
using ECropMode = SInt32;

// A resolution table row: flags (bit 1 flatbed, bit 2 film unit), the highest requested
// resolution it serves (-1 any), and the x and y it answers.
using SResolutionRow = SInt32[4];

// The scan callback of a preparation: called with the step just done and an abort byte that a
// set value turns into a cancel.
using ScanCallbackProc = void (*)(short step, void* userData, unsigned char* abort);

class CScanner {
public:
    CScanner();
    virtual ~CScanner();
    CScanner(const CScanner&) = delete;
    CScanner& operator=(const CScanner&) = delete;

    // Answers 1 when the scanner was found; the base finds none.
    virtual UInt8 Find(unsigned char secondModel);
    // Makes the preview and scan threads (suspended) unless they exist; 0, an LException's code,
    // or -108.
    virtual SInt16 Initialize();
    // Clear the scan error and the delivered lines, and resume the preview or the scan thread.
    virtual SInt16 Preview();
    virtual SInt16 Scan();
    // The preview buffer; lines receives the delivered-line count.
    virtual unsigned char* GetPreviewImage(short* lines);
    // The delivered-line count; image receives the preview image.
    virtual SInt32 GetPreviewImage(CImage** image);
    // Up to lines of the oldest lines in the image buffer into dst, taken out of it; lines
    // becomes the number copied (0 without a buffer).
    virtual void GetImageData(UInt32& lines, unsigned char* dst);
    virtual UInt8 GetNegaPosiMode() { return m_negative; }
    // Sets scan mode and the pre-scan flag, clears the line counters and the scan error.
    virtual SInt16 PrepareScan(bool preScan);
    virtual SInt16 ContinueScan(SInt32 lines, unsigned char* buffer);
    // Clears scan mode, multi-scan and the scan callback.
    virtual void FinishScan();
    virtual void GetBasicResolution(short& x, short& y);
    virtual void GetPreScanDPI(UInt32& dpi, signed char kind, unsigned char fast);
    virtual void SetScanError(SInt16 error) { m_scanError = error; }
    virtual SInt16 GetScanError() { return m_scanError; }
    virtual void ClearScanError() { m_scanError = 0; }
    // Lines of one band: 10 for a large band, else 1.
    virtual UInt32 GetBandPixel(bool large);
    virtual void SetStartPercentVal(UInt32 percent) { m_startPercent = percent; }
    virtual UInt32 GetStartPercentVal() { return m_startPercent; }
    virtual SInt16 DoTestScanner();
    virtual SInt16 SetLampOffCount(SInt32 count);
    virtual SInt16 DoCalibration();
    // The device name followed by seven blanks.
    virtual void GetDeviceName(unsigned char* dst);
    virtual Boolean CloseDriver();
    virtual UInt8 IsEnableFAU() { return m_filmUnitEnabled; }
    virtual void GetScanInfo(SScanInfo* info);
    virtual void SetScanInfo(SScanInfo* info);
    // PrepareScan, then a preview buffer of the whole preview in output format.
    virtual SInt16 StartPreview(bool preScan);
    // PrepareScan(false), then a new image buffer.
    virtual SInt16 StartScan();
    virtual void GetUploadAGData(void* data);
    virtual void GetDownloadAGData(void* data);
    virtual void SetDownloadAGData(void* data);
    virtual SInt16 ChangeTheLamp(bool film, UInt32 filmType, unsigned char checkOnly);
    virtual void GetBookScanArea(UInt32* resolution, TRect<UInt32>* area);
    virtual void GetFilmScanArea(UInt32* resolution, TRect<UInt32>* area);
    virtual void SetFilmScanArea(TRect<UInt32>& area) = 0;
    virtual SInt16 ExamineFilmRotate(CImage* image);
    virtual SInt16 AutoDetectImage();
    virtual SInt16 GetBasicImage(unsigned char* buffer, const TRect<UInt32>& area, SInt32 resolution,
                                 unsigned char flag, EColorMode mode);
    virtual SInt16 GetInterfaceMode(EInterfaceMode& mode);
    virtual SInt16 DoForcedCalibration();
    virtual UInt64 GetStartTrest();
    // The request's resolutions truncated (negative gives 0).
    virtual void GetActualResolution(const SScanParam& request, UInt32& x, UInt32& y, bool preScan);
    // Hand lines to the image buffer, waiting (yielding) while it is full; true when the scan
    // error says the scan is abandoned.
    virtual bool AppendImageData(unsigned char* line);
    virtual bool AppendImageData(unsigned char* lines, UInt32* count);
    // The device's real line length and line count: stores both and recomputes the width.
    // paramErr, with nothing changed, for a depth that gives no whole byte a sample.
    virtual SInt16 ResetImageInfo(UInt32 bytesPerLine, UInt32 height);
    virtual void ResetStartTrest() = 0;
    virtual void MakeTPUParam(tagTPUParameter& param) = 0;
    virtual void MakeMaskParam(unsigned short* table) = 0;
    virtual void MakeScanParam(SCANPARAMETER& param) = 0;
    virtual void GetDoCalibPram(ECalibMode mode, unsigned short* light, unsigned short* kind,
                                unsigned short* value, SInt32 given) = 0;
    virtual SInt16 BasicScan(unsigned char flag) = 0;
    // The two texts the device scanner took from the ability record (firmware version and port
    // type), as C strings of at most 255 characters; empty here.
    virtual void GetDriverInfo(unsigned char* first, unsigned char* second);

    // Until every thread (preview: true) has stopped, yields to it.
    void WaitThreadClosed(bool preview);
    CScanThread* GetScanThread() const { return m_scanThread; }
    CPreviewThread* GetPreviewThread() const { return m_previewThread; }

    // Takes an SScanParam and derives the scan geometry; xRes and yRes 0 ask GetActualResolution.
    // paramErr, with nothing changed, when no scan flow is current.
    SInt16 SetScanParam(void* request, bool preScan, UInt32 xRes, UInt32 yRes);
    // One step of a multi-scan; paramErr, with nothing changed, for a depth that gives no whole
    // byte a sample.
    SInt16 SetMultiScanParam(UInt32 xRes, UInt32 yRes, UInt32 width, UInt32 height, UInt32 requestedRes);
    // Bytes per line of the request's area in the output format.
    UInt32 GetImageWidthBytes() const;
    SInt16 StartMultiScan();

    bool IsScanMode() const { return m_scanMode != 0; }
    bool IsPreScan() const { return m_preScan != 0; }
    bool IsMultiScan() const { return m_multiScan != 0; }
    bool IsFAUMode() const { return m_scanInfo.filmUnit != 0; }
    SInt16 GetVoraSetting() const { return m_voraSetting; }
    SInt16 GetColorSetting() const { return m_colorSetting; }
    // The rest of the request the final image processing reads.
    SInt16 GetDescreen() const { return m_descreen; }
    SInt16 GetUnsharpMask() const { return m_unsharpMask; }
    SInt16 GetMirror() const { return m_mirror; }
    SInt16 GetThresholdSetting() const { return m_thresholdSetting; }
    UInt32 GetRequestedXResolution() const { return m_requestedXRes; }
    UInt32 GetRequestedYResolution() const { return m_requestedYRes; }
    const TRect<double>& GetRequestedArea() const { return m_area; }
    UInt8 GetOutputPixelType() const { return m_outputPixelType; }
    UInt8 GetOutputBitDepth() const { return m_outputBitDepth; }
    // Always true: the scanner-button monitor must be asked to let go of the device.
    bool IsNecessityBMInit() const { return true; }

    CImageBuffer* GetImageBuffer() const { return m_imageBuffer; }
    void SetPreviewImage(CImage* image);
    void SetThumbnailMode(unsigned char mode) { m_thumbnailMode = mode; }
    void SetScanCallbackProc(ScanCallbackProc proc, void* userData);

    // Settings kept for the final image processing; the tables are not owned.
    void SetDownload1stGamma(UInt16* r, UInt16* g, UInt16* b);
    void SetDownload2ndGamma(UInt16* r, UInt16* g, UInt16* b);
    void SetUserGamma(UInt16* r, UInt16* g, UInt16* b);
    void GetUserGamma(UInt16** r, UInt16** g, UInt16** b) const;
    void SetSTADGamma(UInt16* r, UInt16* g, UInt16* b);
    void GetSTADGamma(UInt16** r, UInt16** g, UInt16** b) const;
    void SetSoftMasking(SMasking* masking) { m_softMasking = masking; }
    SMasking* GetSoftMasking() const { return m_softMasking; }
    void SetDownloadMasking(UInt16* table) { m_downloadMasking = table; }
    void SetMonitorGamma(double gamma) { m_monitorGamma = gamma; }
    double GetMonitorGamma() const { return m_monitorGamma; }
    void SetDeroD(void* data) { m_deroD = data; }
    void* GetDeroD() const { return m_deroD; }
    void SetVuvuR(EVuvuR level) { m_vuvuR = level; }
    EVuvuR GetVuvuR() const { return m_vuvuR; }
    void SetMirel(EBackLight level) { m_mirel = level; }
    EBackLight GetMirel() const { return m_mirel; }

    // Type 0 copies into the input profile, 1 into the output profile with the flag; other
    // types do nothing.
    void SetCMProf(EProfileType type, const SCMMProfInfo* info, unsigned char flag);
    // Type 1 answers null when both the stored flag and flag are set.
    const SCMMProfInfo* GetCMProf(EProfileType type, unsigned char flag) const;

    static bool Is2ndScanner() { return sIs2ndScannerSelected != 0; }
    static void Set2ndDeviceMode(bool second) { sIs2ndScannerSelected = second ? 1 : 0; }

    // The first row for the light path (film: bit 2, else bit 1) whose limit is -1 or at least
    // the resolution; 0 and 0 when none.
    static void GetScanResolution(const SResolutionRow table[], SInt32 rows, unsigned char film,
                                  SInt32 resolution, SInt32& x, SInt32& y);
    static void GetInputDescreenResolution(unsigned char film, SInt32 resolution, SInt32& x, SInt32& y);
    static void GetOutputDescreenResolution(unsigned char film, SInt32 resolution, SInt32& x, SInt32& y);
    // The resolution the device scans at for a requested one: the scan table's, raised to what
    // descreening and dust removal need and capped by their maxima (the scan table alone when
    // scanTableOnly). The film flag is the scanner's film-unit flag.
    static void GetRealScanRes(unsigned char film, bool scanTableOnly, UInt32 resolution, bool descreen,
                               bool vora, UInt32& x, UInt32& y);

    // The index-th default resolution of a mode; -1 for no row or an index outside its count.
    static SInt32 GetDPI(EDefaultResMode mode, SInt32 index);
    // The mode's resolutions and their count; null and 0 for no row.
    static const SInt32* GetDPIList(EDefaultResMode mode, SInt32& count);
    // The crop-size row (mode, resolution, width, height); all zero for no row.
    struct SCropSize {
        SInt32 mode, resolution, width, height;
    };
    static SCropSize GetCropSize(ECropMode mode);
    // A field of the device-type resource from the current resource chain; 0 when it is
    // missing or the kind is unknown.
    static SInt32 GetDeviceType(EDeviceType kind);

    static const SResolutionRow sScanResolutions[];
    static const SInt32 sNumOfScanResolutions;
    static const SResolutionRow sDescreenResolutions[];
    static const SInt32 sNumOfDescreenResolutions;
    static const SResolutionRow sDescreenOutputResolutions[];
    static const SInt32 sNumOfDescreenOutputResolutions;
    static const SResolutionRow sVoraResolutions[];
    static const SInt32 sNumOfVoraResolutions;
    // The infrared channel's resolution for the film modes.
    static const SResolutionRow sVoraIrResolutions[];
    static const SInt32 sNumOfVoraIrResolutions;
    // What the resolution choice reads: the tables above and their counts, copied when the
    // framework is loaded.
    static const SResolutionRow* sTargetScanResolutions;
    static SInt32 sNumOfTargetScanResolutions;
    static const SResolutionRow* sTargetDescreenResolutions;
    static SInt32 sNumOfTargetDescreenResolutions;
    static const SResolutionRow* sTargetVoraResolutions;
    static SInt32 sNumOfTargetVoraResolutions;

    // Rows of mode, count and up to ten resolutions.
    struct SDefaultDPI {
        SInt32 mode;
        SInt32 count;
        SInt32 dpi[10];
    };
    static const SDefaultDPI sDefaultDPI[];
    static const SInt32 sDefaultDPICount;
    static const SCropSize sCropSizeTable[];
    static const SInt32 sCropSizeTableCount;

protected:
    // A new image buffer for the request's area in the output format (2 MiB at most); paramErr
    // for an area without a line, or a memory error.
    SInt16 CreateImageBuffer();
    // Yields while the image buffer is full; true when the scan has been given up (the scan
    // error is set).
    bool WaitForRoomInImageBuffer();
    // Clears the scan error and the delivered lines and resumes the thread for one job.
    SInt16 ResumeForJob(CThread* thread);

    SInt16 m_scanError = 0;
    UInt8 m_scanMode = 0;
    UInt8 m_preScan = 0;
    UInt8 m_multiScan = 0;
    UInt32 m_startPercent = 0;
    SScanInfo m_scanInfo;
    UInt32 m_requestedXRes = 0;
    UInt32 m_requestedYRes = 0;
    TRect<double> m_area;
    SInt16 m_orientation = 0;
    UInt8 m_outputPixelType = 0;
    UInt8 m_outputBitDepth = 0;
    unsigned char* m_previewBuffer = nullptr;
    UInt32 m_deviceLines = 0;  // lines asked of the device in this scan
    UInt32 m_deliveredLines = 0;  // lines written into the preview image
    CPreviewThread* m_previewThread = nullptr;
    CScanThread* m_scanThread = nullptr;
    CImageBuffer* m_imageBuffer = nullptr;
    CImage* m_previewImage = nullptr;
    SInt16 m_descreen = 0;
    SInt16 m_unsharpMask = 0;
    SInt16 m_voraSetting = 0;
    SInt16 m_mirror = 0;
    SInt16 m_colorSetting = 0;
    SInt16 m_thresholdSetting = 0;
    void* m_deroD = nullptr;
    EVuvuR m_vuvuR{};
    EBackLight m_mirel{};
    UInt8 m_colorDocument = 0;
    UInt8 m_negative = 0;
    UInt8 m_calibrateEveryScan = 0;
    UInt8 m_reserved = 0;
    UInt8 m_silentMode = 0;
    double m_monitorGamma = 0;
    UInt16* m_download1stGamma[3] = {};
    UInt16* m_download2ndGamma[3] = {};
    UInt16* m_userGamma[3] = {};
    UInt16* m_stadGamma[3] = {};
    SMasking* m_softMasking = nullptr;
    UInt16* m_downloadMasking = nullptr;
    UInt8 m_filmUnitEnabled = 0;
    UInt8 m_thumbnailMode = 0;
    ScanCallbackProc m_scanCallback = nullptr;
    void* m_scanCallbackData = nullptr;
    char m_deviceName[256] = {};
    alignas(8) UInt8 m_profile[2][kCMMProfInfoSize] = {};
    UInt8 m_profileFlag = 1;

private:
    // The preview thread reads into the preview buffer and counts the lines it delivers.
    friend class CPreviewThread;

    static UInt8 sIs2ndScannerSelected;
};
