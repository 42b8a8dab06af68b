// The database on the gamma and masking files the build installs, found by the names of the
// framework's resource file in the driver's folder of the local domain.
#include "FrameworkResources.h"
#include "ParamFileFixtures.h"
#include "framework/engine/CParamDB.h"
#include "framework/engine/ParamDBFileCheck.h"
#include "framework/filters/ParamFileReader.h"
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <random>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace param_files_installed_tests {

using namespace paramtest;
namespace fs = std::filesystem;

// Runs the parameter database and the file checks on the data files the build stages. The fixture
// copies the staged files into a temporary preferences folder, builds a database from the target
// descriptor table and looks blocks up by the keys of each descriptor row, so names, offsets and
// contents are tested together. The rule tests need no database: they read the staged files
// directly, expect the check to accept them, then change one thing at a time in a fresh copy and
// expect a refusal.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Members are destroyed in reverse order after TearDown, so the database goes first, then the
// controller, then the temporary folders.
class InstalledParamFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path folder = m_root.root() / "Library/Preferences/Velmora 5710K";
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(GAMMAMASKING_STAGED))
            if (file.is_regular_file())
                fs::copy(file.path(), folder / file.path().filename());
        // The constructor makes this the current database, which is how TearDown finds it again
        // through GetDB.
        m_db = new CParamDB;
        for (SInt32 i = 0; i < sNumOfTargetDDP; ++i)
            m_db->AddData(MakeParamDesc(sTargetDDP[i]));
    }
    void TearDown() override { delete CParamDB::GetDB(); }

    // The keys come from the row but the flags from the caller, because one masking row answers
    // for both its stored and its device form.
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
    // One row for each of the four files. With no name passed in, MakeParamDesc has to take it
    // from the resource file.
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
        // The mask keeps just the stored-form flag of the row, whichever of the two sets it
        // belongs to.
        const void* stored = Get(row, row.flags & (kPDBSoftMasking | kPDBSoftMasking2));
        ASSERT_NE(stored, nullptr) << row.offset;
        const UInt32 deviceFlag = (row.flags & kPDBDeviceMasking) ? kPDBDeviceMasking : kPDBDeviceMasking2;
        UInt16 device[kMaskingCoefficients];
        const void* converted = Get(row, deviceFlag);
        ASSERT_NE(converted, nullptr) << row.offset;
        // Copied out so the coefficients can be indexed as 16-bit values. The stored block is read
        // again below, so its pointer has to outlive the second lookup.
        std::memcpy(device, converted, sizeof device);
        for (uint32_t i = 0; i < kMaskingCoefficients; ++i) {
            // Taken as three rows of nine, the diagonal lies at 0, 10 and 20. A stored 8192 over
            // the divisor 8192 is 1.0, and 1.0 with 13 fraction bits is again 8192, so both forms
            // hold the same numbers.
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
        // Size tells the colour block, with its three tables, from the single grey table of the
        // same file, which stays the identity.
        const bool negativeColour = row.fileItem == 8 && row.size == 3 * kGammaTableSize;
        const double exponents[3] = {1.30, 1.0, 0.90};
        // Runs through all tables of the block in one sweep. As 4097 does not divide the table
        // length, each table is sampled at other entries: the second begins at 65552 - 65536 = 16,
        // the third at 32.
        for (uint32_t i = 0; i < row.size / 2; i += 4097) {
            const uint32_t entry = i % kGammaEntries;
            const double exponent = negativeColour ? exponents[i / kGammaEntries] : 1.0;
            // Adding 0.5 before the floor rounds to nearest. With exponent 1.0 the result is the
            // entry itself; at half scale 1.30 gives about 0.41 of full scale and 0.90 about 0.54.
            const uint32_t expected = uint32_t(std::floor(65535.0 * std::pow(entry / 65535.0, exponent) + 0.5));
            ASSERT_EQ(Host16(tables, i), expected) << row.fileItem << " " << row.offset << " " << i;
        }
        // The sweep misses the very last entry, which is full scale under every exponent.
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
        // Tone records are looked up with a long key of 0; the id and the negative byte alone tell
        // the three apart.
        const void* record = m_db->GetData(SPDBHeader{0, k.id, 0, k.negative, kPDBToneRecord});
        ASSERT_NE(record, nullptr) << k.id << " " << int(k.negative);
        EXPECT_EQ(Host32(record, 0), 3u);
        // Word 0 is the point count and the x, y pairs start at word 2: (0, 0), (256, 5404),
        // (1024, 10085). Word 1 is not checked, and everything after the last pair must be 0.
        const uint32_t points[] = {0, 0, 256, 5404, 1024, 10085};
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Host32(record, 2 + i), points[i]) << i;
        for (size_t i = 8; i < kToneRecordSize / 4; ++i)
            EXPECT_EQ(Host32(record, i), 0u) << i;
    }
}

