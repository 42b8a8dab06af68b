// The file and native transfers end to end: the PICT file the source writes is read back by
// ImageMagick and compared pixel by pixel with the same scan by memory transfer, in every
// depth a picture takes and in every orientation (also the strips of a direct rotated
// transfer, vertical bands and rows from the bottom up); the native picture is the file from
// byte 512 and 512 zero bytes; deeper images are refused without a file; a wide colour row goes
// in two column pieces; a cancelled file transfer leaves a shorter whole picture, and a
// cancelled or failed native transfer no temporary file.
#include "ScanClient.h"

#include "platform/usb/UsbTestAPI.h"
#include "testsupport/PictFiles.h"
#include "testsupport/PngFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

namespace {

using scantest::Client;
using scantest::Picture;
using scantest::Scan;
using scantest::SmallArea;
using testsupport::DecodedImage;
using testsupport::PictOpcode;
namespace fs = std::filesystem;

fs::path ScanFolder(const Client& client)
{
    const fs::path folder = client.root().root() / "Scans";
    fs::create_directories(folder);
    return folder;
}

// The colour a memory-transfer pixel stands for (a one-bit pixel by the pixel flavour).
void MemoryColour(const Scan& scan, UInt32 flavor, UInt32 x, UInt32 y, UInt8 rgb[3])
{
    if (scan.info.BitsPerPixel == 1) {
        const bool one = (scan.Row(y)[x / 8] >> (7 - x % 8)) & 1;
        rgb[0] = rgb[1] = rgb[2] = one == (flavor == TWPF_CHOCOLATE) ? 255 : 0;
        return;
    }
    for (int c = 0; c < 3; ++c)
        rgb[c] = UInt8(scan.At(x, y, scan.info.SamplesPerPixel == 3 ? c : 0));
}

// Rows [0, rows) of the decoded picture are the memory scan's. Two scans of one area may have
// a sample a level apart, where the lamp's light moved by a trace between them.
void ExpectSameImage(const Scan& memory, UInt32 flavor, const DecodedImage& decoded, UInt32 rows = 0)
{
    ASSERT_EQ(decoded.width, memory.info.ImageWidth);
    ASSERT_EQ(decoded.height, memory.info.ImageLength);
    int wrong = 0;
    for (UInt32 y = 0; y < (rows ? rows : UInt32(memory.info.ImageLength)); ++y)
        for (UInt32 x = 0; x < UInt32(memory.info.ImageWidth); ++x) {
            UInt8 want[3];
            MemoryColour(memory, flavor, x, y, want);
            const UInt8* got = decoded.At(int(x), int(y));
            const bool same = std::equal(want, want + 3, got, [](UInt8 a, UInt8 b) { return std::abs(a - b) <= 1; });
            if (!same && wrong++ < 5)
                ADD_FAILURE() << "(" << x << "," << y << ") " << int(got[0]) << "," << int(got[1]) << "," << int(got[2])
                              << " for " << int(want[0]) << "," << int(want[1]) << "," << int(want[2]);
        }
    EXPECT_EQ(wrong, 0);
}

DecodedImage Decode(const Client& client, const fs::path& pict)
{
    DecodedImage decoded;
    std::string error;
    EXPECT_TRUE(testsupport::DecodeWithImageMagick(pict, client.root().path(), decoded, error)) << error;
    return decoded;
}

// A native picture as a PICT file: 512 zero bytes, then the handle.
fs::path NativeAsFile(const Client& client, const Picture& native, const std::string& name)
{
    std::vector<UInt8> bytes(512, 0);
    bytes.insert(bytes.end(), native.handle.begin(), native.handle.end());
    const fs::path path = ScanFolder(client) / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::vector<PictOpcode> PixelOpcodes(const std::vector<UInt8>& file)
{
    std::vector<PictOpcode> opcodes, pixels;
    std::string error;
    EXPECT_GT(file.size(), 512u);
    if (file.size() <= 512)
        return pixels;
    EXPECT_TRUE(testsupport::WalkPicture(file.data() + 512, file.size() - 512, opcodes, error)) << error;
    for (const PictOpcode& op : opcodes)
        if (op.opcode >= pict::opBitsRect && op.opcode <= pict::opDirectBitsRgn)
            pixels.push_back(op);
    return pixels;
}

UInt16 SizeField(const std::vector<UInt8>& file) { return UInt16(file[512] << 8 | file[513]); }

// The client's cancel check: it runs each time the source asks from the N-th on, until the
// action has set the flag (an action may wait for what it needs to see first).
struct CancelCheck {
    static inline int sCalls = 0;
    static inline int sAt = -1;
    static inline std::function<void(UInt8* flag)> sAction;
    static void Proc(void* flag)
    {
        if (++sCalls >= sAt && sAt > 0 && sAction && flag && !*static_cast<UInt8*>(flag))
            sAction(static_cast<UInt8*>(flag));
    }
    CancelCheck(Client& client, int at, std::function<void(UInt8*)> action)
    {
        sCalls = 0;
        sAt = at;
        sAction = std::move(action);
        EXPECT_EQ(client.Entry(DG_CONTROL, 0x8001, 0x8002, reinterpret_cast<void*>(&Proc)), TWRC_SUCCESS);
    }
    ~CancelCheck()
    {
        sAt = -1;
        sAction = nullptr;
    }
};

// The first scan after the open is taken while the lamp settles, a level off here and there:
// the pictures are compared with later scans, which repeat exactly.
void WarmUp(Client& client)
{
    SmallArea(client, TWPT_GRAY, 8);
    ASSERT_EQ(client.TakeImage().rc, TWRC_XFERDONE);
}

TEST(PictureTransfers, FileAndNativePicturesAreTheMemoryScanInEachDepth)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    WarmUp(client);

    // Sixteen bits a sample: refused, and no file made.
    SmallArea(client, TWPT_RGB, 16);
    const fs::path deep = ScanFolder(client) / "deep.pict";
    const Picture refusedFile = client.TakeFile(deep);
    EXPECT_EQ(refusedFile.enableRc, TWRC_SUCCESS);
    EXPECT_EQ(refusedFile.rc, TWRC_FAILURE);
    EXPECT_FALSE(fs::exists(deep));
    const Picture refusedNative = client.TakeNative();
    EXPECT_EQ(refusedNative.rc, TWRC_FAILURE);
    EXPECT_TRUE(refusedNative.handle.empty());
    EXPECT_TRUE(client.TemporaryFiles().empty());

    // Grey: a patch inside one grey step, 61 x 25 at 100 dpi. Each of its rows packs to one
    // run, three bytes, so the last strip's nine rows end odd: the pad byte follows them.
    // Line art: the middle steps, 150 x 50 at 50 dpi, white and black.
    struct Case {
        const char* name;
        TW_UINT16 pixelType, depth;
        float dpi, left, top, right, bottom;
    };
    for (const Case& c : {Case{"grey", TWPT_GRAY, 8, 100, 0.9f, 0.5f, 1.5f, 0.75f},
                          Case{"lineart", TWPT_BW, 1, 50, 3.5f, 0.5f, 6.5f, 1.5f}}) {
        SCOPED_TRACE(c.name);
        SmallArea(client, c.pixelType, c.depth);
        ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, c.dpi), TWRC_SUCCESS);
        ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, c.dpi), TWRC_SUCCESS);
        ASSERT_EQ(client.SetArea(c.left, c.top, c.right, c.bottom), TWRC_SUCCESS);
        const Scan memory = client.TakeImage();
        ASSERT_EQ(memory.rc, TWRC_XFERDONE) << memory.condition;
        const fs::path path = ScanFolder(client) / (std::string(c.name) + ".pict");
        const Picture file = client.TakeFile(path);
        ASSERT_EQ(file.rc, TWRC_XFERDONE) << file.condition;
        const std::vector<UInt8> bytes = testsupport::ReadFileBytes(path);
        ASSERT_GT(bytes.size(), 522u);
        EXPECT_EQ(SizeField(bytes), UInt16(bytes.size() & 0xFFFF));
        ExpectSameImage(memory, client.GetCurrent(ICAP_PIXELFLAVOR), Decode(client, path));
        const std::vector<PictOpcode> pixels = PixelOpcodes(bytes);
        if (c.pixelType == TWPT_GRAY) {
            ASSERT_EQ(pixels.size(), 2u);
            EXPECT_FALSE(pixels[0].padded);
            EXPECT_TRUE(pixels[1].padded);
        } else {
            // Both colours are there.
            const DecodedImage decoded = Decode(client, path);
            const auto black = std::count(decoded.rgb.begin(), decoded.rgb.end(), 0);
            EXPECT_GT(black, 0);
            EXPECT_LT(size_t(black), decoded.rgb.size());
        }
    }

    // Colour 600 pixels wide: two column pieces a strip (511 pixels, then 89).
    SmallArea(client, TWPT_RGB, 8);
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(1.0f, 0.5f, 7.0f, 0.7f), TWRC_SUCCESS);
    const Scan memory = client.TakeImage();
    ASSERT_EQ(memory.rc, TWRC_XFERDONE) << memory.condition;
    ASSERT_EQ(memory.info.ImageWidth, 600);
    const fs::path path = ScanFolder(client) / "colour.pict";
    ASSERT_EQ(client.TakeFile(path).rc, TWRC_XFERDONE);
    const std::vector<UInt8> file = testsupport::ReadFileBytes(path);
    const std::vector<PictOpcode> pixels = PixelOpcodes(file);
    ASSERT_FALSE(pixels.empty());
    ASSERT_EQ(pixels.size() % 2, 0u);
    for (size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(pixels[i].dst.left, i % 2 ? 511 : 0) << i;
        EXPECT_EQ(pixels[i].dst.right, i % 2 ? 600 : 511) << i;
    }
    const DecodedImage decoded = Decode(client, path);
    ExpectSameImage(memory, TWPF_CHOCOLATE, decoded);
    testsupport::WritePng((fs::path(TEST_OUTPUT_DIR) / "file-transfer-colour.png").string(), UInt32(decoded.width),
                          UInt32(decoded.height), 3, decoded.rgb);

    // The native picture is its own picture file from byte 512, then 512 zero bytes: a second
    // name given to that file while it is written keeps it after the source removes it.
    const fs::path kept = ScanFolder(client) / "native-file.pict";
    Picture native;
    {
        CancelCheck link(client, 1, [&](UInt8*) {
            for (const std::string& f : client.TemporaryFiles())
                if (fs::path(f).filename() == "~LVImage.tmp" && !fs::exists(kept))
                    fs::create_hard_link(f, kept);
        });
        native = client.TakeNative();
    }
    ASSERT_EQ(native.rc, TWRC_XFERDONE) << native.condition;
    const std::vector<UInt8> nativeFile = testsupport::ReadFileBytes(kept);
    ASSERT_EQ(native.handle.size(), nativeFile.size());
    EXPECT_TRUE(std::equal(nativeFile.begin() + 512, nativeFile.end(), native.handle.begin()));
    EXPECT_TRUE(std::all_of(native.handle.end() - 512, native.handle.end(), [](UInt8 b) { return b == 0; }));
    ExpectSameImage(memory, TWPF_CHOCOLATE, Decode(client, NativeAsFile(client, native, "native.pict")));
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

