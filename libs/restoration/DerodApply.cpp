// The apply steps pixel by pixel and the fused line filter.

#include "libs/restoration/DerodApply.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include "libs/restoration/DerodPixel.h"

namespace {

// Corrects scan lines by running the steps enabled in a record over each pixel, in place or from a
// source line. Small step objects precompute their constants from the record; the steps that treat
// each channel by itself are folded into one lookup table per channel, while the two that mix
// channels run per pixel before and after the tables. A line filter owns all of this and picks a
// pixel loop or a block loop for each line. The last function keeps the latest filter behind a
// mutex, so consecutive lines with the same settings share it.
constexpr int kLevels = 256;


// Equal limits leave the curve on. A zero upper limit must turn it off because the curve divides
// by it.
bool ContrastOff(uint32_t upper, uint32_t lower)
{
    return upper == 0 || upper < lower;
}

} // namespace

// The rates choose the rules once per record. With a low limit of 10 and a high one of 30, a
// neutral rate of 5 suppresses and may spare or damp, 20 suppresses and halves, and 30 does none
// of these; halving therefore never meets sparing or damping.
ColorToneCorrection::ColorToneCorrection(const tagDEROD_RC_BIT_INFO_DAT& r)
{
    const double neutralRate = r.dNeutralRate, minorHueRate = r.dMinorHueRate;
    const bool fewNeutral = neutralRate < double(r.dwNeutralLow);
    m_blend = minorHueRate < double(r.dwBlendRate);
    m_suppress = neutralRate < double(r.dwNeutralHigh);
    m_spareStrong = minorHueRate >= double(r.dwMeanRate) && fewNeutral;
    m_dampOpposite = minorHueRate >= double(r.dwExpRate) && fewNeutral;
    m_halve = double(r.dwNeutralLow) <= neutralRate && neutralRate < double(r.dwNeutralHigh);
    m_blendGain = r.dBlendGain;
    m_suppressU = double(r.dwNeutralU) * r.dSuppressGain;
    m_suppressV = double(r.dwNeutralV) * r.dSuppressGain;
    double mean[3];
    RGBtoYUV(r.dwMeanRGB, mean);
    m_strongChroma = (std::fabs(mean[1]) + std::fabs(mean[2])) * r.dMeanGain;
    m_minChroma = r.dMinChroma;
    m_maxChroma = r.dMaxChroma;
    m_maxLevel = r.dwMaxLevel;
    // A zero divisor leaves no cast to remove.
    for (int i = 0; i < kLevels; ++i) {
        double cast[3];
        RGBtoYUV(r.dwToneRGB[i], cast);
        m_levelCast[i][0] = r.dChromaDiv != 0.0 ? cast[1] / r.dChromaDiv : 0.0;
        m_levelCast[i][1] = r.dChromaDiv != 0.0 ? cast[2] / r.dChromaDiv : 0.0;
    }
}

// The rules run in this order, each on the cast as the one before left it.
void ColorToneCorrection::operator()(uint32_t rgb[3], bool deep) const
{
    // Deep samples are brought to the 8-bit scale, since the cast table has 256 levels and the
    // chroma thresholds are compared in that scale.
    double yuv[3];
    RGBtoYUV(rgb, yuv);
    if (deep)
        for (double& v : yuv)
            v /= 256.0;
    double& u = yuv[1];
    double& v = yuv[2];
    // The magnitudes are those of the uncorrected pixel, and every rule below uses them; u and v
    // themselves change only at the subtraction.
    const double au = std::fabs(u), av = std::fabs(v);
    const int level = DerodLevel8(yuv[0]);
    double uc = m_levelCast[level][0], vc = m_levelCast[level][1];

    // Weakly coloured pixels get a cast drawn towards their own chroma, so a grey pixel stays
    // grey. With gain 1, cast (6, 2) and chroma (2, 0), s is 2, t is 8 and w is 0.25, giving a
    // cast of (3, 0.5). As s is not negative, s < t also keeps the divisor above zero.
    if (m_blend && (uc != 0.0 || vc != 0.0)) {
        const double s = au + av;
        const double t = m_blendGain * (std::fabs(uc) + std::fabs(vc));
        if (s < t) {
            const double w = s / t;
            uc = w * uc + (1.0 - w) * u;
            vc = w * vc + (1.0 - w) * v;
        }
    }
    // Below its threshold each cast component shrinks in proportion: a magnitude of 2 against a
    // threshold of 8 leaves a quarter.
    if (m_suppress) {
        if (au < m_suppressU)
            uc *= au / m_suppressU;
        if (av < m_suppressV)
            vc *= av / m_suppressV;
    }
    // The cast fades as the pixel's chroma grows and is gone at the threshold: with a threshold of
    // 40, a chroma of 10 keeps 0.75 of it.
    if (m_spareStrong) {
        if (m_strongChroma <= au + av) {
            uc = 0.0;
            vc = 0.0;
        } else {
            const double k = 1.0 - (au + av) / m_strongChroma;
            uc *= k;
            vc *= k;
        }
    }
    // Subtracting a cast of opposite sign would push the pixel further from grey, so it is damped.
    // For u = -4 and a cast of 4 the factor is exp(-1), and u ends near -5.5 instead of -8. The
    // negative product also rules out a zero divisor.
    if (m_dampOpposite) {
        if (u * uc < 0.0)
            uc *= std::exp(-au / std::fabs(uc));
        if (v * vc < 0.0)
            vc *= std::exp(-av / std::fabs(vc));
    }
    if (m_halve) {
        uc *= 0.5;
        vc *= 0.5;
    }

    u -= uc;
    v -= vc;
    // The scale is restored before the limits, which apply in the samples' own scale.
    if (deep)
        for (double& c : yuv)
            c *= 256.0;
    for (int c = 1; c < 3; ++c) {
        if (yuv[c] < m_minChroma)
            yuv[c] = m_minChroma;
        if (yuv[c] > m_maxChroma)
            yuv[c] = m_maxChroma;
    }
    YUVtoRGB(yuv, rgb);
    for (int c = 0; c < 3; ++c)
        if (rgb[c] > m_maxLevel)
            rgb[c] = m_maxLevel;
}

