#include "Progress.h"

#include <cstdio>

namespace twscan {

void ProgressBar::Update(uint64_t done, uint64_t total)
{
    if (!m_enabled || total == 0)
        return;
    const int percent = int(done >= total ? 100 : done * 100 / total);
    if (percent == m_percent)
        return;
    m_percent = percent;
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\rscanning [%s] %3d%%", bar, percent);
    std::fflush(stderr);
}

void ProgressBar::Finish()
{
    if (m_enabled && m_percent >= 0) {
        std::fputc('\n', stderr);
        m_percent = -1;
    }
}

} // namespace twscan
