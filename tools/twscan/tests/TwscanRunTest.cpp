// Runs build/bin/twscan against the test data sources in a temporary root.
#include "PngReader.h"

#include "platform/twain/tests/SyntheticImage.h"
#include "platform/twain/tests/TestSourcesRoot.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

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
        for (uint32_t y = 0; y < png.height; y += 7) {
            for (uint32_t x = 0; x < png.width; x += 5) {
                for (int ch = 0; ch < c.channels; ++ch) {
                    uint32_t expected;
                    if (c.bitDepth == 1)
                        expected = synthetic::White(x, y, 150, 75) ? 1 : 0;
                    else if (c.channels == 1)
                        expected = synthetic::Gray(x, y, 150, 75);
                    else
                        expected = synthetic::Sample(ch, x, y, 150, 75);
                    if (c.bitDepth == 8)
                        expected >>= 8;
                    ASSERT_EQ(png.Sample(x, y, ch), expected) << x << "," << y << "," << ch;
                }
            }
        }
    }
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

// The installed driver: Sollary and the staged Korvex, whose source controller is not built yet.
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
                             "DAT_IDENTITY / MSG_OPENDS failed: TWRC_FAILURE"),
                  std::string::npos)
            << r.err;
        EXPECT_FALSE(fs::exists(Path("never.png")));
    }
}

TEST_F(TwscanRun, BadCommandLineExitsWithUsage)
{
    const RunResult r = Run({"--mode", "sepia", "-o", "x.png"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("bad mode: sepia"), std::string::npos);
    EXPECT_NE(r.err.find("usage: twscan"), std::string::npos);
}

} // namespace