// The initialiser is positional, so it must keep the field order of ToneRules. The result refers
// to this object's cast table and must not outlive it.
derod_blocks::ToneRules ColorToneCorrection::BlockRules() const
{
    return {m_levelCast,    m_blend,      m_suppress,   m_spareStrong,  m_dampOpposite,
            m_halve,        m_blendGain,  m_suppressU,  m_suppressV,    m_strongChroma,
            m_minChroma,    m_maxChroma,  double(m_maxLevel)};
}

// Shifts red and blue so that their black point meets green's; green is the reference. Signed
// 64-bit arithmetic lets the shift go below zero: with black points of 12 for red and 8 for green,
// red 100 becomes 96 and red 3 becomes 0.
uint32_t BlackBalanced(const tagDEROD_RC_BIT_INFO_DAT& r, int c, uint32_t v)
{
    if (c == 1)
        return v;
    const int64_t shifted = int64_t(v) + int64_t(r.dwBlackRGB[1]) - int64_t(r.dwBlackRGB[c]);
    return shifted <= 0 ? 0 : shifted > int64_t(r.dwMaxLevel) ? r.dwMaxLevel : uint32_t(shifted);
}

// Green is again the reference and passes unchanged; red and blue are scaled by their gains and
// limited to the top level.
uint32_t WhiteBalanced(const tagDEROD_RC_BIT_INFO_DAT& r, int c, uint32_t v)
{
    if (c == 1)
        return v;
    return DerodLimit(v * (c == 0 ? r.dWhiteGainR : r.dWhiteGainB), r.dwMaxLevel);
}

ContrastCurve::ContrastCurve(const tagDEROD_RC_BIT_INFO_DAT& r)
    : m_off(ContrastOff(r.dwContrastUpper, r.dwContrastLower)),
      m_upper(r.dwContrastUpper),
      m_gamma{r.dContrastGamma[0], r.dContrastGamma[1], r.dContrastGamma[2]},
      m_maxLevel(r.dwMaxLevel)
{
}

// A power curve over 0 to the upper limit, which maps to itself: with a limit of 200 and a gamma
// of 0.5, 50 becomes 200 * sqrt(0.25) = 100.
uint32_t ContrastCurve::operator()(int c, uint32_t v) const
{
    if (m_off)
        return v;
    const double curved = m_upper * std::pow(v / m_upper, m_gamma[c]);
    return std::isnan(curved) ? v : DerodLimit(curved, m_maxLevel);  // no curve: v stays
}

HighShadowStretch::HighShadowStretch(const tagDEROD_RC_BIT_INFO_DAT& r) : m_maxLevel(r.dwMaxLevel)
{
    // In mode 0 the red entries serve all three channels.
    for (int c = 0; c < 3; ++c) {
        const int k = r.dwHighShadowMode == 0 ? 0 : c;
        m_shadow[c] = r.dwShadowRGB[k];
        m_outLow[c] = r.lOutLowRGB[k];
        m_outSpan[c] = double(r.lOutHighRGB[k]) - double(r.lOutLowRGB[k]);
        m_span[c] = double(uint32_t(r.dwHighRGB[k] - r.dwShadowRGB[k]));
    }
}

