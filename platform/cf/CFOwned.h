// An owning CF reference, for code that holds what a Create or Copy call handed it.
#pragma once

#include "platform/cf/CFBase.h"

namespace platform::cf {

// An owning reference that releases its object when it goes away.
template <class Ref>
class Owned {
public:
    Owned() = default;
    explicit Owned(Ref ref) : m_ref(ref) {}
    ~Owned() { reset(); }
    Owned(Owned&& other) noexcept : m_ref(other.release()) {}
    Owned& operator=(Owned&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_ref = other.release();
        }
        return *this;
    }
    Owned(const Owned&) = delete;
    Owned& operator=(const Owned&) = delete;

    Ref get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }
    Ref release()
    {
        Ref ref = m_ref;
        m_ref = nullptr;
        return ref;
    }
    void reset(Ref ref = nullptr)
    {
        if (m_ref)
            CFRelease(m_ref);
        m_ref = ref;
    }

private:
    Ref m_ref = nullptr;
};

} // namespace platform::cf
