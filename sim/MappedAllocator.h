// An allocator that takes its memory straight from the kernel's pages and gives it back when
// freed. For the large buffers a scan makes and drops: freed from the C library's heap, such a
// buffer raises the size from which it maps memory itself, and the heap then keeps what later
// scans free, so the process's resident memory grows with every scan it ends.
#pragma once

#include <sys/mman.h>

#include <cstddef>
#include <new>

namespace sim {

template <typename T>
struct MappedAllocator {
    using value_type = T;

    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        void* p = mmap(nullptr, n * sizeof(T), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t n) noexcept { munmap(p, n * sizeof(T)); }

    template <typename U>
    bool operator==(const MappedAllocator<U>&) const noexcept
    {
        return true;
    }
};

} // namespace sim
