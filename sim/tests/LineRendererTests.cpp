// The fast renderer against the sample-by-sample model: every line of a table of scans (the
// output formats, the sensor's sets and stagger, the chip's shading and gamma, film and its
// infrared, noise, lamps that go out mid-scan, windows past the sensor's ends), rendered in
// blocks out of order, on one thread and on several; and the glass's row makers against the
// glass sample by sample.
#include "sim/Bed.h"
#include "sim/LineRenderer.h"
#include "sim/ScanFormat.h"
#include "sim/ScanReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>

namespace {

// The chip's registers and memories as the image path reads them: a shading table whose words
// differ from slot to slot, and gamma thresholds on a rising curve.
class ShadingChip final : public sim::ChipAccess {
public:
    ShadingChip(bool shading, bool area, bool gamma)
    {
        m_regs[0x01] = uint8_t((shading ? 0x20 : 0) | (area ? 0x02 : 0));
        m_regs[0x05] = gamma ? 0x08 : 0;
    }
    uint8_t reg(uint8_t number) const override { return m_regs[number]; }
    void setReg(uint8_t number, uint8_t value) override { m_regs[number] = value; }
    uint16_t frontEnd(uint8_t) const override { return 0; }
    bool filmAdapterAttached() const override { return true; }
    uint16_t motorMemoryWord(uint32_t address) const override
    {
        const double v = double(address % 0x100) / 255.0;
        return uint16_t(std::lround(std::pow(v, 1.8) * 65535));
    }
    uint16_t bufferWord(uint32_t address) const override
    {
        // Dark words (even) low, gain words (odd) about 1, both varying.
        return address % 2 == 0 ? uint16_t(900 + (address * 37) % 2400) : uint16_t(6000 + (address * 97) % 6000);
    }

private:
    uint8_t m_regs[256] = {};
};

enum class Shading { none, full, area };
enum class Lights { steady, lampFailsAt12, comesBackAt20, infraredFailsAt9, startedDark };

struct Case {
    const char* name;
    uint32_t pixels;
    bool colour = true;
    int channel = 0;
    bool sixteenBit = false, lineArt = false, backward = false, averaging = false;
    uint32_t lag = 0, stagger = 0, sensorSet = 1, positionsPerPixel = 1, dummy = 0;
    uint32_t firstPosition = 0;  // 0: over the chart's finer cross lines (the film's frame)
    Shading shading = Shading::none;
    bool gamma = false;
    bool film = false;
    double light = 1.0, infrared = 0;
    double noise = 0;
    Lights lights = Lights::steady;
    sim::Scene scene = sim::Scene::chart;
    // Where the scan starts, inches from home: 0 in the chart's band of cross lines (inside the
    // film's first frame), so that the rows a line's channels and staggered pixels sample differ.
    double start = 0;
};

// The film in the adapter, made once for the tests.
const sim::FilmScene& Film()
{
    static const auto film = sim::BuiltInFilm("negative35");
    return *film;
}

sim::ScanFormat FormatOf(const Case& c)
{
    sim::ScanFormat f;
    f.pixels = c.pixels;
    f.colour = c.colour;
    f.channel = c.channel;
    f.sixteenBit = c.sixteenBit;
    f.lineArt = c.lineArt;
    f.backward = c.backward;
    f.averaging = c.averaging;
    f.transparency = c.film;
    f.colourLag = c.lag;
    f.stagger = c.stagger;
    f.sensorSet = c.sensorSet;
    f.positionsPerPixel = c.positionsPerPixel;
    f.dummyPixels = c.dummy;
    f.xDpi = 3200 / (c.sensorSet * c.positionsPerPixel);
    f.yDpi = f.xDpi;
    f.yDpiExact = f.yDpi;
    f.inchPerLine = 1.0 / f.yDpi;
    f.firstPosition = c.firstPosition ? c.firstPosition
                                      : uint32_t((sim::kGlassLeftPixel + 6.5 * 3200) / c.sensorSet) + c.dummy;
    if (c.film)
        f.firstPosition = uint32_t((sim::kFilmLeftPixel + 600) / c.sensorSet) + c.dummy;
    f.programmedLines = 64;
    const uint32_t samples = c.colour ? 3 : 1;
    f.lineBytes = c.lineArt ? (c.pixels + 7) / 8 : c.pixels * samples * (c.sixteenBit ? 2 : 1);
    return f;
}

sim::SensorView ViewOf(const Case& c, const sim::ScanFormat& f)
{
    sim::SensorView v;
    v.light = c.lights == Lights::startedDark ? 0 : c.light;
    v.infraredLight = c.infrared;
    for (int k = 0; k < 3; ++k) {
        v.exposure[k] = sim::kReferenceExposure * (0.7 + 0.1 * k);
        v.gain[k] = 1.2 + 0.05 * k;
        v.offset[k] = -900 - 100.0 * k;
    }
    v.glass = sim::BuiltInGlass(c.scene).get();
    if (f.transparency)
        v.film = &Film();
    v.noise = c.noise;
    v.noiseSeed = 7;
    v.terms = sim::MakeSensorPixelTerms(v);
    return v;
}

sim::LineLight LightOn(const Case& c, int64_t line)
{
    sim::LineLight l{c.light, c.infrared};
    switch (c.lights) {
    case Lights::steady: break;
    case Lights::lampFailsAt12: l.light = line >= 12 ? 0 : c.light; break;
    case Lights::comesBackAt20: l.light = line >= 12 && line < 20 ? 0 : c.light; break;
    case Lights::infraredFailsAt9: l.infraredLight = line >= 9 ? 0 : c.infrared; break;
    case Lights::startedDark: l.light = line >= 5 ? c.light : 0; break;
    }
    return l;
}

double StartOf(const Case& c)
{
    if (c.start)
        return c.start;
    if (c.film) {
        const sim::DotRect frame = Film().holder().frames.at(0);
        return sim::kGlassTopInch + (frame.top + 300) / 3200.0;
    }
    return sim::kGlassTopInch + (c.backward ? 9.2 : 8.6);
}

// Lines [first, first + count) rendered by `renderer`, next to each other.
std::vector<uint8_t> Render(sim::LineRenderer& renderer, const Case& c, const sim::ScanFormat& f, int64_t first,
                            size_t count)
{
    std::vector<sim::LineLight> light;
    for (size_t i = 0; i < count; ++i)
        light.push_back(LightOn(c, first + int64_t(i)));
    std::vector<uint8_t> out(count * f.lineBytes, 0xA5);
    renderer.render(first, count, light.data(), out.data());
    return out;
}

std::vector<uint8_t> ModelLine(const Case& c, const sim::ScanFormat& f, const sim::SensorView& view,
                               const sim::ChipImagePath& path, int64_t line)
{
    sim::SensorView v = view;
    const sim::LineLight light = LightOn(c, line);
    v.light = light.light;
    v.infraredLight = light.infraredLight;
    v.noiseLine = uint64_t(line);
    std::vector<uint8_t> out;
    sim::RenderRawLine(f, v, StartOf(c), line, out, path);
    return out;
}

// The first byte where `lines` (from line `line` on) differ from `model`, -1 where none does.
ptrdiff_t FirstDifference(const std::vector<uint8_t>& model, const std::vector<uint8_t>& lines, size_t at)
{
    const auto differs = std::mismatch(model.begin(), model.end(), lines.begin() + ptrdiff_t(at));
    return differs.first == model.end() ? -1 : differs.first - model.begin();
}

// Sets the threads the renderer may use for as long as it lives.
class Threads {
public:
    explicit Threads(unsigned n)
    {
        if (const char* old = std::getenv("VELMORA_THREADS"))
            m_old = old;
        setenv("VELMORA_THREADS", std::to_string(n).c_str(), 1);
    }
    ~Threads()
    {
        if (m_old.empty())
            unsetenv("VELMORA_THREADS");
        else
            setenv("VELMORA_THREADS", m_old.c_str(), 1);
    }

private:
    std::string m_old;
};

const Case kCases[] = {
    // The final scan of the flatbed at 600 dpi: four pixels a position, colour rows 12 apart,
    // shading per position and gamma.
    {.name = "colour8FullShadingGamma", .pixels = 300, .lag = 12, .sensorSet = 4, .shading = Shading::full, .gamma = true},
    {.name = "colour16Stagger", .pixels = 260, .sixteenBit = true, .lag = 24, .stagger = 3, .sensorSet = 2},
    {.name = "colour16StaggerBackward", .pixels = 260, .sixteenBit = true, .backward = true, .lag = 24, .stagger = 3,
     .sensorSet = 2, .shading = Shading::full},
    {.name = "colour8NoGammaSensorSet3", .pixels = 200, .lag = 16, .sensorSet = 3},
    {.name = "greyAveragingAreaShading", .pixels = 180, .colour = false, .channel = 1, .averaging = true,
     .lag = 8, .sensorSet = 2, .positionsPerPixel = 3, .shading = Shading::area, .gamma = true},
    {.name = "greyAveragingFullShading16", .pixels = 150, .colour = false, .channel = 2, .sixteenBit = true,
     .averaging = true, .stagger = 6, .positionsPerPixel = 4, .shading = Shading::full},
    {.name = "colourPositionsSkipped", .pixels = 150, .lag = 6, .positionsPerPixel = 2, .shading = Shading::full,
     .gamma = true},
    {.name = "lineArt", .pixels = 203, .colour = false, .channel = 1, .lineArt = true, .lag = 4, .sensorSet = 2,
     .shading = Shading::full},
    {.name = "lineArtAveraging", .pixels = 99, .colour = false, .lineArt = true, .averaging = true,
     .positionsPerPixel = 2, .shading = Shading::area},
    // Positions before the sensor's first pixels (the dummy pixels and the black reference) and
    // past its end.
    {.name = "windowFromTheSensorsStart", .pixels = 120, .lag = 4, .sensorSet = 2, .dummy = 20, .firstPosition = 3},
    // Lines that cross from the calibration mark onto the white strip, and from the frame onto
    // the glass.
    {.name = "acrossTheMark", .pixels = 200, .sixteenBit = true, .lag = 12, .stagger = 3, .sensorSet = 2,
     .firstPosition = 200, .start = sim::kMarkBottomInch - 0.01},
    {.name = "ontoTheGlass", .pixels = 200, .sixteenBit = true, .lag = 12, .stagger = 3, .sensorSet = 2,
     .firstPosition = 500, .start = sim::kGlassTopInch - 0.01},
    {.name = "windowPastTheSensorsEnd", .pixels = 160, .sixteenBit = true, .lag = 4, .stagger = 2, .sensorSet = 4,
     .firstPosition = 28800 / 4 - 100},
    {.name = "noise", .pixels = 160, .lag = 10, .sensorSet = 2, .noise = 1},
    {.name = "noiseLampFails", .pixels = 120, .colour = false, .sixteenBit = true, .noise = 1,
     .lights = Lights::lampFailsAt12},
    {.name = "lampFailsMidScan", .pixels = 200, .lag = 12, .sensorSet = 4, .shading = Shading::full, .gamma = true,
     .lights = Lights::lampFailsAt12},
    {.name = "lampComesBack", .pixels = 140, .sixteenBit = true, .lag = 3, .stagger = 2, .lights = Lights::comesBackAt20},
    {.name = "scanStartedDark", .pixels = 100, .lag = 2, .sensorSet = 2, .lights = Lights::startedDark},
    {.name = "prints", .pixels = 150, .lag = 12, .sensorSet = 4, .scene = sim::Scene::prints},
    {.name = "text", .pixels = 150, .colour = false, .sixteenBit = true, .sensorSet = 2, .scene = sim::Scene::text},
    {.name = "filmColour", .pixels = 150, .sixteenBit = true, .lag = 24, .stagger = 3, .sensorSet = 2, .film = true},
    {.name = "filmVisibleAndInfrared", .pixels = 120, .sixteenBit = true, .lag = 12, .sensorSet = 2, .film = true,
     .infrared = 0.8, .lights = Lights::infraredFailsAt9},
    {.name = "filmInfraredAlone", .pixels = 120, .colour = false, .sixteenBit = true, .sensorSet = 2, .film = true,
     .light = 0, .infrared = 0.9},
    {.name = "filmNoise", .pixels = 100, .colour = false, .channel = 1, .sixteenBit = true, .film = true,
     .infrared = 0.5, .noise = 1},
};

TEST(LineRenderer, RendersEveryLineAsTheModelDoes)
{
    // Blocks of lines out of order: on, again from an earlier line (a line whose light changed
    // after it was rendered), one line alone, a jump ahead.
    // Each case with the rows kept for the later colour channels, and with none kept (each
    // channel works out its own, as a scan too wide for the budget does).
    const std::pair<int64_t, size_t> kBlocks[] = {{0, 11}, {11, 17}, {5, 9}, {28, 1}, {29, 6}, {44, 4}};
    for (const Case& c : kCases)
        for (const size_t sharedRows : {sim::LineRenderer::kSharedRowBytes, size_t(0)}) {
            SCOPED_TRACE(std::string(c.name) + (sharedRows ? "" : ", no rows shared"));
            const sim::ScanFormat f = FormatOf(c);
            const sim::SensorView view = ViewOf(c, f);
            const ShadingChip chip(c.shading != Shading::none, c.shading == Shading::area, c.gamma);
            const sim::ChipImagePath path(chip, f);
            const Threads one(1);
            sim::LineRenderer renderer(f, view, path, StartOf(c), sharedRows);
            for (auto [first, count] : kBlocks) {
                const std::vector<uint8_t> lines = Render(renderer, c, f, first, count);
                for (size_t i = 0; i < count; ++i) {
                    const std::vector<uint8_t> model = ModelLine(c, f, view, path, first + int64_t(i));
                    ASSERT_EQ(FirstDifference(model, lines, i * f.lineBytes), -1) << "line " << first + int64_t(i);
                }
            }
        }
}

TEST(LineRenderer, LinesCutIntoPartsOnSeveralThreadsMatchOneThread)
{
    // Wide enough for a part per thread, with parts that meet inside a line-art byte's run and
    // between the staggered pixels; checked against one thread everywhere and the model on a
    // few lines.
    const Case kWide[] = {
        {.name = "colour8", .pixels = 2403, .lag = 12, .sensorSet = 2, .shading = Shading::full, .gamma = true},
        {.name = "colour16Stagger", .pixels = 2001, .sixteenBit = true, .backward = true, .lag = 6, .stagger = 3},
        {.name = "lineArt", .pixels = 4099, .colour = false, .lineArt = true, .shading = Shading::full},
        {.name = "noiseLampFails", .pixels = 2100, .lag = 3, .noise = 1, .lights = Lights::lampFailsAt12},
    };
    for (const Case& c : kWide) {
        SCOPED_TRACE(c.name);
        const sim::ScanFormat f = FormatOf(c);
        const sim::SensorView view = ViewOf(c, f);
        const ShadingChip chip(c.shading != Shading::none, false, c.gamma);
        const sim::ChipImagePath path(chip, f);
        std::vector<uint8_t> single, several;
        size_t parts = 0, threads = 0;
        {
            const Threads one(1);
            sim::LineRenderer renderer(f, view, path, StartOf(c));
            single = Render(renderer, c, f, 0, 64);
        }
        {
            const Threads five(5);
            sim::LineRenderer renderer(f, view, path, StartOf(c));
            parts = renderer.parts();
            threads = renderer.threads();
            several = Render(renderer, c, f, 0, 40);
            const std::vector<uint8_t> rest = Render(renderer, c, f, 40, 24);
            several.insert(several.end(), rest.begin(), rest.end());
        }
        EXPECT_EQ(threads, 5u);
        EXPECT_GT(parts, threads);
        ASSERT_EQ(FirstDifference(single, several, 0), -1);
        for (int64_t line : {0, 13, 63}) {
            const std::vector<uint8_t> model = ModelLine(c, f, view, path, line);
            EXPECT_EQ(FirstDifference(model, several, size_t(line) * f.lineBytes), -1) << "line " << line;
        }
    }
}

TEST(LineRenderer, ServesOnlyTheGlassAndFilmItWasMadeFor)
{
    const Case c{.name = "colour", .pixels = 64};
    const sim::ScanFormat f = FormatOf(c);
    sim::SensorView view = ViewOf(c, f);
    const sim::LineRenderer renderer(f, view, sim::ChipImagePath(), StartOf(c));
    EXPECT_TRUE(renderer.serves(view));
    view.glass = sim::BuiltInGlass(sim::Scene::prints).get();
    EXPECT_FALSE(renderer.serves(view));
}

TEST(GlassRows, ChartAndBedRowsAreTheGlassSampleBySample)
{
    // Every sensor pixel across the bed, on rows spread over the whole chart and the strip above
    // the glass: the fine lines, the line pairs, the slants and the patches all cross them.
    const auto glass = sim::BuiltInGlass(sim::Scene::chart);
    const sim::BedRows rows(*glass, 0, sim::kSensorPixels);
    std::vector<double> r(sim::kSensorPixels), g(sim::kSensorPixels), b(sim::kSensorPixels);
    for (int i = 0; i < 160; ++i) {
        const double y = 0.05 + i * 0.0759 + (i % 7) / 3200.0;
        rows.row(y, 0, sim::kSensorPixels, r.data(), g.data(), b.data());
        for (int p = 0; p < sim::kSensorPixels; ++p) {
            const sim::Colour want = sim::BedAt(*glass, p + 0.5, y);
            ASSERT_EQ(r[size_t(p)], want.r) << "pixel " << p << " at " << y;
            ASSERT_EQ(g[size_t(p)], want.g) << "pixel " << p << " at " << y;
            ASSERT_EQ(b[size_t(p)], want.b) << "pixel " << p << " at " << y;
        }
    }
    // A part of the row from its middle.
    rows.row(9.3, 1000, 1010, r.data(), g.data(), b.data());
    for (int p = 0; p < 10; ++p)
        EXPECT_EQ(r[size_t(p)], sim::BedAt(*glass, 1000 + p + 0.5, 9.3).r);
}

TEST(ScanReplay, ServesAScanAsKeptAndOnlyWithTheSameLampsLit)
{
    const Case c{.name = "colour", .pixels = 64, .lag = 2};
    const sim::ScanFormat f = FormatOf(c);
    const sim::SensorView view = ViewOf(c, f);
    const sim::ChipImagePath path;
    const std::string key = sim::ScanReplay::KeyOf(f, view, path, StartOf(c));
    sim::ScanReplay replay;
    std::vector<sim::LineLight> light(10, sim::LineLight{1.0, 0});
    std::vector<uint8_t> lines(10 * f.lineBytes);
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = uint8_t(i * 7);
    std::vector<uint8_t> out(lines.size());
    EXPECT_FALSE(replay.serve(key, 0, 10, light.data(), out.data()));
    replay.keep(key, f.lineBytes, f.programmedLines, 20, 10, light.data(), lines.data());
    ASSERT_TRUE(replay.serve(key, 20, 10, light.data(), out.data()));
    EXPECT_EQ(out, lines);
    EXPECT_EQ(replay.linesServed(), 10u);
    sim::SensorView warmer = view;
    warmer.light += 1e-9;
    EXPECT_EQ(sim::ScanReplay::KeyOf(f, warmer, path, StartOf(c)), key);
    // A warm lamp's last bits; lines not kept, a line the lamp was out on, past the scan's end,
    // another scan.
    light[2].light = 1.0 - 1e-9;
    EXPECT_TRUE(replay.serve(key, 20, 10, light.data(), out.data()));
    EXPECT_FALSE(replay.serve(key, 15, 10, light.data(), out.data()));
    light[3].light = 0;
    EXPECT_FALSE(replay.serve(key, 20, 10, light.data(), out.data()));
    EXPECT_FALSE(replay.serve(key, 60, 10, light.data(), out.data()));
    sim::SensorView other = view;
    other.gain[1] += 0.01;
    EXPECT_NE(sim::ScanReplay::KeyOf(f, other, path, StartOf(c)), key);
    EXPECT_NE(sim::ScanReplay::KeyOf(f, view, path, StartOf(c) + 0.01), key);
}

} // namespace
