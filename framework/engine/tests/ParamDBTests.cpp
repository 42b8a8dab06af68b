// The gamma and masking database on files written by the test: lookups by key and flags, the
// device form of the matrices, the records of the second slot, files kept once loaded, and
// short, missing and damaged files refused.
#include "ParamFileFixtures.h"
#include "framework/engine/CParamDB.h"
#include "platform/core/PascalStrings.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace paramtest;
namespace fs = std::filesystem;

// Names of the four files in these tests.
const char* NameOf(int16_t item)
{
    switch (item) {
    case kPDBToneRecordsFile: return "records.dat";
    case kPDBFlatbedFile: return "flatbed.dat";
    case kPDBNegativeFilmFile: return "negative.dat";
    default: return "positive.dat";
    }
}

// The database of the whole descriptor table, the file names above.
void AddTable(CParamDB& db)
{
    for (const SDDParam& row : sDDParam) {
        Str255 name;
        SetPascalString(name, NameOf(row.fileItem));
        db.AddData(MakeParamDesc(row, name));
    }
}

// A file of the item with recognisable contents: in each gamma table entry i holds i plus the
// table's own offset (mod 65536); each matrix holds its row number in every coefficient and the
// divisor 8192; records count their row number.
Bytes MakeFile(int16_t item)
{
    uint32_t size = 0;
    for (const SDDParam& row : sDDParam)
        if (row.fileItem == item)
            size = std::max(size, row.offset + row.size);
    Bytes b(size, 0);
    for (int r = 0; r < sNumOfDDP; ++r) {
        const SDDParam& row = sDDParam[r];
        if (row.fileItem != item)
            continue;
        if (row.size == kMaskingBlockSize) {
            for (uint32_t i = 0; i < kMaskingCoefficients; ++i)
                PutBig16(b, row.offset + 2 * i, uint16_t(r));
            PutBig16(b, row.offset + 2 * kMaskingCoefficients, 8192);
        } else if (row.size == kToneRecordSize) {
            PutLittle32(b, row.offset, uint32_t(r));
        } else {
            for (uint32_t i = 0; i < row.size / 2; ++i)
                PutBig16(b, row.offset + 2 * i, uint16_t(i + row.offset));
        }
    }
    return b;
}

class ParamDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = new CParamDB;
        AddTable(*m_db);
    }
    void TearDown() override { delete CParamDB::GetDB(); }

    fs::path PathOf(int16_t item) const { return m_root.root() / "Library/Preferences" / NameOf(item); }
    void Write(int16_t item, const Bytes& bytes) const { WriteFile(PathOf(item), bytes); }
    void WriteAll() const
    {
        for (int16_t item : {kPDBToneRecordsFile, kPDBFlatbedFile, kPDBNegativeFilmFile, kPDBPositiveFilmFile})
            Write(item, MakeFile(item));
    }
    void* Get(SInt16 id, UInt32 longKey, UInt8 byteKey, UInt32 flags)
    {
        return m_db->GetData(SPDBHeader{0, id, longKey, byteKey, flags});
    }

    testsupport::TempRoot m_root;
    CParamDB* m_db = nullptr;
};

