// The masking records of the parameter database as the image utilities hand them out: the
// software matrix scaled to 1/8192 and cached by key, the device matrix copied, and records
// that would divide by zero.
#include "framework/engine/CParamDB.h"
#include "framework/engine/tests/FrameworkResources.h"
#include "framework/engine/tests/ParamFileFixtures.h"
#include "framework/image/UImage.h"
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

namespace {

using namespace paramtest;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

constexpr UInt32 kColorKey = 2, kGrayKey = 1;

class MaskingDataTest : public ::testing::Test {
protected:
    // The flatbed file with a matrix of the given divisor in each masking block.
    void Install(SInt16 divisor)
    {
        UInt32 size = 0;
        for (const SDDParam& row : sDDParam)
            if (row.fileItem == kPDBFlatbedFile)
                size = std::max(size, row.offset + row.size);
        Bytes file(size, 0);
        for (const SDDParam& row : sDDParam)
            if (row.fileItem == kPDBFlatbedFile && row.size == kMaskingBlockSize) {
                for (UInt32 i = 0; i < kMaskingCoefficients; ++i)
                    PutBig16(file, row.offset + 2 * i, UInt16(SInt16((SInt32(i) - 13) * 100 + SInt32(row.longKey))));
                PutBig16(file, row.offset + 2 * kMaskingCoefficients, UInt16(divisor));
            }
        WriteFile(m_root.root() / "Library/Preferences/Velmora 5710K/flatbed.dat", file);
        delete CParamDB::GetDB();
        auto* db = new CParamDB;
        for (const SDDParam& row : sDDParam)
            if (row.fileItem == kPDBFlatbedFile) {
                Str255 name;
                SetPascalString(name, "flatbed.dat");
                db->AddData(MakeParamDesc(row, name));
            }
    }
    void TearDown() override
    {
        delete CParamDB::GetDB();
        UImage::Terminate();
    }

    testsupport::TempRoot m_root;
    TestController m_controller;
};

TEST_F(MaskingDataTest, SoftwareMatrixInUnitsOf8192CachedByKey)
{
    Install(4096);
    SMasking* color = UImage::GetSoftMaskingData(kPDBFlatbed, 0, kColorKey, 0);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->count, 9);
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k < 9; ++k)
            ASSERT_EQ(color->coefficient[c][k], ((c * 9 + k - 13) * 100 + SInt32(kColorKey)) * 8192 / 4096);
    // The same key answers the cached record; another key refills the same record.
    EXPECT_EQ(UImage::GetSoftMaskingData(kPDBFlatbed, 0, kColorKey, 0), color);
    SMasking* gray = UImage::GetSoftMaskingData(kPDBFlatbed, 0, kGrayKey, 0);
    EXPECT_EQ(gray, color);
    EXPECT_EQ(gray->coefficient[0][0], (-13 * 100 + SInt32(kGrayKey)) * 2);
}

TEST_F(MaskingDataTest, ZeroDivisorOrNoRecordLeavesTheColours)
{
    Install(0);
    for (SInt32 id : {SInt32(kPDBFlatbed), SInt32(kPDBFilmUnit)}) {
        SCOPED_TRACE(id);
        SMasking* m = UImage::GetSoftMaskingData(id, 0, kColorKey, 0);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->count, 3);
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(m->coefficient[c][k], c == k ? 8192 : 0);
    }
    // Nothing is cached for a miss: once the file is mended the matrix is read.
    Install(8192);
    EXPECT_EQ(UImage::GetSoftMaskingData(kPDBFlatbed, 0, kColorKey, 0)->coefficient[0][0], -1300 + SInt32(kColorKey));
}

TEST_F(MaskingDataTest, DownloadMatrixCopiedOrLeft)
{
    Install(8192);
    UInt16 out[27];
    UImage::MakeLinearMasking(out);
    for (UInt32 i = 0; i < 27; ++i)
        EXPECT_EQ(out[i], (i == 0 || i == 10 || i == 20) ? 8192 : 0);
    UImage::GetDownloadMaskingData(kPDBFlatbed, 0, kColorKey, 0, out);
    // Sign and magnitude with 13 fraction bits: -1298 / 8192 of one is magnitude 1298.
    EXPECT_EQ(out[0], 0x8000 | 1298);
    EXPECT_EQ(out[13], 2);
    UInt16 untouched[27] = {1, 2, 3};
    UImage::GetDownloadMaskingData(kPDBFilmUnit, 1, kColorKey, 0, untouched);  // no film file here
    EXPECT_EQ(untouched[0], 1);
    EXPECT_EQ(untouched[2], 3);
}

} // namespace
