// Work buffers of the detection: zero-filled blocks from kNewPtr, given back at the end of their
// scope, so that every failure path of a stage frees what the stage took.
#pragma once

#include "framework/engine/MemoryBlocks.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// A block of `bytes` from kNewPtr, or null when no memory is left. kNewPtr takes a 32-bit size:
// a block larger than that is "no memory".
inline char* NewWorkBytes(uint64_t bytes)
{
    if (bytes > uint64_t(std::numeric_limits<int32_t>::max()))
        return nullptr;
    return kNewPtr(int32_t(bytes ? bytes : 1));
}

// Why a work block is empty: the Memory Manager's error, -108 when it reports none.
inline OSErr WorkBlockShortage()
{
    OSErr err = MemError();
    return err ? err : OSErr(memFullErr);
}

// `count` items of T; empty when no memory is left, or when the size does not fit kNewPtr.
template <typename T>
class StWorkBlock {
    static_assert(std::is_trivially_copyable_v<T>, "work blocks hold plain samples");

public:
    StWorkBlock() = default;
    explicit StWorkBlock(uint64_t count)
        : m_data(count <= uint64_t(std::numeric_limits<int32_t>::max()) / sizeof(T)
                     ? reinterpret_cast<T*>(NewWorkBytes(count * sizeof(T)))
                     : nullptr)
    {
    }
    ~StWorkBlock() { reset(); }
    StWorkBlock(StWorkBlock&& other) noexcept : m_data(other.release()) {}
    StWorkBlock& operator=(StWorkBlock&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_data = other.release();
        }
        return *this;
    }
    StWorkBlock(const StWorkBlock&) = delete;
    StWorkBlock& operator=(const StWorkBlock&) = delete;

    explicit operator bool() const { return m_data != nullptr; }
    T* get() const { return m_data; }
    T& operator[](size_t i) const { return m_data[i]; }
    T* release()
    {
        T* data = m_data;
        m_data = nullptr;
        return data;
    }
    void reset()
    {
        kDisposePtr(reinterpret_cast<char*>(m_data));
        m_data = nullptr;
    }

private:
    T* m_data = nullptr;
};
