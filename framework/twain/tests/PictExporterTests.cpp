// The picture exporter without a scan: the file's layout, every depth read back by ImageMagick
// and by our own playback, wide rows in column pieces (also one-bit pieces that start inside a
// byte), strips placed by their offsets, the pad byte after pixel data of an odd length, an
// aborted or short picture, a file that cannot be written, and the native picture read back.
#include "framework/engine/DriverFolders.h"
#include "framework/twain/CPictExporter.h"
#include "framework/twain/NativePicture.h"
#include "framework/twain/tests/FolderSpec.h"
#include "platform/core/MacErrors.h"
#include "platform/core/MacMemory.h"
#include "platform/files/PosixBridge.h"
#include "platform/quickdraw/QuickDraw.h"
#include "testsupport/PictFiles.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/resource.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testsupport::DecodedImage;
using testsupport::PictOpcode;

// The common form for comparing pixels: the source image, ImageMagick's output and the played
// pixel map are all reduced to it, eight bits a channel.
struct RGB {
    UInt8 r, g, b;
    // Equality is exact in all three channels, so a picture that comes back even one step off
    // counts as wrong.
    bool operator==(const RGB&) const = default;
};

// An image as the memory transfer delivers it, and the colour each pixel stands for.
struct Image {
    TW_IMAGEINFO info{};
    UInt32 rowBytes = 0;
    std::vector<UInt8> data;
    UInt16 flavor = TWPF_CHOCOLATE;

    // The bits are those of a whole pixel and are shared out among the samples: 24 bits of RGB
    // give three samples of 8, and 48 give three of 16.
    Image(TW_INT16 pixelType, TW_INT16 bits, UInt32 width, UInt32 height)
    {
        info.XResolution.Whole = info.YResolution.Whole = 150;
        info.ImageWidth = TW_INT32(width);
        info.ImageLength = TW_INT32(height);
        info.SamplesPerPixel = pixelType == TWPT_RGB ? 3 : 1;
        for (int i = 0; i < info.SamplesPerPixel; ++i)
            info.BitsPerSample[i] = TW_INT16(bits / info.SamplesPerPixel);
        info.BitsPerPixel = bits;
        info.PixelType = pixelType;
        // Rows are padded to a whole byte and no further: 37 one-bit pixels take (37 + 7) / 8 = 5
        // bytes.
        rowBytes = (UInt32(bits) * width + 7) / 8;
        // The zeros matter to Fill, which only sets bits in one-bit images and never clears them.
        data.assign(size_t(rowBytes) * height, 0);
    }
    UInt32 Width() const { return UInt32(info.ImageWidth); }
    UInt32 Height() const { return UInt32(info.ImageLength); }
    // Rows lie one after another without gaps, so a pointer to row y also serves as the start of a
    // strip of several rows.
    UInt8* Row(UInt32 y) { return data.data() + size_t(y) * rowBytes; }
    // For one-bit images the callback is asked once a pixel and any non-zero answer sets the bit;
    // otherwise it is asked once a sample and its answer is stored as one byte, which fits samples
    // of eight bits.
    void Fill(const std::function<UInt8(UInt32 x, UInt32 y, int sample)>& value)
    {
        for (UInt32 y = 0; y < Height(); ++y)
            for (UInt32 x = 0; x < Width(); ++x) {
                if (info.BitsPerPixel == 1) {
                    // The leftmost pixel is the highest bit of its byte: x = 10 sets 0x80 >> 2 =
                    // 0x20 in byte 1.
                    if (value(x, y, 0))
                        Row(y)[x / 8] |= UInt8(0x80 >> (x % 8));
                    continue;
                }
                for (int s = 0; s < info.SamplesPerPixel; ++s)
                    Row(y)[x * UInt32(info.SamplesPerPixel) + UInt32(s)] = value(x, y, s);
            }
    }
    // The expected colour of a pixel, worked out from the stored bytes and the flavor. The flavor
    // turns black and white around for one-bit and grey images; RGB is taken as stored.
    RGB Colour(UInt32 x, UInt32 y) const
    {
        const UInt8* row = data.data() + size_t(y) * rowBytes;
        if (info.BitsPerPixel == 1) {
            // Mirrors the shift in Fill: x = 10 moves byte 1 right by 7 - 2 = 5, which brings the
            // 0x20 bit down to the lowest place.
            const bool one = (row[x / 8] >> (7 - x % 8)) & 1;
            const bool white = flavor == TWPF_CHOCOLATE ? one : !one;
            return white ? RGB{255, 255, 255} : RGB{0, 0, 0};
        }
        if (info.BitsPerPixel == 8) {
            // With vanilla a stored 0 is white, so a stored 5 stands for the grey 250.
            const UInt8 v = flavor == TWPF_CHOCOLATE ? row[x] : UInt8(255 - row[x]);
            return RGB{v, v, v};
        }
        return RGB{row[x * 3], row[x * 3 + 1], row[x * 3 + 2]};
    }
};

