// Texture pattern cover: short runs of defects in smooth surroundings are tiled with the
// texture beside them, along the direction in which the run is shorter.
#include <vector>

#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/VoraStages.h"

namespace quenby {
namespace {

// Marks 4 and 8 lie below 64, so a pixel carrying either still counts as a defect for runs and
// tile sources until Settle raises it to 64.
constexpr UInt8 kHorizontalMark = 4;
constexpr UInt8 kVerticalMark = 8;
constexpr UInt8 kPatternMark = 64;

struct Pixel {
    UInt32 v[3];
};

// Entries are in ascending position whichever side they came from, so entry i belongs to position
// first + i. An empty list means that no usable texture was found.
struct Pattern {
    std::vector<Pixel> pixels;
    SInt64 first = 0;  // position of entry 0 along the run's axis
    UInt32 spread = 0;
};

// Both ends are inclusive. A run is bounded when a clean pixel lies beyond each end within the
// treated positions; only then may from - 1 and to + 1 be read.
struct Run {
    SInt64 from, to;
    bool bounded;
    SInt64 length() const { return to - from + 1; }
};

// Views one axis of the band: positions along a line (horizontal) or down a column.
struct Axis {
    // The axis only refers to the band, which must outlive it.
    const CorrectionBand& band;
    bool vertical;
    SInt64 fixed;  // mask line (horizontal) or column (vertical)
    SInt64 low, high;  // treated positions, inclusive

    UInt8 mark(SInt64 p) const { return vertical ? band.mark(fixed, p) : band.mark(p, fixed); }
    // Positions down a column are mask lines and need the offset to reach the image line; along a
    // row it is the fixed line that needs it.
    void value(SInt64 p, UInt32 v[3]) const
    {
        if (vertical)
            band.read(fixed, p + band.offset, v);
        else
            band.read(p, fixed + band.offset, v);
    }
    // Expects p to be a defect itself, as only its neighbours are tested. It grows both ways to
    // the whole stretch of marks below 64.
    Run run(SInt64 p) const
    {
        SInt64 a = p, b = p;
        while (a - 1 >= low && mark(a - 1) < kPatternMark)
            --a;
        while (b + 1 <= high && mark(b + 1) < kPatternMark)
            ++b;
        return {a, b, a > low && b < high};
    }
};

bool WithinTolerance(const UInt32 a[3], const UInt32 b[3], int colors, UInt32 tolerance)
{
    for (int c = 0; c < colors; ++c) {
        UInt32 d = a[c] > b[c] ? a[c] - b[c] : b[c] - a[c];
        if (d > tolerance)
            return false;
    }
    return true;
}

// Accepts a run for the pattern cover: short, and the clean pixels at its ends alike.
bool CheckRun(const Axis& axis, const Run& run, UInt32 maxRun, UInt32 tolerance)
{
    // The limit is exclusive: a maximum of 10 accepts runs of up to 9 pixels. The bounded test has
    // to come before the two reads below.
    if (!run.bounded || UInt64(run.length()) >= maxRun)
        return false;
    UInt32 a[3] = {}, b[3] = {};
    axis.value(run.from - 1, a);
    axis.value(run.to + 1, b);
    return WithinTolerance(a, b, axis.band.colors(), tolerance);
}

// Collects up to `wanted` pixels outward from the reference pixel at `ref`.
Pattern Collect(const Axis& axis, SInt64 ref, int direction, SInt64 wanted, UInt32 tolerance)
{
    const int colors = axis.band.colors();
    UInt32 r[3] = {};
    axis.value(ref, r);
    // The range starts at the reference pixel, so the spread also covers how far the texture
    // departs from it.
    UInt32 low[3] = {r[0], r[1], r[2]}, high[3] = {r[0], r[1], r[2]};
    auto inside = [&](SInt64 p) { return p >= axis.low && p <= axis.high; };
    Pattern pattern;
    SInt64 p = ref;
    for (;;) {
        // Steps over a defect, either the one that ended the previous stretch or one at the start,
        // so each round of the outer loop moves outward.
        while (inside(p) && axis.mark(p) < kPatternMark)
            p += direction;
        if (!inside(p))
            return {};
        SInt64 start = p;
        pattern.pixels.clear();
        bool blocked = false;
        while (SInt64(pattern.pixels.size()) < wanted && inside(p)) {
            if (axis.mark(p) < kPatternMark) {
                blocked = true;
                break;
            }
            Pixel px{};
            axis.value(p, px.v);
            // Pixels are compared with the reference and not with their neighbour, so a slow
            // gradient cannot drift beyond the tolerance.
            if (!WithinTolerance(px.v, r, colors, tolerance))
                break;
            for (int c = 0; c < colors; ++c) {
                if (px.v[c] < low[c]) low[c] = px.v[c];
                if (px.v[c] > high[c]) high[c] = px.v[c];
            }
            pattern.pixels.push_back(px);
            p += direction;
        }
        SInt64 n = SInt64(pattern.pixels.size());
        // Four pixels are enough for a tile, fewer only if no more were wanted. With 6 wanted, a
        // stretch of 5 is accepted, while a stretch of 2 cut off by a defect is dropped and the
        // search goes on behind that defect.
        if (n > 3 || n == wanted) {
            if (direction < 0) {
                std::vector<Pixel> reversed(pattern.pixels.rbegin(), pattern.pixels.rend());
                pattern.pixels.swap(reversed);
                // Collecting leftwards or upwards from 9 yields 9, 8, 7, 6; after the reversal
                // entry 0 stands for position 6 = 9 - 3.
                pattern.first = start - (n - 1);
            } else {
                pattern.first = start;
            }
            for (int c = 0; c < colors; ++c)
                if (high[c] - low[c] > pattern.spread)
                    pattern.spread = high[c] - low[c];
            return pattern;
        }
        // A stretch ended by the edge or by a pixel out of tolerance ends the search, since the
        // texture does not continue there.
        if (!blocked)
            return {};
    }
}

class PatternPass {
public:
    // The tile length is capped at about a millimetre, 48 pixels at 1200 dpi. Below 25 dpi the cap
    // is 0, Collect returns empty patterns and nothing is filled.
    explicit PatternPass(const CorrectionBand& band)
        : m_band(band), m_p(*band.param), m_maxRun(m_p.wPatternMaxRun),
          m_tolerance(band.visInfo->bBits == 16 ? UInt32(m_p.wPatternTolerance) * 256
                                                : m_p.wPatternTolerance),
          m_length(band.visInfo->dwXResolution / 25)
    {
    }

