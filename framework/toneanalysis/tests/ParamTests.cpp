// Module 0x10500: the product block search, the loader's forms and checks, the second-base-gamma
// codes and the choice of the criteria set.
#include <gtest/gtest.h>

#include <cmath>

#include "framework/toneanalysis/StadParams.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"

using namespace stad;
using namespace stadtest;

namespace {

// Builds a module that holds one product block, under the tone analysis id. The body comes by
// value and is moved into the block, so a test that passes a named body keeps its own copy.
Module ToneModule(Bytes body, UInt16 option = 0x1080)
{
    Module m;
    m.id = kModuleToneAnalysis;
    ProductBlock p;
    p.option = option;
    p.body = std::move(body);
    m.products.push_back(p);
    return m;
}

// Puts the option into DevTypeOption, where the loader gets the option it searches for. The
// default is the same 0x1080 as in ToneModule, so a file built with defaults is found. The stamp
// is dropped, and the caller can read params after a failed load too.
UInt8 Load(const Bytes& file, tagSTAD_PARAMS* params, UInt16 option = 0x1080)
{
    tagSTAD_IMAGE_INFO info = ImageInfo(100, 100);
    info.DevTypeOption = option;
    UInt32 stamp = 0;
    return LoadParameterOfSTAD(Product(), &info, params, &stamp, UInt32(file.size()), file.data());
}

} // namespace

TEST(ToneParams, ShortFormLoadsEveryField)
{
    Bytes body = ToneBlock();
    // A field's address is its table's start plus four bytes per entry: entry 8 of Ver10Parameter
    // sits at 76 + 4 * 8 = 108, and entry 27 of the illustration table at 272 + 4 * 27 = 380.
    Put32(body, 76 + 4 * 8, 0x12345678);
    Put32(body, 160, 11);
    Put32(body, 272 + 4 * 27, 22);
    Put32(body, 432 + 4 * 21, 33);
    Put32(body, 528, 44);
    body[140] = 1;
    // This one byte is expected in both GammaAlgorithmThru and GammaAlgorithmCMM.
    body[143] = 7;
    Bytes file = BuildFile({ToneModule(body)});
    tagSTAD_PARAMS p = {};
    tagSTAD_IMAGE_INFO info = ImageInfo(100, 100);
    UInt32 stamp = 0;
    ASSERT_EQ(0, LoadParameterOfSTAD(Product(), &info, &p, &stamp, UInt32(file.size()),
                                     file.data()));
    EXPECT_EQ(768u, p.ParamForm);
    EXPECT_EQ(0x20261216u, stamp);
    EXPECT_FLOAT_EQ(3.5f, p.paraSTAD_LogClip);
    // EXPECT_EQ compares exactly, so the expected value is formed like the stored ratio, by
    // dividing two floats. The D1 ratio below is divided in double instead; a float quotient of 1
    // and 3 would not equal it.
    EXPECT_EQ(float(-6) / float(10), p.paraSTAD_Text_ALL);
    EXPECT_EQ(1.0 / 3.0, p.fPhotoParameterD1);      // double precision
    EXPECT_EQ(0x12345678u, p.Ver10Parameter[8]);
    EXPECT_EQ(11u, p.PhotoVer11Parameter[0]);
    EXPECT_EQ(22u, p.IllustrationVer11Parameter[27]);
    EXPECT_EQ(33u, p.ThroughVer11Parameter[21]);
    EXPECT_EQ(44u, p.CMMVer11Parameter[0]);
    EXPECT_EQ(1, GammaAlgorithmPhoto);
    EXPECT_EQ(7, GammaAlgorithmThru);
    EXPECT_EQ(7, GammaAlgorithmCMM);
    // The short form still yields one criteria set, covering resolutions 50 to 9600 and holding
    // the block's own thresholds, so later selection can work on both forms alike.
    EXPECT_EQ(1, p.NumberOfCriteria);
    EXPECT_EQ(10u, p.Para_FracBase);
    EXPECT_EQ(50, p.Criteria[0].ResolutionMin);
    EXPECT_EQ(9600, p.Criteria[0].ResolutionMax);
    EXPECT_EQ(p.paraSTAD_PurePhoto_ALL, p.Criteria[0].PurePhoto_ALL);
    EXPECT_EQ(0x33, p.SecondBaseGammaSwitch[kClassCMM]);
}

