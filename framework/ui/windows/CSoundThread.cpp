#include "framework/ui/windows/CSoundThread.h"

#include "framework/engine/CocoaWindows.h"
#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/DriverWindows.h"
#include "platform/powerplant/LException.h"
#include "platform/core/MacTime.h"
#include "platform/quicktime/Movies.h"
#include "platform/threads/MacThreads.h"

CRefCount CSoundThread::sReference;

CSoundThread::CSoundThread() : CThread(kDriverThreadOptions, 0) {}

CSoundThread::CSoundThread(const FSSpec& inFile, long inMaxTicks)
    : CThread(kDriverThreadOptions, 0), mSoundFile(inFile), mMaxTicks(SInt32(inMaxTicks))
{
}

CSoundThread::~CSoundThread() = default;

CThread* NewSoundThread(const FSSpec& file, SInt32 maxTicks)
{
    try {
        return new CSoundThread(file, maxTicks);
    } catch (const LException&) {
        return nullptr;
    }
}

void CSoundThread::SetPlayInfo(const FSSpec& inFile, long inMaxTicks)
{
    // Threads switch only in yields, so the flag needs no lock: the playing loop reads it at
    // its next turn and the cycle ends with the thread suspended.
    mStopRequest = 1;
    while (GetState() != kStoppedThreadState)
        CThread::Yield(nullptr);
    mStopRequest = 0;
    mSoundFile = inFile;
    mMaxTicks = SInt32(inMaxTicks);
}

void* CSoundThread::Run()
{
    for (;;) {
        void* pool = AutoreleasePool();
        {
            StCurResAndSetLVResFile driverResources;
            PlayOnce();
        }
        ReleasePool(pool);
        Suspend();
    }
}

namespace {

// The cycle's hold on the movie toolbox and its movie, let go also when the owner deletes the
// thread while it plays (its stack is unwound from the yield).
class StPlayingCycle {
public:
    explicit StPlayingCycle(CRefCount& reference) : mReference(reference)
    {
        if (mReference.Get() != 0 || EnterMovies() == noErr) {
            mReference.AddRef();
            mRaised = true;
        }
    }
    ~StPlayingCycle()
    {
        if (movie)
            DisposeMovie(movie);
        if (mRaised && mReference.Release() == 0)
            ExitMovies();
    }
    bool Entered() const { return mRaised; }
    StPlayingCycle(const StPlayingCycle&) = delete;
    StPlayingCycle& operator=(const StPlayingCycle&) = delete;

    Movie movie = nullptr;

private:
    CRefCount& mReference;
    bool mRaised = false;
};

} // namespace

// One cycle: a file that is missing or no sound, or a toolbox that cannot be entered, plays
// nothing and the cycle ends as after a sound.
void CSoundThread::PlayOnce()
{
    const UInt32 deadline = TickCount() + UInt32(mMaxTicks > 0 ? mMaxTicks : 0);
    StPlayingCycle cycle(sReference);
    if (!cycle.Entered())
        return;
    SInt16 fileRef = 0;
    if (OpenMovieFile(&mSoundFile, &fileRef, fsRdPerm) != noErr)
        return;
    SInt16 resID = 0;
    const OSErr err = NewMovieFromFile(&cycle.movie, fileRef, &resID, nullptr, newMovieActive, nullptr);
    CloseMovieFile(fileRef);
    if (err != noErr) {
        cycle.movie = nullptr;
        return;
    }
    StartMovie(cycle.movie);
    for (;;) {
        CThread::Yield(nullptr);
        if (IsMovieDone(cycle.movie))
            return;
        MoviesTask(cycle.movie, 0);
        if (mStopRequest || SInt32(TickCount() - deadline) >= 0)
            return;
    }
}
