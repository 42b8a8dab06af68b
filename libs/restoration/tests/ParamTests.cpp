// The restoration module's reader of the parameter container.

#include <gtest/gtest.h>

#include "libs/restoration/DerodParam.h"
#include "libs/restoration/tests/DerodTestData.h"

using namespace derodtest;

namespace {

tagDEROD_DOC_INFO Doc(uint16_t film, uint16_t negative, uint16_t type)
{
    return tagDEROD_DOC_INFO{film, negative, type};
}

// The vector's own size is passed as the buffer length, so a test shortens the input by cutting
// the vector. The result is the reader's status, 0 for success.
uint32_t Read(const std::vector<uint8_t>& c, tagDEROD_PARAM* p, tagDEROD_DOC_INFO doc,
              uint16_t level, const char* key = kProduct)
{
    return DEROD_SetParam(p, c.data(), uint32_t(c.size()), key, &doc, level);
}

uint32_t ReadPhoto(const std::vector<uint8_t>& c, const char* key = kProduct)
{
    tagDEROD_PARAM p{};
    return Read(c, &p, Doc(0, 0, 0x3000), 0, key);
}

} // namespace

TEST(DerodParam, ContainerModuleAndProductFailures)
{
    const std::vector<uint8_t> good = BuildContainer({Keyed(0, 0, 0, 0)});
    ASSERT_EQ(ReadPhoto(good), 0u);

    struct Case {
        const char* what;
        void (*damage)(std::vector<uint8_t>&);
        uint32_t code;
    };
    // The codes rise from the outside in: 209 and 210 for the container header, 211 to 213 for the
    // module, 214 for the product list, 215 and 216 for the sub-block. A damage has to leave the
    // outer levels intact, or their code hides the one meant.
    const Case cases[] = {
        {"signature", [](std::vector<uint8_t>& c) { c[0] = 'X'; }, 209},
        {"version", [](std::vector<uint8_t>& c) { Put32(c, 8, 0x10001); }, 209},
        {"length one more than passed",
         [](std::vector<uint8_t>& c) { Put32(c, 12, uint32_t(c.size() + 1)); }, 210},
        {"no restoration module", [](std::vector<uint8_t>& c) { Put32(c, kDirectoryEntry, 0x10300); },
         211},
        {"module count beyond the container",
         [](std::vector<uint8_t>& c) {
             // The matching entry is renamed so that the search cannot end there; it has to be
             // stopped by the container's length and not by the count of 0x0FFFFFFF.
             Put32(c, kDirectoryEntry, 0x10300);
             Put32(c, 16, 0x0FFFFFFF);
         },
         211},
        {"module length field", [](std::vector<uint8_t>& c) { Put32(c, kModule + 12, 7); }, 212},
        {"module past the container end",
         [](std::vector<uint8_t>& c) { Put32(c, kDirectoryEntry + 8, uint32_t(c.size())); }, 212},
        {"module offset past the end",
         [](std::vector<uint8_t>& c) { Put32(c, kDirectoryEntry + 12, 0xFFFFFFF0); }, 212},
        {"module signature", [](std::vector<uint8_t>& c) { c[kModule + 4] = 'X'; }, 213},
        {"module id", [](std::vector<uint8_t>& c) { Put32(c, kModule + 8, 0x10300); }, 213},
        {"product not listed", [](std::vector<uint8_t>& c) { c[kProductEntry] = 'X'; }, 214},
        {"product count beyond the module",
         [](std::vector<uint8_t>& c) {
             c[kProductEntry] = 'X';
             Put32(c, kModule + 16, 0xFFFFFFFF);
         },
         214},
        {"sub-block length field", [](std::vector<uint8_t>& c) { Put32(c, kSubBlock, 2511); }, 215},
        {"sub-block past the module",
         [](std::vector<uint8_t>& c) { Put32(c, kProductEntry + 28, 65); }, 215},
        {"sub-block too short for its records",
         [](std::vector<uint8_t>& c) {
             // The product entry and the sub-block both state the length. They are changed
             // together, since a mismatch alone already gives 215 and the room for the records
             // would not be tested.
             Put32(c, kProductEntry + 24, 2000);
             Put32(c, kSubBlock, 2000);
         },
         215},
        {"sub-block version", [](std::vector<uint8_t>& c) { Put32(c, kSubBlock + 4, 0x30000); }, 216},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> damaged = good;
        c.damage(damaged);
        EXPECT_EQ(ReadPhoto(damaged), c.code) << c.what;
    }

    // Short buffers never read past their end.
    for (uint32_t size : {0u, 8u, 15u, 16u, 19u, 31u, 40u}) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + size);
        // The length field fills bytes 12 to 15, so it is whole only from size 16 on. Set to the
        // cut size it passes the length check, and the read goes on to the module search, which
        // ends with 211; shorter buffers fail at the header with 209.
        if (size >= 16)
            Put32(cut, 12, size);
        tagDEROD_PARAM p{};
        const uint32_t code = Read(cut, &p, Doc(0, 0, 0x3000), 0);
        EXPECT_EQ(code, size < 16 ? 209u : 211u) << size;
    }
    tagDEROD_PARAM p{};
    tagDEROD_DOC_INFO doc = Doc(0, 0, 0);
    EXPECT_EQ(DEROD_SetParam(&p, nullptr, 0, kProduct, &doc, 0), 209u);
}

