// The profiles the build installs: version 2, of their classes, kept by the search filter,
// and a band matched from the flatbed profile to the system profile exactly as LittleCMS
// transforms the same pixels between the same files.
#include "ImageTestSupport.h"

#include "framework/image/ColorProfiles.h"
#include "framework/image/UImage.h"
#include "platform/core/PascalStrings.h"
#include "testsupport/TempRoot.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <random>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary root, whose system profile folder is filled with the build's
// .icc files, and Record looks a profile up there by file name. One test checks the header fields
// and which input flag finds each profile. The other sends random bands through a colour world and
// through a LittleCMS transform built from the bytes of the same files, then compares the results.
std::vector<uint8_t> Bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class InstalledProfilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const fs::path folder = testsupport::SystemProfiles(m_root.root());
        fs::create_directories(folder);
        for (const auto& file : fs::directory_iterator(PROFILES_FOLDER))
            if (file.path().extension() == ".icc")
                fs::copy(file.path(), folder / file.path().filename());
    }
    SCMMProfInfo Record(const char* name)
    {
        // Only the file name goes in; the lookup fills in the description and header that the
        // tests read. A failed lookup is reported with EXPECT because ASSERT can't be used in a
        // function that returns a value.
        SCMMProfInfo info{};
        SetPascalString(info.fileName, name);
        EXPECT_EQ(GetProfileNameAndHeader(&info, 0), 0) << name;
        return info;
    }
    testsupport::TempRoot m_root;
};

TEST_F(InstalledProfilesTest, VersionTwoOfTheirClassesAndFound)
{
    const struct {
        const char* name;
        const char* description;
        OSType profileClass;
        UInt8 input;
    } cases[] = {
        {"Velmora 5710K Flatbed.icc", "Velmora 5710K Flatbed", cmInputClass, 1},
        {"Velmora 5710K Negative.icc", "Velmora 5710K Negative Film", cmInputClass, 1},
        {"Velmora 5710K Positive.icc", "Velmora 5710K Positive Film", cmInputClass, 1},
        {"Generic RGB Profile.icc", "Generic RGB Profile", cmDisplayClass, 0},
        {"sRGB Profile.icc", "sRGB Profile", cmDisplayClass, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const SCMMProfInfo info = Record(c.name);
        EXPECT_EQ(PascalToString(info.description), c.description);
        CMAppleProfileHeader h;
        std::memcpy(&h, info.header, sizeof h);
        // The major version is the top byte, so 0x02100000 and 0x02400000 both give 2.
        EXPECT_EQ(h.cm2.profileVersion >> 24, 2u);
        EXPECT_EQ(h.cm2.profileClass, c.profileClass);
        EXPECT_EQ(h.cm2.dataColorSpace, cmRGBData);
        CMProfileRef found = GetProfileReference(&info, c.input);
        ASSERT_NE(found, nullptr);
        // Asking with the opposite flag must find nothing, which shows that the filter separates
        // input from display profiles.
        CMProfileRef other = GetProfileReference(&info, c.input ? 0 : 1);
        EXPECT_EQ(other, nullptr);
        CMCloseProfile(found);
    }
}

TEST_F(InstalledProfilesTest, BandMatchedAsLittleCmsDoes)
{
    const SCMMProfInfo scanner = Record("Velmora 5710K Flatbed.icc");
    OpaqueCMWorldRef* world = nullptr;
    ASSERT_EQ(cmm_Open(&scanner, nullptr, &world), 0);  // to the system profile

    const auto a = Bytes(testsupport::SystemProfiles(m_root.root()) / "Velmora 5710K Flatbed.icc");
    // The world was opened without a destination, so the comparison holds only while the system
    // profile is this file.
    const auto b = Bytes(testsupport::SystemProfiles(m_root.root()) / "sRGB Profile.icc");
    cmsHPROFILE pa = cmsOpenProfileFromMem(a.data(), cmsUInt32Number(a.size()));
    cmsHPROFILE pb = cmsOpenProfileFromMem(b.data(), cmsUInt32Number(b.size()));
    for (UInt32 type : {kPixelRGB24, kPixelRGB48}) {
        SCOPED_TRACE(type);
        // Eight padding bytes make the rows 1928 or 3848 bytes long, so a conversion that steps by
        // pixel width alone would drift from the second row on.
        imagetest::Band band(type, 640, 4, 8);
        // Seeding with the pixel type makes the random samples the same on every run.
        std::mt19937 gen(type);
        band.Fill([&](UInt32, UInt32, UInt32) { return Is16BitType(type) ? gen() & 0xFFFF : gen() & 0xFF; });
        imagetest::Band expected = band;
        cmsHTRANSFORM t = cmsCreateTransform(pa, Is16BitType(type) ? TYPE_RGB_16 : TYPE_RGB_8, pb,
                                             Is16BitType(type) ? TYPE_RGB_16 : TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
        // Going row by row keeps the padding out of the reference transform.
        for (UInt32 y = 0; y < 4; ++y)
            cmsDoTransform(t, expected.Row(y), expected.Row(y), 640);
        cmsDeleteTransform(t);
        SImageParam p = band.Param();
        ASSERT_EQ(UImage::DoColorSync(&p, world), 0);
        // The whole buffers are compared, so a write into the padding or past the last row fails
        // too.
        EXPECT_EQ(band.bytes, expected.bytes);
    }
    cmsCloseProfile(pa);
    cmsCloseProfile(pb);
    cmm_Close(world);

    imagetest::Band gray(kPixelGray8, 4, 1);
    SImageParam g = gray.Param();
    EXPECT_EQ(UImage::DoColorSync(&g, nullptr), 0);  // not colour: nothing to do
    // With colour pixels the same null world is an error, so the success above comes from the
    // pixel type.
    imagetest::Band rgb(kPixelRGB24, 4, 1);
    SImageParam r = rgb.Param();
    EXPECT_EQ(UImage::DoColorSync(&r, nullptr), -43);
}

} // namespace
