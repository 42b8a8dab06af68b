// The builder lays each file out from the descriptor table, in each block's byte order, and
// refuses sources the database could not use.
#include "framework/engine/ParamDBTable.h"
#include "tools/parambuild/ParamSource.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using parambuild::BuildParamFile;
using parambuild::SourceError;

// Includes the 'end' line, so it completes a block that a 'masking' line has opened. 8192 on the
// diagonal over a divisor of 8192 is 1.0 for each output; the second constant does the same for
// 4096.
const char* const kIdentityRows = "  R 8192 0 0 0 0 0 0 0 0\n  G 0 8192 0 0 0 0 0 0 0\n  B 0 0 8192 0 0 0 0 0 0\nend\n";
const char* const kIdentityRows4096 = "  R 4096 0 0 0 0 0 0 0 0\n  G 0 4096 0 0 0 0 0 0 0\n  B 0 0 4096 0 0 0 0 0 0\nend\n";

// A complete source for item 8, whose rows are 9 to 12. Only the text for row 9 can be swapped, so
// a test that passes a bad matrix keeps everything after it valid.
std::string FilmSource(const std::string& firstMatrix = "masking 9 divisor 8192\n" + std::string(kIdentityRows))
{
    return "file 8\n" + firstMatrix + "curves 10 power 0.5\nmasking 11 divisor 4096\n" + kIdentityRows4096 +
           "curves 12 identity\n";
}

uint16_t BigEndian16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }
uint32_t LittleEndian32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

TEST(ParamBuildTest, FilmFileLaidOutFromTheTableInBigEndianWords)
{
    const auto file = BuildParamFile("film.params", FilmSource());
    EXPECT_EQ(file.item, 8);
    // A matrix takes 28 words, or 0x38 bytes, and a table 0x20000. So row 10 starts at 0x38, row
    // 11 at 0x60038 and row 12 at 0x60070, and one more table ends at 0x80070.
    ASSERT_EQ(file.bytes.size(), 0x80070u);
    // Row 9: the matrix, the divisor last.
    EXPECT_EQ(BigEndian16(file.bytes, 0), 8192);
    // Word 10 is the second of G's nine coefficients, the one on the diagonal. Word 27 follows the
    // three rows of nine and holds the divisor.
    EXPECT_EQ(BigEndian16(file.bytes, 2 * 10), 8192);
    EXPECT_EQ(BigEndian16(file.bytes, 2 * 27), 8192);
    // Row 10: three square-root tables, each from 0 to 65535.
    for (uint32_t table = 0; table < 3; ++table) {
        const size_t at = 0x38 + table * kGammaTableSize;
        EXPECT_EQ(BigEndian16(file.bytes, at), 0);
        EXPECT_EQ(BigEndian16(file.bytes, at + 2 * 16384), 32768);  // sqrt(1/4) of 65535, rounded
        EXPECT_EQ(BigEndian16(file.bytes, at + kGammaTableSize - 2), 65535);
    }
    // Row 11 at 0x60038 with its own divisor; row 12 the identity.
    EXPECT_EQ(BigEndian16(file.bytes, 0x60038 + 2 * 27), 4096);
    EXPECT_EQ(BigEndian16(file.bytes, 0x60070 + 2 * 1234), 1234);
}

TEST(ParamBuildTest, ColourCurvesTakeAnExponentPerTable)
{
    std::string source = FilmSource();
    // The count 19 is the length of the replaced text. Three exponents are allowed here because
    // row 10 holds three tables.
    source.replace(source.find("curves 10 power 0.5"), 19, "curves 10 power 2 1 0.5");
    const auto file = BuildParamFile("film.params", source);
    // Entry 16384 (a quarter): squared, kept, square root; the ends stay put in every table.
    const uint16_t quarter[3] = {4096, 16384, 32768};
    for (uint32_t table = 0; table < 3; ++table) {
        const size_t at = 0x38 + table * kGammaTableSize;
        // Squaring gives 16384 * 16384 / 65535, about 4096.06, which rounds to 4096. The three
        // values differ, so exponents applied to the wrong table would show.
        EXPECT_EQ(BigEndian16(file.bytes, at + 2 * 16384), quarter[table]) << table;
        EXPECT_EQ(BigEndian16(file.bytes, at + kGammaTableSize - 2), 65535) << table;
    }
}

