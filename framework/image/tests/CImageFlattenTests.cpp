// The flattened stream: its size, its fields read by a reader of its own at their offsets
// (big-endian), a round trip in this process and through a file in a fresh process, and damaged
// streams refused.
#include "ImageObjectSupport.h"

#include "framework/engine/tests/FrameworkResources.h"
#include "libs/restoration/Tamrel.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using objecttest::ImageObjectTest;

// The call runs during static initialisation, so the environment is registered before the tests
// run. GoogleTest takes ownership of the object, so nothing here may delete it; the variable
// exists only to have the call made.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// A reader that knows only the stream's published layout.
struct BigEndianReader {
    // Held by reference, so the stream must outlive the reader. Indexing is unchecked: callers
    // keep each offset plus the field's width inside the vector.
    const std::vector<unsigned char>& s;
    // The bytes are widened to UInt32 before shifting, as a byte of 0x80 or more shifted by 24 as
    // an int would reach the sign bit.
    UInt32 U32(size_t at) const { return UInt32(s[at]) << 24 | UInt32(s[at + 1]) << 16 | UInt32(s[at + 2]) << 8 | s[at + 3]; }
    UInt16 U16(size_t at) const { return UInt16(s[at] << 8 | s[at + 1]); }
    // Reinterprets the unsigned value, so the bytes FF F0 read as 0xFFF0 and come out as -16.
    SInt16 I16(size_t at) const { return SInt16(U16(at)); }
    // Gathers the eight bytes into an integer, most significant first, then copies the bits into a
    // double. Working through the integer makes the result independent of the host's byte order.
    double F64(size_t at) const
    {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
            bits = bits << 8 | s[at + size_t(i)];
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
};

// Flatten is called twice: with null it returns the number of bytes needed, and with a buffer of
// that size it writes the stream and returns 0. The image must not change between the two calls,
// or the size would no longer fit.
std::vector<unsigned char> FlattenOf(CImage& image)
{
    std::vector<unsigned char> stream(image.Flatten(nullptr));
    EXPECT_EQ(image.Flatten(stream.data()), 0u);
    return stream;
}

// Gives each position of the 12 x 9 image its own value. The largest is 11 * 1000 + 8 * 7 + 258 =
// 11314, well inside 16 bits, and the first, 0x0102, has two different bytes, so swapped bytes
// show.
UInt32 Sample16(UInt32 x, UInt32 y, UInt32) { return x * 1000 + y * 7 + 0x0102; }

// Builds the image whose state ExpectSettingsOf checks and whose offsets
// FieldsAtTheirOffsetsBigEndian reads. A value changed here must be changed in both. Width and
// height differ so that exchanging them is noticed.
std::unique_ptr<CImage> SettingsImage()
{
    auto image = ImageObjectTest::MakeImage(12, 9, 16, 1, Sample16, 2);
    image->SetThreshold(77, false);
    image->NegaPosiImage(true, false);
    image->SetSelectInfo(TRect<double>(1.5, 2.25, 10.0, 8.0));
    image->SetDocumentTypeCode(0x3000);
    image->SetOutItemID(12, 0);
    image->SetPurItemID(3);
    image->SetInputResolution(2400);
    image->SetUnits(2);
    image->SetImageState(0, kImageStateNoBackLight);
    image->ScaleChange();
    // Set after ScaleChange, because the checks expect index 2 and 250 as the scale read back
    // while that index is current.
    image->SetScale(250);
    return image;
}

// Shared by the round trip in this process and by the child process. It returns void because
// ASSERT_EQ needs that; a failed assertion leaves only this function, not the test that called it.
void ExpectSettingsOf(CImage& image)
{
    EXPECT_EQ(image.GetWidth(), 12);
    EXPECT_EQ(image.GetHeight(), 9);
    EXPECT_EQ(image.GetRawBPP(), 16u);
    EXPECT_EQ(image.GetRawSPP(), 1u);
    EXPECT_EQ(image.GetRotate(), 2);
    EXPECT_EQ(image.GetColorMode(), kColorModeGray16);
    EXPECT_EQ(image.GetThreshold(), 77u);
    EXPECT_TRUE(image.GetNegaPosi());
    EXPECT_EQ(image.GetSelectInfo(), TRect<double>(1.5, 2.25, 10.0, 8.0));
    EXPECT_EQ(image.GetDocumentTypeCode(), 0x3000);
    EXPECT_EQ(image.GetOutItemID(), 12u);
    EXPECT_EQ(image.GetPurItemID(), 3u);
    EXPECT_EQ(image.GetInputResolution(), 2400u);
    EXPECT_EQ(image.GetUnits(), 2u);
    EXPECT_EQ(image.GetImageState(), kImageStateNoBackLight);
    EXPECT_EQ(image.GetScaleIndex(), 2u);
    EXPECT_EQ(image.GetScale(), 250u);
    EXPECT_TRUE(image.IsPurged());
    EXPECT_FALSE(image.IsDirty());
    std::vector<UInt8> raw(image.GetRawDataSize(0, 0));
    // The buffer is sized by GetRawDataSize first, and the return value is the number of rows
    // delivered, here all 9. The comparison below would read unfilled rows if fewer came back.
    ASSERT_EQ(image.GetRawData(raw.data(), 0, 0, 0, 0), 9u);
    for (UInt32 y = 0; y < 9; ++y)
        for (UInt32 x = 0; x < 12; ++x)
            EXPECT_EQ(imagetest::Packed(raw.data(), 12, 1, true, x, y, 0), Sample16(x, y, 0));
}

// The total is the fixed part of 0xC00A4 bytes, the 6720-byte restoration block, and 10 * 10 * 3 =
// 300 bytes each for the raw data and the offscreen. ImageProcessing must run first, since it
// produces the offscreen. No tone record is set, so none is counted.
TEST_F(ImageObjectTest, FlattenedSizeOfASmallColourImage)
{
    auto image = MakeImage(10, 10, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return x + y + c; });
    image->ImageProcessing(0, 10, 1, 1);
    EXPECT_EQ(image->Flatten(nullptr), 0xC00A4u + 6720 + 300 + 300);
}

