// Work of one call split over threads that the call starts and joins before it returns. The
// workers run plain computation on memory the caller hands them: no Mac interface, no class
// library, no callback (the callers run on cooperative threads, where only one thread may use
// those at a time). The parts are contiguous ranges, so results never depend on the split.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <thread>
#include <vector>

namespace parallel {

// Threads one call may use: the VELMORA_THREADS environment variable when it holds a number
// from 1 (every call on its own thread alone) to 256, else the machine's cores. It is read at
// every call, so a change takes effect with the next one.
inline unsigned MaxThreads()
{
    if (const char* setting = std::getenv("VELMORA_THREADS")) {
        char* end = nullptr;
        const long n = std::strtol(setting, &end, 10);
        if (end != setting && *end == '\0' && n >= 1 && n <= 256)
            return unsigned(n);
    }
    const unsigned cores = std::thread::hardware_concurrency();
    return cores == 0 ? 1 : cores;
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
    // returns when all have ended. A thread that cannot be started leaves its part to the
    // calling thread.
    template <typename Work>
    void Run(Work&& work) const
    {
        if (m_count == 0)
            return;
        if (m_parts == 1) {
            work(size_t(0), size_t(0), m_count);
            return;
        }
        std::vector<std::thread> workers;
        workers.reserve(m_parts - 1);
        std::vector<size_t> unstarted;
        for (size_t i = 1; i < m_parts; ++i) {
            try {
                workers.emplace_back([&work, this, i] { work(i, begin(i), end(i)); });
            } catch (...) {
                unstarted.push_back(i);
            }
        }
        work(size_t(0), begin(0), end(0));
        for (size_t i : unstarted)
            work(i, begin(i), end(i));
        for (std::thread& t : workers)
            t.join();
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
