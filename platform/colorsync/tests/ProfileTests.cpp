// Profiles opened from files, handles and paths: headers in host order, descriptions,
// locations, damaged files, and the system profile.
#include "platform/colorsync/ColorSync.h"
#include "platform/colorsync/ProfileHeader.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/core/PascalStrings.h"
#include "platform/files/PosixBridge.h"
#include "testsupport/TempRoot.h"
#include "testsupport/TestProfiles.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace fs = std::filesystem;
using testsupport::RgbProfileSpec;
using testsupport::WriteProfile;

// Accepts fnfErr as well as noErr, because a test may want the location of a file that is not
// there and expect the failure from CMOpenProfile instead.
CMProfileLocation FileLocation(const fs::path& path)
{
    CMProfileLocation loc{};
    loc.locType = cmFileBasedProfile;
    const OSErr err = platform::files::SpecFromPath(path.string(), loc.u.fileLoc.spec);
    EXPECT_TRUE(err == noErr || err == fnfErr) << path;
    return loc;
}

std::string Description(CMProfileRef prof)
{
    Str255 name = {};
    // Starts at -1 so that the 0 expected below can only have been written by the call.
    ScriptCode code = -1;
    EXPECT_EQ(CMGetScriptProfileDescription(prof, name, &code), noErr);
    EXPECT_EQ(code, 0);
    return PascalToString(name);
}

// Writes no profiles itself; each test puts what it needs under its own temporary root.
class ProfileTest : public ::testing::Test {
protected:
    fs::path Local(const std::string& name) const { return testsupport::LocalProfiles(m_root.root()) / name; }
    testsupport::TempRoot m_root;
};

TEST_F(ProfileTest, FileProfileGivesItsHeaderInHostOrderAndItsDescription)
{
    auto spec = RgbProfileSpec('scnr', 2.1, "Test Scanner");
    spec.manufacturer = 'VLMR';
    spec.intent = 1;
    WriteProfile(Local("scanner.icc"), spec);
    const CMProfileLocation loc = FileLocation(Local("scanner.icc"));
    CMProfileRef prof = nullptr;
    ASSERT_EQ(CMOpenProfile(&prof, &loc), noErr);
    CMAppleProfileHeader header;
    ASSERT_EQ(CMGetProfileHeader(prof, &header), noErr);
    EXPECT_EQ(header.cm2.profileClass, OSType('scnr'));
    EXPECT_EQ(header.cm2.dataColorSpace, OSType('RGB '));
    EXPECT_EQ(header.cm2.profileConnectionSpace, OSType('XYZ '));
    // The upper 16 bits carry the version, with the major number in the top byte and the minor in
    // the next four bits, so 2.1 reads as 0x0210. The lower half is masked off.
    EXPECT_EQ(header.cm2.profileVersion & 0xFFFF0000u, 0x02100000u);
    EXPECT_EQ(header.cm2.CS2profileSignature, OSType('acsp'));
    EXPECT_EQ(header.cm2.deviceManufacturer, OSType('VLMR'));
    EXPECT_EQ(header.cm2.renderingIntent, 1u);
    // Ties the size declared inside the profile to the real length of the file.
    EXPECT_EQ(header.cm2.size, UInt32(fs::file_size(Local("scanner.icc"))));
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. The test sets no date in its spec, so these values come from the helpers that
    // build the profile.
    EXPECT_EQ((std::vector<UInt16>{header.cm2.dateTime.year, header.cm2.dateTime.month, header.cm2.dateTime.seconds}),
              (std::vector<UInt16>{2026, 1, 5}));
    EXPECT_EQ(Description(prof), "Test Scanner");

    CMProfileLocation back{};
    // The size goes both ways: in, the room the caller has; out, the size of a full location.
    UInt32 size = sizeof back;
    ASSERT_EQ(NCMGetProfileLocation(prof, &back, &size), noErr);
    EXPECT_EQ(size, sizeof(CMProfileLocation));
    EXPECT_EQ(back.locType, cmFileBasedProfile);
    EXPECT_EQ(PascalToString(back.u.fileLoc.spec.name), "scanner.icc");
    // A short location record gets only what fits, and the size it needs.
    CMProfileLocation partial{};
    // A marker beyond the first two bytes of the record. It must survive the call below, which is
    // told that there is room for 2 bytes only.
    partial.u.fileLoc.spec.name[0] = 0xEE;
    size = 2;
    ASSERT_EQ(NCMGetProfileLocation(prof, &partial, &size), noErr);
    EXPECT_EQ(size, sizeof(CMProfileLocation));
    EXPECT_EQ(partial.u.fileLoc.spec.name[0], 0xEE);
    EXPECT_EQ(CMCloseProfile(prof), noErr);
}

