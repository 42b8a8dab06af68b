#include "libs/gradation/AgGammaTables.h"

#include <cmath>
#include <initializer_list>

#include "libs/gradation/AgParam.h"

namespace {

uint16_t& Channel(RGBSET& entry, int c)
{
    return c == 0 ? entry.R : c == 1 ? entry.G : entry.B;
}

// One channel of the negative-film curve: inverts the film and is a straight line in density
// from the knee at the low level.
void NegativeChannel(RGBSET* table, int c, uint32_t minimum, uint32_t low, uint32_t high, double s)
{
    const int64_t full = gdwFullLevel;
    const int64_t knee = gdwKneeLevel;
    const double unit = 65535.0 * s;
    const double D = 1.0 - low / unit;
    const double H = 1.0 - high / unit;
    // Exponent of D / I. A high level at full scale (H = 0) is the limit of the curve: -1.
    const double q = H > 0.0 ? (std::log(H) - gdDensity[c]) / std::log(D / H) : -1.0;

    for (uint32_t i = 0; i < kAgTableEntries; ++i) {
        int64_t out;
        if (i < minimum) {
            out = full;
        } else if (i < low) {
            out = knee + (full - knee) * (int64_t(i) - low) / (int64_t(minimum) - low);
        } else {
            const double I = 1.0 - i / unit;
            if (I > 1e-7) {
                const double e = std::log(D / I) * q;
                // 0 x infinity: the low level of a curve whose low and high levels coincide.
                const double J = std::isnan(e) ? double(knee) : knee * std::exp(e);
                if (!(J >= 0.0))
                    out = 0;
                else if (J > knee)
                    out = knee;
                else
                    out = static_cast<int64_t>(J);
            } else {
                out = 0;
            }
        }
        Channel(table[i], c) = static_cast<uint16_t>(out);
    }
}

}  // namespace

void CalcGammaTableNeg(RGBSET* table, const MinMax* stats, const PixelD* scale)
{
    if (table == nullptr || stats == nullptr || scale == nullptr)
        return;
    for (int c = 0; c < 3; ++c)
        NegativeChannel(table, c, stats->dwMin[c], stats->dwLow[c], stats->dwHigh[c], scale->d[c]);
}

void CalcGammaTablePos(RGBSET* table, const MinMax* stats)
{
    if (table == nullptr || stats == nullptr)
        return;
    const uint64_t full = gdwFullLevel;
    for (int c = 0; c < 3; ++c) {
        const uint64_t maximum = stats->dwMax[c];
        for (uint32_t i = 0; i < kAgTableEntries; ++i) {
            // A maximum of 0 is the limit: everything above black is full.
            const uint64_t v = maximum != 0 ? i * full / maximum : (i != 0 ? full : 0);
            Channel(table[i], c) = static_cast<uint16_t>(v < full ? v : full);
        }
    }
}

void AgIdentityTables(RGBSET* first, RGBSET* second)
{
    for (RGBSET* table : {first, second}) {
        if (table == nullptr)
            continue;
        for (uint32_t i = 0; i < kAgTableEntries; ++i) {
            const uint16_t v = static_cast<uint16_t>(i);
            table[i] = RGBSET{v, v, v};
        }
    }
}
