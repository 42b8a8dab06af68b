// The multi-photo parameter file: the 27 keys, the line format, MC_Initialize by FSSpec, and the
// installed file as the build made it.
#include "framework/detection/MultiPhotoParameterFile.h"

#include "DriverFolderFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace caps {
namespace {

// Runs the parser on text through a temporary file and returns its mask of the keys given, one bit
// for each. The record is the caller's, so values set beforehand show whether keys left out are
// kept.
uint32_t Read(const std::string& text, MC_PARAM& record)
{
    std::FILE* file = std::tmpfile();
    EXPECT_NE(file, nullptr);
    if (!file)
        return 0;
    std::fwrite(text.data(), 1, text.size(), file);
    // Goes back to the start, and is also what the C library requires between writing to a stream
    // and reading from it.
    std::rewind(file);
    const uint32_t given = ReadMultiPhotoParameters(file, record);
    std::fclose(file);
    return given;
}

// The low 27 bits set, 0x7FFFFFF. The shift holds as long as there are fewer than 32 keys.
constexpr uint32_t kEveryKey = (uint32_t(1) << kMcKeyCount) - 1;

TEST(MultiPhotoParameterKeys, TwentySevenKeysEachFillingItsOwnField)
{
    const auto keys = MultiPhotoKeys();
    ASSERT_EQ(keys.size(), 27u);
    std::set<std::string> names;
    std::set<size_t> offsets;
    std::string text;
    // Each key gets its place in the table, counted from 1, as its value, so two keys with swapped
    // fields would show up as swapped numbers.
    for (size_t k = 0; k < keys.size(); ++k) {
        names.insert(keys[k].name);
        offsets.insert(keys[k].offset);
        text += std::string(keys[k].name) + " = " + std::to_string(k + 1) + "\n";
    }
    // Sets drop duplicates, so 27 entries in each means that no name and no field offset occurs
    // twice.
    EXPECT_EQ(names.size(), 27u);
    EXPECT_EQ(offsets.size(), 27u);
    EXPECT_EQ(offsetof(MC_PARAM, Trimming_wf_start), keys.back().offset);

    MC_PARAM record{};
    EXPECT_EQ(Read(text, record), kEveryKey);
    // The spot checks take whole-number and floating-point fields from both ends of the table: the
    // first key holds 1, the last 27.
    EXPECT_EQ(record.Debug_flag, 1);
    EXPECT_EQ(record.BasisResolution, 2);
    EXPECT_EQ(record.MinAngle, 3.0);
    EXPECT_EQ(record.MaxDiff, 17.0);
    EXPECT_EQ(record.WhiteTh, 18.0);
    EXPECT_EQ(record.Trimming_wf_start, 27);
}

TEST(MultiPhotoParameterFile, SeparatorsCommentsAndLetterCase)
{
    MC_PARAM record{};
    const uint32_t given = Read("NoiseS = 150\n"
                                "MinLength=40\n"
                                "NgPaper 3\n"
                                "WhiteBlack_eth\t=\t9000\r\n"
                                "# BasisResolution = 75\n"
                                "#BasisResolution = 75\n"
                                "noises = 7\n"
                                "NOISES = 7\n"
                                "MinAngle = 80.5 degrees and more\n"
                                "\n   \t\n"
                                "Unknown = 12\n",
                                record);
    // Still 150, so the lines spelled noises and NOISES did not count as this key.
    EXPECT_EQ(record.NoiseS, 150);
    EXPECT_EQ(record.MinLength, 40);
    EXPECT_EQ(record.NgPaper, 3);
    EXPECT_EQ(record.WhiteBlack_eth, 9000);
    // Zero from the empty record: neither of the commented lines, with or without a blank after
    // the sign, sets it.
    EXPECT_EQ(record.BasisResolution, 0);
    EXPECT_EQ(record.MinAngle, 80.5);
    // NoiseS, MinLength, NgPaper, WhiteBlack_eth and MinAngle; comments, blank lines, other letter
    // case and unknown names add no bit.
    EXPECT_EQ(__builtin_popcount(given), 5);
}

TEST(MultiPhotoParameterFile, ValuesAsTheCLibraryReadsThem)
{
    MC_PARAM record{};
    Read("NoiseS = 12abc\nMinLength = abc\nNgPaper = -4\nMaxDiff = 1e1\nWhiteTh = x\n"
         "Trimming_range = 99999999999\nTrimming_adjust = -99999999999\n",
         record);
    // Digits count up to the first character that doesn't fit, and text without a leading number
    // gives 0.
    EXPECT_EQ(record.NoiseS, 12);
    EXPECT_EQ(record.MinLength, 0);
    EXPECT_EQ(record.NgPaper, -4);
    EXPECT_EQ(record.MaxDiff, 10.0);
    EXPECT_EQ(record.WhiteTh, 0.0);
    // Held to the 32-bit range rather than left to overflow.
    EXPECT_EQ(record.Trimming_range, 2147483647);
    // Written as a subtraction because 2147483648 doesn't fit an int, so the lowest value can't be
    // given as one negated literal.
    EXPECT_EQ(record.Trimming_adjust, -2147483647 - 1);
}

TEST(MultiPhotoParameterFile, KeyWithoutValueTwiceGivenAndLeftOut)
{
    MC_PARAM record{};
    record.Trimming_inner_th = 200; // from an earlier file
    const uint32_t given = Read("NoiseS\nMinLength = 10\nMinLength = 20\n", record);
    EXPECT_EQ(record.NoiseS, 0);
    // The later line wins when a key is given twice.
    EXPECT_EQ(record.MinLength, 20);
    EXPECT_EQ(record.Trimming_inner_th, 200);
    // MinLength sets its one bit twice, and NoiseS without a value is not counted as given.
    EXPECT_EQ(__builtin_popcount(given), 1);
}

TEST(MultiPhotoParameterFile, LongLinesArriveInPieces)
{
    // 1023 characters fill one piece; the key after them starts the next piece, a line of its own.
    MC_PARAM record{};
    // The second line is cut as well: NoiseS and 1017 blanks fill the first piece, and the
    // remaining 83 blanks with "= 5" come as a piece that names no key.
    Read(std::string(1023, 'x') + "MinLength = 40\n" + "NoiseS" + std::string(1100, ' ') + "= 5\n", record);
    EXPECT_EQ(record.MinLength, 40);
    EXPECT_EQ(record.NoiseS, 0); // its value arrived in a piece of its own
}

// mcParam is global and MC_Initialize keeps what a file doesn't name, so the parameters are reset
// before and after each test; otherwise values from one test would pass for values read in the
// next.
class MultiPhotoDriverFolder : public test::DriverFolderFixture {
protected:
    void SetUp() override
    {
        ResetMultiPhotoParameters();
        test::DriverFolderFixture::SetUp();
    }
    void TearDown() override { ResetMultiPhotoParameters(); }
};

TEST_F(MultiPhotoDriverFolder, TheInstalledFileGivesEveryKey)
{
    std::filesystem::copy_file(MULTIPHOTO_FILE, Folder() / "Velmora Multi Photo.txt");
    FSSpec spec = Spec("Velmora Multi Photo.txt");
    // MC_Initialize returns 0 when the file was read and 1 when it could not be opened or no
    // FSSpec was given.
    ASSERT_EQ(MC_Initialize(&spec), 0);
    EXPECT_EQ(mcParam.BasisResolution, 50);
    EXPECT_EQ(mcParam.MinAngle, 80.0);
    EXPECT_EQ(mcParam.MaxAngle, 100.0);

    std::FILE* file = std::fopen(MULTIPHOTO_FILE, "r");
    ASSERT_NE(file, nullptr);
    // The same file is read a second time straight through the parser, to show that the way by
    // FSSpec ends in the same record.
    MC_PARAM record{};
    EXPECT_EQ(ReadMultiPhotoParameters(file, record), kEveryKey);
    std::fclose(file);
    // Compares the whole record byte by byte, so fields that no line here names are covered too.
    EXPECT_EQ(std::memcmp(&record, &mcParam, sizeof record), 0);
}

TEST_F(MultiPhotoDriverFolder, AFileThatDoesNotOpenKeepsTheRecord)
{
    // The unnamed stream closes at the end of the statement, so the text is on disk before
    // MC_Initialize opens the file.
    std::ofstream(Folder() / "Velmora Multi Photo.txt") << "NoiseS = 150\nMaxDiff = 16\n";
    FSSpec spec = Spec("Velmora Multi Photo.txt");
    ASSERT_EQ(MC_Initialize(&spec), 0);

    FSSpec missing = Spec("No Such File.txt");
    EXPECT_EQ(MC_Initialize(&missing), 1);
    EXPECT_EQ(MC_Initialize(nullptr), 1);
    // Both failed calls must leave the values of the first file untouched.
    EXPECT_EQ(mcParam.NoiseS, 150);
    EXPECT_EQ(mcParam.MaxDiff, 16.0);

    // A later file sets what it names and keeps the rest.
    std::ofstream(Folder() / "Velmora Multi Photo.txt") << "NoiseS = 90\n";
    ASSERT_EQ(MC_Initialize(&spec), 0);
    EXPECT_EQ(mcParam.NoiseS, 90);
    // Opening the stream again emptied the file, so MaxDiff is no longer in it and 16 can only
    // come from the earlier load.
    EXPECT_EQ(mcParam.MaxDiff, 16.0);
}

} // namespace
} // namespace caps