// Most tests build an Image, let Export write it and hand the file to one or both readers, which
// compare each pixel with Image::Colour. Tests about strips, aborts or errors drive CPictExporter
// themselves, because Export expects success throughout.
class PictExporterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running with a volume and folder that were
        // never filled in.
        ASSERT_EQ(kFindPrefDriverFolder(&m_volume, &m_folder, false), noErr);
    }
    FSSpec Spec(const char* leaf) const { return twaintest::FolderSpec(m_volume, m_folder, leaf); }
    // Turns the file specification into a path that std::filesystem, the byte reader and
    // ImageMagick can use.
    fs::path Path(const FSSpec& spec) const
    {
        std::string path;
        platform::files::PathFromSpec(spec, path);
        return path;
    }
    // Exports the image in strips of the given rows (0: all at once); answers the file's bytes.
    std::vector<UInt8> Export(Image& image, const char* leaf, UInt32 stripRows = 0)
    {
        CPictExporter exporter;
        const FSSpec spec = Spec(leaf);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // has to return the bytes.
        EXPECT_EQ(exporter.Create(spec, image.info, image.flavor), noErr);
        // Nine rows in strips of four go out as 4, 4 and 1; the minimum in the loop trims the last
        // strip, so nothing is read past the image.
        const UInt32 step = stripRows ? stripRows : image.Height();
        for (UInt32 y = 0; y < image.Height(); y += step)
            exporter.PutData(image.Row(y), std::min(step, image.Height() - y));
        // The argument 0 keeps the file; tests that give it up pass 1. It has to come before the
        // bytes are read, since the end of the picture is only written when the exporter finishes.
        exporter.Terminate(0);
        // PutData's outcome is learned from here, and asking after Terminate lets a failure while
        // ending the file show too.
        EXPECT_EQ(exporter.GetError(), noErr);
        return testsupport::ReadFileBytes(Path(spec));
    }
    // The picture's opcodes; every one on an even offset.
    static std::vector<PictOpcode> Opcodes(const std::vector<UInt8>& file)
    {
        std::vector<PictOpcode> opcodes;
        std::string error;
        // The picture proper starts after a header of 512 bytes. The file must be at least that
        // long, as the subtraction is unsigned.
        EXPECT_TRUE(testsupport::WalkPicture(file.data() + 512, file.size() - 512, opcodes, error)) << error;
        return opcodes;
    }
    // Keeps only the opcodes that carry pixels, in file order. Their number is strips times column
    // pieces, which is what the tests count.
    static std::vector<PictOpcode> PixelOpcodes(const std::vector<UInt8>& file)
    {
        std::vector<PictOpcode> pixels;
        for (const PictOpcode& op : Opcodes(file))
            if (op.opcode >= pict::opBitsRect && op.opcode <= pict::opDirectBitsRgn)
                pixels.push_back(op);
        return pixels;
    }
    // Every pixel of the image as ImageMagick reads the file back.
    void ExpectImageMagickReads(const Image& image, const fs::path& file, UInt32 rows = 0) const
    {
        DecodedImage decoded;
        std::string error;
        ASSERT_TRUE(testsupport::DecodeWithImageMagick(file, m_root.path(), decoded, error)) << error;
        // The sizes are settled before any pixel is looked up, so the loop below cannot index
        // outside the decoded image.
        ASSERT_EQ(decoded.width, image.info.ImageWidth);
        ASSERT_EQ(decoded.height, image.info.ImageLength);
        int wrong = 0;
        // Zero rows means the whole height. A picture cut short passes the rows it really
        // received, while its size is still checked against the full image.
        for (UInt32 y = 0; y < (rows ? rows : image.Height()); ++y)
            for (UInt32 x = 0; x < image.Width(); ++x) {
                const UInt8* p = decoded.At(int(x), int(y));
                const RGB got{p[0], p[1], p[2]}, want = image.Colour(x, y);
                // The counter moves only on a mismatch, and only the first five are printed; a
                // totally wrong picture gives five lines and one total instead of thousands.
                if (!(got == want) && wrong++ < 5)
                    ADD_FAILURE() << "(" << x << "," << y << ") " << int(got.r) << "," << int(got.g) << ","
                                  << int(got.b) << " for " << int(want.r) << "," << int(want.g) << "," << int(want.b);
            }
        EXPECT_EQ(wrong, 0);
    }
    // Every pixel as our own QuickDraw plays the picture (the file from byte 512) into a world.
    static void ExpectPlaybackReads(const Image& image, const std::vector<UInt8>& file)
    {
        Handle h = nullptr;
        // A picture in memory has no 512-byte header, so the handle gets the file from there on,
        // starting with the size field and the frame.
        ASSERT_EQ(PtrToHand(file.data() + 512, &h, Size(file.size() - 512)), noErr);
        // The sides are top, left, bottom, right. The frame equals the one in the file, so the
        // picture is played without scaling and pixels can be compared one to one.
        const Rect frame{0, 0, SInt16(image.Height()), SInt16(image.Width())};
        CGrafPtr savedPort;
        GDHandle savedDevice;
        // The current port and device are kept, because SetGWorld replaces both for the rest of
        // the process.
        GetGWorld(&savedPort, &savedDevice);
        // One-bit pictures into a one-bit world (1 black), so that wide ones fit a pixel map.
        const bool oneBit = image.info.BitsPerPixel == 1;
        GWorldPtr world = nullptr;
        // At 32 bits a row of 16400 pixels would need 65600 bytes, far beyond the 16383 that the
        // row bytes of a pixel map can express; at one bit it needs about 2050.
        ASSERT_EQ(NewGWorld(&world, oneBit ? 1 : 32, &frame, nullptr, nullptr, 0), noErr);
        SetGWorld(world, nullptr);
        DrawPicture(reinterpret_cast<PicHandle>(h), &frame);
        EXPECT_EQ(QDError(), noErr);
        PixMapHandle pm = GetGWorldPixMap(world);
        const UInt8* base = reinterpret_cast<const UInt8*>(GetPixBaseAddr(pm));
        // Only the low fourteen bits are the row length; the bits above are flags.
        const size_t rowBytes = size_t(GetPixRowBytes(pm) & 0x3FFF);
        int wrong = 0;
        for (UInt32 y = 0; y < image.Height(); ++y)
            for (UInt32 x = 0; x < image.Width(); ++x) {
                // Eight one-bit pixels share a byte, while a 32-bit pixel has four bytes of its
                // own, the first of which is not a colour; red therefore starts at p[1].
                const UInt8* p = base + y * rowBytes + (oneBit ? x / 8 : x * 4);
                const RGB played = !oneBit                  ? RGB{p[1], p[2], p[3]}
                                   : (*p >> (7 - x % 8)) & 1 ? RGB{0, 0, 0}
                                                             : RGB{255, 255, 255};
                if (!(played == image.Colour(x, y)) && wrong++ < 5)
                    ADD_FAILURE() << "played (" << x << "," << y << ")";
            }
        EXPECT_EQ(wrong, 0);
        // The old port becomes current again before the world is disposed of, so that the current
        // port never points at freed memory.
        SetGWorld(savedPort, savedDevice);
        DisposeGWorld(world);
        DisposeHandle(h);
    }

    // Being a member, the root exists before SetUp looks for the folder and outlives the test
    // body. As the first one declared it is also destroyed last.
    testsupport::TempRoot m_root;
    // Together with m_folder this names the folder in which Spec places each file; SetUp fills
    // both.
    SInt16 m_volume = 0;
    SInt32 m_folder = 0;
};

