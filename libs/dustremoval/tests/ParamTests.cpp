// The parameter reader: its codes, the record key, and reads that stay inside the data.
#include <gtest/gtest.h>

#include <functional>

#include "libs/dustremoval/VoraResult.h"
#include "libs/dustremoval/tests/VoraTestSupport.h"

using namespace quenby;
using namespace voratest;

namespace {

// Builds small parameter containers in memory, damages or rearranges them byte by byte, and checks
// which code Set_Correct_Param answers or which values it delivers. The tests go through Read,
// which supplies the arguments a test leaves out. Damage is written at absolute offsets, so the
// constants below must match the layout that Container and SubBlock produce. A test that aims at a
// deeper check has to keep the outer size fields consistent, or an earlier check answers instead.
const tagVORA1_IMAGE_INFO kVisible = {320, 240, 800, 800, 960, 3000, 0, 3, 8, 1, 0};
constexpr size_t kModule = 48;          // module block in the test containers
// A 32-byte module header and one 32-byte product entry come before the sub-block, which puts the
// first record at 48 + 64 + 96 = 208.
constexpr size_t kSub = kModule + 64;   // the product's sub-block
constexpr size_t kRecord0 = kSub + 96;  // its first record

unsigned char Read(const std::vector<UInt8>& c, tagCORRECT_PARAM* p = nullptr,
                   const char* key = kProduct, UInt16 level = 1,
                   const tagVORA1_IMAGE_INFO& vis = kVisible, tagCOEFFICIENT_PARAM* coef = nullptr)
{
    // Stand in for the outputs when a test passes null and wants only the code.
    tagCORRECT_PARAM param{};
    tagCOEFFICIENT_PARAM coefficients{};
    // An exact-size heap copy, so any read past the data is caught.
    std::vector<UInt8> exact(c);
    // Spare capacity would let a short overrun land in memory the vector owns, where a memory
    // checker could not see it.
    exact.shrink_to_fit();
    return Set_Correct_Param(exact.data(), UInt32(exact.size()), &vis, p ? p : &param,
                             coef ? coef : &coefficients, key, level);
}

}  // namespace

TEST(VoraParam, ReadsTheRecordFields)
{
    Record r;
    r.thresholdRate1[0] = 3;
    r.thresholdRate1[1] = 4;
    r.darkProtect = -1;
    r.smoothOctagon = 5;
    // A zero numerator is a valid ratio; only a zero denominator is refused, as the 3/0 case below
    // shows.
    r.spreadBoundary[0] = 0;  // 0/5 is 0.0
    r.spreadBoundary[1] = 5;
    Lens lens;
    lens.ratio[0][0] = -3;
    lens.ratio[0][1] = 4000;
    // The low 32 bits of both numbers are zero, so the quotient of 0.5 comes out only if all 64
    // bits are read.
    lens.ratio[3][0] = SInt64(1) << 40;
    lens.ratio[3][1] = SInt64(1) << 41;
    std::vector<UInt8> c = Container(SubBlock({r}, lens));
    tagCORRECT_PARAM p{};
    tagCOEFFICIENT_PARAM coef{};
    ASSERT_EQ(Read(c, &p, kProduct, 1, kVisible, &coef), 0);
    EXPECT_DOUBLE_EQ(p.dThresholdRate1, 0.75);
    EXPECT_DOUBLE_EQ(p.dSpreadBoundary, 0.0);
    EXPECT_EQ(p.nDarkProtect, -1);
    EXPECT_EQ(p.wSmoothWeightOctagon, 5);
    // Block size and centre are not set above; they come from the defaults of Record and Lens.
    EXPECT_EQ(p.wBlockSize, 32);
    EXPECT_DOUBLE_EQ(coef.dCoef1, -3.0 / 4000);
    EXPECT_DOUBLE_EQ(coef.dCoef4, 0.5);
    EXPECT_EQ(coef.lCenter, 5100);
}

