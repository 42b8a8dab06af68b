// The image object: defaults and the cache-file counter, the settings with their dirty and
// refresh rules, the scan-flow lookup, visibility and deferred work, the refresh lock, the tone
// settings record and the factory registry.
#include "ImageObjectSupport.h"

#include "framework/engine/tests/FrameworkResources.h"

#include <cstring>

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace c_image_object_tests {

using objecttest::ImageObjectTest;

// Checks a single image object through its public calls, with images built either straight from a
// rectangle or by MakeImage, which fills the raw pixels from a function. Settings are changed with
// the redraw argument off when only the flags matter, and on when the drawing itself is the
// subject. Reading IsDirty clears the flag, so the order of the reads is part of what is tested.
// The creator registry is static, so the test that fills it also empties it. The environment is
// registered during static initialisation, before the tests run, and googletest owns it.
const auto* const sResources = ::testing::AddGlobalTestEnvironment(new FrameworkResources);

// A Pascal string: byte 0 holds the length and the characters start at byte 1 without a
// terminator, so the length has to be passed along. For "~LVI_0000.tmp" byte 0 is 13.
std::string NameOf(const FSSpec& spec) { return std::string(reinterpret_cast<const char*>(spec.name + 1), spec.name[0]); }

TEST_F(ImageObjectTest, DefaultsAndCacheFileNames)
{
    // The rectangle is given as top, left, bottom, right, so this is 20 rows of 30 pixels.
    CImage a(Rect{0, 0, 20, 30}, 300, 8, 3, 0, kImageReflective, 0);
    CImage b(Rect{0, 0, 20, 30}, 300, 16, 1, 1, kImageFilm, 1);
    EXPECT_EQ(a.GetColorMode(), kColorModeColor24);
    EXPECT_EQ(a.GetThreshold(), 128u);
    EXPECT_EQ(a.GetScaleIndex(), 1u);
    EXPECT_EQ(a.GetScale(), 100u);
    a.ScaleChange();
    EXPECT_EQ(a.GetScale(), 100u);
    EXPECT_EQ(a.GetUnits(), 5u);
    EXPECT_TRUE(a.IsVisible());
    EXPECT_FALSE(a.IsDirty());
    EXPECT_FALSE(a.GetMirror());
    EXPECT_TRUE(b.GetMirror());
    // Row bytes are width times samples times bytes per sample: 30 x 3 x 1 = 90 here, and 30 x 1 x
    // 2 = 60 for the 16-bit single-channel image.
    EXPECT_EQ(a.GetRowBytes(), 90u);
    EXPECT_EQ(b.GetRowBytes(), 60u);
    EXPECT_EQ(b.GetDefaultRotate(), 1);
    EXPECT_EQ(a.GetImageHeight(), 20u);
    EXPECT_EQ(a.GetRawImage(), nullptr);
    EXPECT_EQ(a.GetImage(), nullptr);
    // The counter starts at 0 when the cache is set up; the next image takes the next number.
    EXPECT_EQ(NameOf(a.GetCacheFile()), "~LVI_0000.tmp");
    EXPECT_EQ(NameOf(b.GetCacheFile()), "~LVI_0001.tmp");
    // The cache folder is shared by the class: the file spec of an image carries the same
    // directory ID that the static getter reports.
    const SInt32 folder = a.GetCacheFile().parID;
    EXPECT_EQ(folder, CImage::GetCacheParID());
    // No file yet.
    EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(ImageObjectTest, ThresholdIsDirtyOnlyInBlackAndWhite)
{
    CImage image(Rect{0, 0, 4, 4}, 300, 8, 1, 0, kImageReflective, 0);
    // 128 is the default, so storing it again is no change.
    image.SetThreshold(128, false);
    EXPECT_FALSE(image.IsDirty());
    image.SetThreshold(100, false);  // colour mode 3: only stored
    EXPECT_FALSE(image.IsDirty());
    EXPECT_EQ(image.GetThreshold(), 100u);
    // The conversion marks the image by itself. The 100 stored before it is now the value in use.
    image.ConvertColor(kColorModeBlackWhite, false);
    EXPECT_TRUE(image.IsDirty());
    EXPECT_FALSE(image.IsDirty());  // the reading clears it
    // Compared with the 100 stored while the image was still in colour, so this is no change,
    // whereas the 90 below is one.
    image.SetThreshold(100, false);
    EXPECT_FALSE(image.IsDirty());
    image.SetThreshold(90, false);
    EXPECT_TRUE(image.IsDirty());
}

// The cases share one image and run in table order, so an outcome can depend on the case before
// it: "unsharp again" and "same rotation" are clean because the previous case already set that
// value. Inserting or moving a case can change the expected flags of those after it.
TEST_F(ImageObjectTest, SettersMarkDirtyOnChange)
{
    CImage image(Rect{0, 0, 4, 4}, 300, 8, 3, 0, kImageReflective, 0);
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*change)(CImage&);
        bool dirty;
    } cases[] = {
        {"unsharp on", [](CImage& i) { i.SetUnsharp(true, false); }, true},
        {"unsharp again", [](CImage& i) { i.SetUnsharp(true, false); }, false},
        {"restoration", [](CImage& i) { i.SetDEROD(kDeroDMiddle, false, 1); }, true},
        {"back-light", [](CImage& i) { i.SetMirelImage(kBackLightLow, false, 1); }, true},
        {"negative", [](CImage& i) { i.NegaPosiImage(true, false); }, true},
        {"rotation", [](CImage& i) { i.RotateImage(2, false); }, true},
        {"same rotation", [](CImage& i) { i.RotateImage(2, false); }, false},
        {"colour setting", [](CImage& i) { i.SetColorSetting(kColorSettingPlain, false, nullptr, nullptr); }, true},
        {"automatic tone", [](CImage& i) { i.ApplySTADGamma(1, false); }, false},
        {"output size marked", [](CImage& i) { i.SetOutItemID(7, 1); }, true},
        {"output size unmarked", [](CImage& i) { i.SetOutItemID(8, 0); }, false},
        // Colour to colour keeps the flag; colour to grey sets it.
        {"colour to colour", [](CImage& i) { i.ConvertColor(kColorModeColor48, false); }, false},
        {"colour to grey", [](CImage& i) { i.ConvertColor(kColorModeGray8, false); }, true},
    };
    // Discards any flag left from construction, so the first case starts clean.
    image.IsDirty();
    for (const Case& c : cases) {
        c.change(image);
        // This read both checks the flag and clears it for the next case.
        EXPECT_EQ(image.IsDirty(), c.dirty) << c.name;
    }
    // The unmarked call still stored its item: 8 replaced 7 although the flag stayed clear. The
    // automatic tone likewise switched its mode on without marking the image.
    EXPECT_EQ(image.GetOutItemID(), 8u);
    EXPECT_TRUE(image.IsStadMode());
}