// Maps the shadow to the low output and the highlight to the high output, linearly between: for 20
// to 220 spread over 0 to 255, 120 gives 127.5 before the limit.
uint32_t HighShadowStretch::operator()(int c, uint32_t v) const
{
    return DerodLimit((v - m_shadow[c]) * m_outSpan[c] / m_span[c] + m_outLow[c], m_maxLevel);
}

ShineHigher::ShineHigher(const tagDEROD_RC_BIT_INFO_DAT& r)
    : m_shine{r.dShineRGB[0], r.dShineRGB[1], r.dShineRGB[2]}, m_maxLevel(r.dwMaxLevel)
{
}

// Scales each channel's whole-number distance from the luminance, which is read before any channel
// changes. With luminance 100 and gain 1.5, red 130 is 30 away, becomes 45 away and ends at 145.
void ShineHigher::operator()(uint32_t rgb[3]) const
{
    double yuv[3];
    RGBtoYUV(rgb, yuv);
    const double y = yuv[0];
    for (int c = 0; c < 3; ++c) {
        const int64_t d = DerodTrunc(rgb[c] - y);
        const int64_t e = DerodTrunc(double(d) * m_shine[c]);
        const double back = double(e) + y;
        rgb[c] = back > 0.0 ? DerodLimit(back, m_maxLevel) : 0;
    }
}

derod_blocks::ShineRules ShineHigher::BlockRules() const
{
    return {{m_shine[0], m_shine[1], m_shine[2]}, double(m_maxLevel)};
}

// With a distance of at most 65535, a gain of 30000 gives 1,966,050,000, which is below 2^31. The
// negated comparison also turns NaN away.
bool ShineHigher::Moderate() const
{
    for (const double s : m_shine)
        if (!(std::fabs(s) <= 30000.0))
            return false;
    return true;
}

// The block rules are taken from the two step members, so those must stay declared before the
// rules in the class. The table pointers start null and remain so when no channel step is enabled.
DerodLineFilter::DerodLineFilter(const tagDEROD_RC_BIT_INFO_DAT& record, unsigned steps,
                                 uint8_t bits, const DerodLineFilter* earlier)
    : m_channelSteps(steps & kDerodChannelSteps),
      m_tone(steps & (1u << kStepColorTone)),
      m_shine(steps & (1u << kStepShine)),
      m_bits(bits),
      m_toneStep(record),
      m_shineStep(record),
      m_toneRules(m_toneStep.BlockRules()),
      m_shineRules(m_shineStep.BlockRules()),
      m_tables{},
      m_blocksServe(record.dwMaxLevel <= (bits == 8 ? 255u : 65535u) &&
                    (!m_shine || m_shineStep.Moderate()))
{
    if (!m_channelSteps)
        return;
    const tagDEROD_RC_BIT_INFO_DAT& r = record;
    const ContrastCurve contrast(r);
    const HighShadowStretch stretch(r);
    const uint32_t levels = bits == 8 ? 256u : 65536u;
    // The earlier filter's steps are all among these and come first: its tables hold them.
    const unsigned had = earlier ? earlier->m_channelSteps : 0;
    // The earlier tables can only be continued if each added step runs after all of theirs. The
    // lowest added bit exceeds `had` exactly then: black and white (6) followed by contrast (8)
    // can be reused, but white (4) with black (2) added cannot.
    const unsigned added = m_channelSteps & ~had;
    const bool reuse = earlier && earlier->m_bits == bits && had != 0 &&
                       (had & ~m_channelSteps) == 0 && (added == 0 || (added & (0u - added)) > had);
    if (reuse)
        steps &= ~had;
    for (int c = 0; c < 3; ++c) {
        m_table[c].resize(levels);
        for (uint32_t level = 0; level < levels; ++level) {
            // Each step takes the previous one's result, so the tests must follow the order of
            // DerodStep.
            uint32_t v = reuse ? earlier->m_table[c][level] : level;
            if (steps & (1u << kStepBlack))
                v = BlackBalanced(r, c, v);
            if (steps & (1u << kStepWhite))
                v = WhiteBalanced(r, c, v);
            if (steps & (1u << kStepContrast))
                v = contrast(c, v);
            if (steps & (1u << kStepHighShadow))
                v = stretch(c, v);
            m_table[c][level] = uint16_t(v);  // the steps keep every value within 2^bits
        }
        m_tables[c] = m_table[c].data();
    }
}

