// What lies on the glass: an image file (PNG) that scans back as its pixels, the errors of a
// file that cannot serve, and the built-in prints and text scenes.
#include "sim/tests/DriverScans.h"

#include "sim/ImageGlass.h"
#include "testsupport/TempRoot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <fstream>

using simtest::EngineRig;
using simtest::Window;

namespace {

constexpr uint32_t kImageWidth = 60, kImageHeight = 30;

// An 8-bit RGB image of 300 dpi; `pixel(column, row)` gives its colour.
template <typename F>
std::string WritePng(const std::filesystem::path& path, F pixel)
{
    std::vector<uint8_t> rgb;
    for (uint32_t row = 0; row < kImageHeight; ++row)
        for (uint32_t column = 0; column < kImageWidth; ++column) {
            const std::array<uint8_t, 3> c = pixel(column, row);
            rgb.insert(rgb.end(), c.begin(), c.end());
        }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kImageWidth;
    image.height = kImageHeight;
    image.format = PNG_FORMAT_RGB;
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr)) << image.message;
    return path.string();
}

std::array<uint8_t, 3> Checker(uint32_t column, uint32_t row)
{
    if (column >= 40)
        return {255, 0, 0};  // a red band
    const uint8_t v = ((column / 4 + row / 4) % 2) ? 0 : 255;
    return {v, v, v};
}

// One 3200 dpi line across the image's first 0.2 inch, 13.5 image rows down, with the file as
// the glass; the carriage's start comes back in `startYInch`.
std::vector<uint8_t> ScanImage(const std::string& file, const Window& w, double& startYInch)
{
    EngineRig rig;
    sim::EngineOptions options;
    options.clock = [&rig] { return rig.clock; };
    const sim::ImageGlassResult image = sim::LoadImageGlass(file);
    EXPECT_TRUE(image.glass) << image.error;
    options.glass = image.glass;
    auto engine = std::make_unique<sim::DeviceEngine>(options);
    rig.engine = engine.get();
    rig.scanner.setScanEngine(std::move(engine));
    rig.warmLamps();
    rig.engine->setCarriagePosition(simtest::GlassPosition(13.5 / 300));
    std::vector<uint8_t> raw = w.scan(rig);
    startYInch = rig.engine->scanStartYInch();
    return raw;
}

TEST(ImageGlass, ScansBackItsPixels)
{
    testsupport::TempRoot temp;
    const std::string white = WritePng(temp.path() / "white.png", [](uint32_t, uint32_t) {
        return std::array<uint8_t, 3>{255, 255, 255};
    });
    const std::string black = WritePng(temp.path() / "black.png", [](uint32_t, uint32_t) {
        return std::array<uint8_t, 3>{0, 0, 0};
    });
    const std::string checker = WritePng(temp.path() / "checker.png", Checker);
    Window w;
    w.dpi = 3200;
    w.left = uint32_t(sim::kGlassLeftPixel);
    w.width = 640;
    double start = 0;
    const auto bright = ScanImage(white, w, start), dark = ScanImage(black, w, start);
    const auto scanned = ScanImage(checker, w, start);
    int whites = 0, blacks = 0;
    for (uint32_t p = 0; p < w.width; ++p) {
        const uint32_t column = uint32_t((p + 0.5) * 300 / 3200);
        for (int k = 0; k < 3; ++k) {
            // The colour rows of a 3200 dpi line lie 48 lines apart, green and blue behind red.
            const double y = start - sim::kGlassTopInch + (0.5 - 48.0 * k) / 3200;
            const uint32_t row = uint32_t(y * 300);
            const bool lit = Checker(column, row)[size_t(k)] == 255;
            const auto& expected = lit ? bright : dark;
            ASSERT_EQ(simtest::Sample(w, scanned, 0, p, k), simtest::Sample(w, expected, 0, p, k))
                << p << " " << k;
            (lit ? whites : blacks) += 1;
        }
        EXPECT_GT(simtest::Sample(w, bright, 0, p, 1), 10 * simtest::Sample(w, dark, 0, p, 1));
    }
    EXPECT_GT(whites, 500);
    EXPECT_GT(blacks, 500);
}

TEST(ImageGlass, PixelsAreThePrintsColoursInLinearLight)
{
    testsupport::TempRoot temp;
    const std::string file = WritePng(temp.path() / "grey.png", [](uint32_t column, uint32_t) {
        const uint8_t v = uint8_t(column * 255 / (kImageWidth - 1));
        return std::array<uint8_t, 3>{v, v, v};
    });
    const sim::ImageGlassResult image = sim::LoadImageGlass(file, 300);
    ASSERT_TRUE(image.glass) << image.error;
    EXPECT_DOUBLE_EQ(image.glass->at(0.5 / 300, 0.05).g, 0.0);
    EXPECT_DOUBLE_EQ(image.glass->at(59.5 / 300, 0.05).g, 1.0);
    // sRGB mid-grey is about a fifth of the light.
    EXPECT_NEAR(image.glass->at(30.5 / 300, 0.05).g, 0.22, 0.03);
    double previous = 0;
    for (uint32_t column = 1; column < kImageWidth; ++column) {
        const double v = image.glass->at((column + 0.5) / 300, 0.05).r;
        EXPECT_GE(v, previous);
        previous = v;
    }
    // Beyond the image, the lid.
    EXPECT_LT(image.glass->at(0.21, 0.05).r, 0.05);
    EXPECT_LT(image.glass->at(0.05, 0.11).r, 0.05);
}

