// A progress bar on stderr: the percentage the source reports through its progress procedure
// ('PROG' notifications), or else the share of rows received, with the rows beside it. It is
// redrawn only when what it shows changes.
#pragma once

#include <cstdint>

namespace twscan {

class ProgressBar {
public:
    explicit ProgressBar(bool enabled) : m_enabled(enabled) {}
    ~ProgressBar() { Finish(); }
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // Rows received so far of the image's total.
    void Update(uint64_t done, uint64_t total);
    // The source's own count (done of total, total 100 for the Velmora source).
    void SetSourceProgress(uint32_t done, uint32_t total);
    void Finish(); // ends the line once something was drawn

    // The text of the line (for tests).
    static void Format(char* line, unsigned size, int percent, uint64_t rows, uint64_t totalRows);

private:
    void Draw();

    bool m_enabled;
    int m_sourcePercent = -1;
    uint64_t m_rows = 0;
    uint64_t m_totalRows = 0;
    int m_shownPercent = -1;
    uint64_t m_shownRows = UINT64_MAX;
    bool m_drawn = false;
};

} // namespace twscan
