// The database on the gamma and masking files the build installs, found by the names of the
// framework's resource file in the driver's folder of the local domain.
#include "FrameworkResources.h"
#include "ParamFileFixtures.h"
#include "framework/engine/CParamDB.h"
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace param_files_installed_tests {

using namespace paramtest;
namespace fs = std::filesystem;

const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

class InstalledParamFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(GAMMAMASKING_STAGED))
            if (file.is_regular_file())
                fs::copy(file.path(), folder / file.path().filename());
        m_db = new CParamDB;
        for (SInt32 i = 0; i < sNumOfTargetDDP; ++i)
            m_db->AddData(MakeParamDesc(sTargetDDP[i]));
    }
    void TearDown() override { delete CParamDB::GetDB(); }

    void* Get(const SDDParam& row, UInt32 flags)
    {
        return m_db->GetData(SPDBHeader{row.kind, row.id, row.longKey, row.byteKey, flags});
    }

    testsupport::TempRoot m_root;
    TestController m_controller;
    CParamDB* m_db = nullptr;
};

TEST_F(InstalledParamFilesTest, NamesComeFromTheDriversStringList)
{
    const struct {
        int row;
        const char* name;
    } cases[] = {
        {0, "Velmora 5710K Flatbed Gamma.dat"},
        {8, "Velmora 5710K Param.dat"},
        {9, "Velmora 5710K Negative Gamma.dat"},
        {13, "Velmora 5710K Positive Gamma.dat"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PascalToString(MakeParamDesc(sDDParam[c.row]).fileName), c.name);
}

TEST_F(InstalledParamFilesTest, EveryMatrixIsTheIdentityInBothForms)
{
    for (const SDDParam& row : sDDParam) {
        if (!(row.flags & kPDBMaskingFlags))
            continue;
        const void* stored = Get(row, row.flags & (kPDBSoftMasking | kPDBSoftMasking2));
        ASSERT_NE(stored, nullptr) << row.offset;
        const UInt32 deviceFlag = (row.flags & kPDBDeviceMasking) ? kPDBDeviceMasking : kPDBDeviceMasking2;
        UInt16 device[kMaskingCoefficients];
        const void* converted = Get(row, deviceFlag);
        ASSERT_NE(converted, nullptr) << row.offset;
        std::memcpy(device, converted, sizeof device);
        for (uint32_t i = 0; i < kMaskingCoefficients; ++i) {
            const uint16_t one = (i == 0 || i == 10 || i == 20) ? 8192 : 0;
            EXPECT_EQ(Host16(stored, i), one) << row.fileItem << " " << row.offset << " " << i;
            EXPECT_EQ(device[i], one) << row.fileItem << " " << row.offset << " " << i;
        }
        EXPECT_EQ(Host16(stored, kMaskingCoefficients), 8192);
    }
}

// The identity, but for negative film's colour curves: powers that bring red and blue to
// green's contrast.
TEST_F(InstalledParamFilesTest, BaseCurvesAreTheIdentityButNegativeColourPowers)
{
    for (const SDDParam& row : sDDParam) {
        if (!(row.flags & (kPDBBaseGamma | kPDBBaseGamma2)))
            continue;
        const void* tables = Get(row, row.flags);
        ASSERT_NE(tables, nullptr) << row.fileItem << " " << row.offset;
        const bool negativeColour = row.fileItem == 8 && row.size == 3 * kGammaTableSize;
        const double exponents[3] = {1.30, 1.0, 0.90};
        for (uint32_t i = 0; i < row.size / 2; i += 4097) {
            const uint32_t entry = i % kGammaEntries;
            const double exponent = negativeColour ? exponents[i / kGammaEntries] : 1.0;
            const uint32_t expected = uint32_t(std::floor(65535.0 * std::pow(entry / 65535.0, exponent) + 0.5));
            ASSERT_EQ(Host16(tables, i), expected) << row.fileItem << " " << row.offset << " " << i;
        }
        EXPECT_EQ(Host16(tables, row.size / 2 - 1), 65535);
    }
}

TEST_F(InstalledParamFilesTest, ToneRecordsGiveEachLightPathItsToe)
{
    const struct {
        SInt16 id;
        UInt8 negative;
    } keys[] = {{kPDBFlatbed, 0}, {kPDBFilmUnit, 1}, {kPDBFilmUnit, 0}};
    for (const auto& k : keys) {
        const void* record = m_db->GetData(SPDBHeader{0, k.id, 0, k.negative, kPDBToneRecord});
        ASSERT_NE(record, nullptr) << k.id << " " << int(k.negative);
        EXPECT_EQ(Host32(record, 0), 3u);
        const uint32_t points[] = {0, 0, 256, 5404, 1024, 10085};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Host32(record, 2 + i), points[i]) << i;
        for (size_t i = 8; i < kToneRecordSize / 4; ++i)
            EXPECT_EQ(Host32(record, i), 0u) << i;
    }
}

}  // namespace param_files_installed_tests
