// Multiprocessing Services: preemptive tasks over std::thread, with events, queues, semaphores
// and critical regions. Every id is checked: a deleted id, an id of another kind, or one that
// never came from here answers kMPInvalidIDErr.
//
// A task is never killed. MPTerminateTask on another task asks it to stop: the task obeys at its
// next Multiprocessing call (one that returns a status, or MPYield/MPExit), which does not return
// to its code; its stack unwinds instead. MPTerminateTask returns once that task has ended. Calls
// that release something (MPSetEvent, MPNotifyQueue, MPSignalSemaphore, MPExitCriticalRegion,
// the deletions) do their work before they obey, so a stop never leaves a region held.
#pragma once

#include "platform/core/MacErrors.h"
#include "platform/core/MacTypes.h"

struct OpaqueMPTaskID;
struct OpaqueMPQueueID;
struct OpaqueMPSemaphoreID;
struct OpaqueMPCriticalRegionID;
struct OpaqueMPEventID;
using MPTaskID = OpaqueMPTaskID*;
using MPQueueID = OpaqueMPQueueID*;
using MPSemaphoreID = OpaqueMPSemaphoreID*;
using MPCriticalRegionID = OpaqueMPCriticalRegionID*;
using MPEventID = OpaqueMPEventID*;

using MPEventFlags = UInt32;
using MPSemaphoreCount = ItemCount;
using MPTaskWeight = UInt32;
using MPTaskOptions = OptionBits;
using TaskProc = OSStatus (*)(void* parameter);

// Durations: positive values are milliseconds, negative values microseconds.
enum : Duration {
    kDurationImmediate = 0,
    kDurationForever = 0x7FFFFFFF,
    kDurationMillisecond = 1,
    kDurationMicrosecond = -1,
};

enum : MPTaskOptions {
    kMPCreateTaskTakesAllExceptionsMask = 1u << 1,
    kMPCreateTaskNotDebuggableMask = 1u << 2,
    kMPCreateTaskValidOptionsMask = kMPCreateTaskTakesAllExceptionsMask |
                                    kMPCreateTaskNotDebuggableMask,
};

// Task weights run from 1 to 10000; a new task has 100.
enum : MPTaskWeight { kMPDefaultTaskWeight = 100, kMPMaximumTaskWeight = 10000 };

Boolean MPLibraryIsLoaded();
ItemCount MPProcessors();
ItemCount MPProcessorsScheduled();

// When the task ends, (terminationParameter1, terminationParameter2, status) is sent to
// notifyQueue (when given and still alive); status is the entry's result, MPExit's status or
// MPTerminateTask's terminationStatus. stackSize is a minimum; the OS thread's default is larger.
OSStatus MPCreateTask(TaskProc entryPoint, void* parameter, ByteCount stackSize,
                      MPQueueID notifyQueue, void* terminationParameter1,
                      void* terminationParameter2, MPTaskOptions options, MPTaskID* task);
OSStatus MPTerminateTask(MPTaskID task, OSStatus terminationStatus);
OSStatus MPSetTaskWeight(MPTaskID task, MPTaskWeight weight);
Boolean MPTaskIsPreemptive(MPTaskID taskID);  // a null id asks about the caller
void MPExit(OSStatus status);                 // outside a task it does nothing
void MPYield();
// Threads that are not tasks (the application's) get an id of their own, good for critical
// regions and weights, which MPTerminateTask refuses with kMPPrivilegedErr.
MPTaskID MPCurrentTaskID();

OSStatus MPCreateEvent(MPEventID* event);
OSStatus MPDeleteEvent(MPEventID event);
OSStatus MPSetEvent(MPEventID event, MPEventFlags flags);
// Waits until some flags are set, answers them and clears them all.
OSStatus MPWaitForEvent(MPEventID event, MPEventFlags* flags, Duration timeout);

OSStatus MPCreateQueue(MPQueueID* queue);
OSStatus MPDeleteQueue(MPQueueID queue);
OSStatus MPNotifyQueue(MPQueueID queue, void* param1, void* param2, void* param3);
OSStatus MPWaitOnQueue(MPQueueID queue, void** param1, void** param2, void** param3,
                       Duration timeout);

OSStatus MPCreateSemaphore(MPSemaphoreCount maximumValue, MPSemaphoreCount initialValue,
                           MPSemaphoreID* semaphore);
OSStatus MPDeleteSemaphore(MPSemaphoreID semaphore);
OSStatus MPSignalSemaphore(MPSemaphoreID semaphore);
OSStatus MPWaitOnSemaphore(MPSemaphoreID semaphore, Duration timeout);

// The task that holds a region may enter it again; it is free after as many exits. A region
// still held by a task that ends is freed.
OSStatus MPCreateCriticalRegion(MPCriticalRegionID* criticalRegion);
OSStatus MPDeleteCriticalRegion(MPCriticalRegionID criticalRegion);
OSStatus MPEnterCriticalRegion(MPCriticalRegionID criticalRegion, Duration timeout);
OSStatus MPExitCriticalRegion(MPCriticalRegionID criticalRegion);

// Waits until UpTime() reaches *expirationTime.
OSStatus MPDelayUntil(AbsoluteTime* expirationTime);