TEST_F(ImageObjectTest, ConvertColorAndColorSettingSetAnalysisPending)
{
    CImage image(Rect{0, 0, 4, 4}, 300, 8, 3, 0, kImageReflective, 0);
    EXPECT_FALSE(image.IsAnalysisPending());
    // The two flags are independent: a change between colour modes owes a new analysis but does
    // not make the image dirty.
    image.ConvertColor(kColorModeColor48, false);
    EXPECT_TRUE(image.IsAnalysisPending());
    EXPECT_FALSE(image.IsDirty());
}

// A mirror reverses the sense of a turn, so rotation 1 becomes 3, while 0 and 2 are their own
// mirror images and stay.
TEST_F(ImageObjectTest, MirrorExchangesQuarterTurns)
{
    CImage turned(Rect{0, 0, 4, 4}, 300, 8, 3, 1, kImageReflective, 0);
    // Starts at a value that is no rotation, so the check shows that the call wrote the result.
    long r = -1;
    turned.MirrorImage(true, false, &r);
    EXPECT_EQ(r, 3);
    EXPECT_EQ(turned.GetRotate(), 3);
    EXPECT_TRUE(turned.IsDirty());
    for (long rotation : {0L, 2L}) {
        CImage image(Rect{0, 0, 4, 4}, 300, 8, 3, rotation, kImageReflective, 0);
        long out = -1;
        image.MirrorImage(true, false, &out);
        EXPECT_EQ(out, rotation);
    }
}

