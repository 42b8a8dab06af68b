// The line filter's block loops (portable and AVX2) give exactly the bytes of the pixel-by-pixel
// steps: over every 8-bit red and green level with a spread of blues, a dense spread of 16-bit
// pixels and their edge values, for records that switch each colour tone rule on and off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "libs/restoration/DerodApply.h"
#include "libs/restoration/tests/FadedPhoto.h"
#include "libs/restoration/tests/InstalledFile.h"

using namespace derodtest;

namespace {

tagDEROD_RC_BIT_INFO_DAT AnalysedRecord(uint8_t bits)
{
    AllStepsOn();
    const std::vector<uint8_t> file = InstalledParameterFile();
    Image image = Faded(NaturalPhoto(300, 80, bits));
    const tagDEROD_DOC_INFO doc{0, 0, 0x3000};
    tagDEROD_RC_BIT_INFO_DAT records[2];
    EXPECT_EQ(DERODInciry(file.data(), uint32_t(file.size()), kProduct, &doc, records, 2,
                          &image.info, image.bytes.data()),
              0u);
    return records[bits == 8 ? 0 : 1];
}

// Records whose rates and gains turn the colour tone rules on in different sets.
std::vector<tagDEROD_RC_BIT_INFO_DAT> Variants(const tagDEROD_RC_BIT_INFO_DAT& analysed)
{
    struct Rates {
        double neutral, minorHue, chromaDiv, blendGain;
    };
    const Rates rates[] = {
        {30, 3, 0.4, 3.0},    // blend, suppress
        {30, 25, 0.4, 1.0},   // suppress, spare strong, damp opposite
        {30, 7, 0.25, 6.0},   // blend, suppress, damp opposite
        {50, 8, 0.5, 2.0},    // blend, suppress, halve
        {70, 12, 1.0, 1.0},   // none
        {30, 25, 0.0, 1.0},   // no cast at all
    };
    std::vector<tagDEROD_RC_BIT_INFO_DAT> out;
    for (const Rates& k : rates) {
        tagDEROD_RC_BIT_INFO_DAT r = analysed;
        r.dwNeutralLow = 40;
        r.dwNeutralHigh = 60;
        r.dwBlendRate = 10;
        r.dwMeanRate = 20;
        r.dwExpRate = 5;
        r.dNeutralRate = k.neutral;
        r.dMinorHueRate = k.minorHue;
        r.dChromaDiv = k.chromaDiv;
        r.dBlendGain = k.blendGain;
        out.push_back(r);
    }
    tagDEROD_RC_BIT_INFO_DAT strongShine = out[1];
    strongShine.dShineRGB[0] = 3.5;
    strongShine.dShineRGB[2] = -0.75;
    out.push_back(strongShine);
    return out;
}

std::vector<uint8_t> Pixels8()
{
    std::vector<uint8_t> line;
    for (const uint32_t b : {0u, 37u, 128u, 201u, 255u})
        for (uint32_t r = 0; r < 256; ++r)
            for (uint32_t g = 0; g < 256; ++g)
                line.insert(line.end(), {uint8_t(r), uint8_t(g), uint8_t(b)});
    return line;
}

std::vector<uint8_t> Pixels16()
{
    std::vector<uint16_t> samples;
    const uint16_t edges[] = {0, 1, 255, 256, 257, 32767, 32768, 65279, 65280, 65534, 65535};
    for (const uint16_t r : edges)
        for (const uint16_t g : edges)
            for (const uint16_t b : edges)
                samples.insert(samples.end(), {r, g, b});
    std::mt19937 random(5710);
    for (int i = 0; i < 3 * 80000; ++i)
        samples.push_back(uint16_t(random()));
    // Greys and near-greys, where the casts and their rules matter most.
    for (uint32_t v = 0; v < 65536; v += 7)
        samples.insert(samples.end(), {uint16_t(v), uint16_t(v ^ 0x15), uint16_t(v ^ 0x2A0)});
    std::vector<uint8_t> line(samples.size() * 2);
    std::memcpy(line.data(), samples.data(), line.size());
    return line;
}

void ExpectPathsAgree(const tagDEROD_RC_BIT_INFO_DAT& record, uint8_t bits,
                      const std::vector<uint8_t>& line, bool shineServes)
{
    const unsigned stepSets[] = {0x3F, 0x01, 0x20, 0x1E};
    const uint32_t pixels = uint32_t(line.size() / (3 * bits / 8));
    for (const unsigned steps : stepSets) {
        const DerodLineFilter filter(record, steps, bits);
        EXPECT_EQ(filter.BlocksServe(), shineServes || !(steps & 0x20));
        std::vector<uint8_t> plain = line, blocks = line, wide = line;
        filter.Apply(plain.data(), pixels, DerodLineFilter::kPixels);
        filter.Apply(blocks.data(), pixels, DerodLineFilter::kBlocks);
        filter.Apply(wide.data(), pixels, DerodLineFilter::kWideBlocks);
        EXPECT_TRUE(plain == blocks) << int(bits) << " steps " << steps;
        EXPECT_TRUE(plain == wide) << int(bits) << " steps " << steps;
    }
}

} // namespace