TEST(ParamBuildTest, ToneRecordsInHostOrderWithTheirPointCount)
{
    const auto file = BuildParamFile("tone.params",
                                     "file 3\ntone 8\n point 0 0\n point 256 5404\n point 1024 10085\nend\n"
                                     "tone 17\n point 0 0\n point 65535 65535\nend\n"
                                     "tone 18\n point 10 20\n point 30 40\nend\n");
    // Rows 8, 17 and 18 are records of 0x80 bytes each, one after the other.
    ASSERT_EQ(file.bytes.size(), 0x180u);
    EXPECT_EQ(LittleEndian32(file.bytes, 0), 3u);
    EXPECT_EQ(LittleEndian32(file.bytes, 4), 0u);
    // The pairs start at byte 8 and take 8 bytes each, x before y. This is the x of the second
    // point, and the next line reads the y of the third.
    EXPECT_EQ(LittleEndian32(file.bytes, 8 + 8 * 1), 256u);
    EXPECT_EQ(LittleEndian32(file.bytes, 8 + 8 * 2 + 4), 10085u);
    EXPECT_EQ(LittleEndian32(file.bytes, 8 + 8 * 3), 0u) << "unused pairs are zero";
    EXPECT_EQ(LittleEndian32(file.bytes, 0x80), 2u);
    EXPECT_EQ(LittleEndian32(file.bytes, 0x80 + 8 + 8 + 4), 65535u);
    EXPECT_EQ(LittleEndian32(file.bytes, 0x100 + 8), 10u);
}

TEST(ParamBuildTest, SourcesTheDatabaseCouldNotUseAreRefused)
{
    const std::string matrixRow9 = "masking 9 divisor 8192\n";
    // The builder stops at the first fault, so each source has to pass the checks that come before
    // the one it aims at. The matrix with 16384 over 4096 fails at its own line, as the limit is
    // 16383. The one with 16383 over 8192 is within its limit of 32767 and fails only in the final
    // check of the whole file.
    const struct {
        const char* what;
        std::string source;
        const char* message;
    } cases[] = {
        {"no file", "curves 10 identity\n", "'file' must come first"},
        {"a row missing", "file 8\ncurves 10 identity\n", "row 9 of file item 8 is not given"},
        {"a row twice", FilmSource() + "curves 12 identity\n", "row 12 given twice"},
        {"another file's row", "file 8\ncurves 1 identity\n", "belongs to file item 6"},
        {"a matrix for curves", "file 8\ncurves 9 identity\n", "holds no gamma tables"},
        {"divisor 0", FilmSource("masking 9 divisor 0\n" + std::string(kIdentityRows)), "must not be 0"},
        {"4.0 in the device form", FilmSource("masking 9 divisor 4096\n  R 16384 0 0 0 0 0 0 0 0\n"), "out of range"},
        {"a short matrix", FilmSource(matrixRow9 + "  R 8192 0 0 0 0 0 0 0 0\nend\n"), "rows R, G and B"},
        // Twice as bright in red: the driver would refuse the file at the open.
        {"grey not kept grey",
         FilmSource(matrixRow9 + "  R 16383 0 0 0 0 0 0 0 0\n  G 0 8192 0 0 0 0 0 0 0\n  B 0 0 8192 0 0 0 0 0 0\nend\n"),
         "does not keep grey grey"},
        {"a matrix left open", "file 8\n" + matrixRow9, "block without 'end'"},
        {"falling points", "file 3\ntone 8\n point 5 0\n point 5 9\nend\n", "must rise"},
        {"one point", "file 3\ntone 8\n point 5 0\nend\n", "at least 2 points"},
        {"a point beyond 16 bits", "file 3\ntone 8\n point 0 0\n point 65536 0\nend\n", "out of range"},
        {"an item without blocks", "file 4\n", "no block of the database"},
        {"three exponents for one grey table", "file 8\n" + matrixRow9 + kIdentityRows +
             "curves 10 identity\nmasking 11 divisor 4096\n" + kIdentityRows + "curves 12 power 1 1 1\n",
         "has 1 table(s), not three"},
        {"two exponents", "file 8\ncurves 10 power 1 1\n", "usage: curves"},
        {"an unknown directive", "file 8\nramp 10\n", "unknown directive"},
    };
    for (const auto& c : cases) {
        try {
            BuildParamFile("bad.params", c.source);
            // ADD_FAILURE records the fault without ending the test, so the remaining cases still
            // run.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const SourceError& e) {
            // The text is searched for anywhere in the message, as the path and often a line
            // number stand before it.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
            // rfind from position 0 can only match at the very start, which makes this a prefix
            // test.
            EXPECT_EQ(std::string(e.what()).rfind("bad.params", 0), 0u) << c.what;
        }
    }
}

} // namespace
