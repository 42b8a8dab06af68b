/*
 * Checks that the number separators read the same through each route: the Intl0Rec behind a
 * handle, the raw number-parts table, and the NumberParts copy. The separators are state shared by
 * the whole process, so the fixture puts the English ones back after each test. Further cases
 * cover missing tables, out-of-range tokens and a client that disposes of the shared handle.
 */
#include "platform/core/IntlResources.h"
#include "platform/core/MacMemory.h"

#include <gtest/gtest.h>

namespace {

class IntlTest : public ::testing::Test {
protected:
    void TearDown() override { IntlSetNumberSeparators('.', ','); }
};

// What the framework reads: byte 28 of the number-parts table of the current script.
char decimalPointAsTheCodeReadsIt()
{
    Handle itl4 = nullptr;
    SInt32 offset = -1, length = -1;
    GetIntlResourceTable(smCurrentScript, smNumberPartsTable, &itl4, &offset, &length);
    // Reading byte 28 needs at least 29 bytes. The fallback equals the English default, so only
    // the test that sets ',' proves that the table was really read.
    if (!itl4 || !*itl4 || length < 29)
        return '.';
    return (*itl4)[offset + 28];
}

TEST_F(IntlTest, EnglishDefaults)
{
    Handle itl0 = GetIntlResource(0);
    ASSERT_NE(itl0, nullptr);
    ASSERT_EQ(GetHandleSize(itl0), Size(sizeof(Intl0Rec)));
    const auto* rec = reinterpret_cast<const Intl0Rec*>(*itl0);
    EXPECT_EQ(rec->decimalPt, '.');
    EXPECT_EQ(rec->thousSep, ',');
    EXPECT_EQ(rec->timeSep, ':');
    // The older call must answer the very same handle, not a copy.
    EXPECT_EQ(IUGetIntl(0), itl0);
    EXPECT_EQ(GetIntlResource(1), nullptr);

    EXPECT_EQ(decimalPointAsTheCodeReadsIt(), '.');
    NumberParts parts = DefaultNumberParts();
    EXPECT_EQ(NumberPartsChar(parts, tokDecPoint), '.');
    EXPECT_EQ(NumberPartsChar(parts, tokThousands), ',');
    EXPECT_EQ(NumberPartsChar(parts, tokMinusSign), '-');
    EXPECT_EQ(parts.version, kCurNumberPartsVersion);
}

TEST_F(IntlTest, MissingTablesAnswerNothing)
{
    // Junk starting values show that the call itself clears the handle and the length; the fake
    // handle is never dereferenced.
    Handle h = reinterpret_cast<Handle>(1);
    SInt32 offset = 5, length = 5;
    GetIntlResourceTable(smRoman, smWordWrapTable, &h, &offset, &length);
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(length, 0);
    GetIntlResourceTable(1 /* Japanese */, smNumberPartsTable, &h, &offset, &length);
    EXPECT_EQ(h, nullptr);
    // Each output may be null; the call only has to survive this.
    GetIntlResourceTable(smRoman, smNumberPartsTable, nullptr, nullptr, nullptr);
}

TEST_F(IntlTest, SettingChangesEveryView)
{
    IntlSetNumberSeparators(',', '.');
    EXPECT_EQ(decimalPointAsTheCodeReadsIt(), ',');
    const auto* rec = reinterpret_cast<const Intl0Rec*>(*GetIntlResource(0));
    EXPECT_EQ(rec->decimalPt, ',');
    EXPECT_EQ(rec->thousSep, '.');
    // With ',' as the decimal point, a ';' keeps list items distinguishable from decimals.
    EXPECT_EQ(rec->listSep, ';');
    EXPECT_EQ(NumberPartsChar(DefaultNumberParts(), tokDecPoint), ',');
}

TEST_F(IntlTest, NumberPartsCharReadsBothByteOrders)
{
    NumberParts parts{};
    // Token numbers count from 1, hence the - 1 for the array index. A single-byte character has 0
    // as its first byte.
    parts.data[tokDecPoint - 1] = WideChar{{0, ','}};
    EXPECT_EQ(NumberPartsChar(parts, tokDecPoint), ',');
    parts.data[tokDecPoint - 1] = WideChar{{'\x81', '\x40'}};
    EXPECT_EQ(NumberPartsChar(parts, tokDecPoint), 0) << "a two-byte character is not one char";
    // Tokens 0 and 32 lie just outside the table on either side and must answer 0.
    EXPECT_EQ(NumberPartsChar(parts, 0), 0);
    EXPECT_EQ(NumberPartsChar(parts, 32), 0);
    EXPECT_EQ(CharacterByteType(nullptr, 0, smRoman), smSingleByte);
}

}  // namespace

namespace {

TEST_F(IntlTest, DisposedTableIsReplacedNotWrittenThrough)
{
    Handle itl0 = GetIntlResource(0);
    // This is the shared table itself, so the setter below is left with a stale handle.
    DisposeHandle(itl0);  // a misbehaving client
    Handle stranger = NewHandleClear(sizeof(Intl0Rec));  // may get the freed slot in time
    IntlSetNumberSeparators(',', '.');
    EXPECT_EQ((*stranger)[0], 0) << "the stranger's block is untouched";
    // The handle has to be fetched again, as the old itl0 stays disposed.
    Handle fresh = GetIntlResource(0);
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(IsValidHandle(fresh));
    EXPECT_EQ(reinterpret_cast<const Intl0Rec*>(*fresh)->decimalPt, ',');
    DisposeHandle(stranger);
}

}  // namespace
