// The image cache: the private folder and owner-only files, the slots of the cache file at their
// offsets, the four shared gamma sets passing between images, raw data purged and loaded back,
// failures that keep the data, and no cache file left behind.
#include "ImageObjectSupport.h"

#include "framework/engine/tests/FrameworkResources.h"

#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace c_image_cache_tests {

using objecttest::ImageObjectTest;
namespace fs = std::filesystem;

// Initialising this at namespace scope registers the environment before main runs the tests, which
// is when GoogleTest needs it. GoogleTest takes ownership of the pointer, so nothing here deletes
// it.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// Three tables of value f(i) + channel.
std::vector<unsigned short> Tables(unsigned short (*f)(UInt32))
{
    // One set is three planes of 65536 words, so channel c starts at word c * 65536, which is byte
    // c * 0x20000 once the set is in a file. The sum wraps at 16 bits: 65535 + 1 becomes 0, so
    // tests of a falling curve read the later channels at entries where nothing wraps.
    std::vector<unsigned short> t(3 * 65536);
    for (UInt32 c = 0; c < 3; ++c)
        for (UInt32 i = 0; i < 65536; ++i)
            t[c * 65536 + i] = UInt16(f(i) + c);
    return t;
}

// A u16 of the file at a byte offset, in host order (the cache holds host order).
UInt16 FileWord(const fs::path& file, size_t offset)
{
    std::ifstream in(file, std::ios::binary);
    in.seekg(std::streamoff(offset));
    // A missing or short file leaves this at zero, so a nonzero value expected from FileWord also
    // proves that the slot was written.
    UInt16 v = 0;
    in.read(reinterpret_cast<char*>(&v), 2);
    return v;
}

