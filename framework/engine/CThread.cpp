#include "framework/engine/CThread.h"

#include "framework/engine/DeviceHandOff.h"
#include "framework/engine/MemoryBlocks.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/TArrayIterator.h"

#include <new>

TArray<CThread*> CThread::sThreads;
ThreadID CThread::sMainThreadID = kNoThreadID;
ThreadEntryUPP CThread::sEntryProc = nullptr;

namespace {

void ThrowIfThreadErr(OSErr err)
{
    if (err != noErr)
        throw LException(err);
}

ThreadID CurrentThread()
{
    ThreadID current = kNoThreadID;
    GetCurrentThread(&current);
    return current;
}

} // namespace

void* CThread::operator new(size_t size)
{
    if (void* block = kNewPtr(SInt32(size)))
        return block;
    throw std::bad_alloc();
}

void CThread::operator delete(void* p) { kDisposePtr(static_cast<char*>(p)); }

void* CThread::Entry(void* thread) { return static_cast<CThread*>(thread)->Run(); }

CThread::CThread(uint32_t options, uint32_t stackSize)
{
    if (!sEntryProc)
        sEntryProc = NewThreadEntryUPP(&CThread::Entry);
    ThreadID id = kNoThreadID;
    ThrowIfThreadErr(NewThread(kCooperativeThread, sEntryProc, this, Size(stackSize), options,
                               nullptr, &id));
    m_threadID = id;
    sThreads.AddItem(this);
}

CThread::~CThread()
{
    // Deleted directly rather than through DeleteThread: its thread goes with it, unless it is
    // the running one, which cannot be disposed of from here; it ends when its body returns.
    Unlist();
    const ThreadID id = m_threadID;
    m_threadID = kNoThreadID;
    if (id != kNoThreadID && id != CurrentThread())
        DisposeThread(id, nullptr, false);
}

void CThread::Unlist()
{
    const ArrayIndexT index = sThreads.FetchIndexOf(this);
    if (index == LArray::index_Bad)
        return;
    sThreads.RemoveItemsAt(1, index);
    if (sThreads.GetCount() == 0 && sEntryProc) {
        DisposeThreadEntryUPP(sEntryProc);
        sEntryProc = nullptr;
    }
}

void CThread::DeleteThread()
{
    Unlist();
    const ThreadID id = m_threadID;
    m_threadID = kNoThreadID;
    if (id != kNoThreadID && id == CurrentThread()) {
        // Disposing of the running thread does not return: the object goes first.
        delete this;
        DisposeThread(id, nullptr, false);
        return;
    }
    // Another thread's stack unwinds while this object still lives, since its frames may
    // still refer to it; then the object goes.
    if (id != kNoThreadID)
        DisposeThread(id, nullptr, false);
    delete this;
}

void CThread::Suspend() { ThrowIfThreadErr(SetThreadState(m_threadID, kStoppedThreadState, kNoThreadID)); }

void CThread::Resume() { ThrowIfThreadErr(SetThreadState(m_threadID, kReadyThreadState, kNoThreadID)); }

ThreadState CThread::GetState()
{
    ThreadState state = kStoppedThreadState;
    ThrowIfThreadErr(GetThreadState(m_threadID, &state));
    return state;
}

void CThread::Yield(const CThread* target)
{
    // While the device is handed to a worker of its own, no thread may start device work.
    if (IsDeviceHandedOff())
        return;
    if (target) {
        YieldToThread(target->m_threadID);
        return;
    }
    const ThreadID current = CurrentThread();
    // The walk follows threads made or deleted during the turns it gives.
    TArrayIterator<CThread*> walk(sThreads);
    CThread* thread = nullptr;
    while (walk.Next(thread)) {
        const ThreadID id = thread->m_threadID;
        ThreadState state = kStoppedThreadState;
        if (id == current || GetThreadState(id, &state) != noErr || state == kStoppedThreadState)
            continue;
        YieldToThread(id);
    }
    if (current != sMainThreadID)
        YieldToThread(sMainThreadID);
}

void CThread::SetMainThreadID(uint32_t id) { sMainThreadID = id != kNoThreadID ? id : CurrentThread(); }

void CThread::CleanupThreads()
{
    CThread* first = nullptr;
    while (sThreads.FetchItemAt(1, first))
        first->DeleteThread();
    sMainThreadID = kNoThreadID;
}

StStopMainThread::StStopMainThread(uint32_t id) : m_target(id != kNoThreadID ? id : kApplicationThreadID)
{
    ThreadState state;
    if (GetThreadState(m_target, &state) != noErr)
        return;
    m_state = state;
    if (state == kReadyThreadState && SetThreadState(m_target, kStoppedThreadState, kNoThreadID) == noErr)
        m_stopped = 1;
}

StStopMainThread::~StStopMainThread()
{
    if (m_stopped)
        SetThreadState(m_target, m_state, kNoThreadID);
}
