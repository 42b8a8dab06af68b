#pragma once
// Working memory of one call, held to the limit the caller set: every container of the
// analysis takes its memory here, and going beyond the limit (or beyond what the system gives)
// throws std::bad_alloc, which the entry turns into KRT9b_ERR_NO_MEMORY.

#include <cstddef>
#include <new>
#include <vector>

namespace bs {

// The budget of the running call.
class MemoryBudget {
public:
    // Starts a call that may hold up to `limit` bytes at once.
    static void Begin(size_t limit);
    static void* Allocate(size_t bytes);
    static void Release(void* block, size_t bytes);
    // Most bytes held at once since Begin.
    static size_t Peak();
};

template <class T>
struct BudgetAllocator {
    using value_type = T;
    BudgetAllocator() = default;
    template <class U>
    BudgetAllocator(const BudgetAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_alloc();
        return static_cast<T*>(MemoryBudget::Allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { MemoryBudget::Release(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const BudgetAllocator<U>&) const noexcept
    {
        return true;
    }
};

template <class T>
using Vector = std::vector<T, BudgetAllocator<T>>;

} // namespace bs
