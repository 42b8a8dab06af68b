// The cooperative thread that reads a preview from the device into the preview image, band by
// band, while the interface keeps running. The scanner object makes it suspended; Preview()
// resumes it for one pass, after which it suspends itself.
//
// Until the preview pass is built, a pass records unimpErr as the scanner's scan error, tells
// the windows that the run ended (message 10000 with 0, 0) and suspends itself.
#pragma once

#include "framework/engine/CThread.h"

class CScanner;

class CPreviewThread : public CThread {
public:
    CPreviewThread(CScanner* scanner, SInt32 stackSize);
    ~CPreviewThread() override = default;

protected:
    void* Run() override;

private:
    CScanner* m_scanner;
};