    Axis line(SInt64 y) const { return {m_band, false, y, 0, m_band.width() - 1}; }
    Axis column(SInt64 x) const
    {
        return {m_band, true, x, m_band.firstLine(), m_band.endLine() - 1};
    }

    // Fills one run along `axis`; `across(p)` is the crossing axis through position p.
    template <typename Across>
    void Fill(const Axis& axis, const Run& run, UInt8 mark, Across across)
    {
        if (!CheckRun(axis, run, m_maxRun, m_tolerance))
            return;
        // A tile never needs to be longer than the run it fills.
        SInt64 wanted = run.length() < m_length ? run.length() : m_length;
        Pattern before = Collect(axis, run.from - 1, -1, wanted, m_tolerance);
        Pattern after = Collect(axis, run.to + 1, +1, wanted, m_tolerance);
        const Pattern* chosen = nullptr;
        // The longer tile wins; at equal length the one with the smaller spread does, and a full
        // tie goes to the one before the run.
        if (!before.pixels.empty() &&
            (after.pixels.empty() || after.pixels.size() < before.pixels.size() ||
             (after.pixels.size() == before.pixels.size() && after.spread >= before.spread)))
            chosen = &before;
        else if (!after.pixels.empty())
            chosen = &after;
        if (!chosen)
            return;
        const SInt64 n = SInt64(chosen->pixels.size());
        // A tile of more than 4 pixels is cut to a multiple of 4, so 10 entries repeat every 8.
        // Below 4 entries the period is 0, which the n > 4 test keeps out of the modulo.
        const SInt64 period = n - n % 4;
        for (SInt64 p = run.from; p <= run.to; ++p) {
            Axis cross = across(p);
            Run other = cross.run(axis.fixed);
            // A pixel goes to the direction with the shorter acceptable run. At equal lengths
            // neither direction skips it, so the vertical pass, coming second, corrects it again.
            if (other.length() < run.length() && CheckRun(cross, other, m_maxRun, m_tolerance))
                continue;  // the crossing direction treats it
            // Keeps the texture in phase with its source: with first 20 and period 8, position 30
            // takes entry 2, the pixel at 22. Adding the period handles tiles after the run, where
            // p - first is negative: -3 becomes 5.
            SInt64 index = n > 4 ? (((p - chosen->first) % period) + period) % period
                                 : (p - run.from) % n;
            SInt64 x = axis.vertical ? axis.fixed : p;
            SInt64 y = axis.vertical ? p : axis.fixed;
            CorrectPixel(m_band, x, y, chosen->pixels[size_t(index)].v, mark);
        }
    }

