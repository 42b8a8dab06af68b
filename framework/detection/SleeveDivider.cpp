#include "framework/detection/SleeveDivider.h"

#include "framework/detection/RegionStats.h"
#include "framework/engine/MemoryBlocks.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace caps {

namespace {

constexpr int kMaxMajorityHalf = kGapFilterRows / 2;

// 100 * difference / value; a zero value makes any rise infinite.
double RelativeStep(double difference, uint16_t value)
{
    if (value == 0)
        return difference > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    return 100.0 * difference / value;
}

// Each row from h to n - h - 2 (h: half the window, 5 for the usual 11 rows) becomes 1 when
// more than h of the 2h + 1 rows around it are 1; the window always reads unfiltered values
// (the originals of the rows already written are kept in a small ring).
void MajorityFilter(uint16_t* profile, int n, int windowRows)
{
    const int half = std::clamp(windowRows / 2, 0, kMaxMajorityHalf);
    const int window = 2 * half + 1;
    if (n < window)
        return;
    int sum = 0;
    for (int k = 0; k < window; ++k)
        sum += profile[k];
    uint16_t originals[2 * kMaxMajorityHalf + 1] = {};
    auto original = [&](int row) { return row < half ? profile[row] : originals[row % window]; };
    for (int k = half; k <= n - half - 2; ++k) {
        originals[k % window] = profile[k];
        profile[k] = sum > half ? 1 : 0;
        sum += profile[k + half + 1] - original(k - half);
    }
}

// Halfway across the larger of the two steps around sorted row i (sorted from high to low).
int JumpMidpoint(const uint16_t* sorted, int i)
{
    const int above = sorted[i - 1] - sorted[i];
    const int below = sorted[i] - sorted[i + 1];
    return above >= below ? (sorted[i - 1] + sorted[i]) / 2 : (sorted[i] + sorted[i + 1]) / 2;
}

struct WorkArrays {
    uint16_t* profile = nullptr;
    uint16_t* sorted = nullptr;
    uint16_t* raw = nullptr;

    ~WorkArrays()
    {
        kDisposePtr(reinterpret_cast<char*>(profile));
        kDisposePtr(reinterpret_cast<char*>(sorted));
        kDisposePtr(reinterpret_cast<char*>(raw));
    }
    bool Allocate(int n)
    {
        const SInt32 bytes = SInt32(std::max(n, 1) * sizeof(uint16_t));
        profile = reinterpret_cast<uint16_t*>(kNewPtr(bytes));
        sorted = reinterpret_cast<uint16_t*>(kNewPtr(bytes));
        raw = reinterpret_cast<uint16_t*>(kNewPtr(bytes));
        return profile && sorted && raw;
    }
};

} // namespace

void BinarizeNegSleeve(uint16_t* profile, const uint16_t* sorted, int n, const DividerParameter* dp, int filterRows)
{
    if (n <= 0)
        return;
    const double first = sorted[0];
    int i0 = 0;
    while (i0 < n && !(sorted[i0] < dp->StartRatio * first))
        ++i0;
    double greatest = 0.0;
    int threshold = -1;
    int steepest = -1;
    for (int i = std::max(i0, 1); i <= n - 2 && !(sorted[i] < dp->EndRatio * first); ++i) {
        double step = RelativeStep(double(sorted[i - 1]) - sorted[i + 1], sorted[i]);
        if (step > greatest) {
            greatest = step;
            threshold = sorted[i - 1];
            steepest = i;
        }
    }
    // The step spans three sorted rows, and the threshold above it drops the two rows at the gap
    // level's lower end: nothing to wide gaps, but a gap of four rows (0.5 mm at 200 dpi) keeps
    // one row or none. The narrow reading puts its threshold inside the jump itself.
    if (filterRows < kGapFilterRows && steepest > 0)
        threshold = JumpMidpoint(sorted, steepest);
    if (threshold < 0 || threshold < dp->NonBinarizeTh)
        threshold = 65534;
    for (int y = 0; y < n; ++y)
        profile[y] = profile[y] > threshold ? 1 : 0;
    MajorityFilter(profile, n, filterRows);
}

