// The compiled framework resources hold the tables in the layouts their readers expect.
#include "platform/core/IntlResources.h"
#include "platform/core/MacMemory.h"
#include "platform/files/MacFiles.h"
#include "platform/resources/MacResources.h"
#include "platform/resources/ResourceFileAtPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(KorvexResourcesTest, NumberPartsMatchTheTextUtilitiesLayout)
{
    SInt16 ref = OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    Handle h = Get1Resource('NoPt', 200);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(GetHandleSize(h), SInt32(sizeof(NumberParts)));
    NumberParts parts;
    std::memcpy(&parts, *h, sizeof parts);
    EXPECT_EQ(UInt8((*h)[28]), '.');  // where the decimal point is read
    NumberParts roman = DefaultNumberParts();
    for (SInt16 token = tokLeftQuote; token <= tokEMinus; ++token) {
        if (token == tokThousands || token == tokDecPoint)
            continue;  // these follow the user's setting in the system table
        EXPECT_EQ(NumberPartsChar(parts, token), NumberPartsChar(roman, token)) << token;
    }
    // The 16-bit fields are big-endian in the resource, as every resource field is.
    const auto* bytes = reinterpret_cast<const UInt8*>(*h);
    EXPECT_EQ(bytes[0] << 8 | bytes[1], 1);    // version
    EXPECT_EQ(bytes[64] << 8 | bytes[65], 2);  // pePlus holds "E+"
    EXPECT_EQ(bytes[130] << 8 | bytes[131], 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(parts.altNumTable.data[i].a[0], roman.altNumTable.data[i].a[0]);

    Handle type = GetResource('LVtp', 128);
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(GetHandleSize(type), 20);
    CloseResFile(ref);
}

} // namespace

namespace {

// The crop frames' cursors and outline patterns: every phase a different stripe of half the
// pixels, so the outline visibly marches; each cursor with its hot spot inside.
TEST(KorvexResourcesTest, TrackerCursorsAndPatterns)
{
    SInt16 ref = OpenResourceFileAtPath(KORVEX_RESOURCE_FILE, fsRdPerm);
    ASSERT_GT(ref, 0) << ResError();
    for (SInt16 id = 16005; id <= 16009; ++id) {
        Handle cursor = Get1Resource('CURS', id);
        ASSERT_NE(cursor, nullptr) << id;
        ASSERT_EQ(GetHandleSize(cursor), 68) << id;
        const auto* b = reinterpret_cast<const UInt8*>(*cursor);
        const int v = b[64] << 8 | b[65], h = b[66] << 8 | b[67];
        EXPECT_TRUE(v < 16 && h < 16) << id;
    }
    for (SInt16 first : {SInt16(16000), SInt16(17000), SInt16(17004)}) {
        std::string previous;
        for (SInt16 id = first; id < first + 4; ++id) {
            Handle pat = Get1Resource('PAT ', id);
            ASSERT_NE(pat, nullptr) << id;
            ASSERT_EQ(GetHandleSize(pat), 8) << id;
            const std::string bits(*pat, 8);
            int set = 0;
            for (unsigned char c : bits)
                set += __builtin_popcount(c);
            EXPECT_EQ(set, 32) << id;
            EXPECT_NE(bits, previous) << id;
            previous = bits;
        }
    }
    CloseResFile(ref);
}

}  // namespace
