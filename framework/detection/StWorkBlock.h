// A work buffer of the block selection taken with kNewPtr and given back at the end of its scope.
#pragma once

#include "framework/engine/MemoryBlocks.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <limits>

class StWorkBlock {
public:
    // `count` items of `itemSize` bytes; empty when no memory is left, or when the size does
    // not fit the Memory Manager's 32-bit sizes.
    StWorkBlock(size_t count, size_t itemSize)
    {
        if (itemSize && count <= size_t(std::numeric_limits<SInt32>::max()) / itemSize)
            m_block = kNewPtr(SInt32(count * itemSize));
    }
    ~StWorkBlock() { kDisposePtr(m_block); }
    StWorkBlock(const StWorkBlock&) = delete;
    StWorkBlock& operator=(const StWorkBlock&) = delete;

    explicit operator bool() const { return m_block != nullptr; }
    template <class T>
    T* As() const
    {
        return reinterpret_cast<T*>(m_block);
    }

    // Why the block is empty: the Memory Manager's error, -108 when it reports none.
    static OSErr Shortage()
    {
        OSErr err = MemError();
        return err ? err : OSErr(memFullErr);
    }

private:
    char* m_block = nullptr;
};
