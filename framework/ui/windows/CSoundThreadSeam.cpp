// The sound thread until the end-of-scan sound is built: made and deleted as the real one is;
// a resumed thread plays nothing.
#include "framework/ui/windows/CSoundThread.h"

#include "platform/threads/MacThreads.h"

CSoundThread::CSoundThread() : CThread(kNewSuspend | kCreateIfNeeded, 0) {}

CSoundThread::~CSoundThread() = default;

void CSoundThread::SetPlayInfo(const FSSpec& inFile, long inMaxTicks)
{
    mSoundFile = inFile;
    mMaxTicks = SInt32(inMaxTicks);
}

void* CSoundThread::Run() { return nullptr; }
