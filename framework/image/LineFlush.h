// The end of a line chain: its first stage is called without new input until the image's every
// line has left it. A chain that stops giving lines out ends with an error instead of being
// called for ever.
#pragma once

#include "platform/core/MacTypes.h"

inline constexpr SInt32 kLineChainStalled = -20005;
// Calls in a row that deliver nothing before giving up: far more than any filter holds back
// between two lines it gives out.
inline constexpr UInt32 kMaxIdleFlushCalls = 1024;

// next() answers 0 or an error; delivered counts the lines out so far.
template <class Next> SInt32 CallUntilDelivered(const UInt32& delivered, UInt32 total, Next next)
{
    for (UInt32 idle = 0; delivered < total;) {
        const UInt32 was = delivered;
        if (const SInt32 err = next())
            return err;
        idle = delivered == was ? idle + 1 : 0;
        if (idle > kMaxIdleFlushCalls)
            return kLineChainStalled;
    }
    return 0;
}
