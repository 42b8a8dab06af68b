// The device module's operating-system layer: one worker task with its wake-up event, locked
// counters, waits, memory blocks, byte swapping and trace, under the Win32-style names the
// driver code calls. Built on Multiprocessing Services, the Memory Manager and TickCount.
//
// There is one task and one event in the module at a time; the handle arguments are taken for
// the callers' sake and every call acts on the module's own task and event.
#pragma once

#include <source_location>

#include "platform/core/MacTypes.h"
#include "platform/mp/MacMultiprocessing.h"

// Module life: run when the module is loaded and unloaded (a static object does both).
SInt32 CFM_Initialization();
void CFM_Termination();

// Counters, each operation inside its own critical region.
void incmac(SInt32* p);
void decmac(SInt32* p);  // leaves 0 alone
SInt32 exhangemac(SInt32* p, SInt32 v);     // *p = v; answers 1
SInt32 exhangeaddmac(SInt32* p, SInt32 v);  // *p += v; answers the value before

// The task.
using ThreadEntry = TaskProc;
// Creates the wake-up event, the termination queue and a task running entry(param); answers
// the task id, or 0 when Multiprocessing Services cannot make them (nothing is left behind).
MPTaskID CreateThread(void* attributes, UInt32 stackSize, ThreadEntry entry, void* param,
                      UInt32 flags, UInt32* id);
// Deletes the event, ends the task and deletes its queue. From the task itself it does not
// return (the task ends with code); from outside it asks the task to stop and waits until it
// has (the task obeys at its next Multiprocessing call). A second call does nothing.
void TerminateThread(MPTaskID handle, SInt32 code);
// Stopping by asking and joining: sets the stop request (ThreadStopRequested) and the event,
// then waits up to ms for the task to end. 0 when it ended (or there was none), and the task,
// event and queue are then gone; kMPTimeoutErr when it still runs (it stays asked to stop, and
// a later StopThread or TerminateThread finishes the job).
OSStatus StopThread(MPTaskID handle, UInt32 ms);
// True in the task once a stop was asked for it.
bool ThreadStopRequested();
Boolean SetThreadPriority(MPTaskID handle, SInt32 weight);

// The event.
void* MCreateEvent(void* attributes, Boolean manualReset, Boolean initialState, const char* name);
Boolean SetEvent(void* handle);
Boolean ResetEvent(void* handle);
// 0 when the event was set (the wait consumes it) or there is no event; kMPTimeoutErr when
// ms milliseconds passed first.
SInt32 WaitForSingleObject(void* handle, UInt32 ms);

// Waits and memory. A wait is traced with the function that makes it.
void delay_mini_second(int ms, const std::source_location& where = std::source_location::current());
// A zeroed, locked block of size bytes (the locked master pointer of a handle), or NULL.
char* kNewPtr(SInt32 size);
void kDisposePtr(char* p);
// bytes / 2 words from device order (least significant byte first) to host order, in place.
void SwapWordBufferBigToHost(UInt16* words, UInt32 bytes);
void TRACE(const char* format, ...) __attribute__((format(printf, 1, 2)));
