// Buffers from the Memory Manager: the application heap first, temporary memory second.
#pragma once

#include "platform/core/MacTypes.h"

namespace quenby {

Handle MemoryHunt(UInt64 size);

// One block, used in place; disposed of with its owner.
class VoraBuffer {
public:
    VoraBuffer() = default;
    ~VoraBuffer();
    VoraBuffer(const VoraBuffer&) = delete;
    VoraBuffer& operator=(const VoraBuffer&) = delete;

    bool allocate(UInt64 size);
    void release();
    UInt8* data() const { return m_handle ? reinterpret_cast<UInt8*>(*m_handle) : nullptr; }

private:
    Handle m_handle = nullptr;
};

}  // namespace quenby