// Reads a big-endian word: the bytes 01 2C give 300. Nothing checks the offset, so callers make
// sure of the file's length first.
UInt16 Field(const std::vector<UInt8>& file, size_t at) { return UInt16(file[at] << 8 | file[at + 1]); }

TEST_F(PictExporterTest, EveryDepthIsWrittenInTheFileLayoutAndReadBack)
{
    struct Case {
        const char* name;
        TW_INT16 pixelType, bits;
        UInt16 flavor;
        UInt32 width, height;
    };
    const Case cases[] = {
        {"bw-chocolate.pict", TWPT_BW, 1, TWPF_CHOCOLATE, 37, 9},
        {"bw-vanilla.pict", TWPT_BW, 1, TWPF_VANILLA, 37, 9},
        {"grey.pict", TWPT_GRAY, 8, TWPF_CHOCOLATE, 23, 7},
        {"grey-vanilla.pict", TWPT_GRAY, 8, TWPF_VANILLA, 23, 7},
        {"colour.pict", TWPT_RGB, 24, TWPF_CHOCOLATE, 19, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Image image(c.pixelType, c.bits, c.width, c.height);
        image.flavor = c.flavor;
        // Runs of three zero pixels alternate with runs of changing values, and the pattern shifts
        // from row to row, so packing meets both repeats and literals. At x = 4 the first sample
        // is 28 in row 0 and 0 in row 1.
        image.Fill([](UInt32 x, UInt32 y, int s) { return UInt8(((x / 3 + y) % 2) ? x * 7 + y * 13 + s * 50 : 0); });
        const std::vector<UInt8> file = Export(image, c.name, 4);
        // The fields read below end at byte 521, so a shorter file has to stop the test here.
        ASSERT_GT(file.size(), 522u);
        EXPECT_TRUE(std::all_of(file.begin(), file.begin() + 512, [](UInt8 b) { return b == 0; }));
        // The size field holds the low sixteen bits of the whole file's length, header included.
        // That is also the length of the handle ReadNativePicture makes, which appends 512 zeros.
        EXPECT_EQ(Field(file, 512), UInt16(file.size() & 0xFFFF));
        // The frame follows as top, left, bottom, right, which is why the height comes before the
        // width.
        EXPECT_EQ(Field(file, 514), 0);
        EXPECT_EQ(Field(file, 516), 0);
        EXPECT_EQ(Field(file, 518), c.height);
        EXPECT_EQ(Field(file, 520), c.width);
        EXPECT_EQ(PixelOpcodes(file).size(), (c.height + 3) / 4);  // one a strip of four rows
        ExpectImageMagickReads(image, Path(Spec(c.name)));
        ExpectPlaybackReads(image, file);
    }
}

TEST_F(PictExporterTest, A600PixelColourRowIsDrawnInTwoColumnPieces)
{
    Image image(TWPT_RGB, 24, 600, 6);
    // Red alone repeats every 256 columns; green tells the repeats apart: x = 255 gives 255 and
    // 63, x = 511 gives 255 and 127. A piece drawn at the wrong column therefore shows. Blue marks
    // the row.
    image.Fill([](UInt32 x, UInt32 y, int s) { return UInt8(s == 0 ? x : s == 1 ? x >> 2 : y * 40); });
    {
        CPictExporter probe;
        ASSERT_EQ(probe.Create(Spec("probe.pict"), image.info, TWPF_CHOCOLATE), noErr);
        EXPECT_EQ(probe.GetPieceWidth(), 511u);  // 16383 / 32
        // The probe is given up and leaves its scope before Export creates an exporter of its own.
        probe.Terminate(1);
    }
    const std::vector<UInt8> file = Export(image, "wide.pict", 3);
    const std::vector<PictOpcode> pixels = PixelOpcodes(file);
    // Two strips of three rows, each in two pieces. It is fatal because the loop indexes four
    // entries.
    ASSERT_EQ(pixels.size(), 4u);
    // Both pieces of a strip come before the next strip. Right and bottom edges are exclusive, so
    // the pieces meet at column 511 without a gap, and the second has the remaining 89 columns.
    const Rect expected[] = {{0, 0, 3, 511}, {0, 511, 3, 600}, {3, 0, 6, 511}, {3, 511, 6, 600}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pixels[i].opcode, pict::opDirectBitsRect);
        EXPECT_TRUE(EqualRect(&pixels[i].dst, &expected[i])) << i;
    }
    ExpectImageMagickReads(image, Path(Spec("wide.pict")));
}