void BinarizePosSleeve(uint16_t* profile, const uint16_t* sorted, int n, const DividerParameter* dp, int filterRows)
{
    if (n <= 0)
        return;
    // Rows of the holder's opaque plastic inside the area read 0, and every ratio of 0 is 0: the
    // search would examine nothing and lose every gap. It is scaled by the darkest row above 0
    // instead; the holder's rows still become gap rows, being at most any threshold.
    int darkest = 0;
    while (darkest < n - 1 && sorted[darkest] == 0)
        ++darkest;
    const double first = sorted[darkest];
    int i0 = darkest;
    while (i0 < n && !(sorted[i0] > dp->StartRatio * first))
        ++i0;
    double greatest = 0.0;
    int threshold = -1;
    for (int i = i0; i <= n - 2 && !(sorted[i] > dp->EndRatio * first); ++i) {
        double step = RelativeStep(double(sorted[i + 1]) - sorted[i], sorted[i]);
        if (step > greatest) {
            greatest = step;
            threshold = sorted[i];
        }
    }
    if (threshold < 0 || threshold > dp->NonBinarizeTh)
        threshold = 0;
    for (int y = 0; y < n; ++y)
        profile[y] = profile[y] <= threshold ? 1 : 0;
    MajorityFilter(profile, n, filterRows);
}

Divider* GetSleeveDivider(const CAPS2_IMAGE_INFO* info, const unsigned char* data, const CapsRect* area, int negative,
                          const DividerParameter* dp, int filterRows)
{
    const int n = info->height;
    WorkArrays work;
    if (!work.Allocate(n))
        return nullptr;

    // The area as far as it lies on the image.
    const int left = std::clamp<int>(area->left, 0, info->width);
    const int right = std::clamp<int>(area->right, left, info->width);
    const int top = std::clamp<int>(area->top, 0, n);
    const int bottom = std::clamp<int>(area->bottom, top, n);

    // Rows outside the measured range keep values that sort last and read as gap rows.
    const uint16_t outside = negative ? 65535 : 0;
    for (int y = 0; y < n; ++y) {
        work.profile[y] = work.raw[y] = outside;
        work.sorted[y] = uint16_t(65535 - outside);
    }
    for (int y = top + 1; y <= bottom - 2; ++y) {
        int v = negative ? CalcMin(data, info, left, y, right, y + 1) : CalcMax(data, info, left, y, right, y + 1);
        work.profile[y] = work.sorted[y] = work.raw[y] = uint16_t(v);
    }
    std::qsort(work.sorted, size_t(n), sizeof(uint16_t), negative ? comp_g : comp_l);
    if (negative)
        BinarizeNegSleeve(work.profile, work.sorted, n, dp, filterRows);
    else
        BinarizePosSleeve(work.profile, work.sorted, n, dp, filterRows);

    Divider* divider = reinterpret_cast<Divider*>(kNewPtr(sizeof(Divider)));
    if (!divider)
        return nullptr;
    divider->start[0] = 0;
    divider->end[0] = top;
    divider->count = 1;
    // The last slot stays for the closing entry.
    auto add = [&](int32_t start, int32_t end) {
        if (divider->count < kDividerEntries - 1) {
            divider->start[divider->count] = start;
            divider->end[divider->count] = end;
            ++divider->count;
        }
    };
    auto gapRow = [&](int y) { return y >= 0 && y < n && work.profile[y] == 1; };
    // The contrast tests read two rows before an edge; an area at the image's top reads its
    // first row instead.
    auto raw = [&](int y) { return int(work.raw[std::clamp(y, 0, n - 1)]); };

    bool inGap = gapRow(top) && gapRow(top + 1);
    int32_t gapStart = top;
    for (int y = top; y <= bottom - 2; ++y) {
        if (!inGap) {
            if (gapRow(y) && y >= 1 && !gapRow(y - 1)) {
                gapStart = y;
                int contrast = negative ? raw(y + 1) - raw(y - 2) : raw(y - 2) - raw(y + 1);
                inGap = contrast > dp->Difference;
            }
        } else if (gapRow(y) && !gapRow(y + 1)) {
            int contrast = negative ? raw(y - 2) - raw(y + 1) : raw(y + 1) - raw(y - 2);
            if (contrast > dp->Difference) {
                add(gapStart, y);
                inGap = false;
            }
        }
    }
    if (inGap)
        add(gapStart, bottom - 1);
    divider->start[divider->count] = std::max(bottom - 1, 0);
    divider->end[divider->count] = std::max(n - 1, 0);
    ++divider->count;
    return divider;
}

} // namespace caps
