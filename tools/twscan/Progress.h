// A progress bar on stderr, redrawn only when the percentage changes.
#pragma once

#include <cstdint>

namespace twscan {

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : m_enabled(enabled) {}
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(uint64_t done, uint64_t total);
    void Finish(); // ends the line once something was drawn

private:
    bool m_enabled;
    int m_percent = -1;
};

} // namespace twscan
