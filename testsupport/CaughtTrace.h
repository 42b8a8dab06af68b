// The lines of the process's trace (platform/core/Trace.h) kept for a test that checks what the
// driver says: kept from StartCatchingTrace, which forgets the earlier ones, to StopCatchingTrace.
#pragma once

#include "platform/core/Trace.h"

#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

namespace caughttrace {
inline std::mutex gMutex;
inline std::vector<std::string> gLines;
inline void Keep(const char* line)
{
    std::lock_guard lock(gMutex);
    gLines.emplace_back(line);
}
} // namespace caughttrace

inline void StartCatchingTrace()
{
    {
        std::lock_guard lock(caughttrace::gMutex);
        caughttrace::gLines.clear();
    }
    SetTraceCatcher(caughttrace::Keep);
}

inline void StopCatchingTrace() { SetTraceCatcher(nullptr); }

inline std::vector<std::string> CaughtTraceLines()
{
    std::lock_guard lock(caughttrace::gMutex);
    return caughttrace::gLines;
}

} // namespace testsupport
