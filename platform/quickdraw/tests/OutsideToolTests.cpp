// Pictures against outside readers and writers from Debian: ImageMagick decodes the pictures
// recorded here, and netpbm's ppmtopict makes pictures that play back here.
#include "QDTestSupport.h"

#include "platform/core/MacMemory.h"
#include "platform/quickdraw/PictFormat.h"
#include "testsupport/TempRoot.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

using namespace qdt;

namespace {

// The tests here find a program, run it through the shell on files in a temporary directory, and
// compare the decoded pixels with the formula that made them. FindTool returns an empty string
// when no name matches, which the tests report as a failure and do not skip. One test records
// through a picture procedure: ToFile gathers the bytes in the global gFile, which must be set to
// its 522 zero bytes before the recording starts. The other two work on whole pictures, one
// encoded in a single call and one made by the tool.
std::string FindTool(const std::vector<std::string>& names)
{
    const char* path = std::getenv("PATH");
    // The system directories come before those in PATH, so a program of the same name elsewhere is
    // used only if they lack it.
    std::vector<std::string> dirs = {"/usr/bin", "/bin"};
    if (path) {
        std::stringstream ss(path);
        std::string d;
        while (std::getline(ss, d, ':')) dirs.push_back(d);
    }
    // Names are the outer loop: an earlier name found in the last directory still wins over a
    // later name in the first.
    for (const std::string& name : names)
        for (const std::string& d : dirs)
            if (std::filesystem::exists(d + "/" + name)) return d + "/" + name;
    return {};
}

// ImageMagick's own program, not any wrapper named convert.
std::string ImageMagick() { return FindTool({"convert-im6.q16", "convert-im6", "magick"}); }

struct PPM {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    RGB8 at(int x, int y) const
    {
        // Three bytes per pixel, line after line: at width 50, pixel (2, 1) starts at byte (50 +
        // 2) * 3 = 156. The caller keeps x and y in range.
        const uint8_t* p = &rgb[size_t((y * width + x) * 3)];
        return {p[0], p[1], p[2]};
    }
};

// Accepts only binary colour files with one byte per channel; a bad header or too little pixel
// data gives false.
bool ReadPPM(const std::string& path, PPM& out)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    in >> magic >> out.width >> out.height >> maxval;
    // One whitespace byte separates the header from the pixels, and >> stops in front of it; if it
    // stayed, each channel would be read one byte off.
    in.get();
    if (magic != "P6" || maxval != 255 || out.width <= 0 || out.height <= 0) return false;
    out.rgb.resize(size_t(out.width * out.height * 3));
    in.read(reinterpret_cast<char*>(out.rgb.data()), std::streamsize(out.rgb.size()));
    // A read that ends early sets the stream's fail state, so a truncated file is refused here.
    return bool(in);
}

// Returns the status as std::system gives it, and callers only test it for 0. The tool's messages
// are thrown away.
int RunTool(const std::string& command)
{
    return std::system((command + " 2>/dev/null").c_str());
}

// The shell gets the command as one string, so the quotes keep a path with spaces in one piece.
std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A file written the way a picture exporter writes one: 512 zero bytes, the size and frame
// filled in at the end, every byte from the putPicProc in between, with a pad byte where the
// count is odd before the next opcode (the picture's size field is left alone).
std::vector<uint8_t> gFile;
void ToFile(const void* data, SInt16 count)
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (gFile.size() % 2)
        gFile.push_back(0);
    gFile.insert(gFile.end(), p, p + count);
}

// Over the 50x20 area in use, red and green stay within a byte; blue wraps, since 49 * 19 is 931.
RGB8 Scene(int x, int y)
{
    return RGB8{uint8_t(x * 5), uint8_t(255 - y * 6), uint8_t((x * y) % 256)};
}

}  // namespace