TEST_F(ImageObjectTest, PrivateFolderAndOwnerOnlyFiles)
{
    // lstat does not follow links, so a symbolic link standing in for the folder would fail the
    // directory check below.
    struct stat st;
    ASSERT_EQ(lstat(CacheFolder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(CacheFolder().filename().string(), kPrivateTempFolderName);

    // The Rect order is top, left, bottom, right; other tests here rely on it with unequal sides,
    // such as {0, 0, 3, 4} for three rows of four pixels.
    CImage image(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    const UInt8 raw[4] = {1, 2, 3, 4};
    image.SetRawData(0, 2, raw);
    ASSERT_EQ(image.Purge(), noErr);
    ASSERT_EQ(lstat(CacheFile(image).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ImageObjectTest, AnOpenFolderIsClosedAndALinkRefused)
{
    const fs::path folder = CacheFolder();
    CImage::ReleaseImageCache();
    // The mode is loosened while the cache is released, so the 0700 found afterwards can only be
    // the work of InitializeImageCache.
    chmod(folder.c_str(), 0755);
    CImage::InitializeImageCache(m_driverVolume, m_driverFolder);
    struct stat st;
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link planted where a cache file will be is never written through.
    CImage image(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    const fs::path target = m_root.path() / "victim";
    // The temporary stream is flushed and closed at the end of this statement, so the four bytes
    // are on disk before the purge is tried.
    std::ofstream(target) << "keep";
    fs::create_symlink(target, CacheFile(image));
    const UInt8 raw[4] = {1, 2, 3, 4};
    image.SetRawData(0, 2, raw);
    EXPECT_NE(image.Purge(), noErr);
    EXPECT_FALSE(image.IsPurged());
    // The size catches both kinds of damage: truncation would give 0, and raw data written at its
    // slot, 0x180000, would make the file far longer than 4 bytes.
    EXPECT_EQ(fs::file_size(target), 4u);
    // The data is still there.
    UInt8 back[4] = {};
    EXPECT_EQ(image.GetRawData(back, 0, 0, 0, 0), 2u);
    EXPECT_EQ(std::memcmp(back, raw, 4), 0);
    // This removes the link itself and not the file it points to.
    fs::remove(CacheFile(image));
}

TEST_F(ImageObjectTest, ToneCurvesPassBetweenImagesThroughTheirFiles)
{
    CImage a(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    CImage b(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    auto curveA = Tables([](UInt32 i) { return UInt16(65535 - i); });
    // The setter takes the three planes as separate pointers, all into the one block that Tables
    // built.
    a.SetToneCurve(curveA.data(), curveA.data() + 65536, curveA.data() + 2 * 65536, false);
    EXPECT_FALSE(fs::exists(CacheFile(a)));  // nothing saved until another image takes the set

    // Merely asking for the curve makes B the owner of the shared set, and that forces A's changed
    // tables out to A's file.
    unsigned short *r, *g, *bl;
    b.GetToneCurve(&r, &g, &bl);
    // A's tables in A's file at offset 0 (red), 0x20000 (green), 0x40000 (blue).
    ASSERT_TRUE(fs::exists(CacheFile(a)));
    // Four sets of 0x60000 bytes each end at 0x180000, so the file spans all the gamma slots even
    // though only the tone curve was saved.
    EXPECT_GE(fs::file_size(CacheFile(a)), 0x180000u);
    EXPECT_EQ(FileWord(CacheFile(a), 0), 65535);
    EXPECT_EQ(FileWord(CacheFile(a), 0x20000 + 2 * 10), 65535 - 10 + 1);
    EXPECT_EQ(FileWord(CacheFile(a), 0x40000 + 2 * 5), 65535 - 5 + 2);
    // B never had a curve of its own: it keeps the curve in use.
    EXPECT_EQ(r[0], 65535);

    auto curveB = Tables([](UInt32 i) { return UInt16(i / 2); });
    b.SetToneCurve(curveB.data(), curveB.data() + 65536, curveB.data() + 2 * 65536, false);
    // Ownership swings back: B's curve is saved to B's file and A's is loaded from its own. Entry
    // 100 is then 65435 in red and 65437 in blue, while entry 1000 in B's file is 1000 / 2 = 500.
    a.GetToneCurve(&r, &g, &bl);
    EXPECT_EQ(r[100], 65535 - 100);
    EXPECT_EQ(bl[100], 65535 - 100 + 2);
    EXPECT_EQ(FileWord(CacheFile(b), 2 * 1000), 500);
    b.GetToneCurve(&r, &g, &bl);
    EXPECT_EQ(r[1000], 500);
}

TEST_F(ImageObjectTest, ACleanOwnerIsNotWritten)
{
    CImage a(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    CImage b(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    unsigned short *r, *g, *bl;
    // Both images only read the set. A owns it first but never changes it, so passing it on to B
    // must not create a file.
    a.GetToneCurve(&r, &g, &bl);
    b.GetToneCurve(&r, &g, &bl);
    EXPECT_FALSE(fs::exists(CacheFile(a)));
}

TEST_F(ImageObjectTest, EachSetLivesInItsOwnSlot)
{
    CImage a(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageFilm, 0);
    CImage b(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageFilm, 0);
    auto first = Tables([](UInt32) { return UInt16(1000); });
    auto stad = Tables([](UInt32) { return UInt16(2000); });
    auto hist = Tables([](UInt32) { return UInt16(3000); });
    a.SetFirstGamma(first.data());
    EXPECT_TRUE(a.IsAnalysisPending());
    a.SetSTADGamma(stad.data());
    a.SetHistCurve(hist.data(), hist.data() + 65536, hist.data() + 2 * 65536);
    // B needs no curves of its own here. The null calls just take over each set in turn, which
    // pushes A's three sets into their slots: STAD at 0x60000, first gamma at 0xC0000 and
    // histogram at 0x120000.
    b.SetFirstGamma(nullptr);
    b.SetSTADGamma(nullptr);
    b.SetHistCurve(nullptr, nullptr, nullptr);
    long offset = 0, size = 0;
    CImage::GetDataOffsetAndSize(CImage::kStadGammaData, offset, size);
    EXPECT_EQ(offset, 0x60000);
    EXPECT_EQ(FileWord(CacheFile(a), 0x60000), 2000);
    EXPECT_EQ(FileWord(CacheFile(a), 0xC0000), 1000);
    EXPECT_EQ(FileWord(CacheFile(a), 0x120000 + 0x40000), 3002);
    // The slot of the set never written reads as zeros.
    EXPECT_EQ(FileWord(CacheFile(a), 0x10), 0);
    unsigned short *r, *g, *bl;
    a.GetFirstGamma(&r, &g, &bl);
    EXPECT_EQ(g[7], 1001);
}

TEST_F(ImageObjectTest, StadTablesAreCopiedByOwnership)
{
    CImage a(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    CImage b(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    a.ApplySTADGamma(1, 0);
    auto stad = Tables([](UInt32 i) { return UInt16(i ^ 0x5555); });
    a.SetSTADGamma(stad.data());
    // The copy moves no table between two buffers: A's set is saved to A's file and the tables in
    // memory simply become B's.
    a.CopyStadGamma(&b);
    EXPECT_EQ(CImage::sStadGammaOwner, &b);
    EXPECT_EQ(FileWord(CacheFile(a), 0x60000 + 2 * 3), 3 ^ 0x5555);
    b.ApplySTADGamma(1, 0);
    unsigned short *r, *g, *bl;
    b.GetSTADGamma(&r, &g, &bl);
    EXPECT_EQ(r[3], 3 ^ 0x5555);
    // B's copy goes to B's file when A takes the set back.
    a.GetSTADGamma(&r, &g, &bl);
    // B never set these tables itself, yet they must count as changed after the copy; otherwise
    // B's file would lack them once A takes the set back. Entry 3 is 3 ^ 0x5555 = 0x5556.
    EXPECT_EQ(FileWord(CacheFile(b), 0x60000 + 2 * 3), 3 ^ 0x5555);
}

TEST_F(ImageObjectTest, AFailedLoadRebuildsTheSet)
{
    CImage a(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageFilm, 0);
    CImage b(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageFilm, 0);
    auto first = Tables([](UInt32) { return UInt16(77); });
    a.SetFirstGamma(first.data());
    // B gets the same values as A on purpose. If a failed load left the shared memory as it was,
    // entry 12345 would read 77, which tells stale tables apart from the rebuilt identity.
    b.SetFirstGamma(first.data());  // saves A's tables
    ASSERT_TRUE(fs::exists(CacheFile(a)));
    fs::resize_file(CacheFile(a), 0x100);  // the slot is gone
    unsigned short *r, *g, *bl;
    a.GetFirstGamma(&r, &g, &bl);
    // Not B's tables: the identity.
    EXPECT_EQ(r[12345], 12345);
    EXPECT_EQ(bl[65535], 65535);
}

TEST_F(ImageObjectTest, RawDataFillPurgeAndLoad)
{
    CImage image(Rect{0, 0, 3, 4}, 300, 16, 3, 0, kImageReflective, 0);
    std::vector<UInt8> source(image.GetRowBytes() * 3);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = UInt8(i * 7);
    // The pointer stands for row 0 of the image, not for the first row copied: row 1 of the image
    // is compared with row 1 of the source below.
    ASSERT_EQ(image.SetRawData(1, 2, source.data()), noErr);
    const UInt8* raw = image.GetRawImage();
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw[0], 0xFF);  // rows not yet copied
    EXPECT_EQ(raw[image.GetRowBytes()], source[image.GetRowBytes()]);
    image.SetRawData(0, 3, source.data());
    std::vector<UInt8> before(image.GetRawDataSize(0, 0));
    image.GetRawData(before.data(), 0, 0, 0, 0);

    ASSERT_EQ(image.Purge(), noErr);
    EXPECT_TRUE(image.IsPurged());
    // GetRawImage does not load purged data and returns null, whereas GetRawData below brings the
    // pixels back and clears the purged state.
    EXPECT_EQ(image.GetRawImage(), nullptr);
    EXPECT_EQ(fs::file_size(CacheFile(image)), 0x180000u + before.size());
    std::vector<UInt8> after(before.size());
    EXPECT_EQ(image.GetRawData(after.data(), 0, 0, 0, 0), 3u);
    EXPECT_EQ(after, before);
    EXPECT_FALSE(image.IsPurged());
}

TEST_F(ImageObjectTest, RawReadsAreClippedToTheImage)
{
    CImage image(Rect{0, 0, 4, 4}, 300, 8, 1, 0, kImageReflective, 0);
    std::vector<UInt8> source(16);
    for (int i = 0; i < 16; ++i)
        source[size_t(i)] = UInt8(i);
    image.SetRawData(0, 4, source.data());
    std::vector<UInt8> block(6 * 6, 0xEE);
    // The block starts at column 2, row 3, so of the 6 x 6 asked for only two pixels of one row
    // exist: 3 * 4 + 2 = 14, then 15. The result counts rows copied, and the rest of the buffer
    // keeps its 0xEE.
    EXPECT_EQ(image.GetRawData(block.data(), 2, 3, 6, 6), 1u);
    EXPECT_EQ(block[0], 14);
    EXPECT_EQ(block[1], 15);
    EXPECT_EQ(block[2], 0xEE);
    EXPECT_EQ(block[6], 0xEE);
    EXPECT_EQ(image.GetRawData(block.data(), 9, 0, 1, 1), 0u);
}

TEST_F(ImageObjectTest, AViewReadsAWindowOfItsBase)
{
    auto base = MakeImage(6, 5, 8, 3, [](UInt32 x, UInt32 y, UInt32 c) { return x * 10 + y * 100 + c; });
    // The window covers rows 1 to 3 and columns 2 to 4 of the base, so its first sample is x = 2,
    // y = 1: 20 + 100 = 120.
    CImage view(Rect{1, 2, 4, 5}, 300, 8, 3, 0, kImageReflective, 0);
    view.AttachBaseImage(base.get());
    EXPECT_EQ(view.GetRowBytes(), base->GetRowBytes());
    // With the base purged, the view can only show pixels if its own load brings the base's data
    // back.
    ASSERT_EQ(base->Purge(), noErr);
    view.LoadRawImage();
    const UInt8* p = view.GetRawImage();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], 2 * 10 + 100);
    std::vector<UInt8> copy(view.GetRawDataSize(0, 0));
    EXPECT_EQ(view.GetRawData(copy.data(), 0, 0, 0, 0), 3u);
    // The copy is packed to the view's width, 3 pixels of 3 samples, unlike the view's row bytes,
    // which are the base's. Index 20 is row 2, pixel 0, channel 2, so x = 2, y = 3 gives 322,
    // stored as 66 in 8 bits.
    EXPECT_EQ(copy[3 * 3 * 2 + 2], UInt8(2 * 10 + 300 + 2));
    // A window that reaches outside its base shows nothing.
    CImage outside(Rect{3, 3, 9, 9}, 300, 8, 3, 0, kImageReflective, 0);
    outside.AttachBaseImage(base.get());
    EXPECT_EQ(outside.GetRawImage(), nullptr);
    EXPECT_EQ(view.DetachBaseImage(), base.get());
}

TEST_F(ImageObjectTest, ReleaseDeletesOnlyCacheFiles)
{
    const fs::path folder = CacheFolder();
    // Only the first of these three has the full cache file name; the second lacks the underscore
    // and number, and the third is a directory.
    std::ofstream(folder / "~LVI_0003.tmp") << "x";
    std::ofstream(folder / "~LVI.tmp") << "x";
    fs::create_directory(folder / "~LVI_folder");
    CImage::ReleaseImageCache();
    EXPECT_FALSE(fs::exists(folder / "~LVI_0003.tmp"));
    EXPECT_TRUE(fs::exists(folder / "~LVI.tmp"));
    EXPECT_TRUE(fs::is_directory(folder / "~LVI_folder"));
    EXPECT_EQ(CImage::GetCacheParID(), 0);
    EXPECT_FALSE(CImage::IsImageCacheReady());
    // The cache is set up again, as it was when the test began.
    CImage::InitializeImageCache(m_driverVolume, m_driverFolder);
}

TEST_F(ImageObjectTest, ReadsOfAFileNeverWrittenLeaveTheBuffer)
{
    CImage image(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
    std::vector<UInt8> buffer(kGammaSetBytes, 0x5A);
    long size = 0;
    // Reading from a file with no data yet still counts as success, so a caller must fill the
    // buffer beforehand if it needs known contents.
    EXPECT_TRUE(CImage::GetImageData(image.GetCacheFile(), CImage::kStadGammaData, buffer.data(), size));
    EXPECT_EQ(buffer[0], 0x5A);
    // The raw slot is read no further than the buffer.
    std::vector<UInt8> raw(64, 1);
    ASSERT_TRUE(CImage::SetImageData(image.GetCacheFile(), CImage::kRawImageData, raw.data(), 64));
    std::vector<UInt8> small(16, 0);
    // For raw data, size goes in as the room in the buffer: 64 bytes are stored but only 16 may be
    // read.
    size = long(small.size());
    EXPECT_TRUE(CImage::GetImageData(image.GetCacheFile(), CImage::kRawImageData, small.data(), size));
    EXPECT_EQ(size, 16);
}

TEST_F(ImageObjectTest, NoCacheFileIsLeftByDeletionOrExit)
{
    {
        CImage image(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
        const UInt8 raw[4] = {1, 2, 3, 4};
        image.SetRawData(0, 2, raw);
        ASSERT_EQ(image.Purge(), noErr);
        EXPECT_EQ(CacheFiles().size(), 1u);
    }
    EXPECT_TRUE(CacheFiles().empty());

    // A process that ends with live images and the cache still set up.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The image is held by a pointer that is never deleted, so its destructor does not run and
        // the file must be removed by the exit handling itself.
        static CImage* image = new CImage(Rect{0, 0, 2, 2}, 300, 8, 1, 0, kImageReflective, 0);
        const UInt8 raw[4] = {1, 2, 3, 4};
        image->SetRawData(0, 2, raw);
        // std::exit runs exit handlers and static destructors, which _exit would skip, and keeps
        // the child from returning into the test runner. Status 3 marks a failed purge, so an
        // empty folder cannot pass merely because no file was ever made.
        std::exit(image->Purge() == noErr ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(ImageObjectTest, CacheFilesLeftByACrashAreDeletedAtTheNextStart)
{
    std::ofstream(CacheFolder() / "~LVI_0042.tmp") << "left";
    // Initialising again without a release stands in for the next start; the leftover belongs to
    // no live image and is recognised without valid cache contents.
    CImage::InitializeImageCache(m_driverVolume, m_driverFolder);
    EXPECT_TRUE(CacheFiles().empty());
}

}  // namespace c_image_cache_tests
