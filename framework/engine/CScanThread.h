// The cooperative thread of one final scan: it starts the device, reads the scan, processes it
// band by band and hands the finished lines to the scanner's image buffer, offering a numbered
// hook message to its attachments at each step (the multi-scan mode and the infrared dust
// removal take steps over through them). The scanner object makes it suspended; Scan() resumes
// it for one pass, after which it suspends itself.
//
// Until the final-scan pass is built, a pass offers only the end-of-pass message, records
// unimpErr as the scanner's scan error and suspends itself.
#pragma once

#include "framework/engine/CThread.h"
#include "platform/powerplant/LAttachable.h"

class CScanner;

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
    UInt8 cancel;  // set by an attachment to cancel the scan
    UInt8 pad[3];
    SInt16 error;  // set by an attachment that took 10001 over
    SInt16 pad2;
};

class CScanThread : public CThread, public LAttachable {
public:
    CScanThread(CScanner* scanner, SInt32 stackSize);
    ~CScanThread() override = default;

    // The film state the final-image processing of the next scan uses: the film light path and
    // the negative-film flag (0 when not film).
    void SetFilmModeParam(bool film, UInt32 negative)
    {
        m_film = film ? 1 : 0;
        m_filmNegative = film ? negative : 0;
    }
    bool IsFilmMode() const { return m_film != 0; }
    UInt32 GetFilmNegative() const { return m_filmNegative; }

protected:
    void* Run() override;

private:
    CScanner* m_scanner;
    UInt8 m_film = 0;
    UInt32 m_filmNegative = 0;
};
