#pragma once
// The analyses' passes over the analysis area, split by rows over the call's threads. Each
// part counts into a state of its own; the caller adds the parts up in their order. The
// analyses only count and add whole numbers (levels, pixels), which doubles hold exactly
// for any image the library takes, so the totals do not depend on the split.

#include <algorithm>
#include <cstring>
#include <vector>

#include "libs/parallel/ParallelFor.h"
#include "libs/restoration/Tamrel.h"

// Rows per part: enough pixels that starting a thread is worth it.
inline size_t DerodRowGrain(uint32_t width)
{
    return std::max<size_t>(1, (size_t(1) << 16) / std::max<uint32_t>(1, width));
}

// The parts of an area's rows.
inline parallel::Split AreaSplit(const tagDEROD_IMAGE_INFO& area)
{
    return parallel::Split(area.dwHeight, DerodRowGrain(area.dwWidth));
}

// While one lives, the passes started on its thread see each sample of the area as the
// channel's table makes it: the apply steps that change each channel by its own value, run on
// the fly in place of a pass that writes them into the image first.
class AreaThroughTables {
public:
    explicit AreaThroughTables(const uint16_t* const* tables) : m_outer(Current())
    {
        Current() = tables;
    }
    ~AreaThroughTables() { Current() = m_outer; }
    AreaThroughTables(const AreaThroughTables&) = delete;
    AreaThroughTables& operator=(const AreaThroughTables&) = delete;

    // The tables of the thread's innermost one, or null.
    static const uint16_t* const*& Current()
    {
        static thread_local const uint16_t* const* tables = nullptr;
        return tables;
    }

private:
    const uint16_t* const* m_outer;
};

template <typename Sample, typename State, typename Visit>
inline void ScanRows(const tagDEROD_IMAGE_INFO& area, const uint8_t* pixels,
                     const uint16_t* const* tables, size_t top, size_t bottom, State& state,
                     Visit& visit)
{
    for (size_t y = top; y < bottom; ++y) {
        const uint8_t* p = pixels + y * area.dwRowBytes;
        uint32_t rgb[3];
        for (uint32_t x = 0; x < area.dwWidth; ++x, p += 3 * sizeof(Sample)) {
            Sample s[3];
            std::memcpy(s, p, sizeof s);
            if (tables)
                for (int c = 0; c < 3; ++c)
                    rgb[c] = tables[c][s[c]];
            else
                rgb[0] = s[0], rgb[1] = s[1], rgb[2] = s[2];
            visit(state, rgb);
        }
    }
}

// Calls visit(states[part], rgb) for every pixel of the area (3 samples of 8 or 16 bits, host
// order); `states` holds one state per part of `split`.
template <typename State, typename Visit>
void ScanArea(const parallel::Split& split, const tagDEROD_IMAGE_INFO& area,
              const uint8_t* pixels, std::vector<State>& states, Visit visit)
{
    const uint16_t* const* tables = AreaThroughTables::Current();
    split.Run([&](size_t part, size_t top, size_t bottom) {
        State& state = states[part];
        if (area.bBits == 8)
            ScanRows<uint8_t>(area, pixels, tables, top, bottom, state, visit);
        else
            ScanRows<uint16_t>(area, pixels, tables, top, bottom, state, visit);
    });
}

// Samples of up to kAreaBlock pixels of a row, channel by channel.
constexpr int kAreaBlock = 64;
using AreaBlock = int32_t[3][kAreaBlock];

// Calls visit(states[part], n, block) for the pixels of the area in blocks of up to kAreaBlock
// pixels of one row, in the order ScanArea visits them.
template <typename State, typename Visit>
void ScanAreaBlocks(const parallel::Split& split, const tagDEROD_IMAGE_INFO& area,
                    const uint8_t* pixels, std::vector<State>& states, Visit visit)
{
    const uint16_t* const* tables = AreaThroughTables::Current();
    const auto rows = [&](auto sample, size_t part, size_t top, size_t bottom) {
        using Sample = decltype(sample);
        AreaBlock q;
        for (size_t y = top; y < bottom; ++y) {
            const uint8_t* row = pixels + y * area.dwRowBytes;
            for (uint32_t x = 0; x < area.dwWidth; x += kAreaBlock) {
                const int n = int(std::min<uint32_t>(kAreaBlock, area.dwWidth - x));
                const uint8_t* p = row + size_t(x) * 3 * sizeof(Sample);
                for (int i = 0; i < n; ++i)
                    for (int c = 0; c < 3; ++c) {
                        Sample s;
                        std::memcpy(&s, p + (3 * i + c) * sizeof s, sizeof s);
                        q[c][i] = tables ? tables[c][s] : s;
                    }
                visit(states[part], n, q);
            }
        }
    };
    split.Run([&](size_t part, size_t top, size_t bottom) {
        if (area.bBits == 8)
            rows(uint8_t{}, part, top, bottom);
        else
            rows(uint16_t{}, part, top, bottom);
    });
}

// The same with every part's state starting as `initial`; returns the states in part order.
template <typename State, typename Visit>
std::vector<State> ScanArea(const tagDEROD_IMAGE_INFO& area, const uint8_t* pixels,
                            const State& initial, Visit visit)
{
    const parallel::Split split = AreaSplit(area);
    std::vector<State> states(split.parts(), initial);
    ScanArea(split, area, pixels, states, visit);
    return states;
}