// Each case damages one field of a block and checks the result together with ParamForm. Form 15
// means the length or version was not accepted; 768 and 769 show that the form was already settled
// when a later check failed. Bad ratios and a bad criteria table give 216, a bad second-base-gamma
// code 240.
TEST(ToneParams, BlockFormAndRatioChecks)
{
    struct Case {
        const char* what;
        Bytes body;
        UInt8 result;
        UInt32 form;
    };
    Bytes thousand(1000, 0);
    Put32(thousand, 0, 3);
    Bytes version2 = ToneBlock();
    Put32(version2, 0, 2);
    Bytes zeroDen = ToneBlock();
    PutRatio(zeroDen, 64, 1, 0);
    Bytes zeroD1 = ToneBlock();
    PutRatio(zeroD1, 144, 1, 0);
    // The long form has its own clip at byte 708, yet the short form's clip ratio at byte 8 is
    // still checked, so a zero denominator there rejects the block.
    Bytes longZeroClip = ToneBlock(true);
    PutRatio(longZeroClip, 8, 35, 0);
    Bytes sevenSets = ToneBlock(true);
    Put16(sevenSets, 690, 7);
    // Six is the largest accepted number of criteria sets; together with the seven above it pins
    // both sides of the limit.
    Bytes sixSets = ToneBlock(true);
    Put16(sixSets, 690, 6);
    Bytes tableVersion2 = ToneBlock(true);
    Put16(tableVersion2, 688, 2);
    Bytes zeroBase = ToneBlock(true);
    Put32(zeroBase, 704, 0);
    Bytes badCode = ToneBlock();
    badCode[72] = 0x84;
    Bytes badThrough = ToneBlock();
    badThrough[75] = 0xFF;
    std::vector<Case> cases = {
        {"1000 bytes", thousand, 216, 15},
        {"version 2", version2, 216, 15},
        {"zero denominator", zeroDen, 216, 768},
        {"zero D1 denominator", zeroD1, 216, 768},
        {"long form, short clip denominator 0", longZeroClip, 216, 769},
        {"seven criteria sets", sevenSets, 216, 769},
        {"six criteria sets", sixSets, 0, 769},
        {"criteria table version 2", tableVersion2, 216, 769},
        {"fraction base 0", zeroBase, 216, 769},
        {"photo code 0x84", badCode, 240, 768},
        {"through code 0xFF", badThrough, 240, 768},
    };
    for (const Case& c : cases) {
        // Zeroed anew for each case, so the form that is checked comes from this load and not from
        // the case before.
        tagSTAD_PARAMS p = {};
        EXPECT_EQ(c.result, Load(BuildFile({ToneModule(c.body)}), &p)) << c.what;
        EXPECT_EQ(c.form, p.ParamForm) << c.what;
    }
}

// For 0x80 and above, the high nibble picks the level (8 gives 0x33, 9 gives 0x11, A gives 0x22)
// and the low nibble the selection, up to 3. So 0xA1 means level 0x22 with selection 1, while 0xA4
// fails with 240 but still reports level 0x22. Codes that fit no pattern, such as 0x44, report
// level 0x33.
TEST(ToneParams, SecondBaseGammaCodes)
{
    struct Case {
        UInt8 code, level, select, result;
    };
    const Case cases[] = {
        {0x11, 0x11, 0, 0},   {0x22, 0x22, 0, 0},   {0x33, 0x33, 0, 0},   {0x80, 0x33, 0, 0},
        {0x83, 0x33, 3, 0},   {0x93, 0x11, 3, 0},   {0xA1, 0x22, 1, 0},   {0x84, 0x33, 0, 240},
        {0x9F, 0x11, 0, 240}, {0xA4, 0x22, 0, 240}, {0xFF, 0x33, 0, 240}, {0x00, 0x33, 0, 240},
        {0x44, 0x33, 0, 240},
    };
    for (const Case& c : cases) {
        // Select starts at 9, which no case expects, so an expected 0 proves that the function
        // wrote it, on failure as well.
        UInt8 code = 0, level = 0, select = 9;
        EXPECT_EQ(c.result, ConfigParameterForSecondBaseGamma(c.code, &code, &level, &select))
            << std::hex << int(c.code);
        EXPECT_EQ(c.code, code);
        EXPECT_EQ(c.level, level) << std::hex << int(c.code);
        EXPECT_EQ(c.select, select) << std::hex << int(c.code);
    }
}

TEST(ToneParams, LongFormCriteriaChoice)
{
    Bytes body = ToneBlock(true);
    Put16(body, 690, 2);
    Put32(body, 708, 2750);      // clip 2.75
    SInt32 sets[2][7] = {{50, 300, 100, 200, 300, 400, 500}, {300, 600, 1, 2, 3, 4, 5}};
    // Sets lie 32 bytes apart from byte 720: minimum and maximum resolution first, then five
    // thresholds in thousandths. Text_ALL is value 3, so the first set's 200 becomes 0.2.
    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < 7; ++k)
            Put32(body, 720 + 32 * n + 4 * k, UInt32(sets[n][k]));
    Bytes file = BuildFile({ToneModule(body)});
    tagSTAD_PARAMS p = {};
    ASSERT_EQ(0, Load(file, &p));
    EXPECT_EQ(769u, p.ParamForm);
    EXPECT_EQ(float(2.75), p.CriteriaLogClip);
    EXPECT_EQ(float(200) / float(1000), p.Criteria[0].Text_ALL);

    tagSTAD_IMAGE_INFO info = ImageInfo(100, 100);
    int count = 0, selected = 7;
    // Both sets include 300 (50 to 300 and 300 to 600); the first match wins. At 301 only the
    // second fits, and at 601 neither does, which gives 82 and index -1.
    info.XResolution = 300;
    EXPECT_EQ(0, SelectParameterOfSTAD(&info, &p, &count, &selected));
    EXPECT_EQ(2, count);
    EXPECT_EQ(0, selected);
    EXPECT_EQ(2.75f, p.paraSTAD_LogClip);
    EXPECT_EQ(float(500) / float(1000), p.paraSTAD_PurePhoto_ALL);
    info.XResolution = 301;
    EXPECT_EQ(0, SelectParameterOfSTAD(&info, &p, &count, &selected));
    EXPECT_EQ(1, selected);
    EXPECT_EQ(float(2) / float(1000), p.paraSTAD_Text_ALL);
    info.XResolution = 601;
    EXPECT_EQ(82, SelectParameterOfSTAD(&info, &p, &count, &selected));
    EXPECT_EQ(-1, selected);
    EXPECT_EQ(float(2) / float(1000), p.paraSTAD_Text_ALL);   // left as they were
}

