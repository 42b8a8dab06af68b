// The native transfer's picture decoded through the QuickDraw stand-in: wider than one
// offscreen world can be (so in column pieces), in several bands, into each pixel kind.
#include "NativePicture.h"
#include "TwainSession.h"

#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictFormat.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace twscan;

// Named, not anonymous: a unity batch holds this file beside others with helpers of these names.
namespace native_picture_test {

struct Collect : RowSink {
    std::vector<std::vector<uint8_t>> rows;
    size_t rowBytes = 0;
    void PutRows(const uint8_t* data, uint32_t n, size_t stride) override
    {
        for (uint32_t r = 0; r < n; ++r)
            rows.emplace_back(data + r * stride, data + r * stride + rowBytes);
    }
};

uint8_t Red(uint32_t x, uint32_t y) { return uint8_t(x * 7 + y); }
uint8_t Green(uint32_t x, uint32_t y) { return uint8_t(x / 17 + y * 40); }
uint8_t Blue(uint32_t x, uint32_t) { return x % 3 == 0 ? 255 : 0; }

// An RGBA picture as a handle, as a source hands it over.
Handle RgbaPicture(uint32_t width, uint32_t height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t* p = rgba.data() + (size_t(y) * width + x) * 4;
            p[0] = Red(x, y);
            p[1] = Green(x, y);
            p[2] = Blue(x, y);
            p[3] = 255;
        }
    const pict::Bytes bytes = pict::EncodeRGBA(rgba.data(), int(width), int(height), width * 4);
    Handle h = NewHandle(Size(bytes.size()));
    std::memcpy(*h, bytes.data(), bytes.size());
    return h;
}

TW_IMAGEINFO Info(TW_INT16 pixelType)
{
    TW_IMAGEINFO info{};
    info.PixelType = pixelType;
    info.XResolution = info.YResolution = FloatToFix32(300);
    return info;
}

TEST(NativePicture, WideMultiBandPicturesComeBackInEveryKind)
{
    const uint32_t width = 4100, height = 5; // two column pieces; bands of two rows
    Handle picture = RgbaPicture(width, height);
    for (TW_INT16 type : {TW_INT16(TWPT_RGB), TW_INT16(TWPT_GRAY), TW_INT16(TWPT_BW)}) {
        SCOPED_TRACE(type);
        const ImageFormat f = NativePictureFormat(reinterpret_cast<PicHandle>(picture), Info(type));
        ASSERT_EQ(f.width, width);
        ASSERT_EQ(f.height, height);
        EXPECT_EQ(f.xResolution, 300);
        Collect sink;
        sink.rowBytes = f.BytesPerRow();
        DrawNativePicture(reinterpret_cast<PicHandle>(picture), f, sink, 4095 * 4 * 2);
        ASSERT_EQ(sink.rows.size(), height);
        for (uint32_t y = 0; y < height; ++y)
            for (uint32_t x = 0; x < width; x += (x < 4080 ? 13 : 1)) {
                const std::vector<uint8_t>& row = sink.rows[y];
                const unsigned grey = (Red(x, y) * 299u + Green(x, y) * 587u + Blue(x, y) * 114u + 500u) / 1000u;
                if (type == TWPT_RGB) {
                    ASSERT_EQ(row[x * 3], Red(x, y)) << x << "," << y;
                    ASSERT_EQ(row[x * 3 + 1], Green(x, y)) << x << "," << y;
                    ASSERT_EQ(row[x * 3 + 2], Blue(x, y)) << x << "," << y;
                } else if (type == TWPT_GRAY) {
                    ASSERT_EQ(row[x], grey) << x << "," << y;
                } else {
                    ASSERT_EQ(bool(row[x / 8] & (0x80 >> (x % 8))), grey >= 0x80) << x << "," << y;
                }
            }
    }
    DisposeHandle(picture);
}

TEST(NativePicture, DamagedPicturesAreRefused)
{
    Handle picture = RgbaPicture(40, 30);
    const TW_IMAGEINFO info = Info(TWPT_RGB);
    ImageFormat f = NativePictureFormat(reinterpret_cast<PicHandle>(picture), info);
    // Cut off in the middle of its pixel data.
    SetHandleSize(picture, GetHandleSize(picture) / 2);
    Collect sink;
    sink.rowBytes = f.BytesPerRow();
    EXPECT_THROW(DrawNativePicture(reinterpret_cast<PicHandle>(picture), f, sink), TwainError);
    // Too short for a frame, or an empty one.
    SetHandleSize(picture, 8);
    EXPECT_THROW(NativePictureFormat(reinterpret_cast<PicHandle>(picture), info), TwainError);
    SetHandleSize(picture, 10);
    std::memset(*picture, 0, 10);
    EXPECT_THROW(NativePictureFormat(reinterpret_cast<PicHandle>(picture), info), TwainError);
    DisposeHandle(picture);
    EXPECT_THROW(NativePictureFormat(nullptr, info), TwainError);
}

}  // namespace native_picture_test