TEST(VoraParam, ContainerCodesInOrder)
{
    const std::vector<UInt8> good = Container(Record{});
    struct Case {
        const char* what;
        std::function<void(std::vector<UInt8>&)> damage;
        unsigned char code;
    };
    // Offsets below 48 lie in the file header and its directory entry: the total size is at 12,
    // the entry count at 16, the module's id, size and offset at 32, 40 and 44. Most faults inside
    // the sub-block give 216, but a wrong size there gives 215 and a spread value out of range
    // gives 48.
    const Case cases[] = {
        {"magic", [](auto& c) { c[0] = 'X'; }, 209},
        {"version", [](auto& c) { c[10] = 2; }, 209},
        {"size field", [](auto& c) { Put32(c, 12, UInt32(c.size() + 1)); }, 210},
        {"no module", [](auto& c) { Put32(c, 32, 0x10900); }, 211},
        {"no directory", [](auto& c) { Put32(c, 16, 0); }, 211},
        {"module tag", [](auto& c) { c[kModule + 4] = 'X'; }, 213},
        {"module id", [](auto& c) { Put32(c, kModule + 8, 0x10301); }, 213},
        {"module size", [](auto& c) { Put32(c, kModule + 12, 12345); }, 212},
        {"no product", [](auto& c) { c[kModule + 32] = 'Y'; }, 214},
        {"no products", [](auto& c) { Put32(c, kModule + 16, 0); }, 214},
        {"sub-block size", [](auto& c) { Put32(c, kSub, 99); }, 215},
        {"sub-block version", [](auto& c) { Put32(c, kSub + 4, 0x00010004); }, 216},
        {"coefficient 0", [](auto& c) { Put64(c, kSub + 24 + 32, 0); }, 216},
        {"centre 3999", [](auto& c) { Put32(c, kSub + 80, 3999); }, 216},
        {"centre 6301", [](auto& c) { Put32(c, kSub + 80, 6301); }, 216},
        {"ratio 3/0", [](auto& c) { Put16(c, kRecord0 + 20, 0); }, 216},
        {"record size", [](auto& c) { Put32(c, kRecord0, 161); }, 216},
        {"spread top 256", [](auto& c) { Put16(c, kRecord0 + 118, 256); }, 48},
    };
    for (const Case& k : cases) {
        // Each row damages a fresh copy, so the code belongs to that one change.
        std::vector<UInt8> c = good;
        k.damage(c);
        EXPECT_EQ(Read(c), k.code) << k.what;
    }
    // Both ends of the centre's range, 4000 and 6300, are accepted; the table above refuses the
    // values one outside them.
    std::vector<UInt8> c = good;
    Put32(c, kSub + 80, 4000);
    EXPECT_EQ(Read(c), 0);
    Put32(c, kSub + 80, 6300);
    EXPECT_EQ(Read(c), 0);
}

TEST(VoraParam, ProductKeyMustBeSixteenCharacters)
{
    std::vector<UInt8> c = Container(Record{});
    // Fifteen characters, then seventeen, are refused for their length, while the
    // sixteen-character key with another letter is looked up and not found, hence 214.
    EXPECT_EQ(Read(c, nullptr, "QZ-71045K      "), 255);
    EXPECT_EQ(Read(c, nullptr, "QZ-71045K        "), 255);
    EXPECT_EQ(Read(c, nullptr, nullptr), 255);
    EXPECT_EQ(Read(c, nullptr, "QZ-71045L       "), 214);
    c[0] = 'X';
    // This key has only nine characters, yet the damaged magic decides the answer, so the header
    // is checked before the key's length.
    EXPECT_EQ(Read(c, nullptr, "QZ-71045K"), 209) << "the header first";
}

