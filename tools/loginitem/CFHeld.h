// Holds one CoreFoundation reference that the holder owns and releases when it goes.
#pragma once

#include "platform/cf/CFBase.h"

namespace loginitem {

template <typename Ref>
class CFHeld {
public:
    explicit CFHeld(Ref ref = nullptr) : m_ref(ref) {}
    ~CFHeld()
    {
        if (m_ref)
            CFRelease(m_ref);
    }
    CFHeld(const CFHeld&) = delete;
    CFHeld& operator=(const CFHeld&) = delete;

    Ref get() const { return m_ref; }
    explicit operator bool() const { return m_ref != nullptr; }

private:
    Ref m_ref;
};

} // namespace loginitem