TEST_F(ImageObjectTest, RefreshLockNeverGoesBelowZero)
{
    CImage image(Rect{0, 0, 4, 4}, 300, 8, 3, 0, kImageReflective, 0);
    // An enable without a matching disable is absorbed. Had it taken the counter to -1, the two
    // disables and one enable below would end at 0 instead of 1.
    image.EnableRefresh();
    EXPECT_EQ(image.RefreshLock().Get(), 0);
    image.DisableRefresh();
    image.DisableRefresh();
    image.EnableRefresh();
    EXPECT_EQ(image.RefreshLock().Get(), 1);
    {
        // The guard counts on the same lock as the explicit calls, taking it from 1 to 2.
        StDisableOpr guard(&image.RefreshLock());
        EXPECT_EQ(image.RefreshLock().Get(), 2);
    }
    image.EnableRefresh();
    image.EnableRefresh();
    EXPECT_EQ(image.RefreshLock().Get(), 0);
}

TEST_F(ImageObjectTest, ScanFlowKeys)
{
    struct Case {
        EImageClass cls;
        EColorSetting setting;
        EColorMode mode;
        // In these rows kind is 0 for normal, 1 for matching and 2 for plain, plus 3 for
        // kImageFilm2; film is 1 for both film classes. Depth is dropped from the colour mode:
        // 48-bit colour is looked up as kFlowColor and 16-bit grey as kFlowGray8. So kImageFilm2
        // with matching gives 3 + 1 = 4.
        SFlowHeader key;
    } cases[] = {
        {kImageReflective, kColorSettingNormal, kColorModeColor24, {0, 0, kFlowColor}},
        {kImageReflective, kColorSettingMatching, kColorModeGray16, {1, 0, kFlowGray8}},
        {kImageFilm, kColorSettingPlain, kColorModeBlackWhite, {2, 1, kFlowBlackWhite}},
        {kImageFilm2, kColorSettingNormal, kColorModeColor48, {3, 1, kFlowColor}},
        {kImageFilm2, kColorSettingMatching, kColorModeColor8Extra, {4, 1, kFlowColor}},
        {kImageFilm2, kColorSettingPlain, kColorModeGray8, {5, 1, kFlowGray8}},
    };
    for (const Case& c : cases) {
        const SFlowHeader key = CImage::ScanFlowKey(c.cls, c.setting, c.mode);
        EXPECT_EQ(key.kind, c.key.kind);
        EXPECT_EQ(key.film, c.key.film);
        EXPECT_EQ(key.colorMode, c.key.colorMode);
    }
    // A combination without a row is looked up as none and processed without one.
    auto image = MakeImage(6, 4, 8, 1, [](UInt32 x, UInt32, UInt32) { return x * 40; });
    image->SetColorSetting(kColorSettingMatching, false, nullptr, nullptr);
    image->SetScanFlow(nullptr);
    EXPECT_EQ(image->GetScanFlow(), nullptr);
    EXPECT_EQ(image->ImageProcessing(0, 4, 1, 1), 0);
    ASSERT_NE(image->GetImage(), nullptr);
    // Column 5 was filled with 5 x 40 = 200 and reaches the offscreen unchanged.
    EXPECT_EQ(Offscreen(*image, 5, 0)[0], 200);
}