TEST(DerodLineBlocks, BlocksGiveThePixelStepsBytes)
{
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        const std::vector<uint8_t> line = bits == 8 ? Pixels8() : Pixels16();
        for (const tagDEROD_RC_BIT_INFO_DAT& record : Variants(AnalysedRecord(bits)))
            ExpectPathsAgree(record, bits, line, true);
    }
    AllStepsOn();
}

// Shine factors whose products leave 32 bits, or that are not numbers, keep the pixel steps.
TEST(DerodLineBlocks, WildShineFactorsTakeThePixelSteps)
{
    std::vector<uint8_t> line = Pixels16();
    line.resize(6 * 5000);
    const tagDEROD_RC_BIT_INFO_DAT analysed = AnalysedRecord(16);
    for (const double wild : {1e6, -4e4, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity()}) {
        tagDEROD_RC_BIT_INFO_DAT record = analysed;
        record.dShineRGB[1] = wild;
        ExpectPathsAgree(record, 16, line, false);
    }
    AllStepsOn();
}

// A filter built on the tables of an earlier one corrects as one built afresh; an earlier one
// whose steps do not all come first is not taken.
TEST(DerodLineBlocks, FilterOnAnEarlierOneIsTheFreshOne)
{
    for (const uint8_t bits : {uint8_t(8), uint8_t(16)}) {
        const tagDEROD_RC_BIT_INFO_DAT record = AnalysedRecord(bits);
        // Every 8-bit level is in the first 65536 pixels of either line.
        std::vector<uint8_t> line = bits == 8 ? Pixels8() : Pixels16();
        line.resize(std::min<size_t>(line.size(), size_t(65536) * 3 * (bits / 8)));
        const uint32_t pixels = uint32_t(line.size() / (3 * bits / 8));
        const unsigned chains[][2] = {{0x02, 0x06}, {0x06, 0x0E}, {0x0E, 0x1E}, {0x1E, 0x3E},
                                      {0x02, 0x1A}, {0x08, 0x0A}, {0x10, 0x3E}, {0x04, 0x25}};
        for (const auto& chain : chains) {
            const DerodLineFilter earlier(record, chain[0], bits);
            const DerodLineFilter built(record, chain[1], bits, &earlier);
            const DerodLineFilter fresh(record, chain[1], bits);
            std::vector<uint8_t> a = line, b = line;
            built.Apply(a.data(), pixels);
            fresh.Apply(b.data(), pixels);
            EXPECT_TRUE(a == b) << int(bits) << " " << chain[0] << " then " << chain[1];
        }
    }
    AllStepsOn();
}
