/*
 * Keeps the latest row counts and source percentage, and redraws one line on stderr when the
 * figures change. Both setters store their values and call Draw; Finish ends the line and is also
 * called by the destructor.
 */
#include "Progress.h"

#include <cinttypes>
#include <cstdio>

namespace twscan {

void ProgressBar::Format(char* line, unsigned size, int percent, uint64_t rows, uint64_t totalRows)
{
    constexpr int kWidth = 40;
    char bar[kWidth + 1];
    const int filled = percent * kWidth / 100;
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::snprintf(line, size, "scanning [%s] %3d%%  %" PRIu64 "/%" PRIu64 " rows", bar, percent, rows, totalRows);
}

void ProgressBar::Update(uint64_t done, uint64_t total)
{
    m_rows = done;
    m_totalRows = total;
    Draw();
}

void ProgressBar::SetSourceProgress(uint32_t done, uint32_t total)
{
    if (total == 0)
        return;
    // Widened to 64 bits first, as 50000000 * 100 would overflow 32 bits.
    m_sourcePercent = int(done >= total ? 100 : uint64_t(done) * 100 / total);
    Draw();
}

void ProgressBar::Draw()
{
    if (!m_enabled)
        return;
    // Once the source has reported a percentage, it takes precedence over the share of rows.
    int percent = m_sourcePercent;
    if (percent < 0) {
        if (m_totalRows == 0)
            return;
        percent = int(m_rows >= m_totalRows ? 100 : m_rows * 100 / m_totalRows);
    }
    if (percent == m_shownPercent && m_rows == m_shownRows)
        return;
    m_shownPercent = percent;
    m_shownRows = m_rows;
    // The longest line, with two row counts of 20 digits, takes 104 characters and fits.
    char line[128];
    Format(line, sizeof line, percent, m_rows, m_totalRows);
    std::fprintf(stderr, "\r%s", line);
    std::fflush(stderr);
    m_drawn = true;
}

void ProgressBar::Finish()
{
    if (m_enabled && m_drawn) {
        std::fputc('\n', stderr);
        m_drawn = false;
        // Forgetting the shown values lets a later update draw a new line.
        m_shownPercent = -1;
        m_shownRows = UINT64_MAX;
    }
}

} // namespace twscan
