// The driver's cooperative threads (preview, scan, thumbnails, multi-crop, sound). Exactly one of
// the client's thread and the workers runs at a time and a switch happens only in a yield, in a
// call that stops the running thread, or when a thread ends, so they share data without locks.
// A thread is made suspended, resumed by its owner for each job, suspends itself at its end and
// is deleted by its owner (DeleteThread, or delete).
#pragma once

#include "platform/powerplant/TArray.h"
#include "platform/threads/MacThreads.h"

#include <cstddef>
#include <cstdint>

// The options every thread of the driver is made with: suspended, made when needed.
inline constexpr uint32_t kDriverThreadOptions = kNewSuspend | kCreateIfNeeded;
// The preview and scan threads' stack.
inline constexpr uint32_t kDriverThreadStack = 262144;

class CThread {
public:
    // Makes the Thread Manager thread and lists this object; a Thread Manager error is thrown
    // as an LException and the object is then not listed.
    CThread(uint32_t options, uint32_t stackSize);

    // Unlists this object, destroys and frees it and disposes of its Thread Manager thread.
    virtual void DeleteThread();
    // Stop and ready this thread; errors are thrown as LException. A thread that suspends
    // itself stops at once and goes on after its Resume.
    virtual void Suspend();
    virtual void Resume();
    virtual ThreadState GetState();
    virtual ~CThread();

    static void* operator new(size_t size);
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void* p);
    static void operator delete(void*, void*) noexcept {}

    ThreadID GetThreadID() const { return m_threadID; }

    // With a target: yield to it. Without: give every other listed thread that is not stopped a
    // turn, in creation order, then the main thread when the caller is not it. Nothing while the
    // device is handed to a worker of its own (DeviceHandOff.h).
    static void Yield(const CThread* target);
    // 0 records the calling thread.
    static void SetMainThreadID(uint32_t id);
    static uint32_t GetMainThreadID() { return sMainThreadID; }
    // Deletes every listed thread, then forgets the main thread.
    static void CleanupThreads();
    static const TArray<CThread*>& GetThreads() { return sThreads; }

    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

protected:
    // The thread's body; its result is the thread's.
    virtual void* Run() = 0;

private:
    static void* Entry(void* thread);
    void Unlist();

    ThreadID m_threadID = kNoThreadID;

    static TArray<CThread*> sThreads;
    static ThreadID sMainThreadID;
    static ThreadEntryUPP sEntryProc;
};

// Keeps a thread (the client's, by default) from running for its scope: when it was ready on
// entry it is stopped, and made ready again on exit. Workers wrap each device call in one.
class StStopMainThread {
public:
    explicit StStopMainThread(uint32_t id);
    ~StStopMainThread();
    StStopMainThread(const StStopMainThread&) = delete;
    StStopMainThread& operator=(const StStopMainThread&) = delete;

private:
    uint8_t m_stopped = 0;
    ThreadState m_state = kReadyThreadState;
    ThreadID m_target;
};
