// The saved settings: the record's layout in the file, the round trip, what a damaged or hostile
// file gives, the locale mark, the profile headers' byte order.
#include "ControllerFixture.h"
#include "framework/engine/FileResources.h"
#include "framework/engine/DriverFolders.h"
#include "framework/twain/SettingsRecord.h"
#include "framework/twain/UTwHelper.h"

#include <cstring>
#include <unistd.h>
#include <fstream>
#include <iterator>

namespace {

using namespace controllertest;

// A file that cannot be opened gives an empty vector, not an error, so callers notice it only
// through the size or content they compare.
std::vector<UInt8> ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of its statement, so the bytes are in the file before a
// store reads it. An old file is cut to nothing first.
void WriteFile(const fs::path& file, const std::vector<UInt8>& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Built by shifts, so the result is the same on any host. Nothing checks the range: at + 4 must
// not pass the end of the vector.
UInt32 BigWord(const std::vector<UInt8>& bytes, size_t at)
{
    return UInt32(bytes[at]) << 24 | UInt32(bytes[at + 1]) << 16 | UInt32(bytes[at + 2]) << 8 | bytes[at + 3];
}

void PutBigWord(std::vector<UInt8>& bytes, size_t at, UInt32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = UInt8(value >> (24 - 8 * i));
}

UInt32 Fix(float value)
{
    const TW_FIX32 fix = ffx_(value);
    UInt32 word;
    std::memcpy(&word, &fix, sizeof word);
    return word;
}

class SettingsTest : public ControllerTest {
protected:
    void SetUp() override
    {
        ControllerTest::SetUp();
        ASSERT_EQ(m_iop->Initialize(), noErr);
        ASSERT_EQ(m_iop->SetupCapabilities(), noErr);
    }
    // A saved file, changed by the test, read by a fresh store.
    std::vector<UInt8> SavedFile()
    {
        // EXPECT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(m_iop->SaveCapabilities());
        return ReadFile(SettingsFile());
    }
    // The defaults are set before the load, so whatever the file does not supply still reads as
    // its default afterwards. The result is the load's own and can be false although part of the
    // file was applied.
    bool LoadIntoFreshStore(const std::vector<UInt8>& bytes)
    {
        WriteFile(SettingsFile(), bytes);
        MakeStore();
        m_iop->SetDefaultCapabilities();
        return m_iop->LoadCapabilities();
    }
};

TEST_F(SettingsTest, TheFileIsTheBigEndianRecordWithItsFilmPart)
{
    CCapMgr::SetCapValue(ICAP_XRESOLUTION, Fix(300.5f), kCapNoType);
    CCapMgr::SetCapValue(0x8067, 2, kCapNoType);
    CCapMgr::SetCapValue(0x8001, 5, kCapNoType);
    const std::vector<UInt8> file = SavedFile();
    // The last word read below starts at 2992 and ends at 2996, so this size has to hold before
    // any offset is used.
    ASSERT_EQ(file.size(), 2996u);
    EXPECT_EQ(BigWord(file, 0), 'SCDT');
    EXPECT_EQ(BigWord(file, 4), 16u);
    EXPECT_EQ(BigWord(file, 8), 5u);
    EXPECT_EQ(BigWord(file, 12), 0x012C8000u) << "300 and the half, each 16 bits big-endian";
    // The base part fills bytes 0 to 1659; this mark opens the film part, whose values follow from
    // 1664.
    EXPECT_EQ(BigWord(file, 1660), 0xFFFFFF01u);
    EXPECT_EQ(BigWord(file, 1664), 2u);
    EXPECT_EQ(BigWord(file, 2992), 1200u) << "the film unit's free resolution";
    // Names are stored with their length in the first byte, here 26.
    EXPECT_EQ(file[1708], std::strlen("Velmora 5710K Negative.icc"));

    ASSERT_TRUE(LoadIntoFreshStore(file));
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, kCapNoType), Fix(300.5f));
    EXPECT_EQ(CCapMgr::GetCapValue(0x8067, kCapNoType), 2u);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), 5u);
}

TEST_F(SettingsTest, AFailedSaveKeepsTheOldFileAndItsResourceFork)
{
    std::vector<UInt8> first = SavedFile();
    FSSpec spec;
    ASSERT_EQ(GetPrefFileSpec(spec, false), noErr);
    ASSERT_TRUE(m_iop->SaveLocalizeInfoRes());
    // A second save replaces the data and keeps the locale mark beside it.
    CCapMgr::SetCapValue(0x8001, 1, kCapNoType);
    const std::vector<UInt8> second = SavedFile();
    EXPECT_EQ(BigWord(second, 8), 1u);
    UInt8 mark[64] = {0};
    EXPECT_TRUE(GetResource(spec, 'LRes', 16010, mark, sizeof mark));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mark + 1), mark[0]), "English");
    // A folder that cannot be written: the save fails and the file stays as it was (permissions
    // do not hold for the superuser).
    if (geteuid() == 0)
        return;
    // Without write permission on the folder no file can be created or renamed in it, even though
    // the settings file itself may still be writable.
    fs::permissions(SettingsFile().parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    CCapMgr::SetCapValue(0x8001, 3, kCapNoType);
    EXPECT_FALSE(m_iop->SaveCapabilities());
    // The check above is an EXPECT so that this line runs even when it fails and the folder does
    // not stay read-only.
    fs::permissions(SettingsFile().parent_path(), fs::perms::owner_all);
    EXPECT_EQ(ReadFile(SettingsFile()), second);
}

