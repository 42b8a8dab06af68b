// The thread setting of the filters and libraries (VELMORA_THREADS), changed for as long as a
// test or benchmark needs it.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <string>

namespace testsupport {

// While it lives, the filters and libraries use `threads` threads; 0 removes the setting,
// which leaves them every core.
class ThreadSetting {
public:
    explicit ThreadSetting(int64_t threads)
    {
        if (const char* old = std::getenv("VELMORA_THREADS")) {
            m_old = old;
            m_had = true;
        }
        if (threads > 0)
            setenv("VELMORA_THREADS", std::to_string(threads).c_str(), 1);
        else
            unsetenv("VELMORA_THREADS");
    }
    ~ThreadSetting()
    {
        if (m_had)
            setenv("VELMORA_THREADS", m_old.c_str(), 1);
        else
            unsetenv("VELMORA_THREADS");
    }
    ThreadSetting(const ThreadSetting&) = delete;
    ThreadSetting& operator=(const ThreadSetting&) = delete;

private:
    std::string m_old;
    bool m_had = false;
};

} // namespace testsupport
