// Work buffers of the multi-photo detector: zero-filled blocks from kNewPtr, released when
// they go out of scope, so that every failure path of a stage frees what the stage took.
#pragma once

#include "framework/engine/MemoryBlocks.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace caps::mc {

// kNewPtr takes a 32-bit size: a block larger than that is "no memory".
inline char* NewBlockBytes(uint64_t bytes)
{
    if (bytes > uint64_t(std::numeric_limits<int32_t>::max()))
        return nullptr;
    return kNewPtr(int32_t(bytes ? bytes : 1));
}

template <typename T>
class Block {
    static_assert(std::is_trivially_copyable_v<T>, "blocks hold plain samples");

public:
    Block() = default;
    explicit Block(uint64_t count) : m_data(reinterpret_cast<T*>(NewBlockBytes(count * sizeof(T)))) {}
    ~Block() { reset(); }
    Block(Block&& other) noexcept : m_data(other.release()) {}
    Block& operator=(Block&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_data = other.release();
        }
        return *this;
    }
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;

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

} // namespace caps::mc
