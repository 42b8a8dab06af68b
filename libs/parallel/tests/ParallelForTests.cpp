// The split of a call's work over threads: every item exactly once, the grain kept, the
// thread setting read at each call, and the pool of workers shared safely between calls,
// callers, nested splits, a forked child and a shared object that is unloaded.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <link.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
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
    const unsigned cores = parallel::AllowedCores();
    ASSERT_GT(cores, 0u);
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

// Without a setting, a process confined to some cores (taskset) splits over those only.
TEST(ParallelFor, WithoutASettingTheAllowedCoresCount)
{
    RawSetting setting(nullptr);
    cpu_set_t before;
    ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
    int first = 0;
    while (!CPU_ISSET(first, &before))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    const unsigned confined = parallel::MaxThreads();
    const size_t parts = parallel::Split(100000, 1).parts();
    sched_setaffinity(0, sizeof before, &before);
    EXPECT_EQ(confined, 1u);
    EXPECT_EQ(parts, 1u);
}

// Many calls in a row, as a row filter makes them: each sees every item once, with the workers
// kept from call to call, and the work does reach them.
TEST(ParallelFor, CallAfterCallEveryItemOnce)
{
    ThreadSetting setting(4);
    const std::thread::id caller = std::this_thread::get_id();
    std::set<std::thread::id> threads;
    std::mutex guard;
    for (int call = 0; call < 2000; ++call) {
        const size_t count = 1000 + size_t(call % 7);
        std::vector<uint8_t> seen(count, 0);
        parallel::Split(count, 10).Run([&](size_t part, size_t begin, size_t end) {
            if (part == 0) {
                EXPECT_EQ(std::this_thread::get_id(), caller);
            }
            for (size_t i = begin; i < end; ++i)
                ++seen[i];
            const std::lock_guard<std::mutex> lock(guard);
            threads.insert(std::this_thread::get_id());
        });
        ASSERT_EQ(std::count(seen.begin(), seen.end(), 1), ptrdiff_t(count)) << "call " << call;
    }
    if (parallel::AllowedCores() > 1) {
        EXPECT_GT(threads.size(), 1u);
    }
}

// Several callers at once, and parts that split work of their own: each call still covers its
// range once (what cannot have the workers runs on its own thread) and none waits forever.
TEST(ParallelFor, ConcurrentAndNestedCalls)
{
    ThreadSetting setting(3);
    std::atomic<int> wrong{0};
    auto caller = [&] {
        for (int call = 0; call < 200; ++call) {
            std::vector<std::atomic<int>> seen(300);
            parallel::ForRanges(seen.size(), 20, [&](size_t begin, size_t end) {
                for (size_t i = begin; i < end; ++i)
                    parallel::ForRanges(4, 1, [&](size_t a, size_t b) { seen[i] += int(b - a); });
            });
            for (const std::atomic<int>& s : seen)
                wrong += s.load() != 4;
        }
    };
    std::vector<std::thread> callers;
    for (int t = 0; t < 4; ++t)
        callers.emplace_back(caller);
    for (std::thread& t : callers)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

// A child forked after the workers started has none of them: its calls run on its one thread.
TEST(ParallelFor, AForkedChildRunsItsCallsItself)
{
    ThreadSetting setting(4);
    parallel::ForRanges(1000, 10, [](size_t, size_t) {});
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<uint8_t> seen(1000, 0);
        parallel::ForRanges(seen.size(), 10, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end; ++i)
                ++seen[i];
        });
        _exit(std::count(seen.begin(), seen.end(), 1) == 1000 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A shared object whose calls split their work can be unloaded after them: its workers are
// joined as it goes, and nothing of it keeps it loaded.
TEST(ParallelFor, ASharedObjectThatSplitsCanBeUnloaded)
{
    ThreadSetting setting(4);
    void* module = dlopen(SPLITTING_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    using Sum = size_t (*)(const uint8_t*, size_t);
    const auto sum = reinterpret_cast<Sum>(dlsym(module, "SumWithThreads"));
    ASSERT_NE(sum, nullptr);
    std::vector<uint8_t> values(100000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = uint8_t(i * 7);
    size_t expected = 0;
    for (uint8_t v : values)
        expected += v;
    for (int call = 0; call < 50; ++call)
        ASSERT_EQ(sum(values.data(), values.size()), expected);
    ASSERT_EQ(dlclose(module), 0);
    bool mapped = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* context) {
            if (info->dlpi_name && std::strcmp(info->dlpi_name, SPLITTING_MODULE) == 0)
                *static_cast<bool*>(context) = true;
            return 0;
        },
        &mapped);
    EXPECT_FALSE(mapped);
}
