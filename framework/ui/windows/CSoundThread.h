// The end-of-scan sound: a cooperative thread, made suspended, that plays a sound file once from
// its start, for at most a number of ticks, each time it is resumed, then suspends itself. The
// scanning windows keep one idle thread; the source controller makes one per sound it plays.
#pragma once

#include "framework/engine/CRefCount.h"
#include "framework/engine/CThread.h"
#include "platform/files/MacFiles.h"

class CSoundThread : public CThread {
public:
    // Made suspended (options 5) with the default stack: idle, no file, 0 ticks.
    CSoundThread();
    // A thread for one file.
    CSoundThread(const FSSpec& inFile, long inMaxTicks);
    ~CSoundThread() override;

    // Stops the sound playing now at its next turn and waits until the thread has suspended
    // itself, then keeps the file and the longest playing time for the next resume.
    void SetPlayInfo(const FSSpec& inFile, long inMaxTicks);

    // Playing cycles that use the movie toolbox now: it is entered when this rises from 0 and
    // left when it falls back to 0.
    static const CRefCount& GetReference() { return sReference; }

protected:
    void* Run() override;

private:
    void PlayOnce();

    FSSpec mSoundFile{};
    UInt8 mStopRequest = 0;
    SInt32 mMaxTicks = 0;

    static CRefCount sReference;
};
