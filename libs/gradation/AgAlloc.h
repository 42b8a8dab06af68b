#pragma once
// Memory of one call: every block is released before the call returns.

#include <cstddef>

// Null when there is no memory for `bytes`.
void* AgAllocate(size_t bytes);
void AgRelease(void* block);

// A block of `count` elements of T, released when it goes out of scope.
template <typename T>
class AgBlock {
public:
    explicit AgBlock(size_t count)
        : m_data(count <= static_cast<size_t>(-1) / sizeof(T)
                     ? static_cast<T*>(AgAllocate(count * sizeof(T)))
                     : nullptr)
    {
    }
    ~AgBlock() { AgRelease(m_data); }
    AgBlock(const AgBlock&) = delete;
    AgBlock& operator=(const AgBlock&) = delete;

    T* get() const { return m_data; }
    explicit operator bool() const { return m_data != nullptr; }

private:
    T* m_data;
};