TEST_F(ParamDBTest, BlocksFoundByKeysAndFlagsInHostOrder)
{
    WriteAll();
    // The three colour tables of the flatbed's first set, at 0x38 of its file.
    const void* colour = Get(0, kPDBColor, 0, kPDBBaseGamma);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(Host16(colour, 0), 0x38);
    EXPECT_EQ(Host16(colour, 1000), 0x38 + 1000);
    EXPECT_EQ(Host16(colour, kGammaEntries + 5), uint16_t(0x38 + kGammaEntries + 5)) << "the green table follows";

    // The stored matrix and the same block converted for the device.
    const void* stored = Get(0, kPDBColor, 0, kPDBSoftMasking);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(static_cast<const uint8_t*>(colour) - static_cast<const uint8_t*>(stored), 0x38);
    EXPECT_EQ(Host16(stored, 0), 0);
    EXPECT_EQ(Host16(stored, 27), 8192);
    const void* device = Get(0, kPDBGray, 0, kPDBDeviceMasking);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(Host16(device, 26), 2) << "row 2's coefficients, 2 / 8192 in 13 fraction bits";

    const struct {
        SInt16 id;
        UInt32 longKey;
        UInt8 byteKey;
        UInt32 flags;
        uint16_t first;  // the block's first value
    } cases[] = {
        {0, kPDBGray, 0, kPDBBaseGamma, 0x0070},          // row 3 at 0x60070
        {0, kPDBColor, 0, kPDBBaseGamma2, 0x00A8},        // row 5 at 0x800A8
        {0, kPDBGray, 0, kPDBBaseGamma2, 0x00E0},         // row 7 at 0xE00E0
        {0, kPDBColor, 0, kPDBSoftMasking2, 4},           // row 4
        {0, kPDBColor, 0, kPDBDeviceMasking2, 4},         // row 4, converted: 4 x 8192 / 8192
        {kPDBFilmUnit, kPDBColor, 1, kPDBSoftMasking, 9},  // negative film
        {kPDBFilmUnit, kPDBGray, 0, kPDBSoftMasking, 15},  // positive film
        {kPDBFilmUnit, kPDBColor, 0, kPDBBaseGamma, 0x38},
        {kPDBFilmUnit, kPDBGray, 1, kPDBBaseGamma, 0x0070},
    };
    for (const auto& c : cases) {
        const void* block = Get(c.id, c.longKey, c.byteKey, c.flags);
        ASSERT_NE(block, nullptr) << c.flags;
        EXPECT_EQ(Host16(block, 0), c.first) << c.id << " " << c.longKey << " " << int(c.byteKey) << " " << c.flags;
    }

    EXPECT_EQ(Get(2, kPDBColor, 0, kPDBBaseGamma), nullptr) << "no such id";
    EXPECT_EQ(Get(0, 3, 0, kPDBBaseGamma), nullptr) << "no such long key";
    EXPECT_EQ(Get(kPDBFilmUnit, kPDBColor, 2, kPDBBaseGamma), nullptr) << "no such byte key";
    EXPECT_EQ(Get(0, kPDBColor, 0, 0x40), nullptr) << "no block answers the flags";
}

TEST_F(ParamDBTest, RecordsOfTheSecondSlotAsStored)
{
    WriteAll();
    const void* gamma = Get(0, kPDBColor, 0, kPDBBaseGamma);
    const auto* negative = static_cast<const uint8_t*>(Get(kPDBFilmUnit, 0, 1, kPDBToneRecord));
    ASSERT_NE(negative, nullptr);
    EXPECT_EQ(negative[0], 17) << "row 17's record at 0x80, not swapped";
    const auto* flatbed = static_cast<const uint8_t*>(Get(0, 0, 0, kPDBToneRecord));
    ASSERT_NE(flatbed, nullptr);
    EXPECT_EQ(negative - flatbed, 0x80);
    EXPECT_EQ(flatbed[0], 8);
    const auto* positive = static_cast<const uint8_t*>(Get(kPDBFilmUnit, 0, 0, kPDBToneRecord));
    ASSERT_NE(positive, nullptr);
    EXPECT_EQ(positive[0], 18);
    // The second slot does not disturb the first.
    EXPECT_EQ(Get(0, kPDBColor, 0, kPDBBaseGamma), gamma);
}

TEST_F(ParamDBTest, DeviceFormOfTheMatrices)
{
    const struct {
        SInt16 value, divisor;
        UInt16 converted;
    } cases[] = {
        {-4096, 4096, 0xA000}, {2048, 4096, 4096}, {8192, 8192, 8192}, {4096, -4096, 0xA000},
        {-4096, -4096, 8192},  {-1, 16384, 0},     {16383, 4096, 32766}, {0, 1, 0},
        {-16383, 4096, 0xFFFE},
    };
    for (const auto& c : cases) {
        SInt16 stored[28] = {};
        stored[0] = c.value;
        stored[27] = c.divisor;
        UInt16 out[27];
        ASSERT_TRUE(CParamDB::ConvertMasking(stored, out)) << c.value << "/" << c.divisor;
        EXPECT_EQ(out[0], c.converted) << c.value << "/" << c.divisor;
    }
    // A divisor of 0, and magnitudes of 4.0 or more, which would reach the sign bit.
    const SInt16 refused[][2] = {{1, 0}, {16384, 4096}, {-16384, 4096}, {32767, 8}, {-32768, -8192}};
    for (const auto& r : refused) {
        SInt16 stored[28] = {};
        stored[26] = r[0];
        stored[27] = r[1];
        UInt16 out[27];
        EXPECT_FALSE(CParamDB::ConvertMasking(stored, out)) << r[0] << "/" << r[1];
    }
}

