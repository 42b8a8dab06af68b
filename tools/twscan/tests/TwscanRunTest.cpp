// Runs build/bin/twscan against the test data sources in a temporary root.
#include "PngReader.h"

#include "platform/twain/tests/SyntheticImage.h"
#include "platform/twain/tests/TestSourcesRoot.h"
#include "testsupport/PrintMarks.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct RunResult {
    int status = -1;
    std::string out, err;
};

std::string BuildDir()
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return dir ? dir : ".";
}

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TwscanRun : public ::testing::Test {
protected:
    void Install(std::initializer_list<const char*> names)
    {
        twaintest::InstallSources(m_root, BuildDir() + "/tests/twain-sources", names);
    }
    // The installed driver of the staged tree, with its virtual scanner.
    void InstallVelmora()
    {
        for (const char* domain : {"Library", "System"})
            std::filesystem::copy(std::filesystem::path(STAGE_ROOT) / domain, m_root.root() / domain,
                                  std::filesystem::copy_options::recursive |
                                      std::filesystem::copy_options::overwrite_existing);
    }
    std::string Path(const std::string& name) const { return (m_root.path() / name).string(); }

    // Arguments are single-quoted for the shell; the tests use no quotes in them.
    RunResult Run(const std::vector<std::string>& args)
    {
        std::string command = "'" + BuildDir() + "/bin/twscan'";
        for (const std::string& arg : args)
            command += " '" + arg + "'";
        command += " >'" + Path("out.txt") + "' 2>'" + Path("err.txt") + "'";
        RunResult result;
        const int raw = std::system(command.c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadAll(Path("out.txt"));
        result.err = ReadAll(Path("err.txt"));
        return result;
    }

    RunResult Shell(const std::string& command)
    {
        RunResult result;
        const int raw =
            std::system(("( " + command + " ) >'" + Path("shell.txt") + "' 2>&1").c_str());
        result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.out = ReadAll(Path("shell.txt"));
        return result;
    }

    // The 1.5 by 0.75 inch area at 100 dpi of the test source's synthetic picture.
    static void ExpectTestSourcePixels(const PngFile& png)
    {
        ASSERT_EQ(png.width, 150u);
        ASSERT_EQ(png.height, 75u);
        for (uint32_t y = 0; y < png.height; y += 7) {
            for (uint32_t x = 0; x < png.width; x += 5) {
                for (int ch = 0; ch < png.channels; ++ch) {
                    uint32_t expected;
                    if (png.bitDepth == 1)
                        expected = synthetic::White(x, y, 150, 75) ? 1 : 0;
                    else if (png.channels == 1)
                        expected = synthetic::Gray(x, y, 150, 75);
                    else
                        expected = synthetic::Sample(ch, x, y, 150, 75);
                    if (png.bitDepth == 8)
                        expected >>= 8;
                    ASSERT_EQ(png.Sample(x, y, ch), expected) << x << "," << y << "," << ch;
                }
            }
        }
    }

    testsupport::TempRoot m_root;
};

TEST_F(TwscanRun, ListsTheTestSource)
{
    Install({"TestSource"});
    const RunResult r = Run({"--list"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The version as the source writes it, not its packed numbers.
    EXPECT_NE(r.out.find("Velmora Test Source (Velmora Project, Test Sources, version 1.0 test, "
                         "TWAIN 1.9)"),
              std::string::npos)
        << r.out;
    // It opens, and drives no USB device to name.
    EXPECT_EQ(r.out.find("scanner:"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("not opened"), std::string::npos) << r.out;
}

// The installed driver on the staged tree's virtual scanner: -L opens the source and names the
// device the transport chose.
TEST_F(TwscanRun, ListNamesTheScannerTheTransportOpened)
{
    InstallVelmora();
    const RunResult r = Run({"-L"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Velmora 5710K (TARVO, Lumivast, version 1.0.2, TWAIN 1.9)\n"
                         "  scanner: \"Velmora 5710K (virtual)\""),
              std::string::npos)
        << r.out;
}

TEST_F(TwscanRun, WritesEveryModeAsPngWithTheSourcePixelsAndResolution)
{
    Install({"TestSource"});
    struct Case {
        const char* mode;
        int bitDepth, channels;
    };
    for (const Case& c : {Case{"lineart", 1, 1}, Case{"gray", 8, 1}, Case{"gray16", 16, 1},
                          Case{"color", 8, 3}, Case{"color48", 16, 3}}) {
        SCOPED_TRACE(c.mode);
        const std::string out = Path(std::string(c.mode) + ".png");
        const RunResult r = Run({"-o", out, "--mode", c.mode, "--resolution", "100", "--area",
                                 "0.25,0.5,1.5,0.75"});
        ASSERT_EQ(r.status, 0) << r.err;
        PngFile png;
        ASSERT_TRUE(ReadPng(out, png));
        ASSERT_EQ(png.width, 150u);
        ASSERT_EQ(png.height, 75u);
        EXPECT_EQ(png.bitDepth, c.bitDepth);
        EXPECT_EQ(png.channels, c.channels);
        EXPECT_EQ(png.xPixelsPerMetre, 3937u); // 100 dpi
        EXPECT_EQ(png.yPixelsPerMetre, 3937u);
        ExpectTestSourcePixels(png);
    }
}

// Standard output carries PNM that netpbm reads: the test source's own pixels, 16-bit and
// 1-bit samples included.
TEST_F(TwscanRun, WritesPnmToStandardOutputForNetpbm)
{
    Install({"TestSource"});
    struct Case {
        const char* mode;
        const char* kind; // as netpbm's pamfile names it
        int bitDepth, channels;
    };
    for (const Case& c : {Case{"lineart", "PBM raw", 1, 1}, Case{"gray16", "PGM raw", 16, 1},
                          Case{"color", "PPM raw", 8, 3}}) {
        SCOPED_TRACE(c.mode);
        const RunResult r = Run({"-o", "-", "--mode", c.mode, "--resolution", "100", "--area",
                                 "0.25,0.5,1.5,0.75"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string pnm = Path("out.txt"); // where Run put standard output
        const RunResult described = Shell("pamfile '" + pnm + "'");
        EXPECT_NE(described.out.find(std::string(c.kind) + ", 150 by 75"), std::string::npos)
            << described.out;
        const std::string png = Path(std::string(c.mode) + ".png");
        ASSERT_EQ(Shell("pnmtopng '" + pnm + "' > '" + png + "'").status, 0);
        PngFile decoded;
        ASSERT_TRUE(ReadPng(png, decoded));
        EXPECT_EQ(decoded.bitDepth, c.bitDepth);
        EXPECT_EQ(decoded.channels, c.channels);
        ExpectTestSourcePixels(decoded);
    }
}

TEST_F(TwscanRun, TheFormatOptionAndTheOutputFolderAreCheckedBeforeTheScan)
{
    Install({"TestSource"});
    // --format wins over the name.
    const std::string named = Path("scan.dat");
    RunResult r = Run({"-o", named, "--format", "PNM", "--mode", "gray", "--resolution", "25"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(named).substr(0, 3), "P5\n");

    // A folder that is missing, or not writable, stops the run before the source is opened.
    r = Run({"-o", Path("missing/scan.png"), "--trace"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the output folder " + Path("missing") + " does not exist"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("opened"), std::string::npos) << r.err;
    if (geteuid() != 0) {
        const std::filesystem::path locked = m_root.path() / "locked";
        std::filesystem::create_directory(locked);
        std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                                 std::filesystem::perms::owner_exec);
        r = Run({"-o", (locked / "scan.png").string()});
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot write into the output folder"), std::string::npos) << r.err;
        std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    }
}

// -l -t -x -y in millimetres; a missing width or height runs to the far edge of the 2 by 3 inch
// glass.
TEST_F(TwscanRun, ScansTheAreaGivenInMillimetres)
{
    Install({"TestSource"});
    struct Case {
        std::vector<std::string> geometry;
        uint32_t width, height;
    };
    const Case cases[] = {
        {{"-l", "6.35", "-t", "12.7", "-x", "38.1", "-y", "19.05"}, 150, 75},
        {{"-l", "25.4", "-t", "25.4"}, 100, 200},
        {{"-y", "25.4"}, 200, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.geometry.size());
        const std::string out = Path("mm.png");
        std::vector<std::string> args{"-o", out, "--resolution", "100"};
        args.insert(args.end(), c.geometry.begin(), c.geometry.end());
        const RunResult r = Run(args);
        ASSERT_EQ(r.status, 0) << r.err;
        PngFile png;
        ASSERT_TRUE(ReadPng(out, png));
        EXPECT_EQ(png.width, c.width);
        EXPECT_EQ(png.height, c.height);
    }
}

TEST_F(TwscanRun, VersionAndADryRunScanNothing)
{
    Install({"TestSource"});
    RunResult r = Run({"-V"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "twscan 1.0 (a TWAIN 1.9 application)\n");

    r = Run({"-n", "--trace", "--mode", "Gray", "-x", "10", "-o", Path("never.png")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("not scanning"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("callback MSG_XFERREADY"), std::string::npos) << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("never.png")));

    // A value the source refuses still fails the dry run.
    r = Run({"-n", "--resolution", "5000"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("TWCC_BADVALUE"), std::string::npos) << r.err;
}

TEST_F(TwscanRun, WritesTiffWithResolution)
{
    Install({"TestSource"});
    const std::string out = Path("scan.tiff");
    const RunResult r =
        Run({"-o", out, "--mode", "color48", "--resolution", "40", "--source", "film"});
    ASSERT_EQ(r.status, 0) << r.err;
    TIFF* tiff = TIFFOpen(out.c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, unit = 0;
    float xres = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &xres);
    TIFFGetField(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
    EXPECT_EQ(width, 80u); // the whole 2 by 3 inch glass
    EXPECT_EQ(height, 120u);
    EXPECT_EQ(bits, 16);
    EXPECT_EQ(samples, 3);
    EXPECT_FLOAT_EQ(xres, 40);
    EXPECT_EQ(unit, RESUNIT_INCH);
    // Compressed strips are read in order.
    std::vector<uint16_t> row(width * 3);
    for (uint32_t y = 0; y < height; ++y) {
        ASSERT_EQ(TIFFReadScanline(tiff, row.data(), y, 0), 1);
        for (uint32_t x = 0; x < width; x += 9)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(row[x * 3 + ch], synthetic::Sample(ch, x, y, width, height))
                    << x << "," << y;
    }
    TIFFClose(tiff);
}

TEST_F(TwscanRun, NotificationsArriveThroughTheCallbackInsideEnableAndTheImageStillComes)
{
    Install({"TestSource"});
    const std::string out = Path("traced.png");
    const RunResult r = Run({"-o", out, "--trace", "--progress"});
    ASSERT_EQ(r.status, 0) << r.err;
    const size_t ready = r.err.find("callback MSG_XFERREADY");
    const size_t close = r.err.find("callback MSG_CLOSEDSREQ");
    const size_t enabled = r.err.find("enable returned");
    const size_t done = r.err.find("transfer done; closing as the source asked");
    ASSERT_NE(ready, std::string::npos) << r.err;
    ASSERT_NE(close, std::string::npos) << r.err;
    ASSERT_NE(done, std::string::npos) << r.err;
    EXPECT_LT(ready, close);
    EXPECT_LT(close, enabled);
    EXPECT_LT(enabled, done);
    EXPECT_NE(r.err.find("100%"), std::string::npos); // the progress bar
    PngFile png;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_EQ(png.width, 150u);
}

TEST_F(TwscanRun, WithTheUserInterfaceTheClientPumpsUntilTheSourceIsReady)
{
    Install({"TestSource"});
    const std::string out = Path("ui.png");
    const RunResult r = Run({"-o", out, "--ui", "--trace", "--mode", "gray"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.err.find("enable returned"), r.err.find("callback MSG_XFERREADY")) << r.err;
    PngFile png;
    ASSERT_TRUE(ReadPng(out, png));
    EXPECT_EQ(png.channels, 1);
}

TEST_F(TwscanRun, FileTransferWritesThePictFile)
{
    Install({"TestSource"});
    const std::string out = Path("scan.pict");
    const RunResult r = Run({"-o", out, "--xfer", "file", "--resolution", "25"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = ReadAll(out);
    ASSERT_GT(bytes.size(), 600u);
    EXPECT_EQ(bytes.substr(0, 512), std::string(512, '\0'));
    // Frame 0, 0, 75, 50 (3 by 2 inches at 25 dpi), then the version 2 opcodes.
    EXPECT_EQ(bytes.substr(514, 12),
              std::string("\0\0\0\0\0\x4b\0\x32\0\x11\x02\xff", 12));
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 1]), 0xFF); // end of picture
    // No temporary file is left beside it.
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_root.path()))
        files += entry.path().extension() == ".pict";
    EXPECT_EQ(files, 1u);
}

// The installed driver's file transfer writes through Mac file paths: into a folder on a Mac
// volume (the home) directly, and into one outside every volume by way of the user's temporary
// folder. Either way only the picture is left, with no temporary file or AppleDouble companion.
TEST_F(TwscanRun, TheVelmoraFileTransferReachesFoldersOnAndOutsideTheMacVolumes)
{
    namespace fs = std::filesystem;
    InstallVelmora();
    const fs::path outside = m_root.path() / "outside";
    const fs::path onVolume = m_root.home() / "Pictures";
    for (const fs::path& folder : {outside, onVolume}) {
        fs::create_directories(folder);
        const std::string out = (folder / "scan.pict").string();
        const RunResult r = Run({"-o", out, "--xfer", "file", "--resolution", "50", "--mode", "gray",
                                 "--area", "0,0,1,0.5"});
        ASSERT_EQ(r.status, 0) << folder << ": " << r.err;
        const std::string bytes = ReadAll(out);
        ASSERT_GT(bytes.size(), 522u) << folder;
        // The frame: 50 by 25 pixels.
        EXPECT_EQ(bytes.substr(514, 8), std::string("\0\0\0\0\0\x19\0\x32", 8)) << folder;
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(folder))
            left.push_back(entry.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"scan.pict"}) << folder;
    }
    std::string temporary;
    for (const auto& entry : fs::recursive_directory_iterator(m_root.path()))
        if (entry.path().filename().string().rfind(".~twscan", 0) == 0 ||
            entry.path().filename().string().rfind("._.~twscan", 0) == 0)
            temporary += entry.path().string() + "\n";
    EXPECT_EQ(temporary, "");
}

// The native transfer's QuickDraw picture (recorded as the driver's exporter records one:
// PackBitsRect with a grey table for 1 and 8 bits, DirectBitsRect for colour; 300 dpi over the
// 2-inch glass is 600 columns, more than one 32-bit world of the recording holds) decoded and
// written like a memory scan, in every format.
TEST_F(TwscanRun, NativeTransferIsDecodedAndWrittenLikeAMemoryScan)
{
    Install({"TestSource"});
    struct Case {
        const char* mode;
        int bitDepth, channels;
    };
    for (const Case& c : {Case{"lineart", 1, 1}, Case{"gray", 8, 1}, Case{"color", 8, 3}}) {
        SCOPED_TRACE(c.mode);
        const std::string out = Path(std::string("native-") + c.mode + ".png");
        const RunResult r = Run({"-o", out, "--xfer", "native", "--mode", c.mode, "--resolution",
                                 "100", "--area", "0.25,0.5,1.5,0.75"});
        ASSERT_EQ(r.status, 0) << r.err;
        PngFile png;
        ASSERT_TRUE(ReadPng(out, png));
        EXPECT_EQ(png.bitDepth, c.bitDepth);
        EXPECT_EQ(png.channels, c.channels);
        EXPECT_EQ(png.xPixelsPerMetre, 3937u);
        ExpectTestSourcePixels(png);
    }

    // A wide colour picture, kept for a person to look at, and its TIFF and PNM twins.
    const std::filesystem::path kept = std::filesystem::path(BuildDir()) / "test-output" / "twscan";
    std::filesystem::create_directories(kept);
    const std::string png = (kept / "native-color-300dpi.png").string();
    RunResult r = Run({"-o", png, "--xfer", "native", "--mode", "color", "--resolution", "300"});
    ASSERT_EQ(r.status, 0) << r.err;
    PngFile wide;
    ASSERT_TRUE(ReadPng(png, wide));
    ASSERT_EQ(wide.width, 600u);
    ASSERT_EQ(wide.height, 900u);
    for (uint32_t y = 0; y < 900; y += 37)
        for (uint32_t x = 0; x < 600; x += 23)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(wide.Sample(x, y, ch), uint32_t(synthetic::Sample(ch, x, y, 600, 900) >> 8))
                    << x << "," << y;
    r = Run({"-o", Path("native.tif"), "--xfer", "native", "--mode", "gray", "--resolution", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    TIFF* tiff = TIFFOpen(Path("native.tif").c_str(), "r");
    ASSERT_NE(tiff, nullptr);
    uint32_t width = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    EXPECT_EQ(width, 100u);
    TIFFClose(tiff);
    r = Run({"-o", "-", "--xfer", "native", "--mode", "color", "--resolution", "50"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, 15), "P6\n100 150\n255\n");

    // Sixteen bits per sample make no picture: the source refuses, and nothing is written.
    r = Run({"-o", Path("deep.png"), "--xfer", "native", "--mode", "color48"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("DAT_IMAGENATIVEXFER / MSG_GET failed: TWRC_FAILURE"), std::string::npos)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(Path("deep.png")));

    // Asked for as PICT, the picture is kept as it came.
    r = Run({"-o", Path("native.pict"), "--xfer", "native", "--resolution", "25"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string bytes = ReadAll(Path("native.pict"));
    EXPECT_EQ(bytes.substr(514, 12), std::string("\0\0\0\0\0\x4b\0\x32\0\x11\x02\xff", 12));
}

TEST_F(TwscanRun, ShowsCapabilitiesByName)
{
    Install({"TestSource"});
    const RunResult r = Run({"--show-caps"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("ICAP_XRESOLUTION (TWON_RANGE of TWTY_FIX32): current 75, default 75, "
                         "allowed 25..1200 step 1"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("ICAP_PIXELTYPE (TWON_ENUMERATION of TWTY_UINT16): current TWPT_RGB, "
                         "default TWPT_RGB, allowed TWPT_BW, TWPT_GRAY, TWPT_RGB"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("CAP_INDICATORS (TWON_ONEVALUE of TWTY_BOOL): current TRUE, default TRUE"),
              std::string::npos)
        << r.out;
}

TEST_F(TwscanRun, RefusedValuesAndBrokenSourcesEndWithTheConditionByName)
{
    struct Case {
        const char* bundle;
        std::vector<std::string> args;
        const char* message;
    };
    const std::string out = Path("never.png");
    const Case cases[] = {
        {"TestSource", {"-o", out, "--resolution", "5000"},
         "ICAP_XRESOLUTION: DG_CONTROL / DAT_CAPABILITY / MSG_SET failed: TWRC_FAILURE, "
         "TWCC_BADVALUE"},
        {"TestSource", {"-o", out, "--area", "1,1,5,5"},
         "DG_IMAGE / DAT_IMAGELAYOUT / MSG_SET failed: TWRC_FAILURE, TWCC_BADVALUE"},
        {"NoEntry", {"--list"}, "DAT_IDENTITY / MSG_GETFIRST failed: TWRC_FAILURE, TWCC_NODS"},
        {"NoExecutable", {"--list"}, "MSG_GETFIRST failed: TWRC_FAILURE, TWCC_NODS"},
        {"Garbage", {"-o", out, "--source-name", "Garbage"},
         "MSG_GETFIRST failed: TWRC_FAILURE, TWCC_BUMMER"},
        {"GarbageAfterOpen", {"-o", out, "--source-name", "Garbage After Open"},
         "DG_CONTROL / DAT_IDENTITY / MSG_OPENDS failed: TWRC_FAILURE, TWCC_BUMMER"},
        {"GarbageWhenOpen", {"-o", out, "--source-name", "Garbage When Open"},
         "ICAP_XFERMECH: DG_CONTROL / DAT_CAPABILITY / MSG_SET failed: TWRC_FAILURE, TWCC_BUMMER"},
        {"GarbageAfterOpen", {"-o", out}, "no Velmora data source found (found: Garbage After Open)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testsupport::TempRoot root;
        twaintest::InstallSources(root, BuildDir() + "/tests/twain-sources", {c.bundle});
        const RunResult r = Run(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// The installed driver, Sollary and the staged Korvex, with no scanner plugged in.
TEST_F(TwscanRun, TheVelmoraSourceThatCannotOpenEndsWithAClearMessage)
{
    namespace fs = std::filesystem;
    const fs::path library = m_root.root() / "Library";
    fs::create_directories(library / "Image Capture/TWAIN Data Sources");
    fs::create_directories(library / "Frameworks");
    fs::copy(fs::path(STAGE_ROOT) / "Library/Image Capture/TWAIN Data Sources/Sollary.ds",
             library / "Image Capture/TWAIN Data Sources/Sollary.ds", fs::copy_options::recursive);
    fs::copy(fs::path(STAGE_ROOT) / "Library/Frameworks/Korvex.framework",
             library / "Frameworks/Korvex.framework", fs::copy_options::recursive);
    // Twice: the first run leaves nothing that keeps the second out.
    for (int run = 0; run < 2; ++run) {
        const RunResult r = Run({"-o", Path("never.png")});
        EXPECT_EQ(r.status, 1) << "a failure, not a crash: " << r.err;
        EXPECT_NE(r.err.find("twscan: cannot open the source Velmora 5710K: DG_CONTROL / "
                             "DAT_IDENTITY / MSG_OPENDS failed: TWRC_FAILURE, "
                             "TWCC_CHECKDEVICEONLINE (no scanner answered: is it connected and "
                             "switched on?)"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(Path("never.png")));
    }
    // -L still lists it, and says why it would not open.
    const RunResult r = Run({"-L"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Velmora 5710K (TARVO"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("  not opened: DG_CONTROL / DAT_IDENTITY / MSG_OPENDS failed: "
                         "TWRC_FAILURE, TWCC_CHECKDEVICEONLINE (no scanner answered"),
              std::string::npos)
        << r.out;
}

// --batch: a file for each transfer the source has, numbered from 1; what the source has
// after the count asked for is dropped; a file that cannot be written ends the batch there,
// the ones before it kept.
TEST_F(TwscanRun, BatchWritesOneFileForEachTransfer)
{
    namespace fs = std::filesystem;
    Install({"TestSource"});
    const fs::path folder = m_root.path() / "batch";
    fs::create_directories(folder);
    auto names = [&] {
        std::vector<std::string> list;
        for (const auto& entry : fs::directory_iterator(folder))
            list.push_back(entry.path().filename().string());
        std::sort(list.begin(), list.end());
        return list;
    };
    const std::vector<std::string> area = {"--mode", "color", "--resolution", "100", "--area",
                                           "0.25,0.5,1.5,0.75"};
    auto run = [&](std::vector<std::string> args) {
        args.insert(args.end(), area.begin(), area.end());
        return Run(args);
    };

    // The test source hands as many sheets as the count asks for.
    RunResult r = run({"--batch", (folder / "page%02d.png").string(), "--batch-count", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(), (std::vector<std::string>{"page01.png", "page02.png", "page03.png"}));
    for (const char* name : {"page01.png", "page02.png", "page03.png"}) {
        SCOPED_TRACE(name);
        PngFile png;
        ASSERT_TRUE(ReadPng((folder / name).string(), png));
        ExpectTestSourcePixels(png);
    }
    // Without a count: every transfer there is, here the glass's one image.
    fs::remove_all(folder);
    fs::create_directories(folder);
    r = run({"--batch", (folder / "all%d.png").string()});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(names(), std::vector<std::string>{"all1.png"});

    // The second file's name is taken by a folder: the batch ends with that file named.
    fs::create_directories(folder / "bad2.png");
    r = run({"--batch", (folder / "bad%d.png").string(), "--batch-count", "3"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("bad2.png: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(1 file written before)"), std::string::npos) << r.err;
    EXPECT_EQ(names(), (std::vector<std::string>{"all1.png", "bad1.png", "bad2.png"}))
        << "no temporary file left, no third file";
    EXPECT_TRUE(fs::is_directory(folder / "bad2.png"));
}

// The Velmora source's multi-scan mode through --batch: it scans the glass once to find the
// pictures, then once more for them, and hands one transfer for each (the test chart, covering
// the glass, is one picture). Its spool files are its own process's, gone after the run, after
// a failed one, and while another client of the same user scans too.
class TwscanVelmoraBatch : public TwscanRun {
protected:
    std::filesystem::path SpoolFolder() const
    {
        return m_root.home() / "Library/Preferences/Velmora 5710K/Temporary Items (private)";
    }
    std::vector<std::string> Left() const
    {
        std::vector<std::string> left;
        if (std::filesystem::exists(SpoolFolder()))
            for (const auto& entry : std::filesystem::directory_iterator(SpoolFolder()))
                left.push_back(entry.path().filename().string());
        return left;
    }
    static void ExpectTheChart(const std::string& path)
    {
        PngFile png;
        ASSERT_TRUE(ReadPng(path, png)) << path;
        // The chart's patterned part at 50 dpi: nearly the glass's width, its light ramp at the
        // bottom left as page.
        EXPECT_NEAR(double(png.width), 420, 6) << path;
        EXPECT_NEAR(double(png.height), 512, 12) << path;
        EXPECT_EQ(png.channels, 1);
        // The chart's grey wedge runs from white on the left to black on the right.
        EXPECT_GT(png.Sample(10, 20, 0), 200u) << path;
        EXPECT_LT(png.Sample(png.width - 10, 20, 0), 80u) << path;
    }
};

TEST_F(TwscanVelmoraBatch, TwoClientsAtOnceEachGetTheirPicturesAndLeaveNothing)
{
    namespace fs = std::filesystem;
    InstallVelmora();
    // A second root for the second client (a scanner of its own), the same user's home.
    const fs::path other = m_root.path() / "second root";
    fs::create_directories(other);
    for (const char* domain : {"Library", "System"})
        fs::copy(fs::path(STAGE_ROOT) / domain, other / domain, fs::copy_options::recursive);
    // A spool file a crashed run of a process that is gone left behind.
    fs::create_directories(SpoolFolder());
    std::ofstream(SpoolFolder() / "~LVMultiScan-2147483646.tmp") << "left";

    const std::string twscan = "'" + BuildDir() + "/bin/twscan' --mode gray --resolution 50 ";
    const RunResult r = Shell(
        "CARBON_ROOT='" + other.string() + "' " + twscan + "--batch '" + Path("b%d.png") +
        "' >'" + Path("b.txt") + "' 2>&1 & " + twscan + "--batch '" + Path("a%d.png") +
        "' >'" + Path("a.txt") + "' 2>&1; a=$?; wait $!; b=$?; echo $a $b");
    EXPECT_EQ(r.out, "0 0\n") << ReadAll(Path("a.txt")) << ReadAll(Path("b.txt"));
    ExpectTheChart(Path("a1.png"));
    ExpectTheChart(Path("b1.png"));
    EXPECT_FALSE(fs::exists(Path("a2.png")));
    EXPECT_EQ(Left(), std::vector<std::string>{}) << "the dead process's spool file too";
}

// The glass of five tilted prints on grey card (a postcard touching the glass's edge, a high-key
// print with a white border, a dark one, two 3 mm apart) in 8-bit colour, 16-bit colour and
// black and white, three clients at once: five files each, every one a print standing upright,
// trimmed, within 2 mm and 1 degree of where it lay. The files are written for people to look
// at too.
TEST_F(TwscanVelmoraBatch, FivePrintsOnGreyCardComeAsFiveUprightFilesInEveryDepth)
{
    namespace fs = std::filesystem;
    using namespace caps::test;
    const std::string glass = Path("five-prints.png");
    const PhotoPage page = RenderPage(kGlassWidth, kGlassHeight, 150, FivePrints(), kGreyCard);
    ASSERT_TRUE(WritePicture(glass, page.width, page.height, 3, page.rgb.data(), page.width * 3));
    // A root (a scanner of its own) for each client, the same user's home.
    auto plugIn = [&](const fs::path& root) {
        std::ofstream(root / "Library/Preferences/com.velmora.VirtualUSB.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict><key>Devices</key><array>"
            << "<dict><key>Model</key><string>Velmora 5710K</string><key>FilmAdapter</key><true/>"
            << "<key>GlassImage</key><string>" << glass << "</string>"
            << "<key>GlassImageDpi</key><integer>150</integer></dict></array></dict></plist>\n";
    };
    struct Depth {
        const char* mode;
        double dpi;
        const char* name;
        int bitDepth, channels;
    };
    const Depth depths[] = {{"color", 100, "colour", 8, 3}, {"color48", 100, "colour48", 16, 3},
                            {"lineart", 150, "lineart", 1, 1}};
    std::string command, waits = "s=0; ";
    for (const Depth& d : depths) {
        const fs::path root = m_root.path() / (std::string("root ") + d.name);
        fs::create_directories(root);
        for (const char* domain : {"Library", "System"})
            fs::copy(fs::path(STAGE_ROOT) / domain, root / domain, fs::copy_options::recursive);
        plugIn(root);
        command += "CARBON_ROOT='" + root.string() + "' '" + BuildDir() + "/bin/twscan' --mode " + d.mode + " --resolution " +
                   std::to_string(int(d.dpi)) + " --batch '" + Path(std::string(d.name) + "-%d.png") + "' >'" +
                   Path(std::string(d.name) + ".txt") + "' 2>&1 & " + d.name + "=$!; ";
        waits += std::string("wait $") + d.name + " || s=1; ";
    }
    const RunResult r = Shell(command + waits + "echo $s");
    EXPECT_EQ(r.out, "0\n") << ReadAll(Path("colour.txt")) << ReadAll(Path("colour48.txt")) << ReadAll(Path("lineart.txt"));
    const std::vector<PhotoSpec> prints = FivePrints();
    for (const Depth& d : depths) {
        SCOPED_TRACE(d.name);
        std::vector<int> seen(prints.size());
        for (int i = 1; i <= 5; ++i) {
            SCOPED_TRACE(i);
            const std::string file = Path(std::string(d.name) + "-" + std::to_string(i) + ".png");
            PngFile png;
            ASSERT_TRUE(ReadPng(file, png)) << file;
            EXPECT_EQ(png.bitDepth, d.bitDepth);
            EXPECT_EQ(png.channels, d.channels);
            GreyPicture grey;
            grey.width = int(png.width);
            grey.height = int(png.height);
            for (uint32_t y = 0; y < png.height; ++y)
                for (uint32_t x = 0; x < png.width; ++x) {
                    auto level = [&](int c) {
                        const uint32_t v = png.Sample(x, y, c);
                        return d.bitDepth == 16 ? double(v >> 8) : d.bitDepth == 1 ? double(v * 255) : double(v);
                    };
                    grey.pixels.push_back(uint8_t(d.channels == 3 ? (3 * level(0) + 6 * level(1) + level(2)) / 10
                                                                  : level(0)));
                }
            fs::copy_file(file, fs::path(TEST_OUTPUT_DIR) / ("twscan-five-prints-" + std::string(d.name) + "-" +
                                                             std::to_string(i) + ".png"),
                          fs::copy_options::overwrite_existing);
            CutFit fit;
            ASSERT_TRUE(FitCut(grey, d.dpi, prints, false, fit)) << "the marks of a print in " << file;
            ++seen[size_t(fit.print)];
            EXPECT_LT(std::fabs(fit.turn), 1.0) << "print " << fit.print;
            EXPECT_LT(fit.cornerMiss, 2 / 25.4) << "print " << fit.print;
            EXPECT_GE(fit.likeness, fit.turnedLikeness) << "print " << fit.print;
        }
        EXPECT_EQ(seen, std::vector<int>(prints.size(), 1)) << "each print once";
        EXPECT_FALSE(fs::exists(Path(std::string(d.name) + "-6.png")));
    }
    EXPECT_EQ(Left(), std::vector<std::string>{});
}

// The spool folder full: on a small tmpfs mounted over it (in a private mount namespace), or
// where the sandbox allows no mount, under a file-size limit (which fails the writes as a full
// disk does, EFBIG, with SIGXFSZ ignored).
TEST_F(TwscanVelmoraBatch, AFullDiskEndsWithAClearErrorAndNoFiles)
{
    namespace fs = std::filesystem;
    InstallVelmora();
    fs::create_directories(SpoolFolder());
    const std::string run = "'" + BuildDir() + "/bin/twscan' --mode gray --resolution 50 --batch '" +
                            Path("full%d.png") + "'";
    const std::string folder = SpoolFolder().string();
    RunResult r = Shell("unshare -rm sh -c \"mount -t tmpfs -o size=128k tmpfs '" + folder +
                        "' && " + run + "; echo rc=\\$?; ls -A '" + folder + "'\"");
    std::string how = "a 128 KB tmpfs";
    if (r.out.find("rc=") == std::string::npos) {
        how = "a file-size limit of 128 KB";
        r = Shell("trap '' XFSZ; ulimit -f 128; " + run + "; echo rc=$?; ls -A '" + folder + "'");
    }
    RecordProperty("full_disk", how);
    std::printf("the full disk: %s\n", how.c_str());
    EXPECT_NE(r.out.find("TWCC_FILEWRITEERROR (the source could not write its working files: is "
                         "the disk full?)\nrc=1\n"),
              std::string::npos)
        << how << ": " << r.out;
    EXPECT_TRUE(r.out.ends_with("rc=1\n")) << "nothing left in the spool folder: " << r.out;
    EXPECT_FALSE(fs::exists(Path("full1.png")));
    EXPECT_EQ(Left(), std::vector<std::string>{});
}

TEST_F(TwscanRun, BadCommandLineExitsWithUsage)
{
    const RunResult r = Run({"--mode", "sepia", "-o", "x.png"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad mode: sepia"), std::string::npos);
    EXPECT_NE(r.err.find("usage: twscan"), std::string::npos);
}

} // namespace