TEST(ImageGlass, AMissingOrDamagedFileIsAClearErrorAndTheChartStays)
{
    testsupport::TempRoot temp;
    const std::string good = WritePng(temp.path() / "good.png", Checker);
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    auto write = [&](const char* name, const std::string& content) {
        const auto path = temp.path() / name;
        std::ofstream(path, std::ios::binary) << content;
        return path.string();
    };
    const std::string cases[] = {
        (temp.path() / "missing.png").string(),
        write("empty.png", ""),
        write("text.png", "this is not an image"),
        write("truncated.png", bytes.substr(0, bytes.size() / 2)),
        write("corrupt.png", bytes.substr(0, 60) + std::string(bytes.size() - 60, '\x5a')),
    };
    for (const std::string& file : cases) {
        const sim::ImageGlassResult result = sim::LoadImageGlass(file);
        EXPECT_FALSE(result.glass) << file;
        EXPECT_NE(result.error.find(file), std::string::npos) << result.error;
        sim::ScannerConfig config;
        config.glassImage = file;
        sim::VirtualScanner scanner(config);
        EXPECT_EQ(scanner.glassError(), result.error);
    }
    // A header that claims more pixels than the model takes is refused before any is read.
    auto chunk = [](const std::string& type, const std::string& data) {
        const std::string body = type + data;
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
        auto bigEndian = [](uint32_t value) {
            return std::string{char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        };
        return bigEndian(uint32_t(data.size())) + body + bigEndian(crc);
    };
    // 20000 x 20000 pixels, 8-bit RGB.
    const std::string huge = std::string("\x89PNG\r\n\x1a\n") +
                             chunk("IHDR", std::string("\x00\x00\x4e\x20\x00\x00\x4e\x20\x08\x02\x00\x00\x00", 13)) +
                             chunk("IDAT", "") + chunk("IEND", "");
    const sim::ImageGlassResult tooLarge = sim::LoadImageGlass(write("huge.png", huge));
    EXPECT_FALSE(tooLarge.glass);
    EXPECT_NE(tooLarge.error.find("larger"), std::string::npos) << tooLarge.error;
    EXPECT_FALSE(sim::LoadImageGlass(good, 0).glass);
    EXPECT_TRUE(sim::LoadImageGlass(good, 300).glass);
    sim::ScannerConfig config;
    config.glassImage = good;
    EXPECT_EQ(sim::VirtualScanner(config).glassError(), "");
}

TEST(Scenes, PrintsAndTextShowTheirContent)
{
    // The text page: ink and paper along a line of the paragraph; the prints: colour, not lid.
    int ink = 0, paper = 0;
    for (int i = 0; i < 4000; ++i) {
        const double v = sim::TextPageAt(1.0 + i * 0.001, 2.05).g;
        (v < 0.1 ? ink : paper) += v < 0.1 || v > 0.8;
    }
    EXPECT_GT(ink, 200);
    EXPECT_GT(paper, 1000);
    EXPECT_GT(sim::TextPageAt(0.5, 0.5).g, 0.8);
    const sim::Colour sky = sim::PrintsAt(1.0, 0.5), lid = sim::PrintsAt(4.25, 3.0);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_LT(lid.g, 0.05);
    EXPECT_GT(sim::PrintsAt(6.35, 2.25).r, sim::PrintsAt(6.35, 2.25).b);  // the face
    // A scanner configured with a scene scans it.
    for (sim::Scene scene : {sim::Scene::prints, sim::Scene::text, sim::Scene::filmHolder}) {
        sim::ScannerConfig config;
        config.scene = scene;
        sim::VirtualScanner scanner(config);
        EXPECT_EQ(scanner.glassError(), "");
    }
}

TEST(Scenes, FilmHolderOnTheGlassShowsTheKeyTheFlatbedCheckLooksFor)
{
    // Across the check's strip (10 to 11.5 cm across): plastic, the grey key from 0.6 to 1.6 cm
    // down, plastic again to below 3 cm; the film strips only further down.
    const double cm = 1 / 2.54;
    for (double x : {10.0 * cm, 10.75 * cm, 11.49 * cm}) {
        for (double y : {0.0, 0.3 * cm, 0.59 * cm, 1.61 * cm, 2.5 * cm, 3.3 * cm})
            EXPECT_LT(sim::FilmHolderOnGlassAt(x, y).g, 0.05) << x / cm << " " << y / cm;
        for (double y : {0.6 * cm, 1.0 * cm, 1.59 * cm})
            EXPECT_NEAR(sim::FilmHolderOnGlassAt(x, y).g, 0.105, 1e-9);
    }
    // The key ends before the holder's edges; negative film (orange, red above blue) in the
    // openings; the lid beyond the holder.
    EXPECT_LT(sim::FilmHolderOnGlassAt(5 * cm, 1 * cm).g, 0.05);
    const sim::Colour film = sim::FilmHolderOnGlassAt(8 * cm, 5 * cm);
    EXPECT_GT(film.r, film.b + 0.05);
    EXPECT_EQ(sim::FilmHolderOnGlassAt(22 * cm, 1 * cm).g, sim::kLidBacking.g);
    EXPECT_EQ(sim::FilmHolderOnGlassAt(5 * cm, 11 * cm).g, sim::kLidBacking.g);
}

} // namespace
