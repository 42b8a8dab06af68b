// The image-processing parameter file read once into a shared block: the installed file,
// nested users, the reader's errors, and which of two copies is read.
#include "FrameworkResources.h"
#include "ParamFileFixtures.h"
#include "framework/engine/CScanner.h"
#include "framework/engine/CTarvoParam.h"
#include "platform/core/MacErrors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace paramtest;
namespace fs = std::filesystem;

// Exercises a parameter file that is loaded into one static block shared by its users. The first
// StReadParamFile or CTarvoParam reads the file, later ones get the same block, and the end of the
// last one drops block, size and error. The tests therefore put the file in place before
// constructing a user and end that user's scope before trying another file. The folders are found
// only while a source controller exists, which the fixture supplies and the last test leaves out.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// A file whose header names total bytes, length bytes long.
Bytes Header(uint32_t total, size_t length, const char* magic = "LVIPPDEF")
{
    // The filler is non-zero, so bytes outside the header cannot pass for cleared memory. Below 16
    // bytes the header fields do not fit and the file is filler alone.
    Bytes b(length, 0x5A);
    if (length >= 16) {
        std::memcpy(b.data(), magic, 8);
        PutLittle32(b, 8, 0x10000);
        PutLittle32(b, 12, total);
    }
    return b;
}

class ParamFileReaderTest : public ::testing::Test {
protected:
    // The device mode is static and would otherwise carry over into the next test; resetting it
    // here also covers a test that ends early on a failed assertion.
    void TearDown() override { CScanner::Set2ndDeviceMode(false); }

    fs::path LocalFile() const { return m_root.root() / "Library/Preferences/Velmora 5710K/Velmora 5710K IPP.dat"; }
    fs::path UserFile() const { return m_root.home() / "Library/Preferences/Velmora 5710K/Velmora 5710K IPP.dat"; }

    testsupport::TempRoot m_root;
    TestController m_controller;
};

TEST_F(ParamFileReaderTest, InstalledFileReadOnceForNestedUsers)
{
    fs::create_directories(LocalFile().parent_path());
    fs::copy_file(IPPDEF_STAGED, LocalFile());
    const auto length = fs::file_size(LocalFile());
    {
        StReadParamFile outer;
        ASSERT_NE(outer.GetData(), nullptr);
        EXPECT_EQ(outer.GetError(), 0);
        EXPECT_EQ(outer.GetDataSize(), length);
        EXPECT_EQ(std::memcmp(outer.GetData(), "LVIPPDEF", 8), 0);
        void* const block = outer.GetData();
        fs::remove(LocalFile());  // nobody reads it again while a user lives
        {
            StReadParamFile inner;
            EXPECT_EQ(inner.GetData(), block);
            // A user of the other class joins the same count and sees the same block.
            CTarvoParam another;
            EXPECT_EQ(CTarvoParam::GetData(), block);
        }
        EXPECT_EQ(outer.GetData(), block);
    }
    // Both inner users and outer are gone, so the static state is back to its empty values.
    EXPECT_EQ(CTarvoParam::GetData(), nullptr);
    EXPECT_EQ(CTarvoParam::GetDataSize(), 0u);
    EXPECT_EQ(CTarvoParam::GetError(), 0);
}

TEST_F(ParamFileReaderTest, DamagedFilesGiveTheirErrorAndNoBlock)
{
    const struct {
        const char* what;
        Bytes file;
        SInt16 error;
    } cases[] = {
        {"another magic", Header(64, 64, "LVIPPDEX"), kParamFileBadMagic},
        {"a size beyond the file", Header(65, 64), kParamFileShort},
        {"a size far beyond the file", Header(0xFFFFFFF0u, 64), kParamFileShort},
        {"a size smaller than the header", Header(8, 64), kParamFileShort},
        {"shorter than the header", Header(0, 10), eofErr},
        {"empty", Header(0, 0), eofErr},
    };
    for (const auto& c : cases) {
        WriteFile(LocalFile(), c.file);
        // Constructed inside the loop so that it ends with each case; a user surviving into the
        // next would keep that file from being read.
        StReadParamFile user;
        EXPECT_EQ(user.GetData(), nullptr) << c.what;
        EXPECT_EQ(user.GetDataSize(), 0u) << c.what;
        EXPECT_EQ(user.GetError(), c.error) << c.what;
    }
    // Missing altogether.
    fs::remove(LocalFile());
    {
        StReadParamFile user;
        EXPECT_EQ(user.GetData(), nullptr);
        EXPECT_EQ(user.GetError(), fnfErr);
    }
    // The next first user reads the file again, now sound; a longer file gives what its header
    // names.
    WriteFile(LocalFile(), Header(40, 64));
    StReadParamFile user;
    ASSERT_NE(user.GetData(), nullptr);
    EXPECT_EQ(user.GetDataSize(), 40u);
    EXPECT_EQ(user.GetError(), 0);
}

TEST_F(ParamFileReaderTest, TheLocalCopyComesFirst)
{
    // The two copies differ in size, so the reported size tells which one was read.
    WriteFile(LocalFile(), Header(32, 32));
    WriteFile(UserFile(), Header(48, 48));
    StReadParamFile user;
    EXPECT_EQ(user.GetDataSize(), 32u);
}

TEST_F(ParamFileReaderTest, SecondModelReadsItsOwnFile)
{
    // The mode picks the folder and file name, so it has to be set before the user is constructed.
    CScanner::Set2ndDeviceMode(true);
    WriteFile(m_root.root() / "Library/Preferences/Velmora 5720K/Velmora 5720K IPP.dat", Header(20, 20));
    StReadParamFile user;
    EXPECT_EQ(user.GetDataSize(), 20u);
}

TEST(ParamFileReaderWithoutControllerTest, ReadsNothing)
{
    testsupport::TempRoot root;
    // Arbitrary non-zero values: without a controller the reader returns null and leaves both
    // outputs as they were.
    UInt32 size = 7;
    SInt16 err = 8;
    EXPECT_EQ(ReadParamFile(&size, &err), nullptr);
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(err, 8);
}

} // namespace