TEST_F(ProfileTest, HandleAndPathLocationsOpenTheSameProfile)
{
    const auto bytes = WriteProfile(Local("display.icc"), RgbProfileSpec('mntr', 4.3, "Test Display"));
    // The handle gets the same bytes that went into the file, so both ways of opening start from
    // identical data.
    Handle h = NewHandle(Size(bytes.size()));
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, bytes.data(), bytes.size());
    CMProfileLocation loc{};
    loc.locType = cmHandleBasedProfile;
    loc.u.handleLoc.h = h;
    CMProfileRef fromHandle = nullptr;
    ASSERT_EQ(CMOpenProfile(&fromHandle, &loc), noErr);
    DisposeHandle(h);  // the profile keeps its own bytes
    EXPECT_EQ(Description(fromHandle), "Test Display");

    CMProfileLocation pathLoc{};
    pathLoc.locType = cmPathBasedProfile;
    // Copies at most one byte less than the array holds. The record was zeroed above, so the path
    // ends in a zero even when it fills the rest.
    std::strncpy(pathLoc.u.pathLoc.path, Local("display.icc").c_str(), sizeof pathLoc.u.pathLoc.path - 1);
    CMProfileRef fromPath = nullptr;
    ASSERT_EQ(CMOpenProfile(&fromPath, &pathLoc), noErr);
    CMAppleProfileHeader a, b;
    CMGetProfileHeader(fromHandle, &a);
    CMGetProfileHeader(fromPath, &b);
    // Compares the whole records, so the two headers have to agree in each byte and not just in
    // the fields tested elsewhere.
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
    // The major version is the top byte, so 4.3 gives 4.
    EXPECT_EQ(a.cm2.profileVersion >> 24, 4u);
    CMCloseProfile(fromHandle);
    CMCloseProfile(fromPath);
}

