// A counter of nested disables, and the scope that holds one count of it.
#pragma once

#include <cstdint>

class CRefCount {
public:
    CRefCount() = default;
    void Clear() { m_count = 0; }
    int32_t AddRef() { return ++m_count; }
    int32_t Release() { return --m_count; }
    int32_t Get() const { return m_count; }

private:
    int32_t m_count = 0;
};

// Counts one up for its lifetime; the counter never goes below 0.
class StDisableOpr {
public:
    explicit StDisableOpr(CRefCount* counter) : m_counter(counter)
    {
        if (m_counter)
            m_counter->AddRef();
    }
    ~StDisableOpr()
    {
        if (m_counter && m_counter->Release() < 1)
            m_counter->Clear();
    }
    StDisableOpr(const StDisableOpr&) = delete;
    StDisableOpr& operator=(const StDisableOpr&) = delete;

private:
    CRefCount* m_counter;
};
