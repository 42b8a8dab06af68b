// The split of a call's work over threads: every item exactly once, the grain kept, and the
// thread setting read at each call.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "libs/parallel/ParallelFor.h"
#include "testsupport/ThreadSetting.h"

using testsupport::ThreadSetting;

// Like ThreadSetting, with the setting's text as it stands (or removed when null).
class RawSetting {
public:
    explicit RawSetting(const char* value) : m_keep(0)
    {
        if (value)
            setenv("VELMORA_THREADS", value, 1);
        else
            unsetenv("VELMORA_THREADS");
    }

private:
    ThreadSetting m_keep;
};

TEST(ParallelFor, TheSettingCapsTheThreads)
{
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    struct Case {
        const char* value;
        unsigned threads;
    } cases[] = {{"1", 1}, {"3", 3}, {"256", 256}, {nullptr, cores}, {"0", cores},
                 {"257", cores}, {"-2", cores}, {"4x", cores}, {"", cores}};
    for (const Case& c : cases) {
        RawSetting setting(c.value);
        EXPECT_EQ(parallel::MaxThreads(), c.threads) << (c.value ? c.value : "unset");
    }
}

TEST(ParallelFor, EveryItemOnceInContiguousParts)
{
    ThreadSetting setting(7);
    for (size_t count : {0u, 1u, 5u, 63u, 64u, 1000u, 12345u})
        for (size_t grain : {0u, 1u, 16u, 500u}) {
            std::vector<std::atomic<int>> seen(count);
            const parallel::Split split(count, grain);
            EXPECT_LE(split.parts(), 7u);
            if (grain > 0 && count >= grain) {
                EXPECT_GE((count / split.parts()), grain) << count << " " << grain;
            }
            std::atomic<size_t> calls{0};
            split.Run([&](size_t part, size_t begin, size_t end) {
                EXPECT_EQ(begin, split.begin(part));
                EXPECT_EQ(end, split.end(part));
                for (size_t i = begin; i < end; ++i)
                    ++seen[i];
                ++calls;
            });
            for (size_t i = 0; i < count; ++i)
                EXPECT_EQ(seen[i].load(), 1) << count << " " << grain << " item " << i;
            EXPECT_EQ(calls.load(), count == 0 ? 0u : split.parts());
            for (size_t p = 1; p < split.parts(); ++p)
                EXPECT_EQ(split.begin(p), split.end(p - 1));
        }
}

TEST(ParallelFor, OneThreadRunsOnTheCaller)
{
    ThreadSetting setting(1);
    const std::thread::id caller = std::this_thread::get_id();
    parallel::ForRanges(1000, 1, [&](size_t begin, size_t end) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_EQ(begin, 0u);
        EXPECT_EQ(end, 1000u);
    });
}
