// The infrared dust and scratch removal around a film scan: an attachment on the final-scan
// thread. When the thread is about to start a film scan with dust removal on, the attachment
// scans the frame twice itself, once in visible light into "~VisFile-PID.tmp" (through the line
// steps the band chain would have made: grey, masking, gamma, colour matching) and once under
// the infrared lamp, a twentieth of an inch wider on each side, into "~IrFile-PID.tmp"; Quenby
// paints the defects the infrared shows out of the visible file, and the thread's band reads
// then come from that file, so that scaling, the final filters and the transfer run unchanged.
// The model scanner adds one, owned, to its scan thread.
//
// Both files live in the driver's private temporary folder, made owner-only and exclusively
// under this process's names (PerProcessFiles.h); the infrared file goes as soon as Quenby has
// run, the visible one at the end of the scan (message 10006), whatever the outcome.
#pragma once

#include "framework/engine/ScanRecords.h"
#include "framework/film/VoraGeometry.h"
#include "platform/files/MacFiles.h"
#include "platform/powerplant/LAttachment.h"

#include <memory>

class CForkStream;
class CScanner;
struct OpaqueCMWorldRef;
struct SImageParam;

class CVoraOneAttachment : public LAttachment {
public:
    explicit CVoraOneAttachment(CScanner* scanner);
    ~CVoraOneAttachment() override;

    // The attachment the library's progress reaches (the last one made).
    static CVoraOneAttachment* GetCurrentVoraObject() { return sCurVoraObj; }
    CScanner* GetScanner() const { return m_scanner; }

    // Both passes and the library; 0 or the failure the scan ends with.
    SInt16 HandleStartScan();
    // lines x bytesPerLine bytes of the corrected file into buffer; a short file is eofErr.
    SInt16 HandleReadScan(UInt32 lines, UInt32 bytesPerLine, unsigned char* buffer);

    // The library's progress: the scanner's percentage within the library's range; 1 (stop)
    // whenever a scan error is pending, a cancel or a device failure.
    UInt8 VoraProgressSelf(UInt8 percent);
    static UInt8 VoraProgressProc(UInt8 percent);

protected:
    void ExecuteSelf(MessageT message, void* ioParam) override;

private:
    // One pass into file. The visible pass may turn the description's pixel kind, depth and row
    // bytes to grey (its lines are converted); the infrared pass pads its lines as `pass` says.
    SInt16 Scan(const SVoraPass& pass, UInt8* pixelKind, UInt8* bitsPerPixel, UInt32* rowBytes, bool infrared,
                const FSSpec& file);
    // The visible pass's line steps, as the band chain makes them (the grey step for colour lines,
    // the gamma for 16-bit ones); failures are ignored.
    void SoftConvertGray(SImageParam* line);
    void SoftMasking(SImageParam* line);
    void SoftGamma(SImageParam* line);
    void SoftColorSync(SImageParam* line);
    // The library on the two files: 0, or the scan's failure.
    SInt16 RunLibrary(const FSSpec& infraredFile, const SScanInfo& visible);
    void CloseVisibleFile();
    // The scan description without the infrared pass's flag, so the next scan or preview uses
    // visible light.
    void ClearInfraredFlag();

    // Device passes and the library's progress give the other threads a turn this often.
    static constexpr UInt32 kYieldTicks = 30;

    CScanner* m_scanner;
    std::unique_ptr<CForkStream> m_stream;
    FSSpec m_visibleFile{};
    bool m_visibleMade = false;
    UInt32 m_progressBase = 0;
    UInt32 m_progressSpan = 0;
    UInt32 m_lastYield = 0;
    OpaqueCMWorldRef* m_colorWorld = nullptr;

    static CVoraOneAttachment* sCurVoraObj;
};