    unsigned char Horizontal(UInt16 passes)
    {
        const SInt64 first = m_band.firstLine(), end = m_band.endLine();
        const SInt64 treated = end - first;
        for (SInt64 y = first; y < end; ++y) {
            Axis axis = line(y);
            for (SInt64 x = 0; x < m_band.width(); ++x) {
                if (m_band.mark(x, y) >= kPatternMark)
                    continue;
                Run run = axis.run(x);
                Fill(axis, run, kHorizontalMark, [&](SInt64 p) { return column(p); });
                // Together with the loop's increment this moves past the run, so it is offered to
                // Fill once.
                x = run.to;
            }
            SInt64 counter = y - first;
            if (counter % m_band.interval == 0 &&
                Report(m_band.callback, UInt32(counter * 100 / passes / 2 / treated)) == 1)
                return kVoraCancelled;
        }
        return kVoraOk;
    }

    unsigned char Vertical(UInt16 passes)
    {
        const SInt64 first = m_band.firstLine(), end = m_band.endLine();
        const SInt64 width = m_band.width();
        for (SInt64 x = 0; x < width; ++x) {
            Axis axis = column(x);
            for (SInt64 y = first; y < end; ++y) {
                if (m_band.mark(x, y) >= kPatternMark)
                    continue;
                Run run = axis.run(y);
                Fill(axis, run, kVerticalMark, [&](SInt64 p) { return line(p); });
                y = run.to;
            }
            if (x % m_band.interval == 0 &&
                Report(m_band.callback, UInt32(50 + x * 100 / passes / 2 / width)) == 1)
                return kVoraCancelled;
        }
        return kVoraOk;
    }

    // Must follow both directions. Raising the marks earlier would let the vertical half see
    // filled pixels as clean; raised here, they shorten the runs of the next pass and can serve as
    // its texture.
    void Settle()
    {
        for (SInt64 y = m_band.firstLine(); y < m_band.endLine(); ++y)
            for (SInt64 x = 0; x < m_band.width(); ++x) {
                UInt8& m = m_band.mark(x, y);
                if (m == kHorizontalMark || m == kVerticalMark)
                    m = kPatternMark;
            }
    }

private:
    // The members below are initialised from m_p, so the two references have to stay declared
    // first.
    const CorrectionBand& m_band;
    const tagCORRECT_PARAM& m_p;
    UInt32 m_maxRun;
    UInt32 m_tolerance;
    SInt64 m_length;
};

}  // namespace

unsigned char PatternCoverDefect(const CorrectionBand& band)
{
    const UInt16 passes = band.param->wPatternPasses;
    // An empty area would make the progress formulas divide by zero.
    if (band.endLine() <= band.firstLine() || band.width() == 0)
        return kVoraOk;
    PatternPass pass(band);
    for (UInt16 i = 0; i < passes; ++i) {
        if (unsigned char r = pass.Horizontal(passes))
            return r;
        if (unsigned char r = pass.Vertical(passes))
            return r;
        pass.Settle();
    }
    CountStage(band.callback);
    return kVoraOk;
}

}  // namespace quenby