TEST_F(ImageObjectTest, FieldsAtTheirOffsetsBigEndian)
{
    auto image = SettingsImage();
    std::vector<UInt8> tone(kToneInfoSize, 0);
    const UInt32 first = 0x01020304;
    const double level = 1.75;
    std::memcpy(tone.data(), &first, 4);
    // Both values enter the record in host order and are read back big-endian further down, which
    // shows that the record's fields are converted one by one and not copied as a block.
    std::memcpy(tone.data() + 52, &level, 8);
    image->SetToneInfo(tone.data(), long(tone.size()));
    const auto stream = FlattenOf(*image);
    const BigEndianReader r{stream};
    EXPECT_EQ(std::memcmp(stream.data(), "Imge", 4), 0);
    EXPECT_EQ((std::vector<unsigned char>(stream.begin() + 4, stream.begin() + 8)),
              (std::vector<unsigned char>{0x00, 0x80, 0x00, 0x06}));
    EXPECT_EQ(r.I16(8), 0);
    // Bounds are stored top, left, bottom, right, so the height of 9 comes before the width of 12.
    EXPECT_EQ(r.I16(12), 9);
    EXPECT_EQ(r.I16(14), 12);
    EXPECT_EQ(r.U32(16), 16u);
    EXPECT_EQ(r.U32(20), 1u);
    EXPECT_EQ(r.U32(24), 300u);
    EXPECT_EQ(stream[32], 1);  // raw data
    EXPECT_EQ(stream[33], 0);  // no offscreen
    EXPECT_EQ(r.U32(36), kImageStateNoBackLight);
    EXPECT_EQ(r.U32(44), UInt32(kColorModeGray16));
    EXPECT_EQ(r.U32(48), 77u);
    EXPECT_EQ(r.U32(52), 2u);
    EXPECT_EQ(stream[65], 1);
    EXPECT_EQ(r.U16(70), 0x3000);
    EXPECT_EQ(r.U32(96), kToneInfoSize);
    EXPECT_EQ(r.U32(100), 2u);
    EXPECT_EQ(r.U32(108), 250u);
    // The rectangle was built left, top, right, bottom, but the stream keeps the vertical value
    // first: 2.25 precedes 1.5.
    EXPECT_EQ(r.F64(112), 2.25);  // top
    EXPECT_EQ(r.F64(120), 1.5);   // left
    EXPECT_EQ(r.F64(136), 10.0);  // right
    // The automatic tone and first gamma sets: identity tables.
    EXPECT_EQ(r.U16(144 + 2 * 0x1234), 0x1234);
    // Each table has 65536 two-byte entries, 0x20000 bytes, and a set has three. The first set
    // starts at 144 (0x90), the second at 0x60090, and adding 0x40000 reaches the second set's
    // last table. That table ends at 0xC0090, where the next field is read.
    EXPECT_EQ(r.U16(0x60090 + 0x40000 + 2 * 0xBEEF), 0xBEEF);
    EXPECT_EQ(r.U32(0xC0090), 3u);
    EXPECT_EQ(r.U32(0xC0094), 12u);
    EXPECT_EQ(r.U32(0xC0098), 2400u);
    EXPECT_EQ(r.U32(0xC00A0), 2u);
    EXPECT_EQ(r.U32(0xC00A4), first);
    EXPECT_EQ(r.F64(0xC00A4 + 52), level);
    // No restoration: 6720 zero bytes, then the raw samples most significant byte first.
    const size_t raw = 0xC00A4 + kToneInfoSize + 6720;
    EXPECT_TRUE(std::all_of(stream.begin() + 0xC00A4 + kToneInfoSize, stream.begin() + long(raw),
                            [](unsigned char c) { return c == 0; }));
    EXPECT_EQ(r.U16(raw), Sample16(0, 0, 0));
    // Rows are packed without padding: row 3, column 5 is sample 41, 82 bytes into the raw data,
    // with the value 5000 + 21 + 258 = 5279.
    EXPECT_EQ(r.U16(raw + 2 * (3 * 12 + 5)), Sample16(5, 3, 0));
    EXPECT_EQ(stream.size(), raw + 12 * 9 * 2);
}

