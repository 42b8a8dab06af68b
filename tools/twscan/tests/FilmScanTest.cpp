// The scan client scans one frame of each film the virtual film adapter can hold, without the
// source's window, in 8 and 16 bits a channel, through the installed Velmora source of a copy
// of the staged tree: square pixels at the resolution asked for, over the frame asked for. The
// grey wedge along each frame's bottom edge tells whether the picture came out right: rising from black to white in every channel, a negative's orange mask gone
// (its steps grey), a positive's steps not clipped. The pictures are kept in
// build/test-output/film/ to be looked at.
#include "PngReader.h"

#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

struct FilmCase {
    const char* film;      // the virtual adapter's film
    const char* filmType;  // twscan --film
    const char* mode;      // twscan --mode
    const char* area;      // the first frame, in inches from the film unit's corner
    const char* resolution;
    bool negative;
};

// The virtual holders' first frames: a 35 mm frame upright in the left strip, the first slide,
// the first 6 x 6 frame of 120 film.
constexpr char k35mm[] = "0.1672,0.34625,0.9449,1.41732";
constexpr char kSlide[] = "0.6653,1.24375,1.3384,0.9056";
constexpr char k120[] = "0.2716,0.5391,2.2047,2.2047";

const FilmCase kCases[] = {
    {"negative35", "negative", "color", k35mm, "150", true},
    {"negative35", "negative", "color48", k35mm, "150", true},
    {"positive35", "positive", "color", k35mm, "150", false},
    {"positive35", "positive", "color48", k35mm, "150", false},
    {"slides", "positive", "color", kSlide, "150", false},
    {"slides", "positive", "color48", kSlide, "150", false},
    {"negative120", "negative", "color", k120, "100", true},
    {"negative120", "negative", "color48", k120, "100", true},
    {"positive120", "positive", "color", k120, "100", false},
    {"positive120", "positive", "color48", k120, "100", false},
};

std::string BuildDir()
{
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    return dir ? dir : ".";
}

std::string Name(const FilmCase& c) { return std::string(c.film) + "-" + c.mode; }

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The wedge's 24 steps: the mean of each channel over the middle of each step, in levels of
// 255 whatever the depth.
using Step = std::array<double, 3>;
std::vector<Step> Wedge(const PngFile& png)
{
    const double scale = png.bitDepth == 16 ? 257.0 : 1.0;
    std::vector<Step> steps;
    for (uint32_t k = 0; k < 24; ++k) {
        Step sum{};
        uint32_t count = 0;
        for (uint32_t y = png.height * 93 / 100; y < png.height * 97 / 100; ++y)
            for (uint32_t x = png.width * (10 * k + 3) / 240; x < png.width * (10 * k + 7) / 240; ++x, ++count)
                for (int c = 0; c < 3; ++c)
                    sum[size_t(c)] += png.Sample(x, y, c) / scale;
        for (double& v : sum)
            v /= count;
        steps.push_back(sum);
    }
    return steps;
}

std::string Describe(const std::vector<Step>& steps)
{
    std::ostringstream text;
    for (const Step& s : steps)
        text << " " << int(s[0]) << "/" << int(s[1]) << "/" << int(s[2]);
    return text.str();
}

