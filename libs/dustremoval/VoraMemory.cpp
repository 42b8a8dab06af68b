/*
 * Hands out Memory Manager blocks and wraps one in an owner that frees it.
 */
#include "libs/dustremoval/VoraMemory.h"

#include <limits>

#include "libs/dustremoval/Quenby.h"
#include "platform/core/MacMemory.h"

namespace quenby {

Handle MemoryHunt(UInt64 size)
{
    // A request that Size cannot hold is refused here instead of being cut to a smaller block.
    if (size > UInt64(std::numeric_limits<Size>::max()))
        return nullptr;
    // A zero-size block still gets a place, so every buffer has an address.
    Size bytes = Size(size ? size : 1);
    if (Handle h = NewHandle(bytes))
        return h;
    OSErr err = noErr;
    return TempNewHandle(bytes, &err);
}

VoraBuffer::~VoraBuffer()
{
    release();
}

bool VoraBuffer::allocate(UInt64 size)
{
    // The old block goes first, so its contents are lost even if the new allocation fails.
    release();
    m_handle = MemoryHunt(size);
    // data() gives out the block's bare address, which stays valid only while the block cannot
    // move.
    if (m_handle)
        HLock(m_handle);
    return m_handle != nullptr;
}

void VoraBuffer::release()
{
    if (m_handle)
        DisposeHandle(m_handle);
    m_handle = nullptr;
}

}  // namespace quenby

extern "C" {

Handle WMCMemoryHunt(UInt32 size)
{
    return quenby::MemoryHunt(size);
}

void WMCMemoryFree(Handle block)
{
    if (block)
        DisposeHandle(block);
}

}  // extern "C"