TEST_F(ImageObjectTest, RoundTripInThisProcess)
{
    // The registry is static and outlives a test. It is cleared at the start as well as at the end
    // because a failed ASSERT returns before the last line.
    CImage::ClearRegistry();
    CImage::Register(kImageClassId, CImage::CreateImage);
    auto image = SettingsImage();
    auto stream = FlattenOf(*image);
    // The caller owns the image that UnflattenImage returns, hence the unique_ptr.
    std::unique_ptr<CImage> back(CImage::UnflattenImage(stream.data(), UInt32(stream.size())));
    ASSERT_NE(back, nullptr);
    ExpectSettingsOf(*back);
    CImage::ClearRegistry();
}

TEST_F(ImageObjectTest, TurnedOffscreenAndRestorationRecordSurvive)
{
    CImage::ClearRegistry();
    CImage::Register(kImageClassId, CImage::CreateImage);
    auto image = MakeImage(120, 90, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return (x + y * 2 + c * 40) % 200 + 20; }, 1);
    image->SetDEROD(kDeroDHigh, true, 1);
    ASSERT_NE(image->GetDERODInfo(), nullptr);
    ASSERT_NE(image->GetImage(), nullptr);
    // The picture is saved before flattening so that the restored offscreen can be compared byte
    // for byte with what the original showed.
    std::vector<UInt8> picture(image->GetOffscreenImage(nullptr));
    image->GetOffscreenImage(picture.data());
    auto stream = FlattenOf(*image);
    std::unique_ptr<CImage> back(CImage::UnflattenImage(stream.data(), UInt32(stream.size())));
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->GetImage(), nullptr);
    // One turn exchanges the sides: the 120 x 90 image has an offscreen 90 wide and 120 high.
    EXPECT_EQ(OffscreenSize(*back), std::make_pair(90u, 120u));
    std::vector<UInt8> again(back->GetOffscreenImage(nullptr));
    back->GetOffscreenImage(again.data());
    EXPECT_EQ(again, picture);
    ASSERT_NE(back->GetDERODInfo(), nullptr);
    EXPECT_EQ(std::memcmp(back->GetDERODInfo(), image->GetDERODInfo(), 2 * kDerodRecordBytes), 0);
    CImage::ClearRegistry();
}