TEST_F(PictExporterTest, OneBitRowsWiderThanAPieceAreSplitInsideAByte)
{
    // 16383 pixels a piece: the second starts at bit 7 of byte 2047.
    Image image(TWPT_BW, 1, 16400, 3);
    // The stripes alone would leave pixel 16383 clear in row 1 (5461 + 1 is even). The extra
    // condition sets it in all three rows, so the first pixel of the second piece is a set one
    // everywhere.
    image.Fill([](UInt32 x, UInt32 y, int) { return UInt8((x / 3 + y) % 2 || x == 16383); });
    const std::vector<UInt8> file = Export(image, "wide-bw.pict");
    const std::vector<PictOpcode> pixels = PixelOpcodes(file);
    ASSERT_EQ(pixels.size(), 2u);
    // The piece starts at the exact pixel and is not rounded to a byte boundary; it covers the
    // last 17 pixels.
    EXPECT_EQ(pixels[1].dst.left, 16383);
    // ImageMagick's policy refuses pictures this wide; our own playback reads it.
    ExpectPlaybackReads(image, file);
}

TEST_F(PictExporterTest, PixelDataOfAnOddLengthIsFollowedByAPadByte)
{
    // Ten grey pixels whose runs pack to eleven bytes: every pixel opcode ends odd.
    Image image(TWPT_GRAY, 8, 10, 3);
    // The three fives pack to 2 bytes and the seven different values to 1 + 7; with the byte that
    // gives the row's packed length that makes 11. Changing a value can make the length even and
    // empty the test.
    const UInt8 row[10] = {5, 5, 5, 1, 2, 3, 4, 6, 7, 8};
    for (UInt32 y = 0; y < 3; ++y)
        std::memcpy(image.Row(y), row, sizeof row);
    const std::vector<UInt8> file = Export(image, "odd.pict", 1);
    const std::vector<PictOpcode> opcodes = Opcodes(file);  // each on an even offset
    ASSERT_GE(opcodes.size(), 4u);
    int padded = 0;
    for (const PictOpcode& op : opcodes)
        padded += op.padded ? 1 : 0;
    // One pad for each of the three one-row strips, and none after any other opcode.
    EXPECT_EQ(padded, 3);
    // The end of the picture is aligned the same way: the last pixel byte, the pad, 00 FF.
    EXPECT_EQ(file[file.size() - 4], 8);
    EXPECT_EQ(file[file.size() - 3], 0);
    EXPECT_EQ(Field(file, file.size() - 2), pict::opEndPic);
    EXPECT_EQ(file.size() % 2, 0u);
    ExpectImageMagickReads(image, Path(Spec("odd.pict")));
    ExpectPlaybackReads(image, file);
}

