// The cooperative thread that reads a preview from the device into the preview image, band by
// band, while the interface keeps running. The scanner object makes it suspended; Preview()
// resumes it for one pass, after which it suspends itself.
//
// A pass starts the preview with the client's thread stopped and alerts silenced (a failure is
// posted as message 1800 for the main thread to show), then reads the scan in bands, each with
// the client's thread stopped, stores each band in the preview image and tells every handler
// (message 10000 with the band's first line and the line after its last). It yields at least
// every 30 ticks between bands. Whatever happens, the pass records its status as the scan
// error, finishes the scan and sends 10000 with (0, 0).
#pragma once

#include "framework/engine/CThread.h"
#include "platform/core/MacTypes.h"

class CScanner;

class CPreviewThread : public CThread {
public:
    CPreviewThread(CScanner* scanner, SInt32 stackSize);
    ~CPreviewThread() override = default;

protected:
    void* Run() override;

private:
    // One preview; status holds how far it got when an exception ends it.
    void RunPass(SInt16& status);
    // Reads the bands into the buffer and the image until the scan ends, fails or is cancelled.
    void ReadBands(SInt16& status);
    // Sends 10000 with the band's lines to every handler.
    static void TellBand(UInt32 first, UInt32 last);
    // Inside a handler: when the owner is deleting this thread, releases the pool and rethrows
    // the Thread Manager's unwind, which must reach the base of the thread.
    void PassOnDisposal(void* pool);

    CScanner* m_scanner;
};