TEST(OutsideTools, ImageMagickDecodesARecordedPicture)
{
    std::string im = ImageMagick();
    ASSERT_FALSE(im.empty()) << "ImageMagick is missing (scripts/install-deps installs it)";
    testsupport::TempRoot root;
    const int width = 50, height = 36;
    // The image: a 32-bit band on top, an 8-bit grey band below, a 1-bit band last.
    World image(width, height);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, Scene(x, y));
    // In this table index i shows as grey 255 - i. The band below stores x * 5 + y, at most 245 +
    // 9 = 254, so no index wraps.
    CTabHandle greys = GetCTable(40);
    World grey(width, 10, 8, greys);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < width; ++x) grey.row(y)[x] = uint8_t(x * 5 + y);
    // One-bit pixels as a pixel map with its table (ImageMagick reads a bare BitMap's bits
    // the other way round, white for 1; our own playback test covers bare BitMaps).
    World oneBitWorld(width, 6, 1);
    // Blocks three pixels wide that swap colour from line to line, so the edges do not fall on
    // byte boundaries alone.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < width; ++x)
            if ((x / 3 + y) % 2) oneBitWorld.row(y)[x / 8] |= uint8_t(0x80 >> (x % 8));
    const BitMap* oneBit = oneBitWorld.bits();

    // 512 bytes of file header and 10 for the picture's size and frame; what ToFile appends then
    // starts at its final offset.
    gFile.assign(522, 0);
    CGrafPtr saved;
    GDHandle savedDevice;
    GetGWorld(&saved, &savedDevice);
    CGrafPtr port = CreateNewPort();
    ASSERT_NE(port, nullptr);
    SetPort(port);
    CQDProcs procs;
    // Filling in the standard procedures first leaves just the one for writing picture data
    // replaced.
    SetStdCProcs(&procs);
    procs.putPicProc = ToFile;
    SetPortGrafProcs(port, &procs);
    Rect frame = R(0, 0, width, height);
    // Resolutions are fixed-point numbers with the whole part in the upper 16 bits, so this asks
    // for 300 by 300 dots per inch.
    OpenCPicParams params{frame, 300 << 16, 300 << 16, -2, 0, 0};
    PicHandle pic = OpenCPicture(&params);
    ClipRect(&frame);
    Rect top = R(0, 0, width, 20), mid = R(0, 0, width, 10), low = R(0, 0, width, 6);
    Rect toTop = top, toMid = R(0, 20, width, 30), toLow = R(0, 30, width, 36);
    CopyBits(image.bits(), GetPortBitMapForCopyBits(port), &top, &toTop, srcCopy, nullptr);
    CopyBits(grey.bits(), GetPortBitMapForCopyBits(port), &mid, &toMid, srcCopy, nullptr);
    CopyBits(oneBit, GetPortBitMapForCopyBits(port), &low, &toLow, srcCopy, nullptr);
    ClosePicture();
    // Only after ClosePicture, since the end of the picture must still pass through ToFile, and
    // before procs goes out of scope.
    SetPortGrafProcs(port, nullptr);
    // The opcodes all went to ToFile, so the handle holds just the size and frame, which the next
    // line copies into the gap left for them.
    ASSERT_EQ(GetHandleSize(reinterpret_cast<Handle>(pic)), 10);
    std::memcpy(gFile.data() + 512, *reinterpret_cast<Handle>(pic), 10);
    gFile[512] = uint8_t(gFile.size() >> 8);
    gFile[513] = uint8_t(gFile.size());
    KillPicture(pic);
    // The earlier port is made current again before the recording port is disposed of.
    SetGWorld(saved, savedDevice);
    DisposePort(port);

    std::filesystem::path pictPath = root.path() / "scan.pict", ppmPath = root.path() / "scan.ppm";
    // The temporary stream closes at the end of this statement, so the file is complete when the
    // tool opens it.
    std::ofstream(pictPath, std::ios::binary).write(reinterpret_cast<const char*>(gFile.data()), std::streamsize(gFile.size()));
    ASSERT_EQ(RunTool(im + " " + Quote(pictPath) + " " + Quote(ppmPath)), 0);
    PPM ppm;
    ASSERT_TRUE(ReadPPM(ppmPath.string(), ppm));
    ASSERT_EQ(ppm.width, width);
    ASSERT_EQ(ppm.height, height);
    int bad = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The expected colour follows the band. For (10, 25) in the grey band the index is 50
            // + 5, which shows as 255 - 55 = 200.
            RGB8 want;
            if (y < 20) want = Scene(x, y);
            else if (y < 30) { uint8_t v = uint8_t(255 - (x * 5 + (y - 20))); want = {v, v, v}; }
            else want = ((x / 3 + (y - 30)) % 2) ? kBlack : kWhite;
            // bad rises only on a mismatch, and only the first five are printed; the total is
            // checked after the loop.
            if (!(ppm.at(x, y) == want) && bad++ < 5)
                ADD_FAILURE() << "(" << x << "," << y << ") want " << want << " got " << ppm.at(x, y);
        }
    EXPECT_EQ(bad, 0);
    DisposeCTable(greys);
}