class FilmRoot : public ::testing::Test {
protected:
    // The staged tree with the case's film in the virtual adapter (its pictures along the strip:
    // landscape, as a camera's frames lie).
    void InstallWithFilm(const char* film, bool picturesAlongStrip = false)
    {
        for (const char* domain : {"Library", "System"})
            fs::copy(fs::path(STAGE_ROOT) / domain, m_root.root() / domain, fs::copy_options::recursive);
        const fs::path plist = m_root.root() / "Library/Preferences/com.velmora.VirtualUSB.plist";
        std::string text = ReadAll(plist);
        const std::string key = "<key>Film</key>";
        const size_t at = text.find(key);
        ASSERT_NE(at, std::string::npos);
        const size_t open = text.find("<string>", at), close = text.find("</string>", at);
        ASSERT_LT(open, close);
        if (picturesAlongStrip)
            text.replace(open, close + 9 - open,
                         std::string("<dict><key>Kind</key><string>") + film +
                             "</string><key>PicturesAlongStrip</key><true/></dict>");
        else
            text.replace(open + 8, close - open - 8, film);
        std::ofstream(plist, std::ios::binary | std::ios::trunc) << text;
    }
    // twscan with these arguments on the installed tree; its exit status.
    int Twscan(const std::string& arguments)
    {
        const fs::path err = m_root.path() / "err.txt";
        const std::string command = "CARBON_ROOT='" + m_root.root().string() + "' '" + BuildDir() + "/bin/twscan' " +
                                    arguments + " 2>'" + err.string() + "'";
        const int raw = std::system(command.c_str());
        m_err = ReadAll(err);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    testsupport::TempRoot m_root;
    std::string m_err;
};

class FilmScan : public FilmRoot, public ::testing::WithParamInterface<FilmCase> {
protected:
    int Scan(const FilmCase& c, const fs::path& out)
    {
        return Twscan(std::string("--film ") + c.filmType + " --mode " + c.mode + " --resolution " + c.resolution +
                      " --area " + c.area + " -o '" + out.string() + "'");
    }
};

TEST_P(FilmScan, TheFramesWedgeComesOutRight)
{
    const FilmCase& c = GetParam();
    InstallWithFilm(c.film);
    const fs::path out = m_root.path() / "frame.png";
    ASSERT_EQ(Scan(c, out), 0) << m_err;
    const fs::path kept = fs::path(TEST_OUTPUT_DIR) / "film" / (Name(c) + ".png");
    fs::create_directories(kept.parent_path());
    fs::copy_file(out, kept, fs::copy_options::overwrite_existing);

    PngFile png;
    ASSERT_TRUE(ReadPng(out.string(), png));
    ASSERT_EQ(png.channels, 3);
    ASSERT_EQ(png.bitDepth, std::string(c.mode) == "color48" ? 16 : 8);
    // Square pixels at the stated resolution over the area asked for.
    double left = 0, top = 0, width = 0, height = 0;
    ASSERT_EQ(std::sscanf(c.area, "%lf,%lf,%lf,%lf", &left, &top, &width, &height), 4);
    const double dpi = std::atof(c.resolution);
    EXPECT_NEAR(png.width, width * dpi, 1.0);
    EXPECT_NEAR(png.height, height * dpi, 1.0);
    EXPECT_NEAR(png.xPixelsPerMetre, dpi / 0.0254, 1.0);
    EXPECT_EQ(png.xPixelsPerMetre, png.yPixelsPerMetre);

    const std::vector<Step> steps = Wedge(png);
    SCOPED_TRACE("wedge:" + Describe(steps));

    // From black to white in every channel, no step darker than the one before.
    for (int ch = 0; ch < 3; ++ch) {
        EXPECT_LT(steps.front()[size_t(ch)], 20) << ch;
        EXPECT_GT(steps.back()[size_t(ch)], 200) << ch;
        for (size_t k = 1; k < steps.size(); ++k)
            EXPECT_GE(steps[k][size_t(ch)], steps[k - 1][size_t(ch)] - 1) << ch << " step " << k;
    }
    if (c.negative) {
        // The orange mask is gone: every step grey within 12 levels, the mid-tones within 6.
        for (size_t k = 0; k < steps.size(); ++k) {
            const Step& s = steps[k];
            const double spread = *std::max_element(s.begin(), s.end()) - *std::min_element(s.begin(), s.end());
            EXPECT_LE(spread, 12) << "step " << k;
            if (s[1] > 30 && s[1] < 190)
                EXPECT_LE(spread, 6) << "step " << k;
        }
    } else {
        // At most 2 of the 24 steps clipped at either end.
        const auto clipped = std::count_if(steps.begin(), steps.end(), [](const Step& s) {
            return std::any_of(s.begin(), s.end(), [](double v) { return v >= 254.5 || v <= 0.5; });
        });
        EXPECT_LE(clipped, 2);
    }
}

// A film batch whose client names no film and asks for a resolution the device has no table
// for (300 dpi): the source finds the frames, learns the film from the finder (positive film here, so
// nothing may be inverted) and hands each frame at the client's resolution, upright.
TEST_F(FilmRoot, ABatchWithoutAFilmTypeTakesTheFindersFilmAndTheClientsResolution)
{
    InstallWithFilm("positive35", true);
    const fs::path pattern = m_root.path() / "frame%d.png";
    ASSERT_EQ(Twscan("--source film --mode color --resolution 300 --batch-count 2 --batch '" + pattern.string() + "'"),
              0)
        << m_err;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const fs::path out = m_root.path() / ("frame" + std::to_string(n) + ".png");
        fs::create_directories(fs::path(TEST_OUTPUT_DIR) / "film");
        fs::copy_file(out, fs::path(TEST_OUTPUT_DIR) / "film" / ("batch-no-film-type-" + std::to_string(n) + ".png"),
                      fs::copy_options::overwrite_existing);
        PngFile png;
        ASSERT_TRUE(ReadPng(out.string(), png));
        EXPECT_NEAR(png.xPixelsPerMetre, 300 / 0.0254, 1.0);
        EXPECT_NEAR(png.width / 300.0 * 25.4, 36, 1.5);
        EXPECT_NEAR(png.height / 300.0 * 25.4, 24, 1.5);
        // Upright: the wedge rises along the bottom; the sky on top is blue, not inverted.
        const std::vector<Step> steps = Wedge(png);
        SCOPED_TRACE("wedge:" + Describe(steps));
        EXPECT_LT(steps[1][1] + 100, steps[22][1]);
        double sky[3] = {0, 0, 0};
        for (uint32_t y = png.height / 50; y < png.height / 12; ++y)
            for (uint32_t x = png.width / 10; x < png.width / 5; ++x)
                for (int c = 0; c < 3; ++c)
                    sky[c] += png.Sample(x, y, c);
        EXPECT_GT(sky[2], sky[0] * 1.3);
    }
}

INSTANTIATE_TEST_SUITE_P(EachFilm, FilmScan, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FilmCase>& info) {
                             std::string name = Name(info.param);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