TEST(VoraParam, RecordKeyIsMatchedExactly)
{
    Record a;  // positive, 800 dpi, level 1
    Record b = a;
    b.level = 2;
    b.expandRadius = 3;
    Record c = a;
    c.filmType = 1;
    c.expandRadius = 4;
    // The record for level 1 on positive film stands last, behind one differing only in level and
    // one differing only in film type; a reader that ignored either field would return radius 3 or
    // 4 instead of 1.
    std::vector<UInt8> container = Container(SubBlock({b, c, a}));
    tagCORRECT_PARAM p{};
    ASSERT_EQ(Read(container, &p, kProduct, 2), 0);
    EXPECT_EQ(p.wExpandRadius, 3);
    ASSERT_EQ(Read(container, &p, kProduct, 1), 0);
    EXPECT_EQ(p.wExpandRadius, 1);
    tagVORA1_IMAGE_INFO negative = kVisible;
    negative.bFilmType = 1;
    ASSERT_EQ(Read(container, &p, kProduct, 1, negative), 0);
    EXPECT_EQ(p.wExpandRadius, 4);
    EXPECT_EQ(Read(container, &p, kProduct, 0), 216) << "another level is not taken";
    tagVORA1_IMAGE_INFO other = kVisible;
    other.dwXResolution = other.dwYResolution = 1600;
    EXPECT_EQ(Read(container, &p, kProduct, 1, other), 216) << "no record for 1600 dpi";

    // A 25th record is never looked at, and a size past 24 records is not walked.
    std::vector<UInt8> sub = SubBlock({});
    sub.resize(sub.size() + 160, 0);
    // The size field has to follow the new length, since a mismatch would give 215 before any
    // record is looked for.
    Put32(sub, 0, UInt32(sub.size()));
    // Index 24 is the first place past the 24 records, 3840 bytes after the first one. The
    // record's key is the one Read asks for, so a walk that went one too far would find it and
    // return 0.
    PutRecord(sub, quenby::kRecordsOffset + 24 * 160, a);
    EXPECT_EQ(Read(Container(sub)), 216);
}

TEST(VoraParam, OffsetsAndSizesMustLieInsideTheData)
{
    const std::vector<UInt8> good = Container(Record{});
    struct Case {
        const char* what;
        std::function<void(std::vector<UInt8>&)> damage;
        unsigned char code;
    };
    // The huge counts come with a spoiled first entry, because a match there would end the search
    // before the count mattered. The wrapping offset 0xFFFFFFF0 plus a block size of 16 or more
    // gives a small 32-bit sum that looks inside the data. In the last case both size fields say
    // 200, so they agree, but a header and one record already need 96 + 160 = 256 bytes.
    const Case cases[] = {
        {"directory count past the data", [](auto& c) { Put32(c, 16, 0xFFFFFFFF); Put32(c, 32, 1); }, 211},
        {"module block past the data", [](auto& c) { Put32(c, 44, UInt32(c.size() - 8)); }, 212},
        {"module size past the data", [](auto& c) { Put32(c, 40, UInt32(c.size())); }, 212},
        {"module offset wraps", [](auto& c) { Put32(c, 44, 0xFFFFFFF0); }, 212},
        {"product count past the block", [](auto& c) { Put32(c, kModule + 16, 0x7FFFFFFF); c[kModule + 32] = 'Y'; }, 214},
        {"sub-block past the block", [](auto& c) { Put32(c, kModule + 32 + 28, 0xFFFFFF00); }, 215},
        {"sub-block size past the block", [](auto& c) { Put32(c, kModule + 32 + 24, UInt32(c.size())); }, 215},
        {"sub-block too small for its records", [](auto& c) { Put32(c, kModule + 32 + 24, 200); Put32(c, kSub, 200); }, 215},
    };
    for (const Case& k : cases) {
        std::vector<UInt8> c = good;
        k.damage(c);
        EXPECT_EQ(Read(c), k.code) << k.what;
    }
    // Cut containers of every length: never a read outside, always a code.
    for (size_t n = 0; n < good.size(); n += 37) {
        std::vector<UInt8> cut(good.begin(), good.begin() + n);
        // The size field occupies bytes 12 to 15, so a shorter cut has no room for it. Left
        // unchanged, it would end every longer cut at the 210 check and the deeper bounds would go
        // untested.
        if (n >= 16)
            Put32(cut, 12, UInt32(n));  // the size field agrees with the cut
        EXPECT_NE(Read(cut), 0) << n;
    }
}