TEST_F(ImageObjectTest, HiddenImagePutsProcessingOff)
{
    auto image = MakeImage(8, 6, 8, 1, [](UInt32 x, UInt32, UInt32) { return x * 30; });
    image->SetVisible(false);
    // The redraw is asked for while hidden, so it is recorded as a pending bit and no offscreen is
    // made.
    image->SetUnsharp(true, true);
    EXPECT_EQ(image->GetImage(), nullptr);
    EXPECT_EQ(image->GetPendingWork() & kPendingProcessing, kPendingProcessing);
    // Becoming visible carries out the owed processing within the call, which is why the offscreen
    // exists and the bit is gone right afterwards.
    image->SetVisible(true);
    ASSERT_NE(image->GetImage(), nullptr);
    EXPECT_EQ(image->GetPendingWork() & kPendingProcessing, 0u);
    // While refreshing is locked nothing is done, and nothing is put off.
    auto locked = MakeImage(8, 6, 8, 1, [](UInt32, UInt32, UInt32) { return 7; });
    locked->DisableRefresh();
    locked->NegaPosiImage(true, true);
    EXPECT_EQ(locked->GetImage(), nullptr);
    EXPECT_EQ(locked->GetPendingWork(), 0u);
}

TEST_F(ImageObjectTest, ToneInfoIsSizedToEachRecordAndCapped)
{
    CImage image(Rect{0, 0, 4, 4}, 300, 8, 3, 0, kImageReflective, 0);
    // One record below the cap and one above it, with different fill bytes so that the stored copy
    // shows which record it came from.
    std::vector<UInt8> small(100, 0x11), big(600, 0x22);
    image.SetToneInfo(small.data(), long(small.size()));
    EXPECT_EQ(image.GetToneInfoSize(), 100u);
    image.SetToneInfo(big.data(), long(big.size()));
    // Has to stop the test on failure, because the size is relied on for the index of the last
    // byte below.
    ASSERT_EQ(image.GetToneInfoSize(), kToneInfoSize);
    const auto* copy = static_cast<const UInt8*>(image.GetToneInfo());
    EXPECT_EQ(copy[0], 0x22);
    EXPECT_EQ(copy[kToneInfoSize - 1], 0x22);
    // A null record drops the stored one.
    image.SetToneInfo(nullptr, 0);
    EXPECT_EQ(image.GetToneInfo(), nullptr);
}

// The two creators return made-up addresses that are only compared, never dereferenced, so the
// test can tell which creator ran without building an image.
CImage* MakeMarker(unsigned char*, UInt32) { return reinterpret_cast<CImage*>(0x1); }
CImage* MakeOther(unsigned char*, UInt32) { return reinterpret_cast<CImage*>(0x2); }

TEST_F(ImageObjectTest, RegistryKeepsTheFirstCreator)
{
    // Starts from an empty registry, since a creator registered earlier under the same class ID
    // would win over MakeMarker.
    CImage::ClearRegistry();
    CImage::Register(kImageClassId, MakeMarker);
    CImage::Register(kImageClassId, MakeOther);
    // A header of zeros with the class ID in its first four bytes is enough to select the creator;
    // an ID nobody registered gives null.
    std::vector<unsigned char> stream(kFlattenHeaderSize, 0);
    std::memcpy(stream.data(), "Imge", 4);
    EXPECT_EQ(CImage::UnflattenImage(stream.data(), UInt32(stream.size())), reinterpret_cast<CImage*>(0x1));
    std::vector<unsigned char> unknown(kFlattenHeaderSize, 0);
    std::memcpy(unknown.data(), "Xxxx", 4);
    EXPECT_EQ(CImage::UnflattenImage(unknown.data(), UInt32(unknown.size())), nullptr);
    // Leaves no marker creator behind, as a later unflatten would get its fake pointer.
    CImage::ClearRegistry();
}

}  // namespace c_image_object_tests
