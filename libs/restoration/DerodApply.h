#pragma once
// What the apply steps do to one pixel, from the record alone, and the enabled steps of a
// record fused into one pass over a line. Colour tone balance and shine higher mix the
// channels and run per pixel; black, white, contrast and highlight/shadow balance each change
// a channel by its own value, so together they are one table per channel, made once per record
// instead of a power or a division per sample.

#include <cstdint>
#include <memory>
#include <vector>

#include "libs/restoration/DerodLineBlocks.h"
#include "libs/restoration/Tamrel.h"

// Step indexes, in the order the steps run.
enum DerodStep : int {
    kStepColorTone = 0,
    kStepBlack = 1,
    kStepWhite = 2,
    kStepContrast = 3,
    kStepHighShadow = 4,
    kStepShine = 5,
};

// The steps that change each channel by its own value: one table per channel serves them.
inline constexpr unsigned kDerodChannelSteps =
    (1u << kStepBlack) | (1u << kStepWhite) | (1u << kStepContrast) | (1u << kStepHighShadow);

class ColorToneCorrection {
public:
    explicit ColorToneCorrection(const tagDEROD_RC_BIT_INFO_DAT& record);
    // rgb in the record's own scale; `deep` for 16-bit samples.
    void operator()(uint32_t rgb[3], bool deep) const;
    // The same rules for the block loops.
    derod_blocks::ToneRules BlockRules() const;

private:
    double m_levelCast[256][2];  // the cast of each luminance level, divided by dChromaDiv
    // Which rules apply, from the record's rates, and their constants.
    bool m_blend, m_suppress, m_spareStrong, m_dampOpposite, m_halve;
    double m_blendGain, m_suppressU, m_suppressV, m_strongChroma;
    double m_minChroma, m_maxChroma;
    uint32_t m_maxLevel;
};

// The per-channel steps: value v of channel c (0 red, 1 green, 2 blue) becomes...
uint32_t BlackBalanced(const tagDEROD_RC_BIT_INFO_DAT& r, int c, uint32_t v);
uint32_t WhiteBalanced(const tagDEROD_RC_BIT_INFO_DAT& r, int c, uint32_t v);

class ContrastCurve {
public:
    explicit ContrastCurve(const tagDEROD_RC_BIT_INFO_DAT& record);
    bool off() const { return m_off; }
    uint32_t operator()(int c, uint32_t v) const;

private:
    bool m_off;
    double m_upper;
    double m_gamma[3];
    uint32_t m_maxLevel;
};

class HighShadowStretch {
public:
    explicit HighShadowStretch(const tagDEROD_RC_BIT_INFO_DAT& record);
    uint32_t operator()(int c, uint32_t v) const;

private:
    double m_shadow[3], m_outLow[3], m_outSpan[3], m_span[3];
    uint32_t m_maxLevel;
};

class ShineHigher {
public:
    explicit ShineHigher(const tagDEROD_RC_BIT_INFO_DAT& record);
    void operator()(uint32_t rgb[3]) const;
    derod_blocks::ShineRules BlockRules() const;
    // Whether every product of the step fits 32 bits (the block loops' condition).
    bool Moderate() const;

private:
    double m_shine[3];
    uint32_t m_maxLevel;
};

// The steps of `steps` (bit s for step s) of a record for lines of `bits` per sample.
class DerodLineFilter {
public:
    // With `earlier`, a filter of the same record and depth whose channel steps are among
    // `steps` and run before the others, its tables are taken for those steps.
    DerodLineFilter(const tagDEROD_RC_BIT_INFO_DAT& record, unsigned steps, uint8_t bits,
                    const DerodLineFilter* earlier = nullptr);
    // The block rules and table pointers point into the filter itself.
    DerodLineFilter(const DerodLineFilter&) = delete;
    DerodLineFilter& operator=(const DerodLineFilter&) = delete;
    // How a line is corrected: pixel by pixel, or in blocks of pixels (portable vector code
    // or AVX2). All give the same bytes; `kBest` takes the fastest the record and chip allow.
    enum Path { kBest, kPixels, kBlocks, kWideBlocks };
    // Corrects `pixels` pixels of the line in place.
    void Apply(uint8_t* line, uint32_t pixels, Path path = kBest) const;
    // The same for the pixels of `source` (or the line itself) into `line`.
    void Apply(const uint8_t* source, uint8_t* line, uint32_t pixels, Path path = kBest) const;
    // Whether the record lets the block loops run (its values keep within 16 bits).
    bool BlocksServe() const { return m_blocksServe; }
    // The per-channel tables of black, white, contrast and highlight/shadow balance; null
    // when none of them is among the steps.
    const uint16_t* const* ChannelTables() const { return m_channelSteps ? m_tables : nullptr; }

private:
    template <typename Sample>
    void Run(uint8_t* line, uint32_t pixels) const;

    unsigned m_channelSteps;
    bool m_tone, m_shine;
    uint8_t m_bits;
    ColorToneCorrection m_toneStep;
    ShineHigher m_shineStep;
    std::vector<uint16_t> m_table[3];  // 2^bits entries each
    derod_blocks::ToneRules m_toneRules;
    derod_blocks::ShineRules m_shineRules;
    const uint16_t* m_tables[3];
    bool m_blocksServe;
};

// The steps whose flags are non-zero.
unsigned DerodEnabledSteps(const int32_t flags[kDerodStepCount]);

// The filter of a record, its enabled steps and depth, made once and kept while the same
// record, steps and depth come back (one line after another of a scan).
std::shared_ptr<const DerodLineFilter> DerodFilterFor(const tagDEROD_RC_BIT_INFO_DAT& record,
                                                      unsigned steps, uint8_t bits);
