// Module 0x10700: the request check, the table search with its select and common fallbacks,
// the channel order, the analysis's loader with its size checks, and the identity maps.
#include <gtest/gtest.h>

#include <vector>

#include "framework/toneanalysis/SecondBaseGamma.h"
#include "framework/toneanalysis/StadStorage.h"
#include "framework/toneanalysis/tests/StadTestSupport.h"

using namespace stad;
using namespace stadtest;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace second_base_gamma_tests {

Bytes GammaFile(const Bytes& body, UInt16 option = 0x1080)
{
    Module m;
    m.id = kModuleSecondBaseGamma;
    ProductBlock p;
    p.option = option;
    p.body = body;
    m.products.push_back(p);
    return BuildFile({m});
}

tagL2BG_GAMMA_REQUEST Request(UInt16 colors = 3, UInt16 order = 1, UInt16 document = 1,
                              UInt16 condition = 8)
{
    return {condition, 0x1080, document, colors, order, 16, 16};
}

UInt16 Word(const std::vector<UInt8>& t, size_t i)
{
    return UInt16(t[2 * i] | (t[2 * i + 1] << 8));
}

struct Load {
    UInt8 result;
    tagL2BG_GAMMA_INFO report;
    UInt32 size;
    std::vector<UInt8> tables;
};

Load LoadTables(const Bytes& file, const tagL2BG_GAMMA_REQUEST& request)
{
    Load l{};
    l.tables.assign(3 * 0x20000, 0xCD);
    l.result = LoadSecondBaseGamma(Product(), &request, &l.report, &l.size, l.tables.data(),
                                   UInt32(file.size()), file.data());
    return l;
}

template <typename T>
T Get(T value)
{
    return value;
}

TEST(SecondBaseGamma, RequestChecksInOrder)
{
    struct Case {
        tagL2BG_GAMMA_REQUEST request;
        UInt8 result;
    };
    const Case cases[] = {
        {{1, 0x1080, 0, 3, 1, 16, 16}, 37}, {{8, 0x1081, 0, 3, 1, 16, 16}, 34},
        {{8, 0x1080, 4, 3, 1, 16, 16}, 36}, {{8, 0x1080, 0, 2, 1, 16, 16}, 31},
        {{8, 0x1080, 0, 3, 7, 16, 16}, 16}, {{8, 0x1080, 0, 1, 7, 16, 16}, 211},
        {{8, 0x1080, 0, 3, 1, 10, 16}, 28}, {{8, 0x1080, 0, 3, 1, 16, 6}, 29},
    };
    Bytes empty = BuildFile({});
    for (const Case& c : cases) {
        Load l = LoadTables(empty, c.request);
        EXPECT_EQ(c.result, l.result);
        if (c.result != 211) {
            EXPECT_EQ(0u, Get(l.report.UnitSize));
            EXPECT_EQ(0u, Get(l.report.NumberOfTables));
        }
    }
}

TEST(SecondBaseGamma, SelectCommonAndChannelOrder)
{
    // Select-1 and common tables per channel; values tell them apart.
    Bytes file = GammaFile(GammaBlock({{'R', 1, 2, 65536, 1000}, {'G', 1, 2, 65536, 2000},
                                       {'B', 1, 2, 65536, 3000}, {'R', 0, 2, 65536, 10},
                                       {'G', 0, 2, 65536, 20}, {'B', 0, 2, 65536, 30},
                                       {'M', 0, 2, 65536, 40}, {'M', 2, 2, 65536, 50}}));
    Load l = LoadTables(file, Request(3, 6, 1));
    ASSERT_EQ(0, l.result);
    EXPECT_EQ(3u * 0x20000, l.size);
    EXPECT_EQ(3000, Word(l.tables, 0)) << "order 6 reads B first";
    EXPECT_EQ(2000, Word(l.tables, 65536));
    EXPECT_EQ(1000, Word(l.tables, 2 * 65536));
    EXPECT_EQ(1u, Get(l.report.SelectDocument));
    EXPECT_EQ(0x1080u, Get(l.report.TargetDevice));

    // Select 2 asked, only 1 and 0 there for R, G, B: the common tables, result 0 (condition 8).
    l = LoadTables(file, Request(3, 1, 2));
    EXPECT_EQ(0, l.result);
    EXPECT_EQ(10, Word(l.tables, 0));
    EXPECT_EQ(30 + 5, Word(l.tables, 2 * 65536 + 5));
    // Condition 9 reports 130 and the select it used.
    l = LoadTables(file, Request(3, 1, 2, 9));
    EXPECT_EQ(130, l.result);
    EXPECT_EQ(0u, Get(l.report.SelectDocument));
    EXPECT_EQ(20, Word(l.tables, 65536));
    // Condition 0 takes no common table: 80, identity tables, target 0xF000.
    l = LoadTables(file, Request(3, 1, 2, 0));
    EXPECT_EQ(80, l.result);
    EXPECT_EQ(15u, Get(l.report.SelectDocument));
    EXPECT_EQ(0xF000u, Get(l.report.TargetDevice));
    EXPECT_EQ(777, Word(l.tables, 777));
    EXPECT_EQ(3u * 0x20000, l.size);
    // Grey takes the 'M' table.
    l = LoadTables(file, Request(1, 0, 2));
    EXPECT_EQ(0, l.result);
    EXPECT_EQ(50, Word(l.tables, 0));
    EXPECT_EQ(0x20000u, l.size);
}

TEST(SecondBaseGamma, OnlyThirtyEntriesAndTheBlockCount)
{
    // 40 entries, the wanted one at position 31 (the 32nd): never found.
    std::vector<GammaTable> tables;
    for (int i = 0; i < 31; ++i)
        tables.push_back({'X', 0, 2, 16, 0});
    tables.push_back({'M', 0, 2, 65536, 9});
    for (int i = 0; i < 8; ++i)
        tables.push_back({'X', 0, 2, 16, 0});
    Load l = LoadTables(GammaFile(GammaBlock(tables)), Request(1, 0, 0));
    EXPECT_EQ(80, l.result);
    EXPECT_EQ(0, Word(l.tables, 0));
    EXPECT_EQ(65535, Word(l.tables, 65535)) << "identity";

    // A table count past the block and a values offset past it: no read outside the block.
    Bytes body = GammaBlock({{'M', 0, 2, 65536, 9}}, 5000);
    l = LoadTables(GammaFile(body), Request(1, 0, 0));
    EXPECT_EQ(0, l.result);
    EXPECT_EQ(9, Word(l.tables, 0));
    Put32(body, 16 + 12, UInt32(body.size() - 100));
    l = LoadTables(GammaFile(body), Request(1, 0, 0));
    EXPECT_EQ(216, l.result);
    EXPECT_EQ(0xF000u, Get(l.report.TargetDevice));
}

TEST(SecondBaseGamma, AnalysisLoaderChecksAndTableStarts)
{
    pBaseGammaBuffer = new UInt8[kBaseGammaBytes];
    tagSTAD_IMAGE_INFO info = ImageInfo(64, 64, 3);
    info.ColorOrder = 6;
    SecondBaseGammaSelected = 1;
    Bytes file = GammaFile(GammaBlock({{'R', 1, 2, 65536, 100}, {'G', 1, 2, 65536, 200},
                                       {'B', 1, 2, 65536, 300}}));
    EXPECT_EQ(0, LoadSecondBaseGammaForSTAD(Product(), &info, UInt32(file.size()), file.data()));
    EXPECT_EQ(3u * 0x20000, BaseGammaSize);
    // The first position holds what order 6 put there (B) and is still taken as R.
    EXPECT_EQ(300, pBaseGammaR[0]);
    EXPECT_EQ(200, pBaseGammaG[0]);
    EXPECT_EQ(100, pBaseGammaB[0]);
    EXPECT_EQ(pBaseGammaR, pBaseGammaM);

    // Missing product: identity tables, full size, 214.
    info.DevTypeOption = 0x3200;
    EXPECT_EQ(214, LoadSecondBaseGammaForSTAD(Product(), &info, UInt32(file.size()), file.data()));
    EXPECT_EQ(3u * 0x20000, BaseGammaSize);
    EXPECT_EQ(12345, pBaseGammaG[12345]);

    // A grey image: one table, all starts at the buffer.
    info = ImageInfo(64, 64, 1);
    info.DevTypeOption = 0x3200;
    EXPECT_EQ(214, LoadSecondBaseGammaForSTAD(Product(), &info, UInt32(file.size()), file.data()));
    EXPECT_EQ(0x20000u, BaseGammaSize);
    EXPECT_EQ(pBaseGammaR, pBaseGammaB);

    // A request the loader refuses (two colours): nothing placed, 81.
    info.Colors = 2;
    EXPECT_EQ(81, LoadSecondBaseGammaForSTAD(Product(), &info, UInt32(file.size()), file.data()));
    EXPECT_EQ(0u, BaseGammaSize);
    delete[] static_cast<UInt8*>(pBaseGammaBuffer);
    pBaseGammaBuffer = nullptr;
}

TEST(SecondBaseGamma, IdentityMaps)
{
    struct Case {
        UInt32 count, unit, range;
    };
    for (Case c : {Case{65536, 2, 65535}, Case{256, 1, 255}, Case{4096, 2, 65535},
                   Case{256, 2, 65535}, Case{16384, 1, 255}}) {
        std::vector<UInt8> t(size_t(c.count) * c.unit);
        WriteIdentityTable(t.data(), c.count, c.unit, c.range);
        auto at = [&](UInt32 i) { return c.unit == 1 ? UInt32(t[i]) : UInt32(Word(t, i)); };
        EXPECT_EQ(0u, at(0));
        EXPECT_EQ(c.range, at(c.count - 1));
        for (UInt32 i = 1; i < c.count; ++i) {
            ASSERT_LE(at(i - 1), at(i));
            // Nearest integer, halves upwards.
            UInt64 exact2 = 2 * UInt64(i) * c.range;
            UInt64 expect = (exact2 + (c.count - 1)) / (2 * UInt64(c.count - 1));
            ASSERT_EQ(expect, at(i)) << c.count << " " << i;
        }
        if (c.range == c.count - 1) {
            EXPECT_EQ(c.count / 2, at(c.count / 2));
        }
    }
    std::vector<UInt8> t(2 * 4096);
    WriteIdentityTable(t.data(), 4096, 2, 65535);
    EXPECT_EQ(16, Word(t, 1)) << "1 x 65535 / 4095 = 16.0037";
}

}  // namespace second_base_gamma_tests