TEST_F(ParamDBTest, DamagedMatricesAreRefused)
{
    WriteAll();
    Bytes flatbed = MakeFile(kPDBFlatbedFile);
    PutBig16(flatbed, 2 * 27, 0);                        // row 0: divisor 0
    PutBig16(flatbed, 0x80070 + 2 * 27, 1);              // row 4: its coefficients 4 / 1 are 4.0
    Write(kPDBFlatbedFile, flatbed);

    EXPECT_EQ(Get(0, kPDBColor, 0, kPDBSoftMasking), nullptr);
    EXPECT_EQ(Get(0, kPDBColor, 0, kPDBDeviceMasking), nullptr);
    EXPECT_NE(Get(0, kPDBColor, 0, kPDBSoftMasking2), nullptr) << "as stored it is a valid matrix";
    EXPECT_EQ(Get(0, kPDBColor, 0, kPDBDeviceMasking2), nullptr);
    EXPECT_NE(Get(0, kPDBColor, 0, kPDBBaseGamma), nullptr) << "the rest of the file serves";
}

TEST_F(ParamDBTest, LoadedFilesStayUntilTheDatabaseGoes)
{
    WriteAll();
    const auto* flatbed = static_cast<const uint16_t*>(Get(0, kPDBColor, 0, kPDBBaseGamma));
    const auto* positive = static_cast<const uint16_t*>(Get(kPDBFilmUnit, kPDBColor, 0, kPDBBaseGamma));
    ASSERT_NE(flatbed, nullptr);
    ASSERT_NE(positive, nullptr);
    // What was handed out before the switch is still there, swapped once.
    EXPECT_EQ(Host16(flatbed, 77), 0x38 + 77);

    // The file changes on disk: the loaded copy is kept, not read again.
    Write(kPDBFlatbedFile, Bytes(MakeFile(kPDBFlatbedFile).size(), 0xFF));
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(Get(0, kPDBColor, 0, kPDBBaseGamma), flatbed);
        EXPECT_EQ(Get(kPDBFilmUnit, kPDBColor, 0, kPDBBaseGamma), positive);
    }
    EXPECT_EQ(Host16(flatbed, 77), 0x38 + 77);
    EXPECT_EQ(Host16(positive, 77), 0x38 + 77);
}

TEST_F(ParamDBTest, ShortAndMissingFilesAreUnreadable)
{
    WriteAll();
    Bytes flatbed = MakeFile(kPDBFlatbedFile);
    flatbed.pop_back();  // the last table ends one byte early
    Write(kPDBFlatbedFile, flatbed);
    fs::remove(PathOf(kPDBNegativeFilmFile));
    Write(kPDBToneRecordsFile, Bytes(0x17F, 0));

    // Every block of a short file is refused, the ones it holds whole included.
    EXPECT_EQ(Get(0, kPDBColor, 0, kPDBBaseGamma), nullptr);
    EXPECT_EQ(Get(0, kPDBColor, 0, kPDBSoftMasking), nullptr);
    EXPECT_EQ(Get(kPDBFilmUnit, kPDBColor, 1, kPDBBaseGamma), nullptr);
    EXPECT_EQ(Get(0, 0, 0, kPDBToneRecord), nullptr);
    // Another file still loads.
    EXPECT_NE(Get(kPDBFilmUnit, kPDBColor, 0, kPDBBaseGamma), nullptr);

    // An empty file is no better.
    Write(kPDBNegativeFilmFile, {});
    EXPECT_EQ(Get(kPDBFilmUnit, kPDBGray, 1, kPDBSoftMasking), nullptr);
}

TEST_F(ParamDBTest, OneCurrentDatabase)
{
    EXPECT_EQ(CParamDB::GetDB(), m_db);
    auto* next = new CParamDB;
    EXPECT_EQ(CParamDB::GetDB(), next);  // the first one is gone
    delete next;
    EXPECT_EQ(CParamDB::GetDB(), nullptr);
}

} // namespace
