// The Thread Manager calls, over the cooperative scheduler.
#include "platform/threads/ClientThread.h"
#include "platform/threads/CooperativeScheduler.h"
#include "platform/threads/MacThreads.h"

using threads::CooperativeScheduler;

namespace {

// Ended threads are joined when the process ends.
struct JoinThreadsAtExit {
    // The scheduler is allocated once and never deleted, so it can still be reached while static
    // objects are destroyed.
    ~JoinThreadsAtExit() { CooperativeScheduler::instance().shutdown(); }
} gJoinThreadsAtExit;

}  // namespace

OSErr NewThread(ThreadStyle threadStyle, ThreadEntryTPP threadEntry, void* threadParam,
                Size stackSize, ThreadOptions options, void** threadResult, ThreadID* threadMade)
{
    return CooperativeScheduler::instance().newThread(threadStyle, threadEntry, threadParam,
                                                      stackSize, options, threadResult,
                                                      threadMade);
}

// When a thread disposes of itself, the scheduler throws through this frame to unwind the stack.
// Making this function noexcept or catching here would break that.
OSErr DisposeThread(ThreadID threadToDump, void* threadResult, Boolean /*recycleThread*/)
{
    return CooperativeScheduler::instance().disposeThread(threadToDump, threadResult);
}

OSErr YieldToThread(ThreadID suggestedThread)
{
    return CooperativeScheduler::instance().yieldTo(suggestedThread);
}

OSErr YieldToAnyThread()
{
    // Without a suggestion the search starts after the caller's ID and wraps: with 2, 3 and 4
    // ready, a yield from 3 goes to 4.
    return CooperativeScheduler::instance().yieldTo(kNoThreadID);
}

OSErr GetCurrentThread(ThreadID* currentThreadID)
{
    // Like the other calls that enter the scheduler, this makes the caller the application thread
    // if there is none yet.
    return CooperativeScheduler::instance().currentThread(currentThreadID);
}

OSErr GetThreadState(ThreadID threadToGet, ThreadState* threadState)
{
    return CooperativeScheduler::instance().threadState(threadToGet, threadState);
}

OSErr SetThreadState(ThreadID threadToSet, ThreadState newState, ThreadID suggestedThread)
{
    return CooperativeScheduler::instance().setThreadState(threadToSet, newState,
                                                           suggestedThread, false);
}

OSErr SetThreadStateEndCritical(ThreadID threadToSet, ThreadState newState,
                                ThreadID suggestedThread)
{
    // The critical depth drops before any switch; at depth zero the call answers threadProtocolErr
    // and leaves the state alone.
    return CooperativeScheduler::instance().setThreadState(threadToSet, newState,
                                                           suggestedThread, true);
}

OSErr ThreadBeginCritical()
{
    return CooperativeScheduler::instance().beginCritical();
}

OSErr ThreadEndCritical()
{
    return CooperativeScheduler::instance().endCritical();
}

// Asking does not register the caller as the application thread, unlike the Thread Manager calls
// above.
bool threads::IsClientThread() { return CooperativeScheduler::instance().isClientThread(); }