TEST(ToneParams, SearchOrderAndErrors)
{
    UInt32 entry = 0, size = 0, offset = 0;
    // The outputs are captured by reference, so the checks after a call read what that call left
    // in them.
    auto seek = [&](const Bytes& f, UInt16 option = 0x1080) {
        return SeekImageProcessingSubParameterBlock(kModuleToneAnalysis, Product(), option,
                                                    UInt32(f.size()), f.data(), &entry, &size,
                                                    &offset);
    };
    // Another option first, then the one asked for: the second is found.
    Module two = ToneModule(Bytes(768, 1), 0x3100);
    ProductBlock wanted;
    wanted.body = Bytes(768, 2);
    wanted.stamp = 77;
    two.products.push_back(wanted);
    Bytes file = BuildFile({two});
    ASSERT_EQ(0, seek(file));
    EXPECT_EQ(768u, size);
    EXPECT_EQ(2, file[offset]);
    // The entry offset points at the stamp. Its value 77 fits in the lowest byte, so reading one
    // byte is enough.
    EXPECT_EQ(77u, file[entry]);
    EXPECT_EQ(214, seek(file, 0x3200));

    Bytes bad = file;
    bad[0] = 'X';
    EXPECT_EQ(209, seek(bad));
    bad = file;
    // The header's size field now claims one byte more than the buffer holds, which gives 210
    // instead of the 209 for a wrong signature.
    Put32(bad, 12, UInt32(file.size() + 1));
    EXPECT_EQ(210, seek(bad));
    EXPECT_EQ(209, SeekImageProcessingSubParameterBlock(kModuleToneAnalysis, Product(), 0x1080,
                                                        100, nullptr, &entry, &size, &offset));
    EXPECT_EQ(211, seek(BuildFile({})));

    // First directory entry with the id has subId 1: 213, though a later one has 0.
    Module sub = ToneModule(ToneBlock());
    sub.subId = 1;
    EXPECT_EQ(213, seek(BuildFile({sub, ToneModule(ToneBlock())})));

    Module variant = ToneModule(ToneBlock());
    variant.products[0].variant = 1;
    EXPECT_EQ(216, seek(BuildFile({variant})));

    // Module block tag, id and size.
    for (size_t at : {size_t(0), size_t(8), size_t(12)}) {
        bad = file;
        // With one directory entry the module block starts at 32 + 16 = 48. Flipping the lowest
        // bit damages a single field, and the file is restored before each round.
        bad[32 + 16 + at] ^= 1;
        EXPECT_EQ(213, seek(bad)) << at;
    }
    // A product block size past the file end.
    bad = file;
    // Header 32, directory entry 16, module header 32 and first product entry 32 put the second
    // entry at 112; its size field is at 136.
    size_t secondEntry = 32 + 16 + 32 + 32;
    Put32(bad, secondEntry + 24, 1u << 30);
    EXPECT_EQ(215, seek(bad));
    // A product count past the module block: the entries outside are not read.
    bad = file;
    Put32(bad, 32 + 16 + 16, 1000000);
    // The wanted entry is met before the inflated count matters. Searching for 0x3200 has to run
    // on to the end of the module block and then reports 214.
    EXPECT_EQ(0, seek(bad));
    EXPECT_EQ(214, seek(bad, 0x3200));
}

TEST(ToneParams, FloatToIntegerTruncatesTowardZero)
{
    EXPECT_EQ(2, TruncToInt32(2.999));
    EXPECT_EQ(-2, TruncToInt32(-2.999));
    EXPECT_EQ(65536, TruncToInt32(65536.0));
    EXPECT_EQ(2147483647, TruncToInt32(2147483647.5));
    // Written as a subtraction because 2147483648 does not fit a 32-bit int, so negating that
    // literal would not give an int. This minimum is also the answer for NaN and out-of-range
    // input, where a plain C++ cast would be undefined.
    const SInt32 kMin = -2147483647 - 1;
    EXPECT_EQ(kMin, TruncToInt32(std::nan("")));
    EXPECT_EQ(kMin, TruncToInt32(2147483648.0));
    EXPECT_EQ(kMin, TruncToInt32(-1e300));
    EXPECT_EQ(kMin, TruncToInt32(-2147483648.5)) << "truncates to -2147483648 itself";
}
