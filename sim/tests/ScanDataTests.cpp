// Scans in the virtual scanner's engine: set up register by register as the driver does,
// read through the data port's bulk transfers, and turned back into the glass's rows with the
// colour and stagger offsets the driver's line ring uses.
#include "sim/FilmScene.h"
#include "sim/tests/EngineSetup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

using sim::UsbResult;
using simtest::EngineRig;
using simtest::ScanSetup;

namespace {

uint16_t SampleOf(const std::vector<uint8_t>& raw, const sim::ScanFormat& f, uint32_t line, uint32_t index)
{
    const size_t at = size_t(line) * f.lineBytes;
    if (f.sixteenBit)
        return uint16_t(raw[at + 2 * index] | (raw[at + 2 * index + 1] << 8));
    return raw[at + index];
}

// The driver's line building: forward, red from the oldest raw line, green d and blue 2d later;
// backward the other way round; the lagging pixels of a pair s lines later.
uint16_t Rebuilt(const std::vector<uint8_t>& raw, const sim::ScanFormat& f, uint32_t row, uint32_t pixel, int k)
{
    const int channels = f.colour ? 3 : 1;
    const int order = f.colour ? (f.backward ? 2 - k : k) : 0;
    const bool lagging = f.stagger && ((pixel & 1) != 0) != f.backward;
    const uint32_t line = row + uint32_t(order) * f.colourLag + (lagging ? f.stagger : 0);
    return SampleOf(raw, f, line, pixel * channels + k);
}

struct ScanCase {
    const char* name;
    uint32_t resolution;
    bool sixteenBit;
    uint8_t channelCode;
    bool backward;
    uint32_t colourLag, stagger;
};

class ScanStreams : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanStreams, RowsComeBackWithTheColourAndStaggerOffsets)
{
    const ScanCase& c = GetParam();
    EngineRig rig;
    ScanSetup setup;
    setup.resolution = c.resolution;
    setup.sixteenBit = c.sixteenBit;
    setup.channelCode = c.channelCode;
    setup.backward = c.backward;
    const uint32_t rows = 40;
    setup.lines = rows + 2 * c.colourLag + c.stagger + 1;
    if (c.backward) {
        // From near the end of the bed back to the same place on the glass.
        rig.engine->setCarriagePosition(simtest::Positions(12.4));
        setup.feed = uint32_t(12.4 * sim::kFullStepsPerInch) - simtest::GlassFeed(9.2);
    }
    setup.apply(rig);

    EXPECT_TRUE(rig.moving());
    EXPECT_EQ(rig.status() & 0x10, 0);  // feeding: no data yet
    rig.clock = 40;
    EXPECT_FALSE(rig.moving());
    EXPECT_EQ(rig.status() & 0x10, 0x10);
    EXPECT_EQ(rig.lineCounter(), setup.lines);

    const sim::ScanFormat f = rig.engine->scanFormat();
    ASSERT_EQ(f.colourLag, c.colourLag);
    ASSERT_EQ(f.stagger, c.stagger);
    ASSERT_EQ(f.pixels, setup.pixels);
    const int channels = c.channelCode == 0 ? 3 : 1;
    ASSERT_EQ(f.lineBytes, setup.pixels * channels * (c.sixteenBit ? 2 : 1));
    EXPECT_NEAR(rig.engine->scanStartYInch(), sim::kGlassTopInch + 9.2, 1e-3);

    std::vector<uint8_t> raw;
    ASSERT_EQ(rig.readScan(setup.lines * f.lineBytes, raw), UsbResult::ok);
    ASSERT_EQ(raw.size(), size_t(setup.lines) * f.lineBytes);