TEST(PictureTransfers, EveryOrientationByFileAndNativeIsTheMemoryImage)
{
    // This client takes rotated strips as they are made: vertical bands of a quarter turn, rows
    // from the bottom up of a half turn.
    Client client("Adobe");
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    WarmUp(client);
    for (UInt32 orientation : {0u, 1u, 2u, 3u}) {
        SCOPED_TRACE("orientation " + std::to_string(orientation));
        SmallArea(client, TWPT_GRAY, 8);
        ASSERT_EQ(client.SetOne(ICAP_ORIENTATION, TWTY_UINT16, orientation), TWRC_SUCCESS);
        const Scan memory = client.TakeImage();
        ASSERT_EQ(memory.rc, TWRC_XFERDONE) << memory.condition;
        EXPECT_EQ(memory.placedStrips > 0, orientation != 0);
        const UInt32 flavor = client.GetCurrent(ICAP_PIXELFLAVOR);
        const fs::path path = ScanFolder(client) / ("turned-" + std::to_string(orientation) + ".pict");
        const Picture file = client.TakeFile(path);
        ASSERT_EQ(file.rc, TWRC_XFERDONE) << file.condition;
        ExpectSameImage(memory, flavor, Decode(client, path));
        const Picture native = client.TakeNative();
        ASSERT_EQ(native.rc, TWRC_XFERDONE) << native.condition;
        ExpectSameImage(memory, flavor, Decode(client, NativeAsFile(client, native, "native.pict")));
    }
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

TEST(PictureTransfers, CancelledOrFailedTransfersLeaveAShorterPictureAndNoTemporaryFile)
{
    Client client;
    ASSERT_TRUE(client.Open()) << client.m_openCondition;
    SmallArea(client, TWPT_GRAY, 8);
    ASSERT_EQ(client.SetArea(0.2f, 0.5f, 2.2f, 4.5f), TWRC_SUCCESS);  // 100 x 200

    // A native transfer cancelled halfway: its picture file was there, and is gone.
    std::vector<std::string> during;
    Picture cancelledNative;
    {
        CancelCheck cancel(client, 5, [&](UInt8* flag) {
            during = client.TemporaryFiles();
            *flag = 1;
        });
        cancelledNative = client.TakeNative();
    }
    EXPECT_EQ(cancelledNative.rc, TWRC_CANCEL);
    EXPECT_TRUE(cancelledNative.handle.empty());
    EXPECT_TRUE(std::any_of(during.begin(), during.end(),
                            [](const std::string& f) { return fs::path(f).filename() == "~LVImage.tmp"; }));
    EXPECT_TRUE(client.TemporaryFiles().empty());

    // A file transfer cancelled halfway: a whole picture of the rows so far.
    const Scan memory = client.TakeImage();
    ASSERT_EQ(memory.rc, TWRC_XFERDONE) << memory.condition;
    const fs::path path = ScanFolder(client) / "cancelled.pict";
    Picture cancelledFile;
    {
        // Once the picture holds rows: on a busy machine the first checks come while the lamp
        // and the first lines take their time.
        CancelCheck cancel(client, 5, [&path](UInt8* flag) {
            std::error_code error;
            if (fs::file_size(path, error) > 2048 && !error)
                *flag = 1;
        });
        cancelledFile = client.TakeFile(path);
    }
    EXPECT_EQ(cancelledFile.rc, TWRC_CANCEL);
    const std::vector<UInt8> bytes = testsupport::ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 522u);
    EXPECT_EQ(SizeField(bytes), UInt16(bytes.size() & 0xFFFF));
    SInt16 drawn = 0;
    for (const PictOpcode& op : PixelOpcodes(bytes))
        drawn = std::max(drawn, op.dst.bottom);
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 200);
    ExpectSameImage(memory, client.GetCurrent(ICAP_PIXELFLAVOR), Decode(client, path), UInt32(drawn));
    EXPECT_TRUE(client.TemporaryFiles().empty());

    // A native transfer the device fails while it still sends lines (7.5 x 10 inches at 100 dpi).
    const auto scanners = platform::usb::ConfiguredVirtualScanners();
    ASSERT_EQ(scanners.size(), 1u);
    const std::shared_ptr<sim::VirtualScanner> scanner = scanners.front();
    ASSERT_EQ(client.SetFix32(ICAP_XRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetFix32(ICAP_YRESOLUTION, 100), TWRC_SUCCESS);
    ASSERT_EQ(client.SetArea(0.5f, 0.5f, 8.0f, 10.5f), TWRC_SUCCESS);
    Picture failed;
    {
        CancelCheck fault(client, 1, [&](UInt8*) { scanner->failBulkTransfers(1000000); });
        failed = client.TakeNative();
    }
    scanner->failBulkTransfers(0);
    EXPECT_EQ(failed.rc, TWRC_FAILURE);
    EXPECT_TRUE(failed.handle.empty());
    EXPECT_TRUE(client.TemporaryFiles().empty());
}

} // namespace
