// The cooperative thread of one final scan: it starts the device, reads the whole scan into a
// temporary file, reads it back band by band, resamples and processes every band and hands the
// finished lines to the scanner's image buffer, from which the memory transfer copies them to
// the client. At each step it offers a numbered hook message to its attachments (the multi-scan
// mode and the infrared dust removal take steps over through them). The scanner object makes it
// suspended; Scan() resumes it for one pass, after which it suspends itself.
//
// Its temporary files ("~LVTemp.tmp", "~LVMirelSrc.tmp", "~LVMirelDst.tmp") live in the driver's
// private temporary folder, are made owner-only and exclusively, and are removed at the end of
// every pass, whatever its outcome, and at the start of the next one. "~LVTemp.tmp" loses its
// name as soon as it is made (only its stream reads it back), so nothing ending the process
// leaves it; the others are removed at the process's exit too (PrivateTempFiles.h).
#pragma once

#include "framework/engine/CThread.h"
#include "framework/image/ImageParam.h"
#include "libs/backlight/Mirel.h"
#include "platform/powerplant/LAttachable.h"

#include <memory>

class CForkStream;
class CScanner;
class FImage;
struct kZoomInfo;
struct OpaqueCMWorldRef;
struct SScanFlow;

// The hook messages of a pass.
enum : SInt32 {
    kScanHookStart = 10001,      // before the device is started
    kScanHookReadImage = 10002,  // before the whole scan is read into the temporary file
    kScanHookReadBand = 10003,   // each band of that read
    kScanHookGetBand = 10004,    // each band request of the processing
    kScanHookProcessBand = 10005,
    kScanHookEnd = 10006,  // end of every pass
};

// The record offered with the hook messages; zeroed before each use.
struct SScanHookParam {
    UInt32 lines;  // a band's line count; for 10005 its first byte holds the processing flags
    UInt32 rowBytes;
    unsigned char* buffer;  // the band buffer
    UInt32 unused;
    UInt8 cancel;  // set by an attachment to stop the scan
    UInt8 pad[3];
    SInt16 error;  // with cancel: the attachment's failure (0 is a cancel); for 10001 taken over, its result
    SInt16 pad2;
};

// One stage of the final image.
struct SImageInfo {
    UInt32 bitsPerPixel = 0;  // 1, 8, 16, 24 or 48
    UInt32 xResolution = 0;
    UInt32 yResolution = 0;
    UInt32 width = 0;
    UInt32 height = 0;
    UInt32 rowBytes = 0;
    UInt32 bytesPerPixel = 0;  // 0 for one bit per pixel
};

class CScanThread : public CThread, public LAttachable {
public:
    CScanThread(CScanner* scanner, SInt32 stackSize);
    ~CScanThread() override;

    // The film state of the next scan: the film light path and its film type (0 when not film).
    void SetFilmModeParam(bool film, UInt32 filmType)
    {
        m_film = film ? 1 : 0;
        m_filmType = film ? filmType : 0;
    }
    bool IsFilmMode() const { return m_film != 0; }
    UInt32 GetFilmNegative() const { return m_filmType; }
    void SetDocmenType(UInt16 type) { m_documentType = type; }
    UInt16 GetDocumentType() const { return m_documentType; }
    void SetUSMRmsFlag(bool flag) { m_unsharpFlag = flag ? 1 : 0; }

    // Bits, bytes per pixel and row bytes from the pixel type, the bit depth and the width.
    static void SetImageInfo(UInt32 pixelType, UInt32 bits, SImageInfo& info);
    static bool IsColorMode(UInt32 bits) { return bits == 24 || bits == 48; }
    static bool Is16bitMode(UInt32 bits) { return bits == 16 || bits == 48; }
    // Lines of a processing band for a scan line of rowBytes: at most 64, at least 24.
    static UInt32 CalcBandPixel(UInt32 rowBytes);
    // Removes the pass's temporary files from the private temporary folder (also those a crash
    // left); missing files are no error.
    static void DeleteLeftTempFiles();

    // The stages of the pass (for tests).
    const SImageInfo& GetScanImage() const { return m_scanImage; }
    const SImageInfo& GetScaledImage() const { return m_scaledImage; }
    const SImageInfo& GetFinalImage() const { return m_finalImage; }

protected:
    void* Run() override;

private:
    // Steps 2 to 8 of a pass; answers its status.
    SInt16 RunPass();
    void SetUpStages();
    SInt16 BandLoop(const SImageInfo& source, UInt32 mode, UInt32 startPercent, UInt32 share);
    SInt16 ReadImage(const SImageInfo& scan);
    SInt16 GetImageData(UInt32 lines, unsigned char* buffer, UInt32 rowBytes);
    SInt16 SetImage();
    void SendPercentVal(UInt32 percent);
    bool CheckAbort() const;
    void DeleteTempFiles();
    void FreeBufferMemory();
    // A stream on one of the pass's files, made new (owner-only, exclusive) with length 0.
    std::unique_ptr<CForkStream> NewTempStream(const unsigned char* name);

    // Final image production.
    SInt16 MakeScaleInfo();
    UInt32 GetDescreenScaleRatio() const;
    SInt16 MakeFinalImage(const SImageInfo& source, UInt32& bandLines, UInt32 position);
    SInt16 Scale(const SImageInfo& source, const SImageInfo& target, kZoomInfo* resampler);
    SInt16 DoFinalImageProcessing(UInt32 bandCount, UInt32 bandIndex, UInt32 mode);
    SInt16 ProcessBand(const SScanFlow& flow, UInt32 bandCount, UInt32 bandIndex, bool infrared);
    SInt16 BackLightBand(UInt32 bandCount, UInt32 bandIndex);
    SInt16 DeliverBand(const SScanFlow& flow, UInt32 bandCount, UInt32 bandIndex);
    SInt16 MultiDescreenAndScale(UInt32 bandCount, UInt32 bandIndex, UInt8 flags);
    SInt16 CreateMonitorGamma(const SScanFlow& flow);
    void SetUpLineFilters(bool delivery);
    static int32_t MirelCallback(void* userData, MIREL_PROGHINT* hint);

    CScanner* m_scanner;
    UInt8 m_fromFile = 0;
    SImageInfo m_scanImage;
    SImageInfo m_finalImage;
    SImageInfo m_scaledImage;
    UInt16 m_documentType = 0;
    kZoomInfo* m_zoom1 = nullptr;
    kZoomInfo* m_zoom2 = nullptr;
    OpaqueCMWorldRef* m_colorWorld = nullptr;
    FImage* m_bandImage = nullptr;
    UInt16* m_monitorCurve = nullptr;
    const SMasking* m_softMasking = nullptr;
    UInt8 m_film = 0;
    UInt32 m_filmType = 1;
    UInt8 m_unsharpFlag = 0;
    std::unique_ptr<CForkStream> m_stream;
    std::unique_ptr<CForkStream> m_mirelSource;
    std::unique_ptr<CForkStream> m_mirelDestination;
    UInt32 m_lastYield = 0;

    // The line filters are set up for the current scan (shared by all scans).
    static UInt8 sSetupLineAPI;
};
