// The worker threads behind parallel::Split, kept from one call to the next. Starting a thread
// costs about a tenth of a millisecond on the machines we measure, as much as a grain row's
// whole work, so a pool started per call made the row-by-row filters slower on every core than
// on one. A call hands the pool its parts and returns only when every part has ended: no part
// runs after the call, and the workers run nothing but those parts. Between calls a worker
// spins a short while for the next one (the row filters call again within microseconds), then
// sleeps until woken. The sleeping is the kernel's futex itself: std::atomic's wait would bring
// in a shared object-wide table of libstdc++'s that keeps a bundle from ever being unloaded.
#pragma once

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parallel {

// Hidden, as its one instance below is: every shared object keeps its own, and nothing of it
// (a unique symbol of an inline static) keeps a bundle from being unloaded.
class __attribute__((visibility("hidden"))) WorkerPool {
public:
    // A part's work; it must not throw (a part that cannot finish ends the program, as an
    // exception out of a thread would).
    using PartFunction = void (*)(void* context, size_t part) noexcept;

    WorkerPool() : m_pid(getpid()), m_workers(new std::vector<std::thread>) {}

    ~WorkerPool()
    {
        // A forked child has the thread objects but not the threads: nothing to join there.
        if (getpid() != m_pid) {
            (void)m_workers.release();
            return;
        }
        m_stop.store(true, std::memory_order_seq_cst);
        m_wake.fetch_add(1, std::memory_order_seq_cst);
        Wake(m_wake, INT_MAX);
        for (std::thread& t : *m_workers)
            t.join();
    }

    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Calls run(context, part) once for every part in [0, parts), part 0 on the calling thread
    // first, and returns when all have ended. While another call has the pool (a second caller,
    // or a part that splits its own work), in a forked child, or with a worker that cannot be
    // started, the calling thread runs what is left itself.
    void Run(size_t parts, PartFunction run, void* context)
    {
        std::unique_lock<std::mutex> busy(m_busy, std::try_to_lock);
        if (parts > kMaxParts || !busy.owns_lock() || getpid() != m_pid) {
            for (size_t i = 0; i < parts; ++i)
                run(context, i);
            return;
        }
        StartWorkers(parts - 1);
        m_run = run;
        m_context = context;
        m_pending.store(uint32_t(parts), std::memory_order_relaxed);
        const uint32_t generation = ++m_generation;
        m_claim.store(Pack(generation, parts, 1), std::memory_order_release);
        m_wake.store(generation, std::memory_order_seq_cst);
        if (m_sleepers.load(std::memory_order_seq_cst) > 0)
            Wake(m_wake, INT_MAX);
        RunPart(0);
        Work(generation);
        Spin spin;
        for (uint32_t left; (left = m_pending.load(std::memory_order_acquire)) != 0;)
            if (!spin.Again()) {
                m_callerSleeps.store(true, std::memory_order_seq_cst);
                if (m_pending.load(std::memory_order_seq_cst) == left)
                    Sleep(m_pending, left);
                m_callerSleeps.store(false, std::memory_order_relaxed);
            }
    }

    // Parts one call can have: the claim word holds the count in 16 bits.
    static constexpr size_t kMaxParts = 0xFFFF;

private:
    static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
                  std::atomic<uint32_t>::is_always_lock_free);

    // Sleeps while `word` holds `value` (or until a wake, or spuriously: callers look again).
    static void Sleep(std::atomic<uint32_t>& word, uint32_t value)
    {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, value, nullptr,
                nullptr, 0);
    }
    static void Wake(std::atomic<uint32_t>& word, int sleepers)
    {
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, sleepers,
                nullptr, nullptr, 0);
    }

    // Busy-waits up to a fifth of a millisecond, then says to sleep.
    class Spin {
    public:
        bool Again()
        {
            constexpr std::chrono::microseconds kSpinTime{200};
            if ((++m_turns & 255) == 0 && std::chrono::steady_clock::now() - m_start > kSpinTime)
                return false;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
            return true;
        }

    private:
        const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
        uint32_t m_turns = 0;
    };

    // The call's generation, its number of parts and the next part to hand out, in one word, so
    // that a worker that wakes late cannot take a part of a call that has ended.
    static uint64_t Pack(uint32_t generation, size_t parts, size_t next)
    {
        return uint64_t(generation) << 32 | uint64_t(parts) << 16 | uint64_t(next);
    }

    void StartWorkers(size_t wanted)
    {
        while (m_workers->size() < wanted) {
            const uint32_t seen = m_wake.load(std::memory_order_relaxed);
            try {
                m_workers->emplace_back([this, seen] { Serve(seen); });
            } catch (...) {
                return;
            }
        }
    }

    void Serve(uint32_t seen)
    {
        for (;;) {
            uint32_t now = m_wake.load(std::memory_order_acquire);
            for (Spin spin; now == seen; now = m_wake.load(std::memory_order_acquire))
                if (!spin.Again()) {
                    // Counted before the last look, so that a caller that sets the next call
                    // after that look sees a sleeper to wake.
                    m_sleepers.fetch_add(1, std::memory_order_seq_cst);
                    if (m_wake.load(std::memory_order_seq_cst) == seen)
                        Sleep(m_wake, seen);
                    m_sleepers.fetch_sub(1, std::memory_order_relaxed);
                }
            if (m_stop.load(std::memory_order_acquire))
                return;
            seen = now;
            Work(now);
        }
    }

    // Takes parts of the call `generation` until none is left. A part taken keeps the call
    // open, so the caller's function and context stay in place while it runs.
    void Work(uint32_t generation)
    {
        uint64_t claim = m_claim.load(std::memory_order_acquire);
        for (;;) {
            const size_t parts = size_t(claim >> 16 & 0xFFFF), next = size_t(claim & 0xFFFF);
            if (uint32_t(claim >> 32) != generation || next >= parts)
                return;
            if (m_claim.compare_exchange_weak(claim, claim + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
                RunPart(next);
                claim = m_claim.load(std::memory_order_acquire);
            }
        }
    }

    void RunPart(size_t part)
    {
        m_run(m_context, part);
        if (m_pending.fetch_sub(1, std::memory_order_seq_cst) == 1 &&
            m_callerSleeps.load(std::memory_order_seq_cst))
            Wake(m_pending, 1);
    }

    const pid_t m_pid;
    std::mutex m_busy;  // held by the call that has the pool
    uint32_t m_generation = 0;
    PartFunction m_run = nullptr;
    void* m_context = nullptr;
    std::atomic<uint64_t> m_claim{0};
    std::atomic<uint32_t> m_pending{0};
    std::atomic<uint32_t> m_wake{0};
    std::atomic<uint32_t> m_sleepers{0};
    std::atomic<bool> m_callerSleeps{false};
    std::atomic<bool> m_stop{false};
    std::unique_ptr<std::vector<std::thread>> m_workers;
};

// The pool of the shared object that includes this: a bundle that is unloaded takes its own
// pool with it, joining the workers, while the rest keep theirs.
__attribute__((visibility("hidden"))) inline WorkerPool& SharedWorkerPool()
{
    static WorkerPool pool;
    return pool;
}

} // namespace parallel