TEST_F(PictExporterTest, StripsAreDrawnWhereTheirOffsetsSay)
{
    Image image(TWPT_GRAY, 8, 12, 10);
    // The largest value is 11 * 20 + 9 = 229, so nothing wraps and no two pixels are alike; a band
    // put in the wrong place cannot pass.
    image.Fill([](UInt32 x, UInt32 y, int) { return UInt8(x * 20 + y); });
    CPictExporter exporter;
    const FSSpec spec = Spec("placed.pict");
    ASSERT_EQ(exporter.Create(spec, image.info, TWPF_CHOCOLATE), noErr);
    // Vertical bands from the right, as a quarter turn delivers them, then nothing more.
    for (UInt32 left : {8u, 4u, 0u}) {
        std::vector<UInt8> band(4 * 10);
        for (UInt32 y = 0; y < 10; ++y)
            std::memcpy(band.data() + y * 4, image.Row(y) + left, 4);
        TW_IMAGEMEMXFER strip{};
        // Row length and columns describe the band's own buffer, 4 bytes a row, and not the
        // image's 12. The offset alone says where the band belongs; YOffset stays 0.
        strip.BytesPerRow = 4;
        strip.Columns = 4;
        strip.Rows = 10;
        strip.XOffset = left;
        strip.BytesWritten = 40;
        exporter.PutStrip(band.data(), strip);
    }
    exporter.Terminate(0);
    EXPECT_EQ(exporter.GetError(), noErr);
    const std::vector<UInt8> file = testsupport::ReadFileBytes(Path(spec));
    ExpectPlaybackReads(image, file);
    ExpectImageMagickReads(image, Path(spec));

    // A strip reaching outside the image is refused.
    CPictExporter refusing;
    ASSERT_EQ(refusing.Create(Spec("outside.pict"), image.info, TWPF_CHOCOLATE), noErr);
    TW_IMAGEMEMXFER outside{};
    outside.BytesPerRow = 4;
    outside.Columns = 4;
    outside.Rows = 1;
    // Columns 10 to 13 of an image that is 12 wide.
    outside.XOffset = 10;
    refusing.PutStrip(image.Row(0), outside);
    EXPECT_EQ(refusing.GetError(), paramErr);
    refusing.Terminate(1);

    // Rows from the bottom up, as a half turn delivers them.
    CPictExporter upward;
    const FSSpec up = Spec("upward.pict");
    ASSERT_EQ(upward.Create(up, image.info, TWPF_CHOCOLATE), noErr);
    // The strips start at rows 7, 4 and 1 with three rows each. The loop has no condition, because
    // the unsigned top would wrap if 3 were taken from 1.
    for (UInt32 top = 7;; top -= 3) {
        const UInt32 rows = std::min(3u, 10 - top);
        TW_IMAGEMEMXFER strip{};
        strip.BytesPerRow = 12;
        strip.Columns = 12;
        strip.Rows = rows;
        strip.YOffset = top;
        strip.BytesWritten = 12 * rows;
        upward.PutStrip(image.Row(top), strip);
        // After the strip at row 1 only row 0 is left, so the last strip has top = 1 row at offset
        // 0.
        if (top < 3) {
            strip.YOffset = 0;
            strip.Rows = top;
            upward.PutStrip(image.Row(0), strip);
            break;
        }
    }
    upward.Terminate(0);
    EXPECT_EQ(upward.GetError(), noErr);
    ExpectPlaybackReads(image, testsupport::ReadFileBytes(Path(up)));
}