    // The lines were made with each pixel's terms worked out once a scan and each glass row once
    // for its three lines; the reference works every sample out afresh.
    ASSERT_TRUE(rig.engine->sensorView().terms);
    sim::SensorView afresh = rig.engine->sensorView();
    afresh.terms = nullptr;
    int changesAcross = 0, changesAlong = 0;
    for (uint32_t row = 0; row < rows; ++row) {
        for (uint32_t p = 0; p < f.pixels; ++p) {
            for (int k = 0; k < channels; ++k) {
                const int channel = channels == 3 ? k : c.channelCode - 1;
                uint16_t expected = sim::GlassSample(f, afresh, rig.engine->scanStartYInch(), row, p, channel);
                if (!c.sixteenBit)
                    expected >>= 8;
                ASSERT_EQ(Rebuilt(raw, f, row, p, k), expected) << "row " << row << " pixel " << p << " k " << k;
            }
            if (p && Rebuilt(raw, f, row, p, 0) != Rebuilt(raw, f, row, p - 1, 0))
                ++changesAcross;
            if (row && Rebuilt(raw, f, row, p, 0) != Rebuilt(raw, f, row - 1, p, 0))
                ++changesAlong;
        }
    }
    // The window holds lines across the travel, so wrong offsets would show.
    EXPECT_GT(changesAcross, 0);
    EXPECT_GT(changesAlong, 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, ScanStreams,
                         ::testing::Values(ScanCase{"Colour8Forward3200", 4800, false, 0, false, 48, 6},
                                           ScanCase{"Colour8Backward3200", 4800, false, 0, true, 48, 6},
                                           ScanCase{"Colour16Forward3200", 4800, true, 0, false, 48, 6},
                                           ScanCase{"Colour16Backward3200", 4800, true, 0, true, 48, 6},
                                           ScanCase{"Colour8Forward1600", 2400, false, 0, false, 24, 0},
                                           ScanCase{"Grey16Green1600", 2400, true, 2, false, 0, 0},
                                           ScanCase{"Grey8Red3200Backward", 4800, false, 1, true, 0, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ScanData, LinesPerInchFollowTheMotorTableAndTheLinePeriod)
{
    // Step period = last entry x step unit (0x67 bits 7-6); 1600 steps an inch; a line every
    // D line periods (0x1E).
    struct Case {
        uint16_t entry, period;
        uint8_t unit, dummy;
        double y;
        uint32_t colourLag, stagger;
    };
    for (const Case& c : {Case{2000, 2000, 1, 0, 1600, 24, 0}, Case{1000, 2000, 2, 0, 1600, 24, 0},
                          Case{2000, 1000, 1, 0, 3200, 48, 6}, Case{2000, 500, 1, 0, 6400, 96, 12},
                          Case{1200, 1200, 1, 1, 800, 12, 0}, Case{960, 23040, 1, 0, 200.0 / 3, 1, 0},
                          Case{0, 1000, 1, 0, 3200, 48, 6}}) {
        EngineRig rig;
        rig.writeMotorTable({100, 200, 300, 400, 500, c.entry, c.entry, c.entry});
        ScanSetup setup;
        setup.linePeriod = c.period;
        setup.lines = 4;
        // The sensor set of the resolution across: 1, 2 or 4 pixels a position.
        rig.write({0x67, uint8_t((c.unit == 2 ? 1 : 0) << 6), 0x1E, c.dummy, 0x18,
                   uint8_t(c.y >= 3200 ? 0x10 : c.y >= 1600 ? 0x11 : 0x13)});
        setup.apply(rig);
        const sim::ScanFormat& f = rig.engine->scanFormat();
        EXPECT_DOUBLE_EQ(f.yDpiExact, c.y) << c.entry << "/" << c.period;
        EXPECT_EQ(f.colourLag, c.colourLag) << c.y;
        EXPECT_EQ(f.stagger, c.stagger) << c.y;
    }
}

TEST(ScanData, ChannelsStayApartOnAColouredArea)
{
    // Where red follows x and green follows y, a channel taken from the wrong raw line shows.
    EngineRig rig;
    ScanSetup setup;
    setup.feed = simtest::GlassFeed(10.5);
    setup.startX = simtest::GlassX(1.0);
    setup.resolution = 2400;  // 1600 dpi: d = 24
    setup.lines = 4 + 49;
    setup.apply(rig);
    rig.clock = 40;
    const sim::ScanFormat f = rig.engine->scanFormat();
    std::vector<uint8_t> raw;
    ASSERT_EQ(rig.readScan(setup.lines * f.lineBytes, raw), UsbResult::ok);
    ASSERT_EQ(raw.size(), size_t(setup.lines) * f.lineBytes);
    for (uint32_t p = 0; p < f.pixels; ++p) {
        EXPECT_NE(Rebuilt(raw, f, 0, p, 0), Rebuilt(raw, f, 0, p, 1));
        EXPECT_NE(Rebuilt(raw, f, 0, p, 1), Rebuilt(raw, f, 0, p, 2));
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Rebuilt(raw, f, 0, p, k),
                      sim::GlassSample(f, rig.engine->sensorView(), rig.engine->scanStartYInch(), 0, p, k) >> 8);
    }
}

TEST(ScanData, LinesComeAtTheLinePeriodAndTheCounterClears)
{
    EngineRig rig;
    ScanSetup setup;
    setup.lines = 200;
    setup.linePeriod = 40000;  // 15 ms
    setup.feed = 400;          // 0.4 s
    setup.apply(rig);
    rig.clock = simtest::FeedSeconds(400) + 0.015 * 10 + 0.001;
    EXPECT_EQ(rig.lineCounter(), 10u);
    const uint16_t words = uint16_t((rig.r.reg(0x43) << 8) | rig.r.reg(0x44));
    EXPECT_EQ(words, 10 * rig.engine->scanFormat().lineBytes / 2);
    rig.write({0x0D, 0x01});
    EXPECT_EQ(rig.lineCounter(), 0u);
    rig.clock += 0.015 * 5;
    EXPECT_EQ(rig.lineCounter(), 5u);
    // The multiplier in 0x1C stretches the period at the next scan.
    EXPECT_TRUE(rig.moving());
}

TEST(ScanData, LineCounterHoldsTwentyFourBits)
{
    EngineRig rig;
    ScanSetup setup;
    setup.pixels = 2;
    setup.channelCode = 2;
    setup.linePeriod = 300;  // the shortest period the sensor takes
    setup.lines = 0x012345;
    setup.apply(rig);
    rig.clock = 1000;
    EXPECT_EQ(rig.r.reg(0x4B), 0x01);
    EXPECT_EQ(rig.r.reg(0x4C), 0x23);
    EXPECT_EQ(rig.r.reg(0x4D), 0x45);
}

TEST(ScanData, CancelStopsTheLinesAndTheData)
{
    EngineRig rig;
    ScanSetup setup;
    setup.lines = 400;
    setup.feed = 840;  // 0.84 s
    setup.apply(rig);
    rig.clock = simtest::FeedSeconds(840) + 0.00075 * 20 + 0.0001;
    const uint32_t lineBytes = rig.engine->scanFormat().lineBytes;
    std::vector<uint8_t> raw;
    ASSERT_EQ(rig.readScan(5 * lineBytes, raw), UsbResult::ok);
    rig.r.out(0x8D, {0x01});
    const uint32_t counted = rig.lineCounter();
    EXPECT_EQ(counted, 20u);
    rig.clock = 100;
    EXPECT_EQ(rig.lineCounter(), counted);
    EXPECT_FALSE(rig.moving());
    EXPECT_EQ(rig.status() & 0x10, 0);
    EXPECT_EQ(rig.r.reg(0x44), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(rig.readScan(lineBytes, raw), UsbResult::timeout);  // ends at once, not after 10 s
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST(ScanData, LineCountOfZeroEndsTheScanWithWhatWasScanned)
{
    EngineRig rig;
    ScanSetup setup;
    setup.lines = 400;
    setup.feed = 840;  // 0.84 s
    setup.apply(rig);
    rig.clock = simtest::FeedSeconds(840) + 0.00075 * 30 + 0.0001;
    rig.write24(0x25, 0);
    rig.clock = 100;
    EXPECT_FALSE(rig.moving());
    EXPECT_EQ(rig.lineCounter(), 30u);
    const uint32_t lineBytes = rig.engine->scanFormat().lineBytes;
    std::vector<uint8_t> raw;
    EXPECT_EQ(rig.readScan(40 * lineBytes, raw), UsbResult::ok);
    EXPECT_EQ(raw.size(), 30u * lineBytes);
}

TEST(ScanData, ExtraBytesAreBlankLinesOrTheDataEndsAtTheProgrammedCount)
{
    for (bool blank : {true, false}) {
        EngineRig rig(blank);
        ScanSetup setup;
        setup.lines = 20;
        setup.apply(rig);
        rig.clock = 40;
        const uint32_t lineBytes = rig.engine->scanFormat().lineBytes;
        std::vector<uint8_t> raw;
        // The host's ring asks for one line more than programmed.
        ASSERT_EQ(rig.readScan(21 * lineBytes, raw), UsbResult::ok) << blank;
        if (blank) {
            ASSERT_EQ(raw.size(), 21u * lineBytes);
            EXPECT_EQ(std::count(raw.end() - lineBytes, raw.end(), 0), long(lineBytes));
            EXPECT_EQ(rig.status() & 0x10, 0x10);
            EXPECT_EQ(rig.readScan(lineBytes, raw), UsbResult::ok);
        } else {
            EXPECT_EQ(raw.size(), 20u * lineBytes);
            EXPECT_EQ(rig.status() & 0x10, 0);
            const auto start = std::chrono::steady_clock::now();
            EXPECT_EQ(rig.readScan(lineBytes, raw), UsbResult::timeout);
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        }
    }
}

TEST(ScanData, LampExposureAndFrontEndShapeTheSignal)
{
    auto meanOf = [](bool lamp, uint16_t gainCode, uint16_t offsetCode, uint16_t offTicks) {
        EngineRig rig;
        rig.warmLamps(lamp ? 0x10 : 0x00);
        rig.write({0x51, 0x29, 0x3A, uint8_t(gainCode >> 8), 0x3B, uint8_t(gainCode)});
        rig.write({0x51, 0x21, 0x3A, uint8_t(offsetCode >> 8), 0x3B, uint8_t(offsetCode)});
        ScanSetup setup;
        setup.lamp = lamp;
        setup.channelCode = 2;  // green
        setup.sixteenBit = true;
        setup.feed = simtest::GlassFeed(0.5);  // the white step
        setup.startX = simtest::GlassX(0.1);
        setup.lines = 4;
        setup.linePeriod = 14400;  // 5.4 ms
        setup.apply(rig);
        if (offTicks) {
            rig.write({0x17, 0x40});
            rig.write16(0x12, offTicks);
            rig.write({0x0F, 0xFF});
        }
        rig.clock += 10;
        std::vector<uint8_t> raw;
        rig.readScan(4 * rig.engine->scanFormat().lineBytes, raw);
        double sum = 0;
        for (size_t i = 0; i + 1 < raw.size(); i += 2)
            sum += raw[i] | (raw[i + 1] << 8);
        return sum / double(raw.size() / 2);
    };
    const double dark = meanOf(false, 75, 128, 0);
    const double white = meanOf(true, 75, 128, 0);
    EXPECT_LT(dark, 2000);
    EXPECT_GT(white, 40000);
    EXPECT_GT(meanOf(true, 120, 128, 0), white);     // more gain
    EXPECT_LT(meanOf(false, 75, 160, 0), dark);      // a higher offset code lowers the level
    EXPECT_LT(meanOf(true, 75, 128, 7200), white);   // half the line dark: less light
}

TEST(ScanData, RunsOnTheWallClockWithinTheDriversWaits)
{
    sim::VirtualScanner scanner;  // the default engine, faster than real time
    simtest::configure(scanner);
    simtest::Requests r{scanner};
    std::vector<uint8_t> pairs = {0x04, 0x00, 0x05, 0xC0, 0x03, 0x10, 0x2C, 0x12, 0x2D, 0xC0, 0x30, 0x01, 0x31, 0xE0,
                                  0x32, 0x02, 0x33, 0x00, 0x38, 0x07, 0x39, 0xD0, 0x25, 0x00, 0x26, 0x00, 0x27, 100,
                                  0x3D, 0x00, 0x3E, 0x12, 0x3F, 0xC0, 0x6B, 0x80, 0x6C, 0x80, 0x01, 0x01, 0x0F, 0xFF};
    r.out(0x83, pairs);
    const auto start = std::chrono::steady_clock::now();
    r.out(0x83, {0x45});
    const uint32_t length = 100 * 32 * 3;
    r.header(0, length);
    std::vector<uint8_t> data(length + 512);
    uint32_t done = 0, total = 0;
    UsbResult result = UsbResult::ok;
    while (total < length && result == UsbResult::ok) {
        result = scanner.bulkIn(0x82, data.data() + total, uint32_t(data.size() - total), done, 10000);
        total += done;
    }
    EXPECT_EQ(result, UsbResult::ok);
    EXPECT_EQ(total, length);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    uint8_t status = 0;
    for (int i = 0; i < 1000 && (r.reg(0x41) & 0x01); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(r.reg(0x41) & 0x01, 0);
    (void)status;
}

} // namespace

namespace {

TEST(ScanData, LineArtPacksEightPixelsABytePerThreshold)
{
    EngineRig rig;
    ScanSetup setup;
    setup.lines = 3;
    setup.pixels = 64;
    setup.resolution = 2400;  // 1600 dpi: no stagger
    setup.apply(rig);
    rig.write({0x04, 0x88, 0x0F, 0xFF});  // 1 bit, green
    rig.clock = 40;
    const sim::ScanFormat f = rig.engine->scanFormat();
    ASSERT_TRUE(f.lineArt);
    ASSERT_EQ(f.lineBytes, 8u);
    std::vector<uint8_t> raw;
    ASSERT_EQ(rig.readScan(3 * f.lineBytes, raw), UsbResult::ok);
    ASSERT_EQ(raw.size(), 24u);
    for (uint32_t row = 0; row < 3; ++row)
        for (uint32_t p = 0; p < 64; ++p) {
            const bool white =
                sim::GlassSample(f, rig.engine->sensorView(), rig.engine->scanStartYInch(), row, p, 1) >= 0x8000;
            EXPECT_EQ((raw[row * 8 + p / 8] >> (7 - p % 8)) & 1, white ? 1 : 0) << row << "," << p;
        }
}

// The green sample of a one-line scan at a place of the film area (dots from the glass's
// corner), with the lamp registers 0x03 and 0xA6 and the timing of 0x05 (0x80: the film's
// channel times, 0xC0: one time for all channels); `transparency` tells the path it took.
int FilmSample(uint8_t lamp03, uint8_t infrared, double xDots, double yDots, uint8_t timing05 = 0x80,
               bool* transparency = nullptr)
{
    EngineRig rig;
    rig.warmLamps(lamp03, infrared);
    ScanSetup setup;
    setup.lamp = lamp03 != 0;
    setup.lampBits = lamp03;
    setup.linePeriod = 28800;  // 10.8 ms
    setup.lines = 1;
    setup.pixels = 32;
    setup.channelCode = 2;
    setup.sixteenBit = true;
    setup.startX = uint32_t(std::lround(sim::kGlassLeftPixel + xDots));
    setup.resolution = 2400;
    setup.feed = uint32_t((sim::kGlassTopInch + yDots / 3200) * sim::kFullStepsPerInch);
    setup.apply(rig);
    rig.write({0x05, timing05, 0x0F, 0xFF});
    rig.clock += 10;
    std::vector<uint8_t> raw;
    rig.readScan(rig.engine->scanFormat().lineBytes, raw);
    if (transparency)
        *transparency = rig.engine->scanFormat().transparency;
    else
        EXPECT_TRUE(rig.engine->scanFormat().transparency);
    return raw.size() >= 2 ? (raw[0] | (raw[1] << 8)) : -1;
}

const sim::Speck* LargestDust(const sim::FilmScene& film)
{
    const sim::Speck* dust = nullptr;
    for (const sim::Speck& s : film.specks())
        if (!s.scratch() && (!dust || s.radius > dust->radius))
            dust = &s;
    return dust;
}

TEST(ScanData, TransparencyShowsFilmFramesAndTheInfraredLampItsSpecks)
{
    auto scanFilm = [](uint8_t lamp03, uint8_t infrared, double xDots, double yDots) {
        return FilmSample(lamp03, infrared, xDots, yDots);
    };
    const auto scene = sim::BuiltInFilm("negative35");  // the engine's own
    const sim::FilmScene& film = *scene;
    const sim::DotRect& first = film.holder().frames[0];
    const double midX = first.left + first.width() / 2;
    const int rebate = scanFilm(0x30, 0, midX, first.bottom + 60);  // the negative's orange mask
    const int holder = scanFilm(0x30, 0, midX, 500);
    EXPECT_GT(rebate, 4 * holder);
    // The largest speck of dust, in the infrared, against clear film beside it.
    const sim::Speck* dust = LargestDust(film);
    ASSERT_NE(dust, nullptr);
    const int speck = scanFilm(0x00, 1, dust->x - 1, dust->y);
    const int clearInfrared = scanFilm(0x00, 1, dust->x - 1, dust->y + dust->radius + 40);
    EXPECT_GT(clearInfrared, 4 * speck);
    EXPECT_LT(scanFilm(0x00, 0, midX, first.top + 100), 2000);  // no lamp: dark
}

// The lamps as the chip driver switches them, each exposure scanned with one time for all
// channels as the infrared procedure's are: the adapter's path follows its tube select (0x03
// bit 5) or the infrared lamp, the film lamp lights the film only while the tube burns (bits
// 5-4), the infrared lamp (its switch-on puts the tube out) shows the dust and not the picture,
// and the flatbed lamp keeps the reflective path.
TEST(ScanData, TheAdaptersLightPathFollowsTheLampsTheDriverSwitches)
{
    const auto scene = sim::BuiltInFilm("negative35");
    const sim::FilmScene& film = *scene;
    const sim::DotRect& first = film.holder().frames[0];
    const double midX = first.left + first.width() / 2;
    // Two clean places of the strip: its orange mask beside the frame, and the frame's dense picture.
    const double rebateY = first.bottom + 60, pictureY = first.top + first.height() / 2;
    ASSERT_EQ(film.speckAt(midX, rebateY), nullptr);
    ASSERT_EQ(film.speckAt(midX, pictureY), nullptr);
    const sim::Speck* dust = LargestDust(film);
    ASSERT_NE(dust, nullptr);
    constexpr uint8_t kOneTime = 0xC0;
    bool transparency = false;

    // The film lamp: tube selected and lit.
    const int rebate = FilmSample(0x30, 0x00, midX, rebateY, kOneTime, &transparency);
    EXPECT_TRUE(transparency);
    EXPECT_GT(rebate, 3 * FilmSample(0x30, 0x00, midX, pictureY, kOneTime));
    EXPECT_GT(rebate, 4 * FilmSample(0x30, 0x00, midX, 500, kOneTime));  // the holder's plastic

    // The infrared lamp with the tube selected but out: clear film wherever the picture is, dark dust.
    const int infraredRebate = FilmSample(0x20, 0x01, midX, rebateY, kOneTime, &transparency);
    EXPECT_TRUE(transparency);
    const int infraredPicture = FilmSample(0x20, 0x01, midX, pictureY, kOneTime);
    EXPECT_NEAR(infraredPicture, infraredRebate, infraredRebate / 10);
    EXPECT_GT(infraredRebate, 4 * FilmSample(0x20, 0x01, dust->x - 1, dust->y, kOneTime));

    // The tube selected, nothing lit: dark.
    EXPECT_LT(FilmSample(0x20, 0x00, midX, rebateY, kOneTime, &transparency), 2000);
    EXPECT_TRUE(transparency);

    // The flatbed lamp: the reflective path, whatever lies in the adapter.
    FilmSample(0x10, 0x00, midX, rebateY, kOneTime, &transparency);
    EXPECT_FALSE(transparency);
}

} // namespace
