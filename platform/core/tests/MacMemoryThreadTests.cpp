// Preemptive tasks allocate and dispose of blocks at the same time; run under ASan.
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

// Each thread fills its blocks with its own number t, so storage handed to two threads, or garbled
// by a resize, shows up as a foreign byte in the final scan. Workers only count failures in an
// atomic, and the main thread checks the total once after the joins.
TEST(MemoryThreads, ConcurrentAllocationKeepsBlocksApart)
{
    constexpr int kThreads = 8;
    constexpr int kRounds = 2000;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &failures] {
            std::vector<Handle> handles;
            std::vector<Ptr> ptrs;
            for (int i = 0; i < kRounds; ++i) {
                // Sizes run from 1 to 300, so no block is empty: i = 0 with t = 0 gives 1.
                Size size = Size(1 + (i * 7 + t) % 300);
                Handle h = NewHandle(size);
                Ptr p = NewPtr(size);
                if (!h || !p) {
                    ++failures;
                    continue;
                }
                std::memset(*h, t, size_t(size));
                std::memset(p, t, size_t(size));
                handles.push_back(h);
                ptrs.push_back(p);
                if (i % 3 == 0) {
                    SetHandleSize(h, size * 2);
                    // A resize may move the block, so *h is read afresh. The added half must be
                    // filled too, because the final scan runs to GetHandleSize.
                    std::memset(*h, t, size_t(size * 2));
                }
                if (i % 5 == 0) {
                    // While no allocation has failed, handles holds i + 1 entries, so i = 10 looks
                    // up entry 5 of 11.
                    Handle old = handles[size_t(i) / 2];
                    if (RecoverHandle(*old) != old)
                        ++failures;
                }
            }
            for (Handle h : handles) {
                for (Size k = 0, n = GetHandleSize(h); k < n; ++k)
                    if ((*h)[k] != char(t)) {
                        ++failures;
                        break;
                    }
                DisposeHandle(h);
            }
            for (Ptr p : ptrs)
                DisposePtr(p);
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures.load(), 0);
}
