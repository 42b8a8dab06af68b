// The end-of-scan sound: a cooperative thread, made suspended, that plays a sound file for at
// most a number of ticks each time it is resumed. The scanning window keeps one idle thread.
#pragma once

#include "framework/engine/CThread.h"
#include "platform/files/MacFiles.h"

class CSoundThread : public CThread {
public:
    // Made suspended (options 5) with the default stack.
    CSoundThread();
    ~CSoundThread() override;

    // Waits until the thread is stopped, then keeps the file and the longest playing time for
    // the next resume.
    void SetPlayInfo(const FSSpec& inFile, long inMaxTicks);

protected:
    void* Run() override;

    FSSpec mSoundFile{};
    SInt32 mMaxTicks = 0;
};