// A file that cannot be opened gives an empty vector, which the size assertions of the callers
// then catch.
Bytes ReadWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The rules the open holds the installed files to: the files the build installs keep them, and
// each kind of damage breaks them (the driver then refuses the file by name).
TEST(InstalledFileRules, TheInstalledFilesKeepThemAndEachDamageBreaksThem)
{
    const struct {
        int16_t item;
        const char* name;
        // Stays 0 for the tone records, where it goes unused because the damages that need it are
        // skipped.
        uint32_t gammaAt;  // a base gamma table's first entry
    } files[] = {
        {kPDBToneRecordsFile, "Velmora 5710K Param.dat", 0},
        {kPDBFlatbedFile, "Velmora 5710K Flatbed Gamma.dat", 0x38},
        {kPDBNegativeFilmFile, "Velmora 5710K Negative Gamma.dat", 0x38},
        {kPDBPositiveFilmFile, "Velmora 5710K Positive Gamma.dat", 0x38},
    };
    struct Damage {
        const char* name;
        std::function<void(Bytes&, uint32_t gammaAt)> apply;
        bool masking;  // needs a file of matrices and tables
    };
    // The first word 0x4000 hits both kinds of file: in a matrix it makes the first coefficient
    // 16384 / 8192 = 2.0, and in a tone record its byte 0x40 turns the little-endian point count
    // from 3 into 64. The value 8000 is subtler, 0.98 instead of 1.0, and still has to be refused.
    const Damage damages[] = {
        {"zeroed", [](Bytes& b, uint32_t) { std::fill(b.begin(), b.end(), 0); }, false},
        {"all ones", [](Bytes& b, uint32_t) { std::fill(b.begin(), b.end(), 0xFF); }, false},
        {"random",
         [](Bytes& b, uint32_t) {
             // The fixed seed gives the same bytes on every run, so a failure can be repeated.
             std::mt19937 random(7);
             for (uint8_t& byte : b)
                 byte = uint8_t(random());
         },
         false},
        {"a byte more", [](Bytes& b, uint32_t) { b.push_back(0); }, false},
        {"a byte less", [](Bytes& b, uint32_t) { b.pop_back(); }, false},
        {"huge", [](Bytes& b, uint32_t) { b.resize(b.size() * 4); }, false},
        {"wrong first word", [](Bytes& b, uint32_t) { PutBig16(b, 0, 0x4000); }, false},
        {"a tinting matrix within range", [](Bytes& b, uint32_t) { PutBig16(b, 0, 8000); }, true},
        {"a divisor of 0", [](Bytes& b, uint32_t) { PutBig16(b, 2 * kMaskingCoefficients, 0); }, true},
        {"a gamma table that falls", [](Bytes& b, uint32_t at) { PutBig16(b, at + 2 * 40000, 100); }, true},
        {"a gamma table that stays dark",
         [](Bytes& b, uint32_t at) {
             // This table never falls, but it ends at 65535 / 4 = 16383, so a check for rising
             // values alone would let it through.
             for (uint32_t i = 0; i < kGammaEntries; ++i)
                 PutBig16(b, at + 2 * i, uint16_t(i / 4));
         },
         true},
    };
    for (const auto& f : files) {
        const Bytes installed = ReadWhole(fs::path(GAMMAMASKING_STAGED) / f.name);
        // Size and an empty fault text are established first; otherwise a refusal below could come
        // from the staged file and not from the damage.
        ASSERT_EQ(installed.size(), ParamDBFileSize(f.item)) << f.name;
        EXPECT_EQ(ParamDBFileFault(f.item, installed.data(), installed.size()), "") << f.name;
        for (const Damage& d : damages) {
            if (d.masking && f.item == kPDBToneRecordsFile)
                continue;
            // A fresh copy for each damage, so that changes do not add up and hide one that goes
            // unnoticed.
            Bytes damaged = installed;
            d.apply(damaged, f.gammaAt);
            EXPECT_NE(ParamDBFileFault(f.item, damaged.data(), damaged.size()), "") << f.name << ": " << d.name;
        }
    }
    // Tone records: a point count out of 2..15, a point whose x does not rise.
    const Bytes records = ReadWhole(fs::path(GAMMAMASKING_STAGED) / "Velmora 5710K Param.dat");
    // Records are 0x80 bytes apart, so the first two damages hit the counts of the second and
    // third record. The last sets the x of the first record's third point, at byte 24, from 1024
    // to 100, below the 256 before it.
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> recordDamages = {
        {"one point", [](Bytes& b) { PutLittle32(b, 0x80, 1); }},
        {"sixteen points", [](Bytes& b) { PutLittle32(b, 0x100, 16); }},
        {"x falling", [](Bytes& b) { PutLittle32(b, 8 + 8 * 2, 100); }},
    };
    for (const auto& [name, apply] : recordDamages) {
        Bytes damaged = records;
        apply(damaged);
        EXPECT_NE(ParamDBFileFault(kPDBToneRecordsFile, damaged.data(), damaged.size()), "") << name;
    }
}