// Tone, tables and shine follow the step order, and the table index is the value tone left.
// Samples go through memcpy because a line need not be aligned for 16-bit access.
template <typename Sample>
void DerodLineFilter::Run(uint8_t* line, uint32_t pixels) const
{
    const bool deep = sizeof(Sample) == 2;
    const uint16_t* const* table = m_tables;
    for (uint32_t x = 0; x < pixels; ++x, line += 3 * sizeof(Sample)) {
        Sample s[3];
        std::memcpy(s, line, sizeof s);
        uint32_t rgb[3] = {s[0], s[1], s[2]};
        if (m_tone)
            m_toneStep(rgb, deep);
        if (m_channelSteps)
            for (int c = 0; c < 3; ++c)
                rgb[c] = table[c][rgb[c]];
        if (m_shine)
            m_shineStep(rgb);
        for (int c = 0; c < 3; ++c)
            s[c] = Sample(rgb[c]);
        std::memcpy(line, s, sizeof s);
    }
}

namespace {

#if defined(__x86_64__)
// Only this function is built for AVX2, so the rest still runs on chips without it; call it only
// after HaveAvx2 has said yes.
template <typename Sample>
__attribute__((target("avx2"))) void RunBlocksWide(const derod_blocks::Steps& steps,
                                                   const uint8_t* source, uint8_t* line,
                                                   uint32_t pixels)
{
    derod_blocks::RunBlocks<Sample>(steps, source, line, pixels);
}

bool HaveAvx2()
{
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
#endif

} // namespace

void DerodLineFilter::Apply(uint8_t* line, uint32_t pixels, Path path) const
{
    Apply(line, line, pixels, path);
}

// An explicit path is a request: block paths fall back to pixels when the record does not suit
// them, and the wide path falls back to portable blocks without AVX2. Source and line must be the
// same or not overlap.
void DerodLineFilter::Apply(const uint8_t* source, uint8_t* line, uint32_t pixels,
                            Path path) const
{
    if (path == kBest) {
        path = !m_blocksServe ? kPixels : kBlocks;
#if defined(__x86_64__)
        if (path == kBlocks && HaveAvx2())
            path = kWideBlocks;
#endif
    }
    if (path == kPixels || !m_blocksServe) {
        // The pixel loop works in place, so a separate source is copied into the line first.
        if (source != line)
            std::memcpy(line, source, size_t(pixels) * 3 * (m_bits / 8));
        if (m_bits == 8)
            Run<uint8_t>(line, pixels);
        else
            Run<uint16_t>(line, pixels);
        return;
    }
    // A null pointer marks a stage this filter does not have.
    const derod_blocks::Steps steps{m_tone ? &m_toneRules : nullptr,
                                    m_channelSteps ? m_tables : nullptr,
                                    m_shine ? &m_shineRules : nullptr};
#if defined(__x86_64__)
    if (path == kWideBlocks && HaveAvx2()) {
        if (m_bits == 8)
            RunBlocksWide<uint8_t>(steps, source, line, pixels);
        else
            RunBlocksWide<uint16_t>(steps, source, line, pixels);
        return;
    }
#endif
    if (m_bits == 8)
        derod_blocks::RunBlocks<uint8_t>(steps, source, line, pixels);
    else
        derod_blocks::RunBlocks<uint16_t>(steps, source, line, pixels);
}

// Bit s stands for step s: flags 1, 0, 0, 1, 0, 0 give 1 + 8 = 9.
unsigned DerodEnabledSteps(const int32_t flags[kDerodStepCount])
{
    unsigned steps = 0;
    for (int s = 0; s < kDerodStepCount; ++s)
        if (flags[s] != 0)
            steps |= 1u << s;
    return steps;
}

std::shared_ptr<const DerodLineFilter> DerodFilterFor(const tagDEROD_RC_BIT_INFO_DAT& record,
                                                      unsigned steps, uint8_t bits)
{
    struct Kept {
        tagDEROD_RC_BIT_INFO_DAT record;
        unsigned steps = 0;
        uint8_t bits = 0;
        std::shared_ptr<const DerodLineFilter> filter;
    };
    static std::mutex lock;
    static Kept kept;
    // Held while a filter is built too, so threads asking for the same one wait and share it.
    // Callers own a reference, so a filter that is replaced here lives on until they let go.
    std::lock_guard<std::mutex> hold(lock);
    // The record is compared byte by byte, so a difference that does not matter costs a rebuild
    // but never returns a filter for other values.
    if (!kept.filter || kept.steps != steps || kept.bits != bits ||
        std::memcmp(&kept.record, &record, sizeof record) != 0) {
        // Built before the key is updated: if this throws, the kept filter still matches its key.
        kept.filter = std::make_shared<const DerodLineFilter>(record, steps, bits);
        kept.record = record;
        kept.steps = steps;
        kept.bits = bits;
    }
    return kept.filter;
}