TEST_F(ProfileTest, DamagedProfilesAreRefused)
{
    const auto good = iccbuild::BuildProfile(RgbProfileSpec('scnr', 2.1, "Good"));
    // Takes the vector by value and returns the changed copy, so good stays intact for the next
    // case. The value is written big-endian: k = 0 stores bits 24 to 31, k = 3 the lowest eight.
    auto put32 = [](std::vector<uint8_t> b, size_t at, uint32_t v) {
        for (int k = 0; k < 4; ++k)
            b[at + size_t(k)] = uint8_t(v >> (24 - 8 * k));
        return b;
    };
    // Each case damages one thing. Offset 0 holds the declared size, 36 the signature and 128 the
    // tag count; the first tag entry starts at 132, with its offset at 136 and its length at 140.
    // A size of 130 falls below the minimum of 132. A tag that starts exactly at the end of the
    // profile leaves no room for its data.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
        {"cut inside its tags", std::vector<uint8_t>(good.begin(), good.begin() + 200)},
        {"another signature", put32(good, 36, 'acsq')},
        {"a size beyond the bytes", put32(good, 0, uint32_t(good.size() + 1))},
        {"a size below the tag count", put32(good, 0, 130)},
        {"a tag count beyond the profile", put32(good, 128, 0x10000000)},
        {"a tag beyond the profile", put32(good, 128 + 4 + 4, uint32_t(good.size()))},
        {"a tag length beyond the profile", put32(good, 128 + 4 + 8, 0xFFFFFFF0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = Local("damaged.icc");
        // An ofstream does not create directories, and this test has written no profile through
        // WriteProfile that could have prepared one.
        fs::create_directories(path.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the profile is opened. Truncating removes what the previous case left.
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        const CMProfileLocation loc = FileLocation(path);
        // A junk value that is not null, so the check below proves that a failed open clears the
        // reference.
        CMProfileRef prof = reinterpret_cast<CMProfileRef>(1);
        EXPECT_EQ(CMOpenProfile(&prof, &loc), cmInvalidProfile);
        EXPECT_EQ(prof, nullptr);
    }
    CMProfileLocation missing = FileLocation(Local("missing.icc"));
    CMProfileRef prof = nullptr;
    EXPECT_EQ(CMOpenProfile(&prof, &missing), fnfErr);
    // The file is still missing, but an unknown location type has to be refused as such, not as a
    // file that was not found.
    missing.locType = 77;
    EXPECT_EQ(CMOpenProfile(&prof, &missing), cmInvalidProfileLocation);
    CMProfileLocation noHandle{};
    // The record is zeroed, so this is a handle location with a null handle.
    noHandle.locType = cmHandleBasedProfile;
    EXPECT_EQ(CMOpenProfile(&prof, &noHandle), cmInvalidProfileLocation);
}

// Each byte holds its own offset, so a field's value shows where it was read: the version at
// offset 8 gives 0x08090A0B. A wrong offset or byte order shows at once in the number.
TEST_F(ProfileTest, HeaderParserReadsEveryFieldBigEndian)
{
    std::vector<uint8_t> bytes(128);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i);
    // Overwrites offsets 36 to 39, because without the signature the parser refuses the header.
    bytes[36] = 'a', bytes[37] = 'c', bytes[38] = 's', bytes[39] = 'p';
    CM2Header h;
    ASSERT_EQ(platform::colorsync::ParseProfileHeader(bytes.data(), bytes.size(), h), noErr);
    EXPECT_EQ(h.size, 0x00010203u);
    EXPECT_EQ(h.profileVersion, 0x08090A0Bu);
    EXPECT_EQ(h.dateTime.year, 0x1819u);
    EXPECT_EQ(h.dateTime.seconds, 0x2223u);
    EXPECT_EQ(h.flags, 0x2C2D2E2Fu);
    EXPECT_EQ(h.deviceAttributes[1], 0x3C3D3E3Fu);
    EXPECT_EQ(h.renderingIntent, 0x40414243u);
    // White starts at offset 68 and Z is its third 4-byte number, so it begins at 76, which is
    // 0x4C.
    EXPECT_EQ(h.white.Z, Fixed(0x4C4D4E4F));
    EXPECT_EQ(h.creator, 0x50515253u);
    EXPECT_EQ(UInt8(h.reserved[0]), 84);
    // The reserved bytes run from offset 84 to 127, so index 43 is the last byte of the header.
    EXPECT_EQ(UInt8(h.reserved[43]), 127);
    // One byte short of a header is enough to be refused, though the signature is still in place.
    EXPECT_EQ(platform::colorsync::ParseProfileHeader(bytes.data(), 127, h), cmInvalidProfile);
}

TEST_F(ProfileTest, SystemProfileIsTheDefaultFileOrTheOneSet)
{
    CMProfileRef prof = nullptr;
    // The root is new and has no profile installed yet, so there is no default to fall back on.
    EXPECT_EQ(CMGetSystemProfile(&prof), cmProfileNotFound);
    WriteProfile(testsupport::SystemProfiles(m_root.root()) / "sRGB Profile.icc", RgbProfileSpec('mntr', 2.1, "sRGB"));
    ASSERT_EQ(CMGetSystemProfile(&prof), noErr);
    EXPECT_EQ(Description(prof), "sRGB");
    CMCloseProfile(prof);

    WriteProfile(Local("other.icc"), RgbProfileSpec('mntr', 2.1, "Other"));
    const CMProfileLocation loc = FileLocation(Local("other.icc"));
    // The profile set here takes precedence over the default file, which is still in its folder.
    CMSetSystemProfile(&loc.u.fileLoc.spec);
    ASSERT_EQ(CMGetSystemProfile(&prof), noErr);
    EXPECT_EQ(Description(prof), "Other");
    CMCloseProfile(prof);
    // Null drops the chosen profile and brings the default file back.
    CMSetSystemProfile(nullptr);
    ASSERT_EQ(CMGetSystemProfile(&prof), noErr);
    EXPECT_EQ(Description(prof), "sRGB");
    CMCloseProfile(prof);
}

} // namespace
