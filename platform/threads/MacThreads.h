// Thread Manager: cooperative threads. Each thread runs on an OS thread of its own, but exactly
// one of the application thread and the cooperative threads runs at any time: the others wait for
// the baton. The baton passes only in a yield, in a call that stops or disposes of the running
// thread, or when a thread's entry returns. Code may therefore share data between these threads
// without locks, provided it is consistent at every switch point.
//
// The application thread is the OS thread that first calls into the manager. Calls made from any
// other OS thread (a preemptive task, a POSIX worker) answer threadProtocolErr.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"

using ThreadID = UInt32;
using ThreadState = UInt16;
using ThreadStyle = UInt32;
using ThreadOptions = UInt32;

enum : ThreadID { kNoThreadID = 0, kCurrentThreadID = 1, kApplicationThreadID = 2 };

enum : ThreadState { kReadyThreadState = 0, kStoppedThreadState = 1, kRunningThreadState = 2 };

// Only cooperative threads exist here; preemptive work belongs to Multiprocessing Services.
enum : ThreadStyle { kCooperativeThread = 1u << 0, kPreemptiveThread = 1u << 1 };

enum : ThreadOptions {
    kNoCreationOptions = 0,
    kNewSuspend = 1u << 0,        // the new thread starts stopped
    kUsePremadeThread = 1u << 1,  // there is no pool: a thread is always made
    kCreateIfNeeded = 1u << 2,
    kFPUNotNeeded = 1u << 3,
    kExactMatchThread = 1u << 4,
};

using ThreadEntryProcPtr = void* (*)(void* threadParam);
using ThreadEntryUPP = ThreadEntryProcPtr;
using ThreadEntryTPP = ThreadEntryUPP;

inline ThreadEntryUPP NewThreadEntryUPP(ThreadEntryProcPtr proc) { return proc; }
inline void DisposeThreadEntryUPP(ThreadEntryUPP) {}
inline void* InvokeThreadEntryUPP(void* threadParam, ThreadEntryUPP upp) { return upp(threadParam); }

// Makes a thread that runs threadEntry(threadParam) on its first turn. When the thread ends, its
// entry's result (or the one DisposeThread gives) is stored in *threadResult unless that is null;
// the location must stay valid until then. stackSize 0 asks for the default stack.
OSErr NewThread(ThreadStyle threadStyle, ThreadEntryTPP threadEntry, void* threadParam,
                Size stackSize, ThreadOptions options, void** threadResult, ThreadID* threadMade);

// Ends a thread. Disposing of the running thread does not return: the thread unwinds and the baton
// passes on. Another thread (parked at a switch point, or never run) is unwound before the call
// returns, without running the rest of its entry. recycleThread is accepted; there is no pool.
OSErr DisposeThread(ThreadID threadToDump, void* threadResult, Boolean recycleThread);

// Gives the baton to suggestedThread when it is ready, else to the next ready thread in creation
// order; returns at once when no other thread is ready.
OSErr YieldToThread(ThreadID suggestedThread);
OSErr YieldToAnyThread();

OSErr GetCurrentThread(ThreadID* currentThreadID);
OSErr GetThreadState(ThreadID threadToGet, ThreadState* threadState);

// Stopping or readying the running thread passes the baton (to suggestedThread when it is ready);
// a thread that stops itself continues after another thread makes it ready and it gets its turn.
// Making another thread ready or stopped never switches; making it running switches to it now.
OSErr SetThreadState(ThreadID threadToSet, ThreadState newState, ThreadID suggestedThread);
OSErr SetThreadStateEndCritical(ThreadID threadToSet, ThreadState newState,
                                ThreadID suggestedThread);

// Critical sections keep preemptive threads out; with cooperative threads only they nest and
// change nothing else.
OSErr ThreadBeginCritical();
OSErr ThreadEndCritical();