TEST(DerodParam, ProductKeyMustHaveSixteenCharacters)
{
    const std::vector<uint8_t> good = BuildContainer({Keyed(0, 0, 0, 0)});
    // Nine characters padded with spaces to 15, and below to 17: one short of the required length
    // and one over. A wrong length gives 255, not the 214 of a well-formed key that is not listed.
    EXPECT_EQ(ReadPhoto(good, "QZ-71045K      "), 255u);
    EXPECT_EQ(ReadPhoto(good, "QZ-71045K        "), 255u);
    EXPECT_EQ(ReadPhoto(good, nullptr), 255u);
    // Only after the module header checks pass.
    std::vector<uint8_t> badModule = good;
    badModule[kModule] = 'X';
    EXPECT_EQ(ReadPhoto(badModule, "short"), 213u);
}

TEST(DerodParam, RecordSelectionByKeys)
{
    // Twelve records, each with a distinct neutral width so the test can see which was taken.
    std::vector<RecordSpec> records;
    for (uint16_t film = 0; film < 2; ++film)
        for (uint32_t level = 0; level < 3; ++level)
            for (uint16_t text = 0; text < 2; ++text) {
                // The film key is passed again as the third key, so film and negative agree in
                // each record; that is why Doc(1, 0) below finds none.
                RecordSpec s = Keyed(film, text, film, level);
                // The value spells out the keys: film 1, level 2, text 1 gives 100 + 20 + 1 = 121.
                // The reader hands tone[0] back as dwNeutralU.
                s.tone[0] = uint16_t(100 * film + 10 * level + text);
                records.push_back(s);
            }
    const std::vector<uint8_t> c = BuildContainer(records);
    struct Case {
        tagDEROD_DOC_INFO doc;
        uint16_t level;
        uint32_t code;
        uint32_t neutralU;
    };
    const Case cases[] = {
        {Doc(1, 1, 0x3000), 2, 0, 120},   // photo on negative film, level 2
        {Doc(1, 1, 0x1000), 2, 0, 121},   // text selects the text-like record
        {Doc(1, 1, 0x2000), 2, 0, 121},   // so does illustration
        {Doc(1, 1, 0x1001), 1, 0, 111},   // only the top four bits count
        {Doc(1, 1, 0xF000), 0, 0, 100},   // undetermined is not text-like
        {Doc(0, 0, 0x3000), 1, 0, 10},
        {Doc(0, 0, 0x2000), 0, 0, 1},
        {Doc(1, 0, 0x3000), 0, 216, 0},   // positive film has no record here
        {Doc(0, 0, 0x3000), 3, 216, 0},   // nor a level 3
    };
    for (const Case& k : cases) {
        tagDEROD_PARAM p{};
        EXPECT_EQ(Read(c, &p, k.doc, k.level), k.code) << k.doc.wDocType << " " << k.level;
        if (k.code == 0) {
            EXPECT_EQ(p.dwNeutralU, k.neutralU);
        }
    }
}