TEST_F(ImageObjectTest, DamagedStreamsAreRefused)
{
    CImage::ClearRegistry();
    CImage::Register(kImageClassId, CImage::CreateImage);
    auto image = SettingsImage();
    const auto good = FlattenOf(*image);
    // Each case spoils one thing in an otherwise valid stream, either by overwriting bytes or by
    // shortening the length. For example, FF F0 at offset 12 makes the bottom -16 while the top
    // stays 0, and 0x1C1 at offset 96 is 449, one more than the tone record may have.
    struct Case {
        const char* name;
        size_t offset;
        std::vector<unsigned char> bytes;  // written big-endian at offset
        size_t length;                     // 0: the whole stream
    } cases[] = {
        {"short of the header", 0, {}, 0xC00A3},
        {"short of the raw data", 0, {}, 0},  // length set below
        {"other version", 4, {0, 0x80, 0, 7}, 0},
        {"12 bits", 16, {0, 0, 0, 12}, 0},
        {"2 samples", 20, {0, 0, 0, 2}, 0},
        {"inverted bounds", 12, {0xFF, 0xF0}, 0},
        {"huge bounds", 12, {0x7F, 0xFF}, 0},
        {"tone record larger than 448", 96, {0, 0, 1, 0xC1}, 0},
        {"raw flag 2", 32, {2}, 0},
        {"offscreen claimed", 33, {1}, 0},
        {"rotation 7", 52, {0, 0, 0, 7}, 0},
        {"image class 9", 28, {0, 0, 0, 9}, 0},
        {"colour mode 6", 44, {0, 0, 0, 6}, 0},
        {"scale index 0", 100, {0, 0, 0, 0}, 0},
    };
    // The size is known only at run time. The index refers to the second row of the table, so
    // reordering the rows means changing it here; left at 0, the case would pass a whole, valid
    // stream.
    cases[1].length = good.size() - 1;
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        auto bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + long(c.offset));
        const UInt32 length = UInt32(c.length ? c.length : bad.size());
        std::unique_ptr<CImage> back(CImage::UnflattenImage(bad.data(), length));
        EXPECT_EQ(back, nullptr) << c.name;
    }
    // Refused images leave no cache file behind.
    image.reset();
    EXPECT_TRUE(CacheFiles().empty());
    CImage::ClearRegistry();
}

// Serves both as the switch that turns the child's test on and as the carrier of the file's path.
constexpr char kFlattenFileVariable[] = "VELMORA_FLATTENED_IMAGE";

// The child's half of the round trip through a file: runs only when asked to.
TEST_F(ImageObjectTest, ReadsAFlattenedFileWrittenByAnotherProcess)
{
    const char* path = std::getenv(kFlattenFileVariable);
    if (!path)
        GTEST_SKIP() << "runs in the process the round trip starts";
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CImage::ClearRegistry();
    CImage::Register(kImageClassId, CImage::CreateImage);
    std::unique_ptr<CImage> back(CImage::UnflattenImage(stream.data(), UInt32(stream.size())));
    ASSERT_NE(back, nullptr);
    ExpectSettingsOf(*back);
}

TEST_F(ImageObjectTest, RoundTripThroughAFileInAFreshProcess)
{
    // With the variable set this process is itself the child, and must not start another one.
    if (std::getenv(kFlattenFileVariable))
        GTEST_SKIP();
    auto image = SettingsImage();
    const auto stream = FlattenOf(*image);
    const auto file = m_root.path() / "preview.flat";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before the child opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(stream.data()), std::streamsize(stream.size()));

    char self[4096] = {};
    // readlink writes no terminating zero; the zeroed buffer and the byte held back provide it.
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Changes the child's environment only; the parent goes on without the variable.
        setenv(kFlattenFileVariable, file.c_str(), 1);
        // The filter must name the reading test exactly. GoogleTest by default also exits with 0
        // when a filter matches nothing, so rename both together.
        execl(self, self, "--gtest_filter=ImageObjectTest.ReadsAFlattenedFileWrittenByAnotherProcess",
              static_cast<char*>(nullptr));
        // Reached only if execl fails. _exit skips the exit handlers and buffered output inherited
        // from the parent, and 127 then fails the status check below.
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child ended by a signal has no exit status, so this is checked before the status is read.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