// Damaged files restore nothing or only what is sound; the defaults stay otherwise.
TEST_F(SettingsTest, DamagedFilesGiveTheDefaults)
{
    const std::vector<UInt8> good = SavedFile();
    const CapValue defaultMode = CCapMgr::GetCapValue(0x8001, kCapNoType);

    std::vector<UInt8> shortFile(good.begin(), good.end() - 1);
    // Mode 1 differs from the default, so a load that applied the start of a refused file would
    // show.
    PutBigWord(shortFile, 8, 1);
    EXPECT_FALSE(LoadIntoFreshStore(shortFile));
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), defaultMode) << "not even the first 1660 bytes";

    std::vector<UInt8> oldVersion = good;
    PutBigWord(oldVersion, 4, 15);
    PutBigWord(oldVersion, 8, 1);
    EXPECT_FALSE(LoadIntoFreshStore(oldVersion));
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), defaultMode);

    std::vector<UInt8> noFilmMark = good;
    PutBigWord(noFilmMark, 1660, 0);
    PutBigWord(noFilmMark, 8, 1);
    PutBigWord(noFilmMark, 1664, 3);
    // False here does not mean untouched: the base part is taken before the missing film mark
    // stops the load.
    EXPECT_FALSE(LoadIntoFreshStore(noFilmMark));
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), 1u) << "the base part applied";
    EXPECT_EQ(CCapMgr::GetCapValue(0x8067, kCapNoType), 0u) << "the film part not";

    EXPECT_FALSE(LoadIntoFreshStore({}));
}

// Values a user could write into the file: each one out of its capability's values falls back
// to its default, names that are not plain file names are not taken.
TEST_F(SettingsTest, HostileValuesFallBackOneByOne)
{
    std::vector<UInt8> file = SavedFile();
    PutBigWord(file, 8, 9);                 // no colour mode 9
    PutBigWord(file, 12, 0);                // resolution 0
    PutBigWord(file, 36, 0x7FFFFFFF);       // dust removal level
    PutBigWord(file, 84, 2);                // a Boolean of 2
    PutBigWord(file, 1664, 1);              // a sound film type: taken
    const char* escape = "../../../../etc/passwd";
    // The sound's record starts at 132, with the name's length at its byte 6 and the characters
    // from byte 7: 22 goes into byte 138, the text into 139 to 160.
    file[132 + 6] = UInt8(std::strlen(escape));
    std::memcpy(&file[132 + 7], escape, std::strlen(escape));
    file[352] = 70;                         // a profile name longer than 63
    // Values that fall back do not make the load fail; it still reports success.
    EXPECT_TRUE(LoadIntoFreshStore(file));
    EXPECT_EQ(CCapMgr::GetCapValue(0x8001, kCapNoType), 3u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32), 75u);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8012, kCapNoType), 3u);
    EXPECT_EQ(CCapMgr::GetCapValue(ICAP_AUTOBRIGHT, kCapNoType), 1u);
    EXPECT_EQ(CCapMgr::GetCapValue(0x8067, kCapNoType), 1u);
    // For this capability the value is an address held as a number, pointing at the record's
    // bytes.
    const auto* sound = reinterpret_cast<const UInt8*>(CCapMgr::GetCapValue(0x8026, kCapNoType));
    EXPECT_EQ(sound[6], 0) << "the default sound names no file";
    const auto* profile = reinterpret_cast<const UInt8*>(CCapMgr::GetCapValue(0x802D, kCapNoType));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(profile + 1), profile[0]), "Velmora 5710K Flatbed.icc");
}

TEST_F(SettingsTest, ASettingsFileOfAnotherLanguageIsDeletedAtTheOpen)
{
    SavedFile();
    FSSpec spec;
    ASSERT_EQ(GetPrefFileSpec(spec, false), noErr);
    UInt8 mark[64] = {7, 'D', 'e', 'u', 't', 's', 'c', 'h'};
    ASSERT_TRUE(SetResource(spec, 'LRes', 16010, mark, sizeof mark));
    // True means the mark named another language and the file is gone; for the same language the
    // answer is false.
    EXPECT_TRUE(m_iop->LoadLocalizeInfoRes());
    EXPECT_FALSE(fs::exists(SettingsFile()));

    // The file was just deleted, so it must be saved again before a mark can be put beside it.
    SavedFile();
    ASSERT_TRUE(m_iop->SaveLocalizeInfoRes());
    EXPECT_FALSE(m_iop->LoadLocalizeInfoRes()) << "the same language keeps the file";
    EXPECT_TRUE(fs::exists(SettingsFile()));
}

TEST_F(SettingsTest, ProfileHeadersKeepEveryFieldButTheDate)
{
    UInt8 record[640] = {0};
    UInt8* header = record + 512;
    // 7 is odd, so the 128 bytes all differ and a swapped or misplaced one shows. Bytes 24 to 35
    // run from 169 to 246, so zeros there can only come from the conversion.
    for (int i = 0; i < 128; ++i)
        header[i] = UInt8(i * 7 + 1);
    const UInt32 version = 0x02000000;
    std::memcpy(header + 8, &version, 4);
    UInt8 original[128];
    std::memcpy(original, header, 128);
    // Both conversions work in place on the header at 512, the last 128 bytes of the 640.
    CIop::CmmSwapHostToBig(record);
    EXPECT_EQ(header[8], 0x02) << "big-endian in the file";
    CIop::CmmSwapBigToHost(record);
    for (int i = 0; i < 128; ++i) {
        // The 12 bytes of the date come back as zeros; the rest must survive the round trip
        // unchanged.
        if (i >= 24 && i < 36)
            EXPECT_EQ(header[i], 0) << i;
        else
            EXPECT_EQ(header[i], original[i]) << i;
    }
}

} // namespace