TEST(OutsideTools, ImageMagickDecodesEncodedRGBA)
{
    std::string im = ImageMagick();
    ASSERT_FALSE(im.empty());
    testsupport::TempRoot root;
    const int width = 300, height = 7;  // rows past 250 bytes take two-byte counts
    std::vector<uint8_t> rgba(size_t(width * height * 4));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Green is constant for the first 100 pixels and then depends on the line alone, while
            // red and blue change at each pixel, so the rows hold both runs and varied bytes.
            // Alpha is 255 throughout, so the colours should come back unblended.
            uint8_t* p = &rgba[size_t((y * width + x) * 4)];
            p[0] = uint8_t(x); p[1] = uint8_t(x < 100 ? 40 : y * 30); p[2] = uint8_t(255 - x); p[3] = 255;
        }
    pict::Bytes picture = pict::EncodeRGBA(rgba.data(), width, height, size_t(width * 4));
    // A picture file has 512 bytes in front of the picture, which the encoded bytes do not
    // include.
    std::vector<uint8_t> file(512, 0);
    file.insert(file.end(), picture.begin(), picture.end());
    std::filesystem::path pictPath = root.path() / "icon.pict", ppmPath = root.path() / "icon.ppm";
    std::ofstream(pictPath, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    ASSERT_EQ(RunTool(im + " " + Quote(pictPath) + " " + Quote(ppmPath)), 0);
    PPM ppm;
    ASSERT_TRUE(ReadPPM(ppmPath.string(), ppm));
    ASSERT_EQ(ppm.width, width);
    ASSERT_EQ(ppm.height, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = &rgba[size_t((y * width + x) * 4)];
            ASSERT_EQ(ppm.at(x, y), (RGB8{p[0], p[1], p[2]})) << x << "," << y;
        }
}

TEST(OutsideTools, PicturesFromPpmtopictPlayBack)
{
    std::string tool = FindTool({"ppmtopict"});
    ASSERT_FALSE(tool.empty()) << "netpbm is missing (scripts/install-deps installs it)";
    testsupport::TempRoot root;
    const int width = 40, height = 12;
    std::filesystem::path ppmPath = root.path() / "in.ppm", pictPath = root.path() / "in.pict";
    {
        // The inner block closes the stream, so its data is on disk before the tool reads it.
        std::ofstream out(ppmPath, std::ios::binary);
        out << "P6\n" << width << " " << height << "\n255\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // Twenty shades on the left and twelve on the right make 32 colours, well within a
                // table of 256.
                RGB8 c = (x < 20) ? RGB8{uint8_t(x * 12), 0, 200} : RGB8{0, uint8_t(y * 20), 0};
                out.put(char(c.r)).put(char(c.g)).put(char(c.b));
            }
    }
    // The tool writes the picture to standard output, which the shell sends to the file.
    ASSERT_EQ(RunTool(tool + " " + Quote(ppmPath) + " > " + Quote(pictPath)), 0);
    std::ifstream in(pictPath, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Anything useful must be longer than the 512-byte file header plus the 10 bytes of size and
    // frame.
    ASSERT_GT(file.size(), 522u);
    Handle h = nullptr;
    // Copies the picture without its file header into a new handle, which the test owns and gives
    // back with KillPicture.
    ASSERT_EQ(PtrToHand(file.data() + 512, &h, SInt32(file.size() - 512)), noErr);
    PicHandle pic = reinterpret_cast<PicHandle>(h);
    Rect frame;
    QDGetPictureBounds(pic, &frame);
    EXPECT_EQ(frame.right - frame.left, width);
    EXPECT_EQ(frame.bottom - frame.top, height);
    World w(width, height);
    Rect to = R(0, 0, width, height);
    // The target has the size of the picture's frame, so the pixels arrive unscaled.
    DrawPicture(pic, &to);
    EXPECT_EQ(QDError(), noErr);
    // ppmtopict reduces the colours to a table of at most 256; these few survive exactly.
    EXPECT_TRUE(MatchesEverywhere(w, [](int x, int y) {
        return (x < 20) ? RGB8{uint8_t(x * 12), 0, 200} : RGB8{0, uint8_t(y * 20), 0};
    }));
    KillPicture(pic);
}