TEST(DerodParam, RecordLengthMustBe208AndFirstFitWins)
{
    RecordSpec shortOne = Keyed(0, 0, 0, 0);
    // One less than the required 208. Such a record is passed over as if absent: alone it leads to
    // 216, and with a good one behind it the reader goes on to that one.
    shortOne.length = 207;
    EXPECT_EQ(ReadPhoto(BuildContainer({shortOne})), 216u);

    RecordSpec second = Keyed(0, 0, 0, 0);
    second.tone[0] = 77;
    tagDEROD_PARAM p{};
    ASSERT_EQ(Read(BuildContainer({shortOne, second}), &p, Doc(0, 0, 0x3000), 0), 0u);
    EXPECT_EQ(p.dwNeutralU, 77u);

    RecordSpec third = second;
    third.tone[0] = 78;
    ASSERT_EQ(Read(BuildContainer({second, third}), &p, Doc(0, 0, 0x3000), 0), 0u);
    EXPECT_EQ(p.dwNeutralU, 77u);
}

TEST(DerodParam, DecodingOfFractionsMarginsAndLongs)
{
    RecordSpec s = Keyed(0, 0, 0, 0);
    s.marginX = {1, 2};      // outside [0, 0.5): the whole width
    s.marginY = {49, 100};
    // Either part of a fraction may be negative: -3 / 2 is -1.5 and 5 / -4 is -1.25, so both parts
    // have to be read as signed.
    s.tintA = {-3, 2};
    s.tintB = {5, -4};
    s.outLow[1] = -7;
    // Too large for 16 bits: a reader that took only the low half of the field would give 4464.
    s.outHigh[2] = 70000;
    s.shine[0] = {3, 2};
    s.highRate[2] = {1, 10};
    s.contrast[3] = 120;
    tagDEROD_PARAM p{};
    ASSERT_EQ(Read(BuildContainer({s}), &p, Doc(0, 0, 0x3000), 0), 0u);
    EXPECT_EQ(double(p.dMarginX), 0.0);
    EXPECT_DOUBLE_EQ(double(p.dMarginY), 0.49);
    EXPECT_DOUBLE_EQ(double(p.dWhiteTintA), -1.5);
    EXPECT_DOUBLE_EQ(double(p.dWhiteTintB), -1.25);
    EXPECT_EQ(p.lOutLowRGB[1], -7);
    EXPECT_EQ(p.lOutHighRGB[2], 70000);
    EXPECT_DOUBLE_EQ(double(p.dShineRGB[0]), 1.5);
    EXPECT_DOUBLE_EQ(double(p.dHighRate[2]), 0.1);
    EXPECT_EQ(p.dwContrastTargetRGB[0], 120u);
    // Not set above: these are Keyed's own values and show that fields the test left alone still
    // decode in their places.
    EXPECT_EQ(p.dwBlackLevel, 40u);
    EXPECT_EQ(p.dwWhiteDevB, 24u);
    EXPECT_EQ(p.dwHighShadowMode, 1u);
}

TEST(DerodParam, ZeroDenominatorAnywhereGives48)
{
    const size_t fractions[] = {16, 20, 50, 54, 58, 84, 88, 116, 120, 130, 142, 150, 192, 200};
    for (size_t at : fractions) {
        std::vector<uint8_t> c = BuildContainer({Keyed(0, 0, 0, 0)});
        // A fraction is two 16-bit halves with the numerator first, so the denominator of the one
        // at 16 lies at 18. The container is rebuilt for each offset, so only one denominator is
        // zero at a time.
        Put16(c, kRecords + at + 2, 0);
        EXPECT_EQ(ReadPhoto(c), 48u) << at;
    }
}

