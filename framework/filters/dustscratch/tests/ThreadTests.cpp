// Rows spread over threads give the bytes one thread gives: the photo method, and the text
// method whose specks are found in parallel and painted in row order, in all four layouts.
#include <gtest/gtest.h>

#include "framework/filters/dustscratch/tests/Vora2TestSupport.h"
#include "testsupport/ThreadSetting.h"

using namespace vora2_test;

namespace {

// A page or print with a gradient, noise and a dense scatter of dark and light specks, some
// close enough that their neighbourhoods overlap across rows.
Image Dusty(UInt32 bits)
{
    Image img(1500, 300, bits);
    UInt32 seed = 5;
    for (UInt32 y = 0; y < img.height; ++y)
        for (UInt32 x = 0; x < img.width; ++x) {
            seed = seed * 1103515245 + 12345;
            img.set(x, y, 120 + int(x * 100 / img.width) + int((seed >> 16) % 7) - 3);
        }
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245 + 12345;
        img.rect(2 + (seed >> 4) % (img.width - 6), 2 + (seed >> 18) % (img.height - 6),
                 1 + seed % 3, 1 + (seed >> 2) % 3, (seed & 8) ? 15 : 250);
    }
    return img;
}

BandRun RunWith(unsigned threads, const Image& img, UInt16 type, UInt16 level)
{
    const testsupport::ThreadSetting setting(threads);
    return RunBands(img, {150}, level, type, 800, InstalledFile());  // four parts a band
}

} // namespace

TEST(Vora2Threads, SplitRowsGiveTheSingleThreadedBytes)
{
    for (UInt32 bits : {8u, 16u, 24u, 48u})
        for (UInt16 type : {UInt16(0x3000), UInt16(0x1000)}) {
            const Image img = Dusty(bits);
            const BandRun one = RunWith(1, img, type, 2);
            const BandRun many = RunWith(5, img, type, 2);
            ASSERT_EQ(one.status, 0);
            ASSERT_EQ(many.status, 0);
            EXPECT_FALSE(one.out.samePixels(img)) << "nothing was repaired";
            EXPECT_TRUE(one.out.samePixels(many.out)) << bits << " bits, type " << type;
        }
}