// The image-processing parameter file the build installs passes the whole-file check; a
// version, count, offset or size changed in it does not.
TEST(InstalledFileRules, TheParameterFileAndItsHeaderDamages)
{
    const Bytes installed = ReadWhole(IPPDEF_STAGED);
    // The damages below write at fixed places up to byte 47, so a missing or tiny file must stop
    // the test here.
    ASSERT_GT(installed.size(), 64u);
    EXPECT_EQ(ippdef::ParamFile_Check(installed.data(), UInt32(installed.size())), ippdef::kPFNoError);
    auto get32 = [](const Bytes& b, size_t at) {
        return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
    };
    // The sum is taken in 64 bits and cut back to 32, so negative steps work on the unsigned
    // field.
    auto add32 = [&](Bytes& b, size_t at, int32_t by) { PutLittle32(b, at, uint32_t(int64_t(get32(b, at)) + by)); };
    // The first module's entry starts at byte 32, with its size at +8 and its offset at +12. The
    // last damage follows that offset to reach the product count inside the module. Naming 4 bytes
    // too few is refused here, although the reader accepts a file longer than its header names.
    const std::vector<std::pair<const char*, std::function<void(Bytes&)>>> damages = {
        {"version", [&](Bytes& b) { add32(b, 8, 1); }},
        {"file size", [&](Bytes& b) { add32(b, 12, -4); }},
        {"module count one less", [&](Bytes& b) { add32(b, 16, -1); }},
        {"module count one more", [&](Bytes& b) { add32(b, 16, 1); }},
        {"first module's offset", [&](Bytes& b) { add32(b, 32 + 12, 16); }},
        {"first module's size", [&](Bytes& b) { add32(b, 32 + 8, -16); }},
        {"first module's product count", [&](Bytes& b) { add32(b, get32(b, 32 + 12) + 16, 1); }},
    };
    for (const auto& [name, apply] : damages) {
        Bytes damaged = installed;
        apply(damaged);
        EXPECT_NE(ippdef::ParamFile_Check(damaged.data(), UInt32(damaged.size())), ippdef::kPFNoError) << name;
    }
}

} // namespace param_files_installed_tests
