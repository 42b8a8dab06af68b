/*
 * Scoped owners and state savers over Memory Manager handles and pointers: constructors allocate,
 * lock or record, and destructors dispose or restore. The lockers borrow a handle and write its
 * state back only if it is still valid, while the blocks own theirs until it is released or
 * replaced.
 */
#include "platform/powerplant/UMemoryMgr.h"

#include "platform/powerplant/UException.h"

StHandleLocker::StHandleLocker(Handle inHandle) : m_handle(inHandle)
{
    if (m_handle) {
        // The state is read before locking; read afterwards, it would record the lock and the
        // handle would stay locked.
        m_saveState = HGetState(m_handle);
        HLock(m_handle);
    }
}

StHandleLocker::~StHandleLocker()
{
    if (m_handle && IsValidHandle(m_handle))
        HSetState(m_handle, m_saveState);
}

StHandleState::StHandleState(Handle inHandle) : m_handle(inHandle)
{
    if (m_handle)
        m_saveState = HGetState(m_handle);
}

StHandleState::~StHandleState()
{
    if (m_handle && IsValidHandle(m_handle))
        HSetState(m_handle, m_saveState);
}

StHandleBlock::StHandleBlock(Size inSize, Boolean inThrowFail, Boolean inUseTempMem)
    : m_handle(nullptr)
{
    if (inUseTempMem) {
        OSErr err = noErr;
        m_handle = TempNewHandle(inSize, &err);
    }
    // A null handle, not err, decides the fallback, so a failed temporary allocation also ends up
    // here.
    if (!m_handle)
        m_handle = NewHandle(inSize);
    if (inThrowFail)
        ThrowIfMemFail_(m_handle);
}

StHandleBlock::~StHandleBlock()
{
    if (m_handle)
        DisposeHandle(m_handle);
}

void StHandleBlock::Adopt(Handle inHandle)
{
    // Adopting the handle already held must not dispose of it, or the block would keep a dangling
    // one.
    if (m_handle && m_handle != inHandle)
        DisposeHandle(m_handle);
    m_handle = inHandle;
}

Handle StHandleBlock::Release()
{
    Handle h = m_handle;
    m_handle = nullptr;
    return h;
}

StClearHandleBlock::StClearHandleBlock(Size inSize, Boolean inThrowFail)
    : StHandleBlock(NewHandleClear(inSize))
{
    if (inThrowFail)
        ThrowIfMemFail_(Get());
}

StPointerBlock::StPointerBlock(Size inSize, Boolean inThrowFail, Boolean inClearBytes)
    : m_ptr(inClearBytes ? NewPtrClear(inSize) : NewPtr(inSize))
{
    if (inThrowFail)
        ThrowIfMemFail_(m_ptr);
}

StPointerBlock::~StPointerBlock()
{
    if (m_ptr)
        DisposePtr(m_ptr);
}

void StPointerBlock::Adopt(Ptr inPtr)
{
    if (m_ptr && m_ptr != inPtr)
        DisposePtr(m_ptr);
    m_ptr = inPtr;
}

Ptr StPointerBlock::Release()
{
    Ptr p = m_ptr;
    m_ptr = nullptr;
    return p;
}
