// The arithmetic of a scan's set-up and transfer, and the temporary streams under it: scaling
// and word widths, the size estimate and tone levels of a scan without the user interface,
// progress percentages, the memory set-up's sizes and the strips of a rotated transfer, the
// processing band height, the 64-bit stream and the rotation band's read orders.
#include "framework/engine/CForkStream.h"
#include "framework/engine/CScanThread.h"
#include "framework/engine/DriverFolders.h"
#include "framework/engine/PrivateTempFiles.h"
#include "framework/twain/CRotateBand.h"
#include "framework/twain/MemXferLayout.h"
#include "framework/twain/ScanParams.h"
#include "framework/twain/tests/FolderSpec.h"
#include "platform/core/MacErrors.h"
#include "platform/powerplant/LException.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <vector>

namespace progress {
// Declared by hand, so the signature has to match the definition exactly or the test does not
// link.
UInt32 Percent(UInt32 rows, UInt32 start, UInt32 total);
}

namespace {

TEST(ScanParams, WordWidthsOfClientsThatNeedWholeWords)
{
    EXPECT_EQ(scanparams::WordWidth(kColorModeBlackWhite, 1000), 992u);  // 125 bytes
    EXPECT_EQ(scanparams::WordWidth(kColorModeBlackWhite, 8), 8u);       // one byte stays
    EXPECT_EQ(scanparams::WordWidth(kColorModeBlackWhite, 1008), 1008u); // 126 bytes
    // Grey rows have one byte a pixel, so an odd width loses one pixel. The colour width below is
    // left alone although 3003 bytes are odd too, and sixteen-bit grey is even at any width.
    EXPECT_EQ(scanparams::WordWidth(kColorModeGray8, 1001), 1000u);
    EXPECT_EQ(scanparams::WordWidth(kColorModeColor24, 1001), 1001u);
    EXPECT_EQ(scanparams::WordWidth(kColorModeGray16, 1001), 1001u);
}

TEST(ScanParams, SizeEstimateAndToneLevels)
{
    const UInt64 mb = 1024 * 1024;
    // 11000 * 11000 * 3 = 363000000 bytes, or 346.2 MB; the division drops the fraction. The
    // product needs care with large scans, hence the 64-bit type.
    EXPECT_EQ(scanparams::EstimatedBytes(kColorModeColor24, 11000, 11000) / mb, 346u);
    EXPECT_EQ(scanparams::EstimatedBytes(kColorModeColor24, 5000, 5000) / mb, 71u);
    EXPECT_EQ(scanparams::EstimatedBytes(kColorModeGray16, 100, 10), 2000u);
    // Nine one-bit pixels need two whole bytes a row, so ten rows take 20.
    EXPECT_EQ(scanparams::EstimatedBytes(kColorModeBlackWhite, 9, 10), 20u);
    EXPECT_EQ(scanparams::EstimatedBytes(kColorModeColor48, 10, 10), 600u);

    EXPECT_EQ(scanparams::ToneLevel(0), 128);
    // 128 + 500 * 128 / 1000 = 192. At 1000 the same sum gives 256, which is held at 255 to fit a
    // byte.
    EXPECT_EQ(scanparams::ToneLevel(500), 192);
    EXPECT_EQ(scanparams::ToneLevel(-1000), 0);
    EXPECT_EQ(scanparams::ToneLevel(1000), 255);
    // The way back is mirrored: a higher level gives a lower TWAIN value. The three results fit
    // (127 - level) * 1000 / 128, so 128 gives -7.8, taken as -8, and 255 gives exactly -1000.
    EXPECT_EQ(scanparams::MakersLevelToTwain(128), -8);
    EXPECT_EQ(scanparams::MakersLevelToTwain(255), -1000);
    EXPECT_EQ(scanparams::MakersLevelToTwain(0), 992);
}

TEST(Progress, PercentFromRowsAndTheStart)
{
    // The rows fill only what the start has left: 20 + 500 * 80 / 1000 = 60.
    EXPECT_EQ(progress::Percent(500, 20, 1000), 60u);
    EXPECT_EQ(progress::Percent(1000, 20, 1000), 100u);
    EXPECT_EQ(progress::Percent(0, 0, 1000), 0u);
    // No rows to count: done, rather than a division by zero.
    EXPECT_EQ(progress::Percent(0, 30, 0), 100u);
}

// Sets just the size and depth, and leaves every other field zero.
TW_IMAGEINFO Info(SInt32 width, SInt32 length, SInt16 bits)
{
    TW_IMAGEINFO info{};
    info.ImageWidth = width;
    info.ImageLength = length;
    info.BitsPerPixel = bits;
    return info;
}

TEST(MemXfer, BufferSizesOfTheSetUp)
{
    const memxfer::SBufferSizes plain = memxfer::BufferSizes(Info(1000, 500, 24), 0, false);
    // One row is 1000 * 24 / 8 = 3000 bytes, and the preferred size is sixteen such rows.
    EXPECT_EQ(plain.minimum, 3000u);
    EXPECT_EQ(plain.preferred, 48000u);
    EXPECT_EQ(plain.maximum, 48000u);
    // A quarter turn counts the longer side; one bit a pixel needs eight rows at once.
    const memxfer::SBufferSizes turned = memxfer::BufferSizes(Info(100, 800, 1), 1, false);
    // The longer side of 800 pixels makes 100 bytes, times eight rows. The preferred size is again
    // sixteen rows, 1600.
    EXPECT_EQ(turned.minimum, 800u);
    EXPECT_EQ(turned.preferred, 1600u);
    const memxfer::SBufferSizes quirk = memxfer::BufferSizes(Info(100, 800, 1), 0, true);
    // With the last argument true the sizes are fixed ones, far above the 13 bytes that a row of
    // this image needs.
    EXPECT_EQ(quirk.minimum, 4096u);
    EXPECT_EQ(quirk.preferred, 65536u);
    EXPECT_EQ(quirk.maximum, 65536u);
}

TEST(MemXfer, OneBitQuarterTurnStartsWithTheOddColumnsAtTheRight)
{
    // 100 scanned lines of 64 pixels, turned a quarter: 100 columns, 64 rows.
    const TW_IMAGEINFO info = Info(100, 64, 1);
    // Room for far more than the strip needs, so the four lines below come from 100 % 8 and not
    // from a full buffer.
    const UInt32 big = 64 * 100;
    memxfer::SRotatedStrip first = memxfer::RotatedStrip(info, 1, kColorModeBlackWhite, big, 0, 100);
    EXPECT_EQ(first.lines, 4u);
    EXPECT_EQ(first.columns, 4u);
    // Taking the four odd columns first, at 100 - 4 = 96, lets each later strip begin on a
    // multiple of eight and so on a whole byte.
    EXPECT_EQ(first.xOffset, 96u);
    EXPECT_EQ(first.rows, 64u);
    UInt32 done = first.lines;
    while (done < 100) {
        // Eight lines of 64 pixels are 64 bytes; the 192 given here have room for at most 24 lines
        // at a time.
        const memxfer::SRotatedStrip next = memxfer::RotatedStrip(info, 1, kColorModeBlackWhite, 8 * 64 / 8 * 3, done, 100);
        // Fatal, because a strip without lines would keep this loop going for ever.
        ASSERT_NE(next.lines, 0u);
        EXPECT_EQ(next.lines % 8, 0u);
        EXPECT_EQ(next.xOffset, 100 - done - next.lines);
        done += next.lines;
    }
    EXPECT_EQ(done, 100u);
}

TEST(MemXfer, HalfTurnStripsComeFromTheBottomUp)
{
    const TW_IMAGEINFO info = Info(10, 30, 8);
    const memxfer::SRotatedStrip s = memxfer::RotatedStrip(info, 2, kColorModeGray8, 100, 0, 30);
    // Ten bytes a row and a buffer of 100 give ten lines, which land at 30 - 10 = 20, the bottom
    // of the page.
    EXPECT_EQ(s.lines, 10u);
    EXPECT_EQ(s.yOffset, 20u);
    EXPECT_EQ(s.bytesWritten, 100u);
    // Each line becomes a column of 30 bytes, so 300 bytes could take ten; the last argument
    // allows five. This turn starts at the left edge, the other quarter turn at the right.
    const memxfer::SRotatedStrip three = memxfer::RotatedStrip(info, 3, kColorModeGray8, 300, 0, 5);
    EXPECT_EQ(three.lines, 5u);  // only what the buffer holds
    EXPECT_EQ(three.xOffset, 0u);
    EXPECT_EQ(three.rows, 30u);
}

TEST(ScanThread, ProcessingBandHeight)
{
    // The bands get lower as the argument grows, and zero gets the tallest band.
    EXPECT_EQ(CScanThread::CalcBandPixel(30000), 24u);
    EXPECT_EQ(CScanThread::CalcBandPixel(4000), 64u);
    EXPECT_EQ(CScanThread::CalcBandPixel(10000), 48u);
    EXPECT_EQ(CScanThread::CalcBandPixel(0), 64u);
}

struct TempStreamTest : ::testing::Test {
    void SetUp() override
    {
        SInt16 volume = 0;
        SInt32 folder = 0;
        ASSERT_EQ(kFindPrefDriverFolder(&volume, &folder, false), noErr);
        // Two steps: the driver's folder is only the way in, and the members keep the private
        // temporary folder found from it.
        ASSERT_EQ(kFindPrivateTempFolder(volume, folder, &m_volume, &m_folder), noErr);
    }
    FSSpec Spec(const char* leaf) const { return twaintest::FolderSpec(m_volume, m_folder, leaf); }
    std::string Path(const FSSpec& spec) const
    {
        std::string path;
        kPrivateTempPath(spec, path);
        return path;
    }
    testsupport::TempRoot m_root;
    SInt16 m_volume = 0;
    SInt32 m_folder = 0;
};

TEST_F(TempStreamTest, StreamMarkersLengthsAndShortReads)
{
    const FSSpec spec = Spec("stream.tmp");
    CForkStream stream(spec);
    stream.CreatePrivate();
    struct stat st;
    ASSERT_EQ(stat(Path(spec).c_str(), &st), 0);
    // Only the owner may read or write the file, whatever the process's file mode mask is.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<UInt8> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = UInt8(i);
    SInt32 count = 100;
    EXPECT_EQ(stream.PutBytes(data.data(), count), noErr);
    // The count goes in as the bytes wanted and comes out as the bytes moved.
    EXPECT_EQ(count, 100);
    // From the end the offset counts backwards: 100 - 10 = 90.
    stream.SetMarker(SInt32(10), streamFrom_End);
    EXPECT_EQ(stream.GetMarker(), 90);
    UInt8 back[20] = {};
    count = 20;
    // Twenty are asked for and ten are left. The ten are delivered and counted all the same, so a
    // caller must look at the count and not only at the error.
    EXPECT_EQ(stream.GetBytes(back, count), eofErr);
    EXPECT_EQ(count, 10);
    EXPECT_EQ(back[0], 90);
    // Beyond 4 GB the 64-bit length is whole and the 32-bit one its low half.
    stream.SetLength(SInt64(5) << 30);
    SInt64 length = 0;
    stream.GetLength(&length);
    EXPECT_EQ(length, SInt64(5) << 30);
    // 5 GB less 4 GB leaves 1 GB in the low half.
    EXPECT_EQ(UInt32(stream.GetLength()), UInt32((SInt64(5) << 30) & 0xFFFFFFFF));
    stream.CloseDataFork();
    stream.CloseDataFork();  // closed: nothing
    // Closing does not remove the file, so the test deletes it by its specification.
    kDeletePrivateTempFile(spec);
}

TEST_F(TempStreamTest, ALinkUnderTheNameIsNeitherOpenedNorWrittenThrough)
{
    const FSSpec spec = Spec("linked.tmp");
    const std::string target = (m_root.path() / "victim").string();
    FILE* f = std::fopen(target.c_str(), "w");
    std::fputs("keep", f);
    std::fclose(f);
    // The link stands where the stream's file would be and points at a file outside the private
    // folder.
    ASSERT_EQ(symlink(target.c_str(), Path(spec).c_str()), 0);
    CForkStream opened(spec);
    EXPECT_THROW(opened.OpenDataFork(fsRdWrPerm), LException);
    CForkStream made(spec);
    EXPECT_THROW(made.CreatePrivate(), LException);  // not made through the link either
    struct stat st;
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    // Still the four bytes written above: the target was neither emptied nor added to.
    EXPECT_EQ(st.st_size, 4);
    // Removes the link itself and not the file it points at.
    unlink(Path(spec).c_str());
}

TEST_F(TempStreamTest, RotationBandReadOrders)
{
    // Three bands of rows 0..3, each byte naming its band and row.
    for (UInt32 orientation : {1u, 2u, 3u}) {
        // Four rows and six columns, filled by three bands of four rows and two columns. The band
        // object lives for one orientation, so its file is made anew each time.
        CRotateBand band({4, 6}, orientation, m_volume, m_folder);
        for (UInt8 b = 0; b < 3; ++b) {
            UInt8 rows[8];
            for (UInt8 r = 0; r < 4; ++r)
                rows[r * 2] = rows[r * 2 + 1] = UInt8(b * 16 + r);
            if (orientation == 2) {
                ASSERT_EQ(band.Append({4, 2}, rows), noErr);
            } else {
                ASSERT_EQ(band.Append({4, 2}, rows), noErr);
            }
        }
        std::vector<UInt8> out(6 * 4);
        if (orientation == 2) {
            // Half turn: the last band holds the top rows; rows 2 to 5 of the 12.
            std::vector<UInt8> rows(2 * 4);
            ASSERT_EQ(band.Read(2, 4, 2, rows.data()), noErr);
            // Rows 2 and 3 of the page are the last two of band 2, and rows 4 and 5 the first two
            // of band 1. The bands come in reverse order, but the rows inside each keep theirs.
            EXPECT_EQ(rows[0], 2 * 16 + 2);
            EXPECT_EQ(rows[2], 2 * 16 + 3);
            EXPECT_EQ(rows[4], 1 * 16 + 0);
            EXPECT_EQ(rows[6], 1 * 16 + 1);
            continue;
        }
        // Rows 1 and 2 over the full six columns, so each row is put together from all three bands
        // side by side.
        ASSERT_EQ(band.Read(1, 2, 6, out.data()), noErr);
        // Orientation 3 begins with the first band at the left, orientation 1 with the last. For
        // orientation 1 the checks below expect 33 at the left, 1 in the fifth column and 34 at
        // the start of the next row.
        const UInt8 left = orientation == 3 ? 0 : 2;
        EXPECT_EQ(out[0], left * 16 + 1);
        EXPECT_EQ(out[4], (2 - left) * 16 + 1);
        EXPECT_EQ(out[6], left * 16 + 2);
    }
    EXPECT_EQ(std::filesystem::exists(Path(Spec("~LVRot.tmp"))), false) << "removed with the band";
}

} // namespace
