#include "platform/core/Trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::atomic<TraceCatcher> gCatcher{nullptr};
std::mutex gWriteLock;

// The trace file, opened at the first line (appending, so that several programs can share
// one); null when the variable is unset or the file cannot be opened.
FILE* TraceFile()
{
    static FILE* file = [] () -> FILE* {
        const char* name = std::getenv("VELMORA_TRACE");
        if (!name || !*name)
            return nullptr;
        if (std::strcmp(name, "-") == 0)
            return stderr;
        return std::fopen(name, "a");
    }();
    return file;
}

void Emit(bool problem, const char* format, va_list arguments)
{
    char line[1024];
    std::vsnprintf(line, sizeof line, format, arguments);
    std::lock_guard lock(gWriteLock);
    FILE* trace = TraceFile();
    if (trace) {
        std::fprintf(trace, "%s\n", line);
        std::fflush(trace);
    }
    if (problem && trace != stderr) {
        std::fprintf(stderr, "%s\n", line);
        std::fflush(stderr);
    }
    if (TraceCatcher catcher = gCatcher.load())
        catcher(line);
}

}  // namespace

void TraceLine(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Emit(false, format, arguments);
    va_end(arguments);
}

void TraceProblem(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    Emit(true, format, arguments);
    va_end(arguments);
}

void SetTraceCatcher(TraceCatcher catcher)
{
    gCatcher = catcher;
}

void TraceDeviceWait(unsigned ms, const char* where)
{
    TraceLine("device wait: %u ms in %s", ms, where);
}

void TraceDeviceWait(unsigned ms, const std::source_location& where)
{
    // The function's qualified name, without its return type and parameters.
    const char* name = where.function_name();
    const char* end = std::strchr(name, '(');
    if (!end)
        end = name + std::strlen(name);
    const char* begin = end;
    while (begin > name && begin[-1] != ' ')
        --begin;
    TraceLine("device wait: %u ms in %.*s", ms, int(end - begin), begin);
}
