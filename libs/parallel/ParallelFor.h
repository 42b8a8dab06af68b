// Work of one call split over threads, all of whose parts have ended when the call returns.
// The workers run plain computation on memory the caller hands them: no Mac interface, no
// class library, no callback (the callers run on cooperative threads, where only one thread may
// use those at a time). The parts are contiguous ranges, so results never depend on the split.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <thread>

#include <sched.h>

#include "libs/parallel/WorkerPool.h"

namespace parallel {

// The cores this process may run on (all of the machine's, unless it was confined to some,
// say with taskset).
inline unsigned AllowedCores()
{
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0 && CPU_COUNT(&allowed) > 0)
        return unsigned(CPU_COUNT(&allowed));
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
}

// Threads one call may use: the VELMORA_THREADS environment variable when it holds a number
// from 1 (every call on its own thread alone) to 256, else AllowedCores(). It is read at every
// call, so a change takes effect with the next one.
inline unsigned MaxThreads()
{
    if (const char* setting = std::getenv("VELMORA_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && n >= 1 && n <= 256)
            return unsigned(n);
    }
    return AllowedCores();
}

// [0, count) cut into contiguous parts that cover it exactly once: as many parts as the threads
// allow with at least `grain` items each (one part when count is below twice the grain).
class Split {
public:
    Split(size_t count, size_t grain)
        : m_count(count),
          m_parts(std::max<size_t>(1, std::min<size_t>(MaxThreads(), grain == 0 ? count : count / grain)))
    {
    }

    // All of [0, count) as one part, on the calling thread.
    static Split Single(size_t count) { return Split(count, count + 1); }

    size_t parts() const { return m_parts; }
    size_t begin(size_t part) const { return m_count * part / m_parts; }
    size_t end(size_t part) const { return m_count * (part + 1) / m_parts; }

    // Calls work(part, begin, end) for every part, the first on the calling thread, and
    // returns when all have ended. Parts the pool's workers cannot take (none can be started,
    // or another call has them) run on the calling thread.
    template <typename Work>
    void Run(Work&& work) const
    {
        if (m_count == 0)
            return;
        if (m_parts == 1) {
            work(size_t(0), size_t(0), m_count);
            return;
        }
        struct Call {
            const Split& split;
            Work& work;
        } call{*this, work};
        SharedWorkerPool().Run(m_parts, [](void* context, size_t part) noexcept {
            Call& c = *static_cast<Call*>(context);
            c.work(part, c.split.begin(part), c.split.end(part));
        }, &call);
    }

private:
    size_t m_count;
    size_t m_parts;
};

// Calls work(begin, end) over the parts of Split(count, grain).
template <typename Work>
void ForRanges(size_t count, size_t grain, Work&& work)
{
    Split(count, grain).Run([&work](size_t, size_t begin, size_t end) { work(begin, end); });
}

} // namespace parallel