TEST_F(PictExporterTest, AShortPictureIsWholeAndAnAbortedOneIsGone)
{
    Image image(TWPT_RGB, 24, 16, 10);
    image.Fill([](UInt32 x, UInt32 y, int s) { return UInt8(x * 10 + y * 3 + s * 70); });
    {
        CPictExporter exporter;
        // The base class knows the live exporter as soon as it is constructed; after the block it
        // must have forgotten it.
        EXPECT_EQ(CImageExporter::GetExporter(), &exporter);
        const FSSpec spec = Spec("short.pict");
        ASSERT_EQ(exporter.Create(spec, image.info, TWPF_CHOCOLATE), noErr);
        exporter.PutData(image.Row(0), 4);  // cut short after four rows
        exporter.Terminate(0);
        // The frame still says ten rows, so the decoded size matches the full image; only the four
        // delivered rows have defined colours to compare.
        ExpectImageMagickReads(image, Path(spec), 4);
    }
    EXPECT_EQ(CImageExporter::GetExporter(), nullptr);

    const FSSpec gone = Spec("aborted.pict");
    {
        CPictExporter exporter;
        ASSERT_EQ(exporter.Create(gone, image.info, TWPF_CHOCOLATE), noErr);
        exporter.PutData(image.Row(0), 4);
        // Shows that the file was really there, so that its absence later is the work of
        // Terminate(1).
        EXPECT_TRUE(fs::exists(Path(gone)));
        exporter.Terminate(1);
    }
    EXPECT_FALSE(fs::exists(Path(gone)));
    // An exporter left without its end (an exception on the way) still ends the picture.
    {
        CPictExporter exporter;
        ASSERT_EQ(exporter.Create(Spec("left.pict"), image.info, TWPF_CHOCOLATE), noErr);
        exporter.PutData(image.Row(0), 10);
    }
    // Read only after the block, since it is the destructor that ends the picture.
    ExpectImageMagickReads(image, Path(Spec("left.pict")));
    // Layouts a picture cannot hold are refused.
    Image deep(TWPT_RGB, 48, 4, 4);
    CPictExporter refused;
    EXPECT_EQ(refused.Create(Spec("deep.pict"), deep.info, TWPF_CHOCOLATE), paramErr);
    // Terminate is also called after a Create that failed, and no file may be left behind.
    refused.Terminate(1);
    EXPECT_FALSE(fs::exists(Path(Spec("deep.pict"))));
}