TEST(DerodParam, SixteenBitVariantScalesLevels)
{
    RecordSpec s = Keyed(0, 0, 0, 0);
    s.blackWhite[0] = 20;  // black level
    s.blackWhite[1] = 30;  // black rate
    s.outLow[0] = -2;
    s.contrast[0] = 240;   // contrast upper bound
    tagDEROD_PARAM p{};
    ASSERT_EQ(Read(BuildContainer({s}), &p, Doc(0, 0, 0x3000), 0), 0u);
    tagDEROD_RC_BIT_INFO_DAT records[2]{};
    tagDEROD_PARAM v8, v16;
    // The one 8-bit set read from the container yields a variant for each depth, and the records
    // take their values along: index 0 for 8 bits, index 1 for 16.
    SetConvParam(&p, records, &v8, &v16);
    EXPECT_EQ(v8.dwBlackLevel, 20u);
    // Levels are multiplied by 256: 20 * 256 = 5120. The rate checked next is not a level and
    // stays 30.
    EXPECT_EQ(v16.dwBlackLevel, 5120u);
    EXPECT_EQ(v16.dwBlackRate, 30u);
    EXPECT_EQ(v16.dwContrastUpper, 61440u);
    EXPECT_EQ(v16.dwContrastTargetRGB[2], 118u * 256);
    // The factor is 256 and not 65535 / 255, so the top 8-bit level becomes 65280, below the
    // dwMaxLevel of 65535.
    EXPECT_EQ(v16.dwLevelUpper, 255u * 256);
    EXPECT_EQ(v16.lOutLowRGB[0], -512);
    EXPECT_EQ(v16.lOutHighRGB[0], 252 * 256);
    EXPECT_EQ(v16.dwNeutralU, 12u);          // chroma widths stay in 8-bit scale
    EXPECT_EQ(double(v16.dShineRGB[0]), double(v8.dShineRGB[0]));

    EXPECT_EQ(records[0].dwMaxLevel, 255u);
    EXPECT_EQ(double(records[0].dMinChroma), -128.0);
    EXPECT_EQ(double(records[0].dMaxChroma), 127.0);
    EXPECT_EQ(records[1].dwMaxLevel, 65535u);
    EXPECT_EQ(double(records[1].dMinChroma), -32768.0);
    EXPECT_EQ(double(records[1].dMaxChroma), 32767.0);
    EXPECT_EQ(records[1].dwContrastUpper, 61440u);
    EXPECT_EQ(records[1].lOutLowRGB[0], -512);
    EXPECT_EQ(records[0].lOutLowRGB[0], -2);
    EXPECT_EQ(records[1].dwNeutralV, 12u);
}

TEST(DerodParam, RangeCheck)
{
    tagDEROD_PARAM p{};
    ASSERT_EQ(Read(BuildContainer({Keyed(0, 0, 0, 0)}), &p, Doc(0, 0, 0x3000), 0), 0u);
    ASSERT_EQ(DEROD_CHK_ParamDat(&p), 0u);

    // Each entry breaks one rule, starting from a set that was just accepted. High and shadow
    // rates of 60 and 40 add up to 100 for one channel, which is already refused, and so is an
    // output low equal to its high, as the output range would be empty.
    const std::vector<void (*)(tagDEROD_PARAM&)> faults = {
        [](tagDEROD_PARAM& q) { q.dwNeutralU = 129; },
        [](tagDEROD_PARAM& q) { q.dwMinorHueDiv = 0; },
        [](tagDEROD_PARAM& q) { q.dwWhiteCumRate = 101; },
        [](tagDEROD_PARAM& q) { q.dwSpare2 = 256; },
        [](tagDEROD_PARAM& q) { q.dwContrastTargetRGB[1] = 256; },
        [](tagDEROD_PARAM& q) { q.dWhiteTintB = 127.5; },
        [](tagDEROD_PARAM& q) { q.dWhiteTintA = -128.5; },
        [](tagDEROD_PARAM& q) { q.dShadowRate[2] = -0.1; },
        [](tagDEROD_PARAM& q) { q.dSpareRate1 = 100.5; },
        [](tagDEROD_PARAM& q) { q.dHighRate[1] = 60.0, q.dShadowRate[1] = 40.0; },
        [](tagDEROD_PARAM& q) { q.lOutLowRGB[2] = q.lOutHighRGB[2]; },
    };
    for (size_t i = 0; i < faults.size(); ++i) {
        tagDEROD_PARAM q = p;
        faults[i](q);
        EXPECT_EQ(DEROD_CHK_ParamDat(&q), 48u) << i;
    }
    // Not tested: smoothing, contrast switch, mode, margins, colour tone gains.
    tagDEROD_PARAM q = p;
    q.dwToneSmooth = 9999;
    q.dwHighShadowMode = 7;
    q.dBlendGain = 1e9;
    EXPECT_EQ(DEROD_CHK_ParamDat(&q), 0u);
}