TEST_F(PictExporterTest, AFileThatCannotTakeThePictureIsAnError)
{
    Image image(TWPT_RGB, 24, 200, 200);
    // Neighbouring pixels differ by 31 in every channel, so there are no runs to pack and the
    // 120000 bytes of samples stay far above the limit of 16384.
    image.Fill([](UInt32 x, UInt32 y, int s) { return UInt8(x * 31 + y * 17 + s * 101); });
    CPictExporter exporter;
    ASSERT_EQ(exporter.Create(Spec("full.pict"), image.info, TWPF_CHOCOLATE), noErr);
    // Files may grow to 16 KB: the writes past that fail as on a full disk.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default this signal ends the process. Ignored, it lets the write return an error, which
    // is what the exporter has to notice.
    void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // Only the soft limit is lowered; with the hard one untouched, the old value can be set again
    // without privileges.
    small.rlim_cur = 16384;
    setrlimit(RLIMIT_FSIZE, &small);
    exporter.PutData(image.Row(0), 200);
    // The limit holds for the whole process, so it is lifted before anything else writes, and
    // before the signal gets its old handling back.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_NE(exporter.GetError(), noErr);
    exporter.Terminate(1);
}

TEST_F(PictExporterTest, TheNativePictureIsTheFileFrom512ThenZeros)
{
    Image image(TWPT_GRAY, 8, 30, 20);
    image.Fill([](UInt32 x, UInt32 y, int) { return UInt8(x * 8 + y); });
    const std::vector<UInt8> file = Export(image, "native.pict", 7);
    const FSSpec spec = Spec("native.pict");
    Handle picture = nullptr;
    ASSERT_EQ(ReadNativePicture(spec, picture), noErr);
    ASSERT_NE(picture, nullptr);
    // As long as the file: the 512 bytes dropped at the front come back as zeros at the end.
    ASSERT_EQ(size_t(GetHandleSize(picture)), file.size());
    const UInt8* bytes = reinterpret_cast<const UInt8*>(*picture);
    EXPECT_TRUE(std::equal(file.begin() + 512, file.end(), bytes));
    EXPECT_TRUE(std::all_of(bytes + file.size() - 512, bytes + file.size(), [](UInt8 b) { return b == 0; }));
    // Its size field says how long the handle is.
    EXPECT_EQ(UInt16(bytes[0] << 8 | bytes[1]), UInt16(GetHandleSize(picture) & 0xFFFF));
    // The caller owns the handle that ReadNativePicture returns.
    DisposeHandle(picture);

    // No handle to be had: the read fails instead of going into no memory.
    MemTestSetAllocationLimit(Size(file.size() / 2));
    // A value that is not null, so that the check below proves the failing read cleared it.
    picture = reinterpret_cast<Handle>(1);
    EXPECT_EQ(ReadNativePicture(spec, picture), memFullErr);
    // Lifted before the next read, which must fail for its length and not for want of memory.
    MemTestSetAllocationLimit(0);
    EXPECT_EQ(picture, nullptr);

    // A file too short to hold a picture.
    fs::resize_file(Path(spec), 520);
    // 520 bytes leave 8 after the header, fewer than the 10 of the size field and the frame.
    EXPECT_EQ(ReadNativePicture(spec, picture), eofErr);
    EXPECT_EQ(picture, nullptr);
}

} // namespace
